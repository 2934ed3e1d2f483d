#include "Stage/ActionManager.h"
#include "Stage/Actions.h"
#include "Stage/Ref.h"
#include "StageFixture.h"

using namespace stage;

using Lifetime = StageTest;

TEST_F(Lifetime, AutoreleasedObjectsLiveUntilTheEndOfTheFrame) {
    bool loose = false, kept = false, added = false;
    Probe* a = Probe::make(&loose);
    Probe* b = Probe::make(&kept);
    b->retain();
    scene->addChild(Probe::make(&added));
    EXPECT_EQ(a->getReferenceCount(), 1);

    director->step(0.025f);
    EXPECT_TRUE(loose);  // nobody took it: gone with the pool
    EXPECT_FALSE(kept);
    EXPECT_FALSE(added);  // the parent holds it
    EXPECT_EQ(b->getReferenceCount(), 1);
    b->release();  // destruction is synchronous with the last release
    EXPECT_TRUE(kept);
}

TEST_F(Lifetime, CreateReturnsNullAndDeletesWhenInitFails) {
    struct Failing : Node {
        bool init() override { return false; }
    };
    size_t pooled = AutoreleasePool::getInstance().size();
    EXPECT_EQ(createAndInit<Failing>(), nullptr);
    EXPECT_EQ(AutoreleasePool::getInstance().size(), pooled);
}

TEST_F(Lifetime, TouchCallbackRemovingItsOwnTreeKeepsTheTouchedNodeAliveUntilItReturns) {
    bool dialogGone = false, buttonGone = false;
    Probe* dialog = Probe::make(&dialogGone);
    dialog->setContentSize(Size(1280, 720));
    scene->addChild(dialog);
    Probe* button = Probe::make(&buttonGone);
    button->setPosition(Vec2(100, 100));
    button->setContentSize(Size(50, 50));
    dialog->addChild(button);

    int ended = 0;
    bool buttonAliveInCallback = false, dialogGoneInCallback = false;
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [&, button](Touch* t, Event*) {
        if (!button->hitTest(t->getLocation())) return false;
        dialog->removeFromParent();  // the last owner of the dialog: it goes at once
        dialogGoneInCallback = dialogGone;
        buttonAliveInCallback = !buttonGone && button->getParent() == nullptr;  // the dispatcher keeps it
        return true;
    };
    l->onTouchEnded = [&](Touch*, Event*) { ++ended; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, button);
    AutoreleasePool::getInstance().drain();  // only the tree owns the nodes now

    EXPECT_TRUE(test::tapAt(Vec2(120, 120)));
    EXPECT_TRUE(dialogGoneInCallback);
    EXPECT_TRUE(buttonAliveInCallback);
    EXPECT_TRUE(buttonGone);  // released when the callback returned
    EXPECT_EQ(ended, 0);      // its listener went with the tree's clean-up
    EXPECT_EQ(director->getEventDispatcher()->getListenerCount(), 0u);
}

TEST_F(Lifetime, CallFuncRemovingItsNodeStopsTheRestOfTheSequence) {
    bool destroyed = false;
    Probe* node = Probe::make(&destroyed);
    scene->addChild(node);
    AutoreleasePool::getInstance().drain();
    int after = 0;
    node->runAction(Sequence::create(CallFunc::create([node] { node->removeFromParent(); }),
                                     CallFunc::create([&] { ++after; }), MoveTo::create(1, Vec2(5, 5))));
    director->getActionManager()->update(0.025f);  // the action phase alone: no pool drain
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(after, 0);
    director->step(0.025f);  // nothing left that could touch the freed node
    EXPECT_EQ(after, 0);
}

TEST_F(Lifetime, DetachedNodeWithActionsIsKeptByItsActionsUntilTheyEnd) {
    bool destroyed = false;
    Probe* node = Probe::make(&destroyed);
    node->runAction(DelayTime::create(0.05f));
    director->step(0.025f);
    EXPECT_FALSE(destroyed);
    director->step(0.025f);
    EXPECT_TRUE(destroyed);
}
