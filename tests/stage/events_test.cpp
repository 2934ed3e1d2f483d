/*
 * Checks which listeners the event dispatcher calls, and in what order, for touches, keys and
 * named custom events. The touch tests attach their listeners through one helper, which appends
 * "name:phase" to a log shared by the fixture, while the key and custom event tests record into
 * local vectors. Each test sends synthetic input through the test helpers and then compares the
 * record with the expected sequence, so a call that is out of place or missing shows up. Clearing
 * the record between inputs keeps the steps of one test apart.
 */
#include "StageFixture.h"

using namespace stage;

namespace {

class Events : public StageTest {
protected:
    // A touch listener on the node that claims touches inside it and logs "<name>:<phase>".
    EventListenerTouchOneByOne* listen(Node* node, bool swallow = true) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        std::string name = node->getName();
        // Returning false leaves the touch unclaimed by this listener, so its moved, ended and
        // cancelled callbacks stay silent for that touch.
        l->onTouchBegan = [this, node, name](Touch* t, Event*) {
            if (!node->hitTest(t->getLocation())) return false;
            log.push_back(name + ":began");
            return true;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ":cancelled"); };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    std::vector<std::string> log;
};

}  // namespace

TEST_F(Events, TouchGoesFrontMostFirstAndSwallowingStopsIt) {
    Node* back = box(scene, "back", Rect(0, 0, 400, 400));
    Node* inner = box(back, "inner", Rect(10, 10, 50, 50));       // child before parent
    Node* under = box(back, "under", Rect(10, 10, 50, 50), -1);   // negative z: behind its parent
    Node* sibling = box(scene, "sibling", Rect(0, 0, 400, 400));  // later sibling, in front of back
    Node* top = box(scene, "top", Rect(300, 300, 50, 50), 5);     // higher z, though added last anyway
    // Registration order here is back, inner, under, top, then sibling. The expected logs differ
    // from it, which shows that the order comes from the tree.
    for (Node* n : {back, inner, under, top}) listen(n, false);
    auto* siblingListener = listen(sibling, false);

    // (320, 320) lies in top (300 to 350) and in the two 400-wide boxes, but outside inner and
    // under (10 to 60). Nobody swallows, so all three claim it and later get its end in the same
    // order.
    test::tapAt(Vec2(320, 320));
    EXPECT_EQ(log, (std::vector<std::string>{"top:began", "sibling:began", "back:began", "top:ended",
                                             "sibling:ended", "back:ended"}));
    log.clear();
    test::tapAt(Vec2(20, 20));
    EXPECT_EQ(log, (std::vector<std::string>{"sibling:began", "inner:began", "back:began", "under:began",
                                             "sibling:ended", "inner:ended", "back:ended", "under:ended"}));

    // A swallowing cover takes the touch alone (the window-sized overlay case).
    log.clear();
    // The flag is changed after registration and still has to count for the next tap.
    siblingListener->setSwallowTouches(true);
    EXPECT_TRUE(test::tapAt(Vec2(20, 20)));
    EXPECT_EQ(log, (std::vector<std::string>{"sibling:began", "sibling:ended"}));

    // Hidden or out of the scene: not hit.
    log.clear();
    sibling->setVisible(false);  // raw listeners do their own visibility check; removal is what counts here
    sibling->removeFromParentAndCleanup(false);
    test::tapAt(Vec2(20, 20));
    EXPECT_EQ(log.front(), "inner:began");
}

TEST_F(Events, MovedAndCancelledGoOnlyToTheClaimer) {
    Node* a = box(scene, "a", Rect(0, 0, 100, 100));
    Node* b = box(scene, "b", Rect(200, 0, 100, 100));
    listen(a);
    listen(b);
    EXPECT_TRUE(test::touchBegan(Vec2(50, 50), 1));
    // The id 1 ties the three calls to one touch. x = 250 is inside b (200 to 300), yet the move
    // still goes to a.
    test::touchMoved(Vec2(250, 50), 1);  // moving over b changes nothing: a claimed it
    test::touchCancelled(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:began", "a:moved", "a:cancelled"}));
    EXPECT_FALSE(test::tapAt(Vec2(150, 50)));  // nothing there
    EXPECT_TRUE(test::tap("b"));
    EXPECT_FALSE(test::tap("missing"));
}

TEST_F(Events, BackKeyReachesScreensFirstThenFixedPriorityAndAListenerMayRemoveItself) {
    Node* screen = box(scene, "screen", Rect(0, 0, 10, 10));
    auto* d = director->getEventDispatcher();
    std::vector<std::string> order;

    auto* prompt = EventListenerKeyboard::create();
    prompt->onKeyReleased = [&, prompt, d](KeyCode code, Event*) {
        if (code != KeyCode::KEY_BACK) return;
        order.push_back("prompt");
        // The lines below still use the captured d and order, so the closure has to outlive its
        // own removal.
        d->removeEventListener(prompt);  // inside its own callback
        auto* late = EventListenerKeyboard::create();
        late->onKeyReleased = [&](KeyCode, Event*) { order.push_back("late"); };
        d->addEventListenerWithFixedPriority(late, 1);  // first called by the next event
    };
    // Registered before the screen's listener but expected after it: listeners tied to nodes run
    // ahead of this fixed priority.
    d->addEventListenerWithFixedPriority(prompt, 9999);

    auto* screenKeys = EventListenerKeyboard::create();
    screenKeys->onKeyPressed = [&](KeyCode, Event*) { order.push_back("screen-press"); };
    screenKeys->onKeyReleased = [&](KeyCode code, Event*) {
        if (code == KeyCode::KEY_BACK) order.push_back("screen");
    };
    d->addEventListenerWithSceneGraphPriority(screenKeys, screen);

    EXPECT_EQ(static_cast<int>(KeyCode::KEY_BACK), 6);
    // Sends a press and a release, hence "screen-press" first. The prompt has no press handler and
    // adds nothing for that half.
    test::pressBack();
    EXPECT_EQ(order, (std::vector<std::string>{"screen-press", "screen", "prompt"}));
    order.clear();
    test::releaseKey(KeyCode::KEY_BACK);
    EXPECT_EQ(order, (std::vector<std::string>{"screen", "late"}));

    // The screen's listener goes with the screen.
    order.clear();
    // The late listener has a fixed priority and no node, so it outlasts the screen.
    screen->removeFromParent();
    test::releaseKey(KeyCode::KEY_BACK);
    EXPECT_EQ(order, (std::vector<std::string>{"late"}));
}

TEST_F(Events, CustomEventsCarryUserDataToEveryListenerOfTheName) {
    auto* d = director->getEventDispatcher();
    std::vector<std::string> got;
    // Declared ahead of both closures because the second one captures it by reference and reads it
    // at dispatch time, after the assignment.
    EventListenerCustom* first = nullptr;
    first = d->addCustomEventListener("ImagePickerEvent", [&](EventCustom* e) {
        // User data is an untyped pointer, so the cast must match what the sender passes, here the
        // address of a std::string.
        got.push_back("1:" + *static_cast<std::string*>(e->getUserData()));
    });
    d->addCustomEventListener("ImagePickerEvent", [&](EventCustom* e) {
        got.push_back("2:" + *static_cast<std::string*>(e->getUserData()));
        d->removeEventListener(first);
    });
    d->addCustomEventListener("UploadImangEvent",
                              [&](EventCustom* e) { got.push_back(e->getUserData() ? "x" : "null"); });

    std::string path = "/sdcard/a.jpg";
    // The first dispatch reaches both listeners, and the second of them removes the first. The
    // next dispatch therefore adds just "2:", and the last event, sent without data, reports
    // "null".
    test::dispatchCustomEvent("ImagePickerEvent", &path);
    test::dispatchCustomEvent("ImagePickerEvent", &path);
    test::dispatchCustomEvent("UploadImangEvent");
    EXPECT_EQ(got,
              (std::vector<std::string>{"1:/sdcard/a.jpg", "2:/sdcard/a.jpg", "2:/sdcard/a.jpg", "null"}));
}
