/*
 * Feeds scripted touches, keys and custom events to the director's dispatcher and resets engine
 * state between runs. Open touches are kept by id in one shared map: touchBegan adds an entry,
 * touchMoved updates it, and ending or cancelling removes it. Moves and ends for an id that is not
 * open do nothing.
 */
#include "Stage/Testing/TestDriver.h"

#include <ftw.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "Stage/Audio.h"
#include "Stage/Director.h"
#include "Stage/Files.h"
#include "Stage/Log.h"
#include "Stage/Node.h"
#include "Stage/Random.h"
#include "Stage/Scene.h"
#include "Stage/Settings.h"

namespace stage::test {

namespace {
// Allocated once and not destroyed, so the map stays usable while other static objects are torn
// down at exit.
std::map<int, Touch>& openTouches() {
    static std::map<int, Touch>* touches = new std::map<int, Touch>;
    return *touches;
}
EventDispatcher* dispatcher() {
    return Director::getInstance()->getEventDispatcher();
}

void finish(EventTouch::EventCode code, int id) {
    auto it = openTouches().find(id);
    if (it == openTouches().end()) return;
    // The touch is copied and its entry erased before dispatch, so a listener may begin a new
    // touch with the same id without it being removed here.
    Touch touch = it->second;
    openTouches().erase(it);
    dispatcher()->dispatchTouch(code, &touch);
}
}  // namespace

Node* findByPath(const std::string& path, Node* root) {
    if (!root) root = Director::getInstance()->getRunningScene();
    // Without a root and without a running scene the result is null.
    return root ? root->getChildByPath(path) : nullptr;
}

Vec2 worldCentre(const Node* node) {
    // The centre is taken in the node's own space and then converted: a size of 100 by 40 gives
    // the local point (50, 20).
    const Size& s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

bool touchBegan(const Vec2& world, int id) {
    auto& touches = openTouches();
    // emplace keeps an existing entry, so an old touch with this id must go first.
    touches.erase(id);
    auto it = touches.emplace(id, Touch(id, world)).first;
    Touch touch = it->second;
    return dispatcher()->dispatchTouch(EventTouch::EventCode::BEGAN, &touch);
}

void touchMoved(const Vec2& world, int id) {
    auto it = openTouches().find(id);
    if (it == openTouches().end()) return;
    it->second.moveTo(world);
    // Listeners get a copy, since one of them may end the touch and erase the map entry during
    // dispatch.
    Touch touch = it->second;
    dispatcher()->dispatchTouch(EventTouch::EventCode::MOVED, &touch);
}

void touchEnded(int id) {
    finish(EventTouch::EventCode::ENDED, id);
}
void touchCancelled(int id) {
    finish(EventTouch::EventCode::CANCELLED, id);
}

bool tapAt(const Vec2& world, int id) {
    bool claimed = touchBegan(world, id);
    // Sent even if nothing claimed the touch, so the id does not stay open.
    touchEnded(id);
    return claimed;
}

bool tap(const Node* node) {
    return node && tapAt(worldCentre(node));
}

bool tap(const std::string& path, Node* root) {
    return tap(findByPath(path, root));
}

void pressKey(KeyCode code) {
    EventKeyboard e(code, true);
    dispatcher()->dispatchEvent(&e);
}

void releaseKey(KeyCode code) {
    EventKeyboard e(code, false);
    dispatcher()->dispatchEvent(&e);
}

void pressBack() {
    pressKey(KeyCode::KEY_BACK);
    releaseKey(KeyCode::KEY_BACK);
}

void dispatchCustomEvent(const std::string& name, void* userData) {
    dispatcher()->dispatchCustomEvent(name, userData);
}

void resetEngine() {
    // Open touches are forgotten without an ended or cancelled event.
    openTouches().clear();
    Director::getInstance()->reset();
    AudioEngine::getInstance()->reset();
    // Cleared after the director and audio resets, so messages they log are dropped as well.
    LogRecorder::clear();
    Settings::getInstance()->reload();
    setRandomSource(nullptr);
}

TempWritableFolder::TempWritableFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/stage-XXXXXX";
    std::string buf = pattern;
    // mkdtemp replaces the six X characters in buf with the name it created. If it fails, mPath
    // stays empty and the destructor does nothing.
    if (::mkdtemp(buf.data())) mPath = buf + "/";
    FileUtils::getInstance()->setWritablePath(mPath);
    Settings::getInstance()->reload();
}

// The folder's contents are removed before the folder itself (FTW_DEPTH), and symbolic links are
// removed rather than followed (FTW_PHYS).
TempWritableFolder::~TempWritableFolder() {
    if (mPath.empty()) return;
    ::nftw(
        mPath.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
    // The writable path is cleared only if it is still this folder; one set later by other code is
    // kept.
    if (FileUtils::getInstance()->getWritablePath() == mPath) FileUtils::getInstance()->setWritablePath("");
    Settings::getInstance()->reload();
}

}  // namespace stage::test
