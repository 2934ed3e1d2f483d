#pragma once
// The file downloader: each task fetches one address into a file on a thread of its own; progress,
// success and errors are delivered on the main thread through the run-on-main-thread queue, never
// inside createDownloadFileTask(), so callbacks set right after starting a task are in time.
//
// Only http:// and https:// addresses are fetched; redirects are not followed; any status but 200
// is an error. The body goes to "<storagePath>.part" and is renamed over the storage path once it
// is complete, so a failed download never leaves a half file under the real name.
// Progress is coalesced: at most one progress call waits in the queue, carrying the latest counts.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace stage::network {

struct DownloadTask {
    std::string identifier;
    std::string requestURL;
    std::string storagePath;
};

class Downloader {
public:
    enum ErrorCode : int {
        kErrorInvalidUrl = 1,  // not http or https
        kErrorNetwork = 2,     // transport failure or dropped connection
        kErrorHttpStatus = 3,  // a status other than 200 (the internal code carries it)
        kErrorFile = 4,        // the storage file could not be written or renamed
        kErrorTooLarge = 5,    // above the size limit
    };

    Downloader();
    // Cancels running tasks and waits for their threads; nothing is delivered afterwards.
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    std::shared_ptr<const DownloadTask> createDownloadFileTask(const std::string& srcUrl,
                                                               const std::string& storagePath,
                                                               const std::string& identifier = "");

    // Blocks until every task started so far has its end queued for the main thread (hosts
    // shutting down, tests). False on timeout.
    bool waitForIdle(std::chrono::milliseconds timeout);

    // Largest body accepted, in bytes (0: no limit; the default).
    void setMaxFileSize(int64_t bytes) { mMaxFileSize = bytes; }

    // Task threads held: running ones, and finished ones not yet joined. A finished thread is
    // joined when the next task starts (or when the downloader goes), so a long-lived downloader
    // holds at most the running ones and those that ended since the last start.
    size_t threadCount() const;

    // (task, bytes received since the last call, total received, total expected or -1 when unknown)
    std::function<void(const DownloadTask&, int64_t, int64_t, int64_t)> onTaskProgress;
    std::function<void(const DownloadTask&)> onFileTaskSuccess;
    // (task, error code, internal code: the HTTP status or the transport's code, text)
    std::function<void(const DownloadTask&, int, int, const std::string&)> onTaskError;

    struct Job;  // internal

private:
    void runJob(const std::shared_ptr<Job>& job);
    void postProgress(const std::shared_ptr<Job>& job);

    std::atomic<int64_t> mMaxFileSize{0};
    std::atomic<bool> mStopping{false};
    const std::shared_ptr<int> mAlive = std::make_shared<int>(0);
    void joinFinished();

    mutable std::mutex mMutex;
    std::condition_variable mIdle;
    size_t mRunning = 0;
    std::vector<std::thread> mThreads;
    std::vector<std::thread::id> mFinished;  // threads whose job is over, still to be joined
};

}  // namespace stage::network
