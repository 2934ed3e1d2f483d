#pragma once
// The HTTP client: requests run on one worker thread (libcurl), their responses are handed to the
// main thread through the scheduler's run-on-main-thread queue and delivered during a later frame,
// never inside send().
//
// - Only http:// and https:// addresses are fetched; any other scheme fails (delivered the same way).
// - Redirects are not followed: a 302 arrives as it is, with its Location header.
// - "Succeeded" means a complete HTTP response arrived, whatever its status code; callers that want
//   a usable body check the code. A transport error, a refused scheme or a body above the size limit
//   is a failure, with no body.
// - Bodies above the response-size limit are dropped (the transfer is cut as soon as it is known).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Stage/Ref.h"

namespace stage::network {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { GET, POST };
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;

    // Auto-released; the client keeps it alive until its response has been delivered.
    static HttpRequest* create();

    void setUrl(const std::string& url) { mUrl = url; }
    const std::string& getUrl() const { return mUrl; }
    void setRequestType(Type type) { mType = type; }
    Type getRequestType() const { return mType; }
    void setRequestData(const char* data, size_t size) { mData.assign(data, data + size); }
    const std::vector<char>& getRequestData() const { return mData; }
    // Extra header lines, "Name: value".
    void setHeaders(std::vector<std::string> headers) { mHeaders = std::move(headers); }
    const std::vector<std::string>& getHeaders() const { return mHeaders; }
    void setResponseCallback(Callback callback) { mCallback = std::move(callback); }
    const Callback& getResponseCallback() const { return mCallback; }
    void setTag(const std::string& tag) { mTag = tag; }
    const std::string& getTag() const { return mTag; }
    // Not owned.
    void setUserData(void* data) { mUserData = data; }
    void* getUserData() const { return mUserData; }

private:
    std::string mUrl;
    Type mType = Type::GET;
    std::vector<char> mData;
    std::vector<std::string> mHeaders;
    Callback mCallback;
    std::string mTag;
    void* mUserData = nullptr;
};

class HttpResponse : public Ref {
public:
    enum class Error { None, RefusedScheme, TooLarge, Transport };

    HttpRequest* getHttpRequest() const { return mRequest.get(); }
    bool isSucceed() const { return mError == Error::None; }
    Error getError() const { return mError; }
    // 0 when no status line arrived.
    long getResponseCode() const { return mCode; }
    std::vector<char>* getResponseData() { return &mBody; }
    // The header block as received: status line, then one "Name: value" line each, CRLF-ended.
    std::vector<char>* getResponseHeader() { return &mHeaders; }
    // The value of the first header of that name, ignoring case, without surrounding blanks; ""
    // when there is none.
    std::string getHeader(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
    // Why the request failed ("" when it succeeded).
    const std::string& getErrorBuffer() const { return mErrorText; }

private:
    friend class HttpClient;
    HttpResponse() = default;
    RefPtr<HttpRequest> mRequest;
    Error mError = Error::None;
    long mCode = 0;
    std::vector<char> mBody;
    std::vector<char> mHeaders;
    std::string mErrorText;
};

// True for "http://..." and "https://..." (scheme compared ignoring case).
bool isAllowedHttpUrl(const std::string& url);

class HttpClient {
public:
    static constexpr size_t kDefaultMaxResponseSize = 2 * 1024 * 1024;

    static HttpClient* getInstance();
    // Stops the worker; requests still in flight are dropped without a callback (main thread).
    static void destroyInstance();

    // Both start the request at once; the request is retained until its callback has run.
    void send(HttpRequest* request);
    void sendImmediate(HttpRequest* request) { send(request); }

    void setTimeoutForConnect(int seconds) { mConnectTimeout = seconds; }
    int getTimeoutForConnect() const { return mConnectTimeout; }
    // The longest a transfer may last, in seconds.
    void setTimeoutForRead(int seconds) { mReadTimeout = seconds; }
    int getTimeoutForRead() const { return mReadTimeout; }
    // Largest body accepted, in bytes (0: no limit). Applies to requests sent afterwards.
    void setMaxResponseSize(size_t bytes) { mMaxResponseSize = bytes; }
    size_t getMaxResponseSize() const { return mMaxResponseSize; }

    // Blocks until every request sent so far has its response queued for the main thread (hosts
    // shutting down, tests). False on timeout.
    bool waitForIdle(std::chrono::milliseconds timeout);

    struct Transfer;  // internal

private:
    HttpClient();
    ~HttpClient();
    void run();
    void finish(Transfer* transfer, int curlCode);

    std::atomic<int> mConnectTimeout{10};
    std::atomic<int> mReadTimeout{60};
    std::atomic<size_t> mMaxResponseSize{kDefaultMaxResponseSize};

    // Expires with the client: responses still queued for the main thread are then dropped.
    const std::shared_ptr<int> mAlive = std::make_shared<int>(0);
    std::mutex mMutex;
    std::condition_variable mIdle;
    std::deque<Transfer*> mIncoming;
    size_t mInFlight = 0;
    bool mStop = false;
    void* mMulti = nullptr;  // CURLM*
    std::thread mWorker;
};

}  // namespace stage::network
