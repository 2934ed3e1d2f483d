#pragma once
// A small HTTP server on 127.0.0.1 for tests: each path answers with a canned reply, one connection
// per request, closed after the reply. A reply may be held back in parts: the first part goes out at
// once, each further part only after the test calls Release(), so a test can watch a client take
// the bytes part by part without sleeping.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class VLoopbackHttpServer {
public:
    struct Reply {
        std::vector<std::string> parts;  // sent in order; a part after the first waits for Release()
    };

    // A complete response with the body's length.
    static Reply Status(int code, const std::string& body) {
        return {{"HTTP/1.1 " + std::to_string(code) + " " + Reason(code) + "\r\nContent-Length: " +
                 std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body}};
    }
    static Reply Ok(const std::string& body) { return Status(200, body); }
    // Announces `declared` bytes, sends `body` (shorter) and closes the connection.
    static Reply CutShort(const std::string& body, size_t declared) {
        return {{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(declared) +
                 "\r\nConnection: close\r\n\r\n" + body}};
    }
    // A 200 whose length is known only at the end: no Content-Length, chunked, in held parts.
    static Reply ChunkedParts(const std::vector<std::string>& chunks) {
        Reply r{{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"}};
        for (size_t i = 0; i < chunks.size(); ++i) {
            char size[32];
            std::snprintf(size, sizeof size, "%zx\r\n", chunks[i].size());
            std::string part = size + chunks[i] + "\r\n";
            if (i + 1 == chunks.size()) part += "0\r\n\r\n";
            if (i == 0)
                r.parts[0] += part;
            else
                r.parts.push_back(part);
        }
        return r;
    }
    // A 200 with the whole length announced, its body in held parts.
    static Reply OkInParts(const std::vector<std::string>& parts) {
        size_t total = 0;
        for (const std::string& p : parts) total += p.size();
        Reply r{{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(total) +
                 "\r\nConnection: close\r\n\r\n"}};
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i == 0)
                r.parts[0] += parts[i];
            else
                r.parts.push_back(parts[i]);
        }
        return r;
    }

    VLoopbackHttpServer() {
        mListen = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(mListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len);
        mPort = ntohs(addr.sin_port);
        listen(mListen, 64);
        mThread = std::thread([this] { Serve(); });
    }
    ~VLoopbackHttpServer() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mReleased.notify_all();
        shutdown(mListen, SHUT_RDWR);
        close(mListen);
        mThread.join();
        for (auto& t : mWorkers) t.join();
    }
    VLoopbackHttpServer(const VLoopbackHttpServer&) = delete;
    VLoopbackHttpServer& operator=(const VLoopbackHttpServer&) = delete;

    // "http://127.0.0.1:<port>" + path.
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(mPort) + path;
    }

    // Unknown paths answer 404.
    void Set(const std::string& path, Reply reply) {
        std::lock_guard<std::mutex> lock(mMutex);
        mReplies[path] = std::move(reply);
    }

    // Lets one more held part go out (for whichever reply waits first).
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            ++mReleases;
        }
        mReleased.notify_all();
    }

    // Request targets in order of arrival.
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRequests;
    }
    int Hits(const std::string& path) {
        int n = 0;
        for (const std::string& r : Requests()) n += r == path;
        return n;
    }

private:
    static std::string Reason(int code) {
        switch (code) {
            case 200:
                return "OK";
            case 302:
                return "Found";
            case 404:
                return "Not Found";
            case 500:
                return "Internal Server Error";
            default:
                return "Status";
        }
    }

    void Serve() {
        for (;;) {
            const int fd = accept(mListen, nullptr, nullptr);
            if (fd < 0) return;
            mWorkers.emplace_back([this, fd] { Answer(fd); });
        }
    }

    void Answer(int fd) {
        std::string request;
        char buf[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        const size_t a = request.find(' '), b = request.find(' ', a == std::string::npos ? a : a + 1);
        const std::string path =
            a == std::string::npos || b == std::string::npos ? "" : request.substr(a + 1, b - a - 1);
        Reply reply;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mRequests.push_back(path);
            auto it = mReplies.find(path);
            reply = it != mReplies.end() ? it->second : Status(404, "no such file");
        }
        for (size_t i = 0; i < reply.parts.size(); ++i) {
            if (i > 0) {
                std::unique_lock<std::mutex> lock(mMutex);
                mReleased.wait(lock, [this] { return mStop || mReleases > 0; });
                if (mStop) break;
                --mReleases;
            }
            if (!SendAll(fd, reply.parts[i])) break;
        }
        shutdown(fd, SHUT_RDWR);
        close(fd);
    }

    static bool SendAll(int fd, const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    int mListen = -1;
    int mPort = 0;
    std::thread mThread;
    std::vector<std::thread> mWorkers;  // touched by the accept thread only, joined after it
    std::mutex mMutex;
    std::condition_variable mReleased;
    bool mStop = false;
    int mReleases = 0;
    std::map<std::string, Reply> mReplies;
    std::vector<std::string> mRequests;
};
