#pragma once
// A web view that only records what it was asked to do. Tests trigger its callbacks.
#include <functional>
#include <string>
#include <vector>

#include "Stage/Node.h"

namespace stage {

class WebView : public Node {
public:
    using ShouldStartLoading = std::function<bool(WebView* sender, const std::string& url)>;
    using LoadCallback = std::function<void(WebView* sender, const std::string& url)>;

    struct Request {
        std::string kind;  // "file", "url" or "html"
        std::string value;
    };

    STAGE_CREATE_FUNC(WebView)

    void loadFile(const std::string& path) { record("file", path); }
    void loadURL(const std::string& url) { record("url", url); }
    void loadHTMLString(const std::string& html, const std::string& baseUrl = "") {
        (void)baseUrl;
        record("html", html);
    }
    void setScalesPageToFit(bool fit) { mScalesPageToFit = fit; }
    bool getScalesPageToFit() const { return mScalesPageToFit; }
    void setOnShouldStartLoading(ShouldStartLoading cb) { mShouldStart = std::move(cb); }
    void setOnDidFinishLoading(LoadCallback cb) { mDidFinish = std::move(cb); }
    void setOnDidFailLoading(LoadCallback cb) { mDidFail = std::move(cb); }

    const std::vector<Request>& getRequests() const { return mRequests; }
    // The address of the last load request, empty when none.
    std::string getLastRequest() const { return mRequests.empty() ? std::string() : mRequests.back().value; }

    // Test side: asks should-start (true without a callback), then reports finished or failed.
    // Returns whether the load went ahead.
    bool simulateLoad(const std::string& url, bool succeed = true);

private:
    void record(const char* kind, const std::string& value) { mRequests.push_back({kind, value}); }
    std::vector<Request> mRequests;
    bool mScalesPageToFit = false;
    ShouldStartLoading mShouldStart;
    LoadCallback mDidFinish, mDidFail;
};

}  // namespace stage
