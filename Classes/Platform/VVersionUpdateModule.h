#pragma once
// Asks a server whether a newer version of the app's content exists and, when one does, downloads
// its file into the writable folder while the version-update screen shows the progress.
//
// The version file is XML: a root element of any name whose first child element carries
// "version_code" (integer), "version_name" and "file_name". Only an answer with status 200 counts.
// The file name must be one plain file name (Platform/VDownloadNames.h) and the file base address
// must end in '/'; anything else is handled like an unreadable version file.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Stage/Network/Downloader.h"
#include "VEvent.h"
#include "VSingleton.h"

class VVersionUpdateModule {
    V_SINGLETON(VVersionUpdateModule)

public:
    // Requests versionUrl. A newer version (currentVersionCode below the file's) opens the screen
    // and downloads base + file name to the writable folder; the same or an older one calls
    // onUpToDate (when set). A failed request or an unusable version file raises mUpdateFailedEvent.
    void Start(const std::string& versionUrl, const std::string& fileBaseUrl, int currentVersionCode,
               const std::function<void()>& onUpToDate);

    const std::string& GetNewVersionName() const { return mNewVersionName; }

    // Blocks until every download started so far has its end queued for the main thread (hosts
    // shutting down, tests). True at once when nothing was downloaded.
    bool WaitForDownloads(std::chrono::milliseconds timeout);

    VEvent<void()> mOpenVersionUpdateViewEvent;
    VEvent<void()> mCloseVersionUpdateViewEvent;
    // (bytes since the last call, bytes received, bytes expected: 0 or less when unknown)
    VEvent<void(long long, long long, long long)> mDownloadProgressEvent;
    VEvent<void(int)> mDownloadErrorEvent;  // a download error code (stage::network::Downloader)
    // The version could not be learnt: no answer, not status 200, or an unusable version file.
    VEvent<void()> mUpdateFailedEvent;

private:
    VVersionUpdateModule() = default;
    void OnVersionAnswer(bool ok, const std::string& body, const std::string& fileBaseUrl,
                         int currentVersionCode, const std::function<void()>& onUpToDate);

    // Made on the first newer version; lives with the module.
    std::unique_ptr<stage::network::Downloader> mDownloader;
    std::string mNewVersionName;
};
