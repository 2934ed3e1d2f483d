/*
 * Fetches files over HTTP with libcurl, one thread per task. createDownloadFileTask() starts a
 * thread that runs runJob(), which writes the body to a temporary file, renames it on success and
 * queues the outcome for the main thread. Meanwhile curl's progress callback reaches
 * postProgress(), which queues byte counts the same way. The Job is shared by the thread and the
 * queued calls, so it lives until the last of them is done. mMutex guards the thread lists and the
 * running count, while a Job's progressMutex guards its counts.
 */
#include "Stage/Network/Downloader.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>

#include "Stage/Director.h"
#include "Stage/Network/CurlSupport.h"
#include "Stage/Network/HttpClient.h"
#include "Stage/Scheduler.h"

namespace stage::network {

struct Downloader::Job {
    std::shared_ptr<DownloadTask> task;
    Scheduler* scheduler = nullptr;
    int64_t maxSize = 0;
    FILE* file = nullptr;
    bool tooLarge = false;
    bool writeFailed = false;
    // Points into the Downloader; it is read on the task thread alone, which the destructor joins
    // before that flag goes.
    std::atomic<bool>* stopping = nullptr;

    std::mutex progressMutex;
    // received grows on the task thread; reported is the total last handed to the main thread, so
    // their difference is the next delta. expected is -1 while the size is unknown.
    int64_t received = 0, expected = -1, reported = 0;
    bool progressQueued = false;
};

namespace {

size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<Downloader::Job*>(user);
    const size_t n = size * count;
    // Reading received needs no lock here because this thread is its sole writer. With a limit of
    // 100 and 90 received, a block of 20 is refused before it is written; returning 0 makes curl
    // end the transfer.
    if (job->maxSize > 0 && job->received + static_cast<int64_t>(n) > job->maxSize) {
        job->tooLarge = true;
        return 0;
    }
    if (!job->file || std::fwrite(data, 1, n, job->file) != n) {
        job->writeFailed = true;
        return 0;
    }
    std::lock_guard<std::mutex> lock(job->progressMutex);
    job->received += static_cast<int64_t>(n);
    return n;
}

}  // namespace

Downloader::Downloader() {
    ensureCurlGlobalInit();
}

Downloader::~Downloader() {
    // Set before joining, so that running transfers abort at their next progress call instead of
    // finishing.
    mStopping = true;
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        threads.swap(mThreads);
    }
    // Joined without mMutex, since each ending thread takes it to count itself off; holding it
    // here would deadlock.
    for (auto& t : threads) t.join();
}

std::shared_ptr<const DownloadTask> Downloader::createDownloadFileTask(const std::string& srcUrl,
                                                                       const std::string& storagePath,
                                                                       const std::string& identifier) {
    joinFinished();
    auto task = std::make_shared<DownloadTask>(DownloadTask{identifier, srcUrl, storagePath});
    auto job = std::make_shared<Job>();
    job->task = task;
    job->scheduler = Director::getInstance()->getScheduler();
    job->maxSize = mMaxFileSize.load();
    job->stopping = &mStopping;
    // Held until the thread is stored: a job that ends at once has to wait before reporting its
    // id, so joinFinished() doesn't see an id whose thread is not in mThreads yet.
    std::lock_guard<std::mutex> lock(mMutex);
    ++mRunning;
    mThreads.emplace_back([this, job] {
        runJob(job);
        {
            std::lock_guard<std::mutex> lock(mMutex);
            --mRunning;
            mFinished.push_back(std::this_thread::get_id());
        }
        mIdle.notify_all();
    });
    return task;
}

void Downloader::joinFinished() {
    std::vector<std::thread> done;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mFinished.empty()) return;
        for (auto it = mThreads.begin(); it != mThreads.end();) {
            if (std::find(mFinished.begin(), mFinished.end(), it->get_id()) != mFinished.end()) {
                done.push_back(std::move(*it));
                it = mThreads.erase(it);
            } else {
                ++it;
            }
        }
        // The ids are dropped together with their threads, because the system may give an id out
        // again after the join.
        mFinished.clear();
    }
    // Their jobs are over; each thread only has to return.
    for (auto& t : done) t.join();
}

size_t Downloader::threadCount() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mThreads.size();
}

bool Downloader::waitForIdle(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mMutex);
    return mIdle.wait_for(lock, timeout, [this] { return mRunning == 0; });
}

void Downloader::postProgress(const std::shared_ptr<Job>& job) {
    {
        std::lock_guard<std::mutex> lock(job->progressMutex);
        // A call already waiting reads the counts when it runs, so newer bytes need no second
        // call.
        if (job->progressQueued || job->received == job->reported) return;
        job->progressQueued = true;
    }
    std::weak_ptr<int> alive = mAlive;
    job->scheduler->runOnMainThread([this, job, alive] {
        // Checked before anything touches this, which may be gone when the queue gets here.
        if (alive.expired()) return;
        int64_t delta, total, expected;
        {
            std::lock_guard<std::mutex> lock(job->progressMutex);
            job->progressQueued = false;
            // With 300 reported and 800 received the delta is 500, however many blocks came in
            // between.
            delta = job->received - job->reported;
            total = job->received;
            expected = job->expected;
            job->reported = total;
        }
        if (delta > 0 && onTaskProgress) onTaskProgress(*job->task, delta, total, expected);
    });
}

void Downloader::runJob(const std::shared_ptr<Job>& job) {
    const DownloadTask& task = *job->task;
    int error = 0, internal = 0;
    std::string text;
    const std::string partPath = task.storagePath + ".part";

    if (!isAllowedHttpUrl(task.requestURL)) {
        error = kErrorInvalidUrl;
        text = "only http and https addresses are fetched";
    } else if (!(job->file = std::fopen(partPath.c_str(), "wb"))) {
        error = kErrorFile;
        text = "cannot write " + task.storagePath;
    } else {
        CURL* e = curl_easy_init();
        char errorText[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(e, CURLOPT_URL, task.requestURL.c_str());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 10L);
        // An error status is not a curl failure here: its body lands in the part file, which is
        // removed after the status check below.
        curl_easy_setopt(e, CURLOPT_FAILONERROR, 0L);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onData);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, job.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        using ProgressFn = int (*)(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
        // May live on the stack because curl_easy_perform() returns only after its last callback.
        struct Ctx {
            Downloader* self;
            std::shared_ptr<Job> job;
        } ctx{this, job};
        ProgressFn progress = [](void* user, curl_off_t dlTotal, curl_off_t, curl_off_t, curl_off_t) -> int {
            auto* c = static_cast<Ctx*>(user);
            if (c->job->stopping->load()) return 1;  // aborts the transfer
            {
                std::lock_guard<std::mutex> lock(c->job->progressMutex);
                c->job->expected = dlTotal > 0 ? dlTotal : -1;
            }
            c->self->postProgress(c->job);
            return 0;
        };
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, &ctx);
        if (job->maxSize > 0)
            curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job->maxSize));
        const CURLcode code = curl_easy_perform(e);
        long status = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(e);
        // Closing writes out buffered data, so a full disk may show up only now; the result is
        // checked before the rename.
        const bool closed = std::fclose(job->file) == 0;
        job->file = nullptr;

        // The flags come before the curl code: a refused write reaches curl as a plain write
        // error, which alone would be reported as a network failure.
        if (job->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            error = kErrorTooLarge;
            text = "download larger than the limit";
        } else if (job->writeFailed || (code == CURLE_OK && !closed)) {
            error = kErrorFile;
            text = "cannot write " + task.storagePath;
        } else if (code != CURLE_OK) {
            error = kErrorNetwork;
            internal = code;
            text = errorText[0] ? errorText : curl_easy_strerror(code);
        } else if (status != 200) {
            error = kErrorHttpStatus;
            internal = static_cast<int>(status);
            text = "HTTP status " + std::to_string(status);
        } else if (std::rename(partPath.c_str(), task.storagePath.c_str()) != 0) {
            error = kErrorFile;
            text = "cannot write " + task.storagePath;
        }
        if (error) std::remove(partPath.c_str());
    }
    if (mStopping) return;
    postProgress(job);  // the last counts before the end
    std::weak_ptr<int> alive = mAlive;
    job->scheduler->runOnMainThread([this, job, alive, error, internal, text] {
        if (alive.expired()) return;
        if (error == 0) {
            if (onFileTaskSuccess) onFileTaskSuccess(*job->task);
        } else if (onTaskError) {
            onTaskError(*job->task, error, internal, text);
        }
    });
}

}  // namespace stage::network
