#include "Stage/WebView.h"

namespace stage {

bool WebView::simulateLoad(const std::string& url, bool succeed) {
    RefPtr<WebView> keep(this);
    // Copies: a callback may replace the callbacks.
    ShouldStartLoading shouldStart = mShouldStart;
    if (shouldStart && !shouldStart(this, url)) return false;
    LoadCallback done = succeed ? mDidFinish : mDidFail;
    if (done) done(this, url);
    return true;
}

}  // namespace stage
