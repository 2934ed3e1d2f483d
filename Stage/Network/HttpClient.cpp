/*
 * Runs HTTP requests on one worker thread through a libcurl multi handle. send() copies what a
 * request needs into a Transfer and puts it in mIncoming; run() moves waiting transfers into curl,
 * and finish() turns an ended one into a Delivery, from which the main thread builds the response
 * for the request's callback. A Transfer has one owner at a time: the incoming list, the worker,
 * or the destructor after the worker has stopped. mMutex guards the incoming list, the stop flag
 * and the in-flight count.
 */
#include "Stage/Network/HttpClient.h"

#include <curl/curl.h>

#include <memory>

#include "Stage/Director.h"
#include "Stage/Network/CurlSupport.h"
#include "Stage/Scheduler.h"

namespace stage::network {

namespace {

// Limit for the header bytes of one transfer, interim responses included, since onHeader() adds
// them all to one buffer.
constexpr size_t kMaxHeaderBytes = 256 * 1024;

HttpClient* gInstance = nullptr;

}  // namespace

// The request's settings are copied in send(), so changing the request afterwards doesn't touch a
// transfer the worker is using.
struct HttpClient::Transfer {
    HttpRequest* request = nullptr;  // retained on the main thread, released there
    Scheduler* scheduler = nullptr;
    std::string url;
    HttpRequest::Type type = HttpRequest::Type::GET;
    std::vector<char> data;
    std::vector<std::string> headerLines;
    size_t maxSize = 0;
    long connectTimeout = 10, readTimeout = 60;

    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::vector<char> body;
    std::vector<char> headers;
    bool tooLarge = false;
    bool headersTooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The handle goes first: curl doesn't copy the header list, so the list must outlive the
        // handle that uses it.
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }
};

namespace {

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpClient::Transfer*>(user);
    const size_t n = size * count;
    // Catches bodies whose size was not announced. With a limit of 100 and 90 bytes held, a block
    // of 20 is refused and one of 10 still fits.
    if (t->maxSize && t->body.size() + n > t->maxSize) {
        t->tooLarge = true;
        return 0;  // cuts the transfer
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpClient::Transfer*>(user);
    const size_t n = size * count;
    if (t->headers.size() + n > kMaxHeaderBytes) {
        t->headersTooLarge = true;
        return 0;
    }
    t->headers.insert(t->headers.end(), data, data + n);
    return n;
}

// The result of one transfer on its way to the main thread; releases the request wherever it ends
// (always the main thread: the queue runs and clears there).
struct Delivery {
    HttpRequest* request = nullptr;
    RefPtr<HttpResponse> response;  // made on the main thread
    HttpResponse::Error error = HttpResponse::Error::None;
    long code = 0;
    std::vector<char> body, headers;
    std::string errorText;
    ~Delivery() {
        if (request) request->release();
    }
};

}  // namespace

bool isAllowedHttpUrl(const std::string& url) {
    auto startsWith = [&](const char* scheme) {
        size_t i = 0;
        for (; scheme[i]; ++i) {
            if (i >= url.size()) return false;
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != scheme[i]) return false;
        }
        return url.size() > i;
    };
    return startsWith("http://") || startsWith("https://");
}

std::string HttpResponse::getHeader(const std::string& name) const {
    return findHeaderValue(mHeaders.data(), mHeaders.size(), name, nullptr);
}

bool HttpResponse::hasHeader(const std::string& name) const {
    bool found = false;
    // A header with an empty value and a missing one both give "", so the flag is what tells them
    // apart.
    findHeaderValue(mHeaders.data(), mHeaders.size(), name, &found);
    return found;
}

HttpRequest* HttpRequest::create() {
    auto* r = new (std::nothrow) HttpRequest;
    if (r) r->autorelease();
    return r;
}

HttpClient* HttpClient::getInstance() {
    if (!gInstance) gInstance = new HttpClient;
    return gInstance;
}

void HttpClient::destroyInstance() {
    delete gInstance;
    gInstance = nullptr;
}

HttpClient::HttpClient() {
    ensureCurlGlobalInit();
    mMulti = curl_multi_init();
    // Started last, because run() uses mMulti straight away.
    mWorker = std::thread([this] { run(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    curl_multi_wakeup(static_cast<CURLM*>(mMulti));
    mWorker.join();
    // The worker left what it did not finish in the incoming list; the requests are released here,
    // on the main thread.
    for (Transfer* t : mIncoming) {
        if (t->request) t->request->release();
        delete t;
    }
    mIncoming.clear();
    // Comes after the transfers are deleted, since curl wants the easy handles gone before their
    // multi handle.
    curl_multi_cleanup(static_cast<CURLM*>(mMulti));
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    auto* t = new Transfer;
    request->retain();
    t->request = request;
    t->scheduler = Director::getInstance()->getScheduler();
    t->url = request->getUrl();
    t->type = request->getRequestType();
    t->data = request->getRequestData();
    t->headerLines = request->getHeaders();
    t->maxSize = mMaxResponseSize.load();
    t->connectTimeout = mConnectTimeout.load();
    t->readTimeout = mReadTimeout.load();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mIncoming.push_back(t);
        // Counted under the same lock as the push, so the worker can't finish the transfer before
        // it is counted.
        ++mInFlight;
    }
    curl_multi_wakeup(static_cast<CURLM*>(mMulti));
}

bool HttpClient::waitForIdle(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mMutex);
    return mIdle.wait_for(lock, timeout, [this] { return mInFlight == 0; });
}

void HttpClient::run() {
    auto* multi = static_cast<CURLM*>(mMulti);
    std::vector<Transfer*> active;
    for (;;) {
        std::deque<Transfer*> incoming;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStop) break;
            // Takes the whole batch at once, so send() isn't blocked while the worker sets up
            // curl.
            incoming.swap(mIncoming);
        }
        for (Transfer* t : incoming) {
            if (!isAllowedHttpUrl(t->url)) {
                finish(t, CURLE_UNSUPPORTED_PROTOCOL);
                continue;
            }
            t->easy = curl_easy_init();
            if (!t->easy) {
                finish(t, CURLE_FAILED_INIT);
                continue;
            }
            CURL* e = t->easy;
            curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
            // Comes back through CURLINFO_PRIVATE when the transfer ends, which is how the worker
            // finds t from curl's handle.
            curl_easy_setopt(e, CURLOPT_PRIVATE, t);
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
            curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, t->connectTimeout);
            curl_easy_setopt(e, CURLOPT_TIMEOUT, t->readTimeout);
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
            curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
            curl_easy_setopt(e, CURLOPT_HEADERDATA, t);
            curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
            if (t->maxSize)
                curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->maxSize));
            if (t->type == HttpRequest::Type::POST) {
                curl_easy_setopt(e, CURLOPT_POST, 1L);
                // The size goes before the data: COPYPOSTFIELDS copies that many bytes, and
                // without it would stop at the first zero byte.
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->data.size()));
                curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, t->data.data());
            }
            for (const std::string& line : t->headerLines)
                t->headerList = curl_slist_append(t->headerList, line.c_str());
            if (t->headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);
            if (curl_multi_add_handle(multi, e) != CURLM_OK) {
                finish(t, CURLE_FAILED_INIT);
                continue;
            }
            active.push_back(t);
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            // Read before the handle is removed, because msg is not valid after that.
            const CURLcode code = msg->data.result;
            curl_multi_remove_handle(multi, msg->easy_handle);
            for (size_t i = 0; i < active.size(); ++i)
                if (active[i] == t) {
                    // finish() deletes t, so leaving it in active would hand the destructor a dead
                    // pointer.
                    active.erase(active.begin() + static_cast<long>(i));
                    break;
                }
            if (t) finish(t, code);
        }
        // Waits for network activity, at most 1000 ms. A wakeup sent before the wait begins is
        // kept by curl and ends it at once, so a new request isn't left waiting.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Stopping: unfinished transfers go back to the incoming list for the destructor.
    std::lock_guard<std::mutex> lock(mMutex);
    for (Transfer* t : active) {
        curl_multi_remove_handle(multi, t->easy);
        mIncoming.push_back(t);
    }
}

void HttpClient::finish(Transfer* t, int curlCode) {
    auto delivery = std::make_shared<Delivery>();
    // The reference taken in send() moves to the Delivery, whose destructor gives it back.
    delivery->request = std::exchange(t->request, nullptr);
    const auto code = static_cast<CURLcode>(curlCode);
    if (t->easy) curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &delivery->code);
    if (code == CURLE_OK) {
        delivery->body = std::move(t->body);
    } else if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        // onBody() stops curl with a general write error, so its flag is what leads here;
        // CURLE_FILESIZE_EXCEEDED comes from curl's own check.
        delivery->error = HttpResponse::Error::TooLarge;
        delivery->errorText = "response larger than " + std::to_string(t->maxSize) + " bytes";
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL) {
        delivery->error = HttpResponse::Error::RefusedScheme;
        delivery->errorText = "only http and https addresses are fetched";
    } else {
        delivery->error = HttpResponse::Error::Transport;
        delivery->errorText = t->errorText[0] ? t->errorText : curl_easy_strerror(code);
        if (t->headersTooLarge) delivery->errorText = "response headers too large";
    }
    // Kept on failure too, so a response cut for its size still shows the headers that arrived.
    delivery->headers = std::move(t->headers);
    Scheduler* scheduler = t->scheduler;
    delete t;

    std::weak_ptr<int> alive = mAlive;
    // The worker keeps no copy: the last owner, and so the release of the request, is on the main thread.
    scheduler->runOnMainThread([delivery = std::move(delivery), alive] {
        // alive belongs to the client that sent the request: if that one was destroyed and a new
        // one made, gInstance is set again but the old response is still dropped.
        if (alive.expired() || !gInstance || !delivery->request) return;
        auto* response = new HttpResponse;
        RefPtr<HttpResponse> hold(response);
        response->release();
        response->mRequest = delivery->request;
        response->mError = delivery->error;
        response->mCode = delivery->code;
        response->mBody = std::move(delivery->body);
        response->mHeaders = std::move(delivery->headers);
        response->mErrorText = std::move(delivery->errorText);
        // A copy, so a callback that sets a new one on the request doesn't destroy the function
        // while it runs.
        const HttpRequest::Callback callback = delivery->request->getResponseCallback();
        if (callback) callback(gInstance, response);
    });
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Lowered after queueing, so waitForIdle() can't report idle before the response is in the
        // queue.
        --mInFlight;
    }
    mIdle.notify_all();
}

}  // namespace stage::network
