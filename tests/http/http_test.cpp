// The HTTP client and the downloader against a tiny HTTP server on 127.0.0.1 run by the test.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Stage/Director.h"
#include "Stage/Files.h"
#include "Stage/Network/Downloader.h"
#include "Stage/Network/HttpClient.h"
#include "Stage/Ref.h"
#include "Stage/Scheduler.h"
#include "Stage/Testing/TestDriver.h"

using namespace stage::network;

namespace {

// Upper bound in real time for background work; a normal run returns much sooner, so only a hang
// gets this far.
constexpr auto kWait = std::chrono::seconds(20);

// Encodes a body for chunked transfer: each piece is preceded by its size in hexadecimal, and a
// piece of size zero ends the body. A chunk of 256 bytes is announced as "100". The pieces must
// not be empty, since an empty one would be read as the end.
std::string Chunked(const std::vector<std::string>& chunks) {
    std::string out;
    char size[32];
    for (const std::string& c : chunks) {
        std::snprintf(size, sizeof size, "%zx\r\n", c.size());
        out += size + c + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// Answers each connection with the canned reply of its path, then closes it.
class TinyServer {
public:
    TinyServer() {
        mListen = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(mListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, so parallel test runs don't collide;
        // getsockname() below reads back which one it was.
        addr.sin_port = 0;
        bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len);
        mPort = ntohs(addr.sin_port);
        listen(mListen, 64);
        // Started last, when the socket is listening and the port is known. Connections made right
        // after construction are accepted, and the thread sees every member initialised.
        mThread = std::thread([this] { Serve(); });
    }
    // The order matters: the shutdown wakes the thread blocked in accept(), which then leaves
    // Serve(). Only after that thread is joined can no new worker be added, so the loop over
    // mWorkers sees the complete list.
    ~TinyServer() {
        mStop = true;
        shutdown(mListen, SHUT_RDWR);
        close(mListen);
        mThread.join();
        for (auto& t : mWorkers) t.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(mPort) + path;
    }
    // Gives 0 for a path that was not requested, which the tests use to prove that something was
    // not fetched. The lock is needed because the worker threads count at the same time.
    int Hits(const std::string& path) {
        std::lock_guard<std::mutex> lock(mMutex);
        return mHits[path];
    }

private:
    // Picks the canned answer by exact path, and an unknown path gets a 500. Several answers break
    // the protocol on purpose, so their lengths and line ends must stay as they are.
    std::string Reply(const std::string& path) const {
        // 4096 bytes: above the client limit of 1024 set in HttpTest and the 1000 used by the
        // download test, below the 8192 one request allows itself.
        const std::string big(4096, 'x');
        if (path == "/ok")
            return "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-Custom-Header:   Value 1  \r\nConnection: "
                   "close\r\n\r\n"
                   "hello";
        // The header name is in capitals, so reading it as "location" shows that the case of names
        // is ignored.
        if (path == "/redirect")
            return "HTTP/1.1 302 Found\r\nLOCATION: " + Url("/ok") + "\r\nContent-Length: 0\r\n\r\n";
        if (path == "/missing") return "HTTP/1.1 404 Not Found\r\nContent-Length: 12\r\n\r\nno such page";
        if (path == "/chunked")
            return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                   Chunked({"hello", ", ", "world"});
        if (path == "/big") return "HTTP/1.1 200 OK\r\nContent-Length: 4096\r\n\r\n" + big;
        // 16 chunks of 256 bytes make the same 4096 as /big, but no length is announced, so the
        // limit can only be noticed while the body is arriving.
        if (path == "/bigchunked") {
            std::vector<std::string> chunks(16, std::string(256, 'y'));
            return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunked(chunks);
        }
        if (path == "/bigunframed")
            return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big;  // ends at close
        // Announces 100 bytes and sends 7; the close that follows cuts the body short.
        if (path == "/drop") return "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial";
        // With an empty reply the send loop does not run, and the connection closes without even a
        // status line.
        if (path == "/silent") return "";
        if (path == "/hugeheaders") {
            // 300 header lines of about 1 KB: the block passes the client's 256 KB limit.
            std::string reply = "HTTP/1.1 200 OK\r\n";
            // Each line is 1014 to 1016 bytes long, 304,690 in total, against a limit of 262,144.
            for (int i = 0; i < 300; ++i)
                reply += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'h') + "\r\n";
            return reply + "Content-Length: 5\r\n\r\nhello";
        }
        return "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n";
    }

    // Gives every connection its own thread, so a slow client does not hold up the others. The
    // loop ends when accept() fails, which the destructor brings about.
    void Serve() {
        while (!mStop) {
            const int fd = accept(mListen, nullptr, nullptr);
            if (fd < 0) return;
            mWorkers.emplace_back([this, fd] { Answer(fd); });
        }
    }

    // Reads up to the blank line that ends the request head and looks at the path alone; a request
    // body would be ignored, which is enough for the GETs sent here.
    void Answer(int fd) {
        std::string request;
        char buf[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        // In "GET /ok HTTP/1.1" the spaces are at 3 and 7, so three characters from position 4
        // give "/ok". A request without any space gets an empty path and with it the 500 answer.
        const size_t a = request.find(' '), b = request.find(' ', a + 1);
        const std::string path = a == std::string::npos ? "" : request.substr(a + 1, b - a - 1);
        {
            // Counted before the reply goes out, so a client that has its response will also find
            // the hit in Hits().
            std::lock_guard<std::mutex> lock(mMutex);
            ++mHits[path];
        }
        const std::string reply = Reply(path);
        size_t sent = 0;
        while (sent < reply.size()) {
            // send() may take only part of the data, hence the loop. MSG_NOSIGNAL matters when the
            // client hangs up early, as it may on an oversized body: the call then returns an
            // error instead of raising SIGPIPE, which would end the test process.
            const ssize_t n = send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        // The end of the connection is part of the answer: it marks the end of /bigunframed and
        // makes /drop and /silent fail.
        shutdown(fd, SHUT_RDWR);
        close(fd);
    }

    int mListen = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::thread mThread;
    std::vector<std::thread> mWorkers;  // touched by the accept thread only, joined after it
    std::mutex mMutex;
    std::map<std::string, int> mHits;
};

// What the callback saw of one request. The defaults differ from real results: code -1 means that
// nothing was delivered, while a refused address reports 0.
struct Seen {
    int calls = 0;
    bool onMain = true;
    bool succeeded = false;
    HttpResponse::Error error = HttpResponse::Error::None;
    long code = -1;
    std::string body, location, custom, errorText;
    void* userData = nullptr;
    std::string tag;
};

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage::test::resetEngine();
        director = stage::Director::getInstance();
        client = HttpClient::getInstance();
        // Large enough for the short replies and too small for the 4096-byte ones, so the size
        // tests need no setup of their own.
        client->setMaxResponseSize(1024);
    }
    void TearDown() override {
        // The client goes before the engine is reset, and the server member outlives both because
        // members are destroyed after TearDown().
        HttpClient::destroyInstance();
        stage::test::resetEngine();
    }

    // Sends a GET whose response lands in `seen`; the request is auto-released.
    HttpRequest* Get(const std::string& url, Seen& seen,
                     const std::function<void(HttpRequest*)>& prepare = nullptr) {
        HttpRequest* r = HttpRequest::create();
        r->setUrl(url);
        // Runs before send(), so settings such as a size limit are in place when the transfer
        // starts.
        if (prepare) prepare(r);
        r->setResponseCallback(
            [&seen, main = std::this_thread::get_id()](HttpClient*, HttpResponse* response) {
                // `seen` is held by reference and must outlive the delivery. The count goes up
                // even for a null response, so `calls` tells how often the callback ran, not how
                // often it got data.
                ++seen.calls;
                // Once false it stays false, so one call on a wrong thread is remembered. The
                // thread compared with is the one that called Get().
                seen.onMain = seen.onMain && std::this_thread::get_id() == main;
                if (!response) return;
                seen.succeeded = response->isSucceed();
                seen.error = response->getError();
                seen.code = response->getResponseCode();
                seen.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
                seen.location = response->getHeader("location");
                // The odd spelling is deliberate input: the server sends "X-Custom-Header", and
                // the lookup must find it all the same.
                seen.custom = response->getHeader("x-CUSTOM-header");
                seen.errorText = response->getErrorBuffer();
                seen.userData = response->getHttpRequest()->getUserData();
                seen.tag = response->getHttpRequest()->getTag();
            });
        client->send(r);
        // Returned so that a test can still attach user data or a tag after sending; the callback
        // reads both from the request at delivery.
        return r;
    }

    // Every response queued, then one frame.
    void DeliverAll() {
        // Waiting makes all responses ready and queued, and the single step then runs their
        // callbacks on this thread. Without the step no callback would have run.
        ASSERT_TRUE(client->waitForIdle(kWait));
        director->step(0.025f);
    }

    TinyServer server;
    stage::test::TempWritableFolder folder;
    stage::Director* director = nullptr;
    HttpClient* client = nullptr;
};

}  // namespace

TEST_F(HttpTest, ABodyArrivesOnTheMainThreadOnlyWhenTheFrameLoopSteps) {
    Seen seen;
    int marker = 0;
    HttpRequest* r = Get(server.Url("/ok"), seen);
    r->setUserData(&marker);
    r->setTag("avatar");
    stage::AutoreleasePool::getInstance().drain();  // the client keeps the request alive
    ASSERT_TRUE(client->waitForIdle(kWait));
    EXPECT_EQ(seen.calls, 0);  // complete, but not delivered outside a frame
    // The finished response waits as one function in the scheduler's queue, which the next step
    // runs.
    EXPECT_EQ(director->getScheduler()->pendingMainThreadFunctions(), 1u);

    director->step(0.025f);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_TRUE(seen.onMain);
    EXPECT_TRUE(seen.succeeded);
    EXPECT_EQ(seen.code, 200);
    EXPECT_EQ(seen.body, "hello");
    EXPECT_EQ(seen.custom, "Value 1");
    EXPECT_EQ(seen.location, "");
    EXPECT_EQ(seen.userData, &marker);
    EXPECT_EQ(seen.tag, "avatar");
    // A second frame must not deliver the same response again.
    director->step(0.025f);
    EXPECT_EQ(seen.calls, 1);
}

TEST_F(HttpTest, StatusCodesArriveAsTheyAreWithoutFollowingRedirects) {
    Seen redirect, missing;
    Get(server.Url("/redirect"), redirect);
    Get(server.Url("/missing"), missing);
    DeliverAll();

    EXPECT_TRUE(redirect.succeeded);
    EXPECT_EQ(redirect.code, 302);
    EXPECT_EQ(redirect.body, "");
    EXPECT_EQ(redirect.location, server.Url("/ok"));  // header name matched ignoring case
    // No hit on the target proves that the client handed over the 302 itself and did not go on to
    // the new address.
    EXPECT_EQ(server.Hits("/ok"), 0);

    EXPECT_TRUE(missing.succeeded);  // a complete response; its code tells the rest
    EXPECT_EQ(missing.code, 404);
    EXPECT_EQ(missing.body, "no such page");
}

TEST_F(HttpTest, AChunkedBodyOfUnknownLengthArrivesWhole) {
    Seen seen;
    Get(server.Url("/chunked"), seen);
    DeliverAll();
    EXPECT_TRUE(seen.succeeded);
    EXPECT_EQ(seen.code, 200);
    EXPECT_EQ(seen.body, "hello, world");
}

TEST_F(HttpTest, BodiesOverTheSizeLimitFailWithoutData) {
    // The three sources differ in how the end of the body is known: an announced length, chunks,
    // or the close. With chunks, four of 256 bytes reach 1024 exactly and the fifth goes past the
    // limit.
    for (const char* path : {"/big", "/bigchunked", "/bigunframed"}) {
        Seen seen;
        Get(server.Url(path), seen);
        DeliverAll();
        EXPECT_EQ(seen.calls, 1) << path;
        EXPECT_FALSE(seen.succeeded) << path;
        EXPECT_EQ(seen.error, HttpResponse::Error::TooLarge) << path;
        // What arrived before the limit was passed is dropped, so a caller cannot mistake a piece
        // for the whole.
        EXPECT_EQ(seen.body, "") << path;
    }
    // A request's own limit wins over the client's.
    Seen own, whole;
    Get(server.Url("/big"), own, [](HttpRequest* r) { r->setMaxResponseSize(8192); });
    client->setMaxResponseSize(0);  // no limit
    Get(server.Url("/big"), whole);
    DeliverAll();
    EXPECT_TRUE(own.succeeded);
    EXPECT_EQ(own.body.size(), 4096u);
    EXPECT_TRUE(whole.succeeded);
    EXPECT_EQ(whole.body.size(), 4096u);
}

TEST_F(HttpTest, OtherSchemesAreRefusedAndTheRefusalIsDeliveredLater) {
    const std::vector<std::string> urls = {"file:///etc/passwd",
                                           "FILE:///etc/passwd",
                                           "ftp://127.0.0.1/x",
                                           "gopher://127.0.0.1/",
                                           "javascript:alert(1)",
                                           "",
                                           "http://",
                                           "/ok"};
    // Sized in full beforehand, because each callback keeps a reference to its element and a
    // growing vector would move them.
    std::vector<Seen> seen(urls.size());
    for (size_t i = 0; i < urls.size(); ++i) Get(urls[i], seen[i]);
    // A refusal known at once still waits for the frame, so callers can rely on their callback not
    // running inside send().
    for (const Seen& s : seen) EXPECT_EQ(s.calls, 0);  // never inside send()
    DeliverAll();
    for (size_t i = 0; i < urls.size(); ++i) {
        EXPECT_EQ(seen[i].calls, 1) << urls[i];
        EXPECT_FALSE(seen[i].succeeded) << urls[i];
        EXPECT_EQ(seen[i].error, HttpResponse::Error::RefusedScheme) << urls[i];
        // Not the default -1: the callback did run, but there was no HTTP status to report.
        EXPECT_EQ(seen[i].code, 0) << urls[i];
    }
    // The scheme is compared without regard to case. Only the check is called here, and nothing is
    // sent.
    EXPECT_TRUE(isAllowedHttpUrl("HTTPS://example.org/a.png"));
}

TEST_F(HttpTest, ADroppedConnectionIsAFailure) {
    // Two ways to lose a connection: after 7 of 100 announced bytes, and before any byte of an
    // answer.
    Seen cut, silent;
    Get(server.Url("/drop"), cut);
    Get(server.Url("/silent"), silent);
    DeliverAll();
    EXPECT_FALSE(cut.succeeded);
    EXPECT_EQ(cut.error, HttpResponse::Error::Transport);
    EXPECT_EQ(cut.body, "");  // the partial body is not handed on
    EXPECT_FALSE(silent.succeeded);
    EXPECT_EQ(silent.error, HttpResponse::Error::Transport);
    EXPECT_FALSE(silent.errorText.empty());
}

TEST_F(HttpTest, AHeaderBlockOverItsLimitIsAFailureWithoutBody) {
    Seen seen;
    Get(server.Url("/hugeheaders"), seen);
    DeliverAll();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_FALSE(seen.succeeded);
    // Reported as a transport failure; TooLarge is what the tests above expect for a body over its
    // limit.
    EXPECT_EQ(seen.error, HttpResponse::Error::Transport);
    EXPECT_EQ(seen.errorText, "response headers too large");
    EXPECT_EQ(seen.body, "");
}

TEST_F(HttpTest, ManyRequestsAtOnceEachGetTheirOwnResponse) {
    // Even numbers ask for /chunked and odd ones for /ok, so swapped bodies show up, and the
    // address of each marker tells apart requests that share a path.
    constexpr int kCount = 24;
    std::vector<Seen> seen(kCount);
    std::vector<int> markers(kCount);
    for (int i = 0; i < kCount; ++i)
        Get(server.Url(i % 2 ? "/ok" : "/chunked"), seen[i])->setUserData(&markers[i]);
    DeliverAll();
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(seen[i].calls, 1);
        EXPECT_EQ(seen[i].body, i % 2 ? "hello" : "hello, world");
        EXPECT_EQ(seen[i].userData, &markers[i]);
    }
}

TEST_F(HttpTest, ResponsesOfADestroyedClientAreDropped) {
    Seen seen;
    Get(server.Url("/ok"), seen);
    // The response is complete and queued by now, so destroying the client tests a delivery that
    // is already pending, not a transfer that is broken off.
    ASSERT_TRUE(client->waitForIdle(kWait));
    HttpClient::destroyInstance();
    director->step(0.025f);
    EXPECT_EQ(seen.calls, 0);
    // The old pointer is dead after destroyInstance(), so the fixture's member is set to a live
    // client again.
    client = HttpClient::getInstance();
}

TEST(HttpHeaders, LookupIgnoresCaseAndMatchesWholeNames) {
    // A plain TEST without the fixture, so it resets the engine and destroys the client itself at
    // the end.
    stage::test::resetEngine();
    TinyServer server;
    HttpClient* client = HttpClient::getInstance();
    Seen seen;
    HttpRequest* r = HttpRequest::create();
    r->setUrl(server.Url("/ok"));
    r->setResponseCallback([&](HttpClient*, HttpResponse* response) {
        ++seen.calls;
        EXPECT_TRUE(response->hasHeader("CONTENT-LENGTH"));
        // "Content" is only the beginning of "Content-Length", and a prefix must not match.
        EXPECT_FALSE(response->hasHeader("Content"));
        EXPECT_EQ(response->getHeader("Content-Length"), "5");
        const std::string raw(response->getResponseHeader()->begin(), response->getResponseHeader()->end());
        // rfind with position 0 tests for a prefix: the raw header block begins with the status
        // line.
        EXPECT_EQ(raw.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    });
    client->send(r);
    ASSERT_TRUE(client->waitForIdle(kWait));
    stage::Director::getInstance()->step(0.025f);
    EXPECT_EQ(seen.calls, 1);
    HttpClient::destroyInstance();
    stage::test::resetEngine();
}

// The same fixture under its own suite name, so the download tests can be run by themselves.
class DownloadTest : public HttpTest {};

TEST_F(DownloadTest, AFileArrivesWithProgressOnTheMainThread) {
    const std::string path = folder.path() + "update.zip";
    Downloader downloader;
    auto task = downloader.createDownloadFileTask(server.Url("/chunked"), path, "");
    // Callbacks set after the start are still in time.
    const auto main = std::this_thread::get_id();
    bool onMain = true;
    int64_t lastTotal = 0;
    int successes = 0, errors = 0;
    // The third argument is the number of bytes received so far. After "hello", ", " and "world"
    // it ends at 5 + 2 + 5 = 12.
    downloader.onTaskProgress = [&](const DownloadTask&, int64_t, int64_t total, int64_t) {
        onMain = onMain && std::this_thread::get_id() == main;
        lastTotal = total;
    };
    downloader.onFileTaskSuccess = [&](const DownloadTask& t) {
        onMain = onMain && std::this_thread::get_id() == main;
        EXPECT_EQ(t.storagePath, path);
        ++successes;
    };
    downloader.onTaskError = [&](const DownloadTask&, int, int, const std::string&) { ++errors; };
    ASSERT_TRUE(downloader.waitForIdle(kWait));
    // The transfer is finished, but the success callback waits for a frame just as the client's
    // responses do.
    EXPECT_EQ(successes, 0);
    director->step(0.025f);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(lastTotal, 12);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(stage::FileUtils::getInstance()->getStringFromFile(path), "hello, world");
    // The body is collected under the name with ".part" and renamed at the end, so nothing may be
    // left there after a success.
    EXPECT_FALSE(stage::FileUtils::getInstance()->isFileExist(path + ".part"));
}

TEST_F(DownloadTest, FailuresLeaveNoFileAndReportTheirCode) {
    // `code` is the downloader's own kind of error, and `internal` holds the detail, such as the
    // HTTP status. An `internal` of -1 in the table means that the detail is not compared.
    struct Case {
        const char* url;  // a path on the server, or a whole address
        int code;
        int internal;
    };
    const Case cases[] = {
        {"/missing", Downloader::kErrorHttpStatus, 404},
        {"/redirect", Downloader::kErrorHttpStatus, 302},
        {"/drop", Downloader::kErrorNetwork, -1},
        {"file:///etc/hostname", Downloader::kErrorInvalidUrl, 0},
    };
    for (const Case& c : cases) {
        const std::string path = folder.path() + "file.bin";
        // A leading slash marks a path on the test server; anything else is used as a whole
        // address.
        const std::string url = c.url[0] == '/' ? server.Url(c.url) : c.url;
        Downloader downloader;
        int code = 0, internal = 0, successes = 0;
        downloader.createDownloadFileTask(url, path);
        downloader.onFileTaskSuccess = [&](const DownloadTask&) { ++successes; };
        downloader.onTaskError = [&](const DownloadTask&, int e, int i, const std::string&) {
            code = e;
            internal = i;
        };
        ASSERT_TRUE(downloader.waitForIdle(kWait));
        director->step(0.025f);
        EXPECT_EQ(successes, 0) << c.url;
        EXPECT_EQ(code, c.code) << c.url;
        if (c.internal >= 0) {
            EXPECT_EQ(internal, c.internal) << c.url;
        }
        EXPECT_FALSE(stage::FileUtils::getInstance()->isFileExist(path)) << c.url;
        EXPECT_FALSE(stage::FileUtils::getInstance()->isFileExist(path + ".part")) << c.url;
    }
}

TEST_F(DownloadTest, AnEndedDownloaderDeliversNothing) {
    int calls = 0;
    {
        // The inner scope ends the downloader between the finished transfer and the frame that
        // would have delivered it.
        Downloader downloader;
        downloader.onFileTaskSuccess = [&](const DownloadTask&) { ++calls; };
        downloader.createDownloadFileTask(server.Url("/ok"), folder.path() + "x");
        ASSERT_TRUE(downloader.waitForIdle(kWait));
    }
    director->step(0.025f);
    EXPECT_EQ(calls, 0);
}

// Run one download to its end; the error code (0 for success) and the text it reported.
namespace {
// A `code` still at -1 means that neither callback ran, which is different from success and from a
// reported error.
struct DownloadEnd {
    int code = -1;
    std::string text;
};
// A maxSize of 0 sets no limit. The downloader is local but lives through the step, which it must,
// since one that has ended delivers nothing.
DownloadEnd RunDownload(stage::Director* director, const std::string& url, const std::string& path,
                        int64_t maxSize = 0) {
    Downloader downloader;
    downloader.setMaxFileSize(maxSize);
    DownloadEnd end;
    downloader.createDownloadFileTask(url, path);
    downloader.onFileTaskSuccess = [&](const DownloadTask&) { end.code = 0; };
    downloader.onTaskError = [&](const DownloadTask&, int e, int, const std::string& text) {
        end.code = e;
        end.text = text;
    };
    EXPECT_TRUE(downloader.waitForIdle(kWait));
    director->step(0.025f);
    return end;
}
}  // namespace

// Announced (Content-Length), chunked or ended by the close: each is cut at the limit.
TEST_F(DownloadTest, ADownloadOverTheSizeLimitFailsAndLeavesNoFile) {
    for (const char* source : {"/big", "/bigchunked", "/bigunframed"}) {
        const std::string path = folder.path() + "avatar.png";
        const DownloadEnd end = RunDownload(director, server.Url(source), path, 1000);
        EXPECT_EQ(end.code, Downloader::kErrorTooLarge) << source;
        EXPECT_FALSE(stage::FileUtils::getInstance()->isFileExist(path)) << source;
        EXPECT_FALSE(stage::FileUtils::getInstance()->isFileExist(path + ".part")) << source;
    }
    // At the limit exactly it arrives.
    const std::string path = folder.path() + "exact.bin";
    // The limit is inclusive: 4096 bytes under a limit of 4096 still succeed.
    EXPECT_EQ(RunDownload(director, server.Url("/big"), path, 4096).code, 0);
    EXPECT_EQ(stage::FileUtils::getInstance()->getStringFromFile(path).size(), 4096u);
}

TEST_F(DownloadTest, AFileThatCannotBeWrittenOrRenamedIsAFileError) {
    // No such folder: the part file cannot be opened.
    const std::string nowhere = folder.path() + "no/such/folder/file.bin";
    DownloadEnd end = RunDownload(director, server.Url("/ok"), nowhere);
    EXPECT_EQ(end.code, Downloader::kErrorFile);
    // The message names the path the caller asked for, not the part file that could not be opened.
    EXPECT_EQ(end.text, "cannot write " + nowhere);
    EXPECT_EQ(server.Hits("/ok"), 0);  // nothing fetched for a file that cannot be kept

    // The storage path is a folder with something in it: the whole body arrives, the rename fails,
    // the part file goes and the folder stays as it was.
    const std::string taken = folder.path() + "taken";
    ASSERT_TRUE(stage::FileUtils::getInstance()->createDirectory(taken));
    // A file inside keeps the folder from being empty, and reading it back later shows that the
    // failed rename did not touch the folder's contents.
    ASSERT_TRUE(stage::FileUtils::getInstance()->writeStringToFile("keep", taken + "/inside.txt"));
    end = RunDownload(director, server.Url("/ok"), taken);
    EXPECT_EQ(end.code, Downloader::kErrorFile);
    // The first attempt left the count at 0, so this single hit belongs to the second one and
    // shows that the body was fetched before the rename failed.
    EXPECT_EQ(server.Hits("/ok"), 1);
    EXPECT_FALSE(stage::FileUtils::getInstance()->isFileExist(taken + ".part"));
    EXPECT_EQ(stage::FileUtils::getInstance()->getStringFromFile(taken + "/inside.txt"), "keep");
}
