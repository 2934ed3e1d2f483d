/*
 * Brings the local config files up to date with a list kept on a server. The downloaded XML list
 * is compared with the one saved earlier, items that are new or have a higher version are queued,
 * and the files are fetched one at a time, each finished download starting the next. The result
 * goes to the done callback. The base address, list name, list text and queue are members that
 * live across these callbacks, so one request has to finish before another begins.
 */
#include "Platform/VCfgDownload.h"

#include <tinyxml2.h>

#include <cstdio>
#include <utility>

#include "Platform/VDownloadNames.h"
#include "Stage/Files.h"
#include "Stage/Log.h"
#include "Stage/Network/HttpClient.h"

using stage::network::HttpClient;
using stage::network::HttpRequest;
using stage::network::HttpResponse;

namespace {

// The items of a list text; false when the text is not XML or has no root element.
bool ParseList(const std::string& text, std::vector<VFileItem>& items) {
    items.clear();
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) return false;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        VFileItem item;
        if (const char* name = e->Attribute("name")) item.name = name;
        // A version that is missing or not a number counts as 0.
        item.version = e->IntAttribute("version", 0);
        items.push_back(std::move(item));
    }
    return true;
}

// Writes beside the target and renames over it, so a failed write leaves the previous file whole.
bool WriteFile(const std::string& path, const void* data, size_t size) {
    const std::string part = path + ".part";
    stage::FileUtils* files = stage::FileUtils::getInstance();
    if (files->writeDataToFile(data, size, part) && std::rename(part.c_str(), path.c_str()) == 0) return true;
    files->removeFile(part);
    return false;
}

}  // namespace

std::vector<VFileItem> VCfgDownload::GetCfgList(const std::string& text) {
    std::vector<VFileItem> items;
    // Empty text gives no items, and so does broken text. When the saved list reads that way, each
    // item of the new list counts as new.
    if (!text.empty() && !ParseList(text, items)) items.clear();
    return items;
}

void VCfgDownload::RequestCfgList(const std::string& listUrl, const std::string& fileBaseUrl,
                                  const std::function<void(bool)>& done) {
    mFileBaseUrl = fileBaseUrl;
    mDone = done;
    const size_t slash = listUrl.rfind('/');
    // The slash stays in the name: "cfg/list.xml" gives "/list.xml". Reading the old list and
    // writing the new one both append this same text to the writable folder, so they meet at one
    // path.
    mListName = slash == std::string::npos ? listUrl : listUrl.substr(slash);
    // File names are appended directly to this address, so "cfg" and "a.xml" would join to
    // "cfga.xml".
    if (!VIsFolderUrl(fileBaseUrl)) {
        stage::log("config download refused: the file address \"%s\" does not end in /", fileBaseUrl.c_str());
        Finish(false);
        return;
    }
    Get(listUrl, [this](bool ok, const std::string& body) { OnListCallback(ok, body); });
}

void VCfgDownload::OnListCallback(bool ok, const std::string& body) {
    std::vector<VFileItem> newList;
    if (!ok || !ParseList(body, newList)) {
        stage::log("config list download failed");
        Finish(false);
        return;
    }
    mListText = body;
    stage::FileUtils* files = stage::FileUtils::getInstance();
    const std::vector<VFileItem> oldList =
        GetCfgList(files->getStringFromFile(files->getWritablePath() + mListName));

    mPendingFiles.clear();
    for (const VFileItem& item : newList) {
        // A saved version 3 covers a listed 3 or 2 but not a 4, and a name absent from the saved
        // list is not covered at all.
        bool current = false;
        for (const VFileItem& old : oldList)
            current = current || (old.name == item.name && old.version >= item.version);
        if (current) continue;
        // The name comes from the downloaded list and becomes part of a local path, so one that is
        // not plain is left out while the remaining items go on.
        if (!VIsPlainFileName(item.name)) {
            stage::log("config file \"%s\" refused: not a plain file name", item.name.c_str());
            continue;
        }
        mPendingFiles.push_back(item);
    }
    if (mPendingFiles.empty()) {
        Finish(true);
        return;
    }
    // The last entry goes first and later ones are taken from the front: a, b, c are fetched as c,
    // a, b. This works because finished files are removed by name, not by position.
    Download(mPendingFiles.back().name);
}

void VCfgDownload::Download(const std::string& name) {
    if (!VIsPlainFileName(name)) {
        stage::log("config file \"%s\" refused: not a plain file name", name.c_str());
        return;
    }
    Get(mFileBaseUrl + name,
        [this, name](bool ok, const std::string& body) { OnDownloadCallback(ok, body, name); });
}

void VCfgDownload::OnDownloadCallback(bool ok, const std::string& body, const std::string& name) {
    if (!ok) {
        stage::log("config file %s download failed", name.c_str());
        Finish(false);
        return;
    }
    const std::string folder = stage::FileUtils::getInstance()->getWritablePath();
    if (!VIsPlainFileName(name) || !WriteFile(folder + name, body.data(), body.size())) {
        stage::log("config file %s cannot be saved", name.c_str());
        Finish(false);
        return;
    }
    // One entry is erased per finished file, so a name listed twice is fetched twice.
    for (auto it = mPendingFiles.begin(); it != mPendingFiles.end(); ++it) {
        if (it->name == name) {
            mPendingFiles.erase(it);
            break;
        }
    }
    if (!mPendingFiles.empty()) {
        Download(mPendingFiles.front().name);
        return;
    }
    // Written only after the queued files are in place. Saved earlier, it would record versions of
    // files that a broken run never fetched, and the next comparison would take them as current.
    if (!WriteFile(folder + mListName, mListText.data(), mListText.size())) {
        stage::log("config list %s cannot be saved", mListName.c_str());
        Finish(false);
        return;
    }
    Finish(true);
}

void VCfgDownload::Finish(bool ok) {
    // The callback may destroy this object.
    const std::function<void(bool)> done = mDone;
    // The local copy stays valid while it runs even if mDone is destroyed with the object. Callers
    // return right after Finish without touching a member, and must keep doing so.
    if (done) done(ok);
}

void VCfgDownload::Get(const std::string& url, std::function<void(bool, const std::string&)> onAnswer) {
    HttpRequest* request = HttpRequest::create();
    if (!request) return;
    request->setUrl(url);
    request->setRequestType(HttpRequest::Type::GET);
    request->setResponseCallback([alive = std::weak_ptr<int>(mAlive), onAnswer = std::move(onAnswer)](
                                     HttpClient*, HttpResponse* response) {
        // The request can outlast this object. It holds only a weak reference, and once that has
        // expired the answer is dropped before onAnswer, which captured the raw object pointer,
        // can run.
        if (alive.expired()) return;
        // Only a whole answer with status 200 is a file; a 404 page is not.
        const bool ok = response && response->isSucceed() && response->getResponseCode() == 200;
        std::string body;
        if (ok) body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
        onAnswer(ok, body);
    });
    HttpClient::getInstance()->send(request);
}
