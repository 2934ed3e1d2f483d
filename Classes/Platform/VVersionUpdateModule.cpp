/*
 * Fetches a small XML version file over HTTP, compares its version code with the running one and,
 * if it is newer, downloads the named file. Start only sends the request; its callback reduces the
 * answer to a flag and a body, and OnVersionAnswer makes every decision from those two. The
 * outcome reaches the rest of the program through the module's events or through onUpToDate.
 */
#include "Platform/VVersionUpdateModule.h"

#include <tinyxml2.h>

#include "Platform/VDownloadNames.h"
#include "Stage/Files.h"
#include "Stage/Log.h"
#include "Stage/Network/HttpClient.h"

using stage::network::DownloadTask;
using stage::network::HttpClient;
using stage::network::HttpRequest;
using stage::network::HttpResponse;

V_SINGLETON_IMPL(VVersionUpdateModule)

void VVersionUpdateModule::Start(const std::string& versionUrl, const std::string& fileBaseUrl,
                                 int currentVersionCode, const std::function<void()>& onUpToDate) {
    HttpRequest* request = HttpRequest::create();
    if (!request) return;
    request->setUrl(versionUrl);
    request->setRequestType(HttpRequest::Type::GET);
    // The arguments are captured by value because the answer may come after Start has returned,
    // when the caller's strings and function may be gone.
    request->setResponseCallback(
        [this, fileBaseUrl, currentVersionCode, onUpToDate](HttpClient*, HttpResponse* response) {
            // Only a whole answer with status 200 is the version file; a 404 page is not.
            const bool ok = response && response->isSucceed() && response->getResponseCode() == 200;
            std::string body;
            if (ok) body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
            OnVersionAnswer(ok, body, fileBaseUrl, currentVersionCode, onUpToDate);
        });
    HttpClient::getInstance()->send(request);
}

void VVersionUpdateModule::OnVersionAnswer(bool ok, const std::string& body, const std::string& fileBaseUrl,
                                           int currentVersionCode, const std::function<void()>& onUpToDate) {
    tinyxml2::XMLDocument doc;
    const tinyxml2::XMLElement* root = nullptr;
    const tinyxml2::XMLElement* info = nullptr;
    // Each test runs only if the one before it held, so info stays null for a failed request, for
    // broken XML and for a root without a child element.
    if (ok && doc.Parse(body.data(), body.size()) == tinyxml2::XML_SUCCESS && (root = doc.RootElement()))
        info = root->FirstChildElement();
    if (!info) {
        stage::log("version file download failed");
        mUpdateFailedEvent();
        return;
    }
    // A missing or non-numeric version_code reads as 0, so an app whose own code is 0 or more
    // counts as up to date.
    const int versionCode = info->IntAttribute("version_code", 0);
    const char* versionName = info->Attribute("version_name");
    const char* fileAttribute = info->Attribute("file_name");
    // Kept before the comparison, so the name is set even when no download follows.
    mNewVersionName = versionName ? versionName : "";
    const std::string fileName = fileAttribute ? fileAttribute : "";

    if (currentVersionCode >= versionCode) {
        if (onUpToDate) onUpToDate();
        return;
    }
    // The name is joined to both the address and the writable folder, so a path inside it would
    // change where the file is written.
    if (!VIsPlainFileName(fileName) || !VIsFolderUrl(fileBaseUrl)) {
        stage::log("version file refused: \"%s\" under \"%s\" is not a plain file in a folder",
                   fileName.c_str(), fileBaseUrl.c_str());
        mUpdateFailedEvent();
        return;
    }

    mOpenVersionUpdateViewEvent();
    // A later update reuses the downloader and sets its handlers again.
    if (!mDownloader) mDownloader = std::make_unique<stage::network::Downloader>();
    mDownloader->createDownloadFileTask(fileBaseUrl + fileName,
                                        stage::FileUtils::getInstance()->getWritablePath() + fileName, "");
    mDownloader->onTaskProgress = [this](const DownloadTask&, int64_t received, int64_t totalReceived,
                                         int64_t totalExpected) {
        mDownloadProgressEvent(static_cast<long long>(received), static_cast<long long>(totalReceived),
                               static_cast<long long>(totalExpected));
    };
    mDownloader->onFileTaskSuccess = [this](const DownloadTask&) { mCloseVersionUpdateViewEvent(); };
    mDownloader->onTaskError = [this](const DownloadTask& task, int code, int internal,
                                      const std::string& text) {
        stage::log("version download of %s failed: %d (%d) %s", task.requestURL.c_str(), code, internal,
                   text.c_str());
        mDownloadErrorEvent(code);
    };
}

bool VVersionUpdateModule::WaitForDownloads(std::chrono::milliseconds timeout) {
    return !mDownloader || mDownloader->waitForIdle(timeout);
}
