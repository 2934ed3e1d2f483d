/*
 * Runs actions on nodes in a live scene and checks what they did to the node after chosen amounts
 * of time. Time moves only when a test steps the director, so values can be read exactly at, just
 * before or past a boundary. The fixture supplies the scene and a plain node, while FrameNode
 * stands in for nodes that show sprite frames or a percentage and records what it is given.
 * Several tests also count the running actions, since a finished action has to leave its node.
 */
#include "Stage/Actions.h"

#include <cmath>

#include "Stage/Animation.h"
#include "StageFixture.h"

using namespace stage;

namespace {

class Actions : public StageTest {
protected:
    // The base set-up comes first because it creates the scene the node is added to.
    void SetUp() override {
        StageTest::SetUp();
        node = Node::create();
        scene->addChild(node);
    }
    // n frames of the nominal 0.025 s.
    void frames(int n) { director->stepFrames(n); }
    Node* node = nullptr;
};

// A node with a percentage and sprite frames, as the progress timer and the sprite have.
class FrameNode : public Node, public SpriteFrameTarget, public PercentageTarget {
public:
    STAGE_CREATE_FUNC(FrameNode)
    void setSpriteFrame(SpriteFrame* f) override {
        mFrame = f;
        // Each call is recorded, with null as an empty name, so a test sees repeated and skipped
        // frames as well as the last one.
        shown.push_back(f ? f->getName() : "");
    }
    SpriteFrame* getSpriteFrame() const override { return mFrame.get(); }
    void setPercentage(float p) override { percent = p; }
    float getPercentage() const override { return percent; }
    std::vector<std::string> shown;
    float percent = 0;

private:
    RefPtr<SpriteFrame> mFrame;
};

}  // namespace

TEST_F(Actions, DelayThenCallBackFiresInTheFrameThatReachesTheDelay) {
    int calls = 0;
    node->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([&] { ++calls; })));
    frames(39);  // 0.975 s
    EXPECT_EQ(calls, 0);
    frames(1);  // 40 x 0.025 reaches 1.0 despite float rounding
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, ZeroDurationActionsCompleteOnTheNextStepWithTheirCallBacks) {
    std::vector<int> order;
    node->runAction(Sequence::create(MoveTo::create(0, Vec2(5, 6)),
                                     CallFunc::create([&] { order.push_back(1); }), DelayTime::create(0),
                                     CallFunc::create([&] { order.push_back(2); })));
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));  // nothing before the step
    // A step of no time at all is enough to run the whole chain, the zero delay included, and the
    // callbacks keep their order.
    director->step(0.0f);
    EXPECT_EQ(node->getPosition(), Vec2(5, 6));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(Actions, IntervalActionsHitTheirMidpointsAndEndValues) {
    struct Case {
        const char* name;
        // A factory, so each action is created inside the loop, right where it is put on that
        // case's own node.
        std::function<Action*()> make;
        std::function<float(Node*)> read;
        float start, mid, end;
    };
    const std::vector<Case> cases = {
        {"MoveTo", [] { return MoveTo::create(0.4f, Vec2(100, 0)); },
         [](Node* n) { return n->getPositionX(); }, 0, 50, 100},
        {"MoveBy", [] { return MoveBy::create(0.4f, Vec2(0, -60)); },
         [](Node* n) { return n->getPositionY(); }, 0, -30, -60},
        {"RotateBy", [] { return RotateBy::create(0.4f, -360); }, [](Node* n) { return n->getRotation(); }, 0,
         -180, -360},
        {"ScaleTo", [] { return ScaleTo::create(0.4f, 2.0f); }, [](Node* n) { return n->getScaleX(); }, 1,
         1.5f, 2},
        {"FadeOut", [] { return FadeOut::create(0.4f); }, [](Node* n) { return float(n->getOpacity()); }, 255,
         128, 0},
        {"EaseSineOut", [] { return EaseSineOut::create(MoveTo::create(0.4f, Vec2(100, 0))); },
         [](Node* n) { return n->getPositionX(); }, 0, float(100 * std::sin(3.14159265 / 4)), 100},
        {"JumpBy", [] { return JumpBy::create(0.4f, Vec2(0, 20), 1.0f, 1); },
         [](Node* n) { return n->getPositionY(); }, 0, 11, 20},  // half way: 10 along + the full 1 of lift
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = Node::create();
        scene->addChild(n);
        n->runAction(c.make());
        EXPECT_NEAR(c.read(n), c.start, 1e-3);
        // 0.2 of 0.4 s is the middle. The tolerance of 0.6 leaves room for whole-number opacity,
        // where half of 255 is 127.5; the eased move is at 100 x sin(45 degrees), about 70.7, not
        // at 50.
        director->step(0.2f);
        EXPECT_NEAR(c.read(n), c.mid, 0.6);
        // Brings the total to 0.39 s, so the action must still be there; the last 0.01 s ends it.
        director->step(0.19f);
        EXPECT_EQ(n->getNumberOfRunningActions(), 1u);  // not ended just short of its duration
        director->step(0.01f);
        EXPECT_NEAR(c.read(n), c.end, 1e-3);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(Actions, RotateToTurnsForwardPastHalfATurnWithoutTakingTheShortWay) {
    node->setRotation(400);
    node->runAction(RotateTo::create(0.3f, 660));
    // The way from 400 to 660 is 260 degrees, so half the time adds 130 and gives 530. The angle
    // is not reduced to a single turn, which is why the end value is 660 and not 300.
    director->step(0.15f);
    EXPECT_NEAR(node->getRotation(), 530, 1e-3);  // the short way would pass 430 -> 300
    director->step(0.15f);
    EXPECT_FLOAT_EQ(node->getRotation(), 660);
}

TEST_F(Actions, CardFlipEndsFaceUpAtTheStartAngleAfterHalfASecond) {
    bool faceSet = false;
    node->runAction(
        Sequence::create(RotateBy::create(0.25f, Vec3(0, 90, 0)), CallFunc::create([&] { faceSet = true; }),
                         RotateBy::create(0, Vec3(0, -180, 0)), RotateBy::create(0.25f, Vec3(0, 90, 0))));
    // This one step reaches 90 degrees, calls back and also runs the turn of no duration, 90 - 180
    // = -90. The last quarter turn then brings the card back to 0, so its face is not left
    // mirrored.
    director->step(0.25f);
    EXPECT_TRUE(faceSet);
    EXPECT_NEAR(node->getRotation3D().y, -90, 1e-3);  // edge-on, now turned to the other side
    director->step(0.25f);
    EXPECT_NEAR(node->getRotation3D().y, 0, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, FadeInStartsFromTheCurrentOpacityAndChildrenFadeWithIt) {
    Node* text = Node::create();
    node->addChild(text);
    node->setOpacity(0);
    node->runAction(FadeIn::create(0.3f));
    director->step(0.15f);
    // The child's own opacity is never touched; what it displays follows the parent, here about
    // half of 255.
    EXPECT_NEAR(text->getDisplayedOpacity(), 128, 1);
    director->step(0.15f);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(Actions, SpawnEndsWithItsLongestActionAndRepeatRunsItsCount) {
    int done = 0;
    node->runAction(Sequence::create(Spawn::create(MoveTo::create(0.2f, Vec2(10, 0)), FadeOut::create(0.5f)),
                                     CallFunc::create([&] { ++done; })));
    // At 0.3 s the move of 0.2 s is over but the fade of 0.5 s is not, so the sequence may not go
    // on to its callback yet.
    director->step(0.3f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
    EXPECT_EQ(done, 0);
    director->step(0.2f);
    EXPECT_EQ(done, 1);

    Node* n = Node::create();
    scene->addChild(n);
    int hops = 0;
    n->runAction(
        Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++hops; })), 3));
    director->step(0.25f);  // one long step spans two cycles
    EXPECT_EQ(hops, 2);
    // Far longer than the one cycle left, yet the count stops at three.
    director->step(1);
    EXPECT_EQ(hops, 3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, RepeatForeverOfAJumpAndItsReverseKeepsReturningHome) {
    auto* jump = JumpBy::create(0.6f, Vec2(0, 20), 1.0f, 1);
    // The jump ends at y = 20 and its reverse leads back to 0, so a cycle takes 1.2 s and any
    // whole number of cycles ends at the start without drift.
    node->runAction(RepeatForever::create(Sequence::create(jump, jump->reverse())));
    director->step(0.6f);
    EXPECT_NEAR(node->getPositionY(), 20, 1e-3);
    director->step(0.6f);
    EXPECT_NEAR(node->getPositionY(), 0, 1e-3);
    director->step(3.6f);  // three whole cycles in one step
    EXPECT_NEAR(node->getPositionY(), 0, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(Actions, BlinkTogglesAndRestoresTheOriginalVisibility) {
    // Two blinks in 1.0 s take 0.5 s each, hidden in the first half and visible in the second. So
    // 0.2 and 0.6 fall in hidden parts, 0.4 and 0.8 in visible ones.
    node->runAction(Blink::create(1.0f, 2));
    std::vector<bool> seen;
    for (int i = 0; i < 4; ++i) {
        director->step(0.2f);  // t = 0.2, 0.4, 0.6, 0.8
        seen.push_back(node->isVisible());
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true}));
    node->setVisible(true);
    director->step(0.2f);
    EXPECT_TRUE(node->isVisible());

    node->setVisible(false);
    node->runAction(Blink::create(1.0f, 2));
    // By the same timing the node is visible at 0.3 s, so finding it hidden afterwards shows that
    // stopping puts back the visibility it had before the blink.
    director->step(0.3f);
    node->stopAllActions();
    EXPECT_FALSE(node->isVisible());
}

TEST_F(Actions, RemoveSelfAndStopAllActions) {
    Node* toast = Node::create();
    scene->addChild(toast);
    toast->runAction(Sequence::create(DelayTime::create(2), FadeOut::create(0.3f), RemoveSelf::create()));
    // Just short of the 2.3 s that the delay and the fade take together, so the toast is still
    // attached.
    director->step(2.29f);
    EXPECT_EQ(toast->getParent(), scene);
    director->step(0.01f);
    EXPECT_EQ(scene->getChildrenCount(), 1u);  // the toast is gone, the other node stays

    node->runAction(MoveTo::create(1, Vec2(100, 0)));
    node->runAction(RotateBy::create(1, 90));
    director->step(0.5f);
    node->stopAllActions();
    // Enough time to finish both actions if they were still running; the values must stay at the
    // halfway marks of 50 and 45.
    director->step(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50);
    EXPECT_FLOAT_EQ(node->getRotation(), 45);
}

TEST_F(Actions, ProgressToRunsBesideAnotherSequenceOnTheSameNode) {
    FrameNode* ring = FrameNode::create();
    scene->addChild(ring);
    int warned = 0;
    // The two actions keep their own time on one node: the callback comes at 7 s while the ring
    // goes on from 50 at 5 s to 100 at 10 s.
    ring->runAction(ProgressTo::create(10, 100));
    ring->runAction(Sequence::create(DelayTime::create(7), CallFunc::create([&] { ++warned; })));
    director->step(5);
    EXPECT_NEAR(ring->percent, 50, 1e-3);
    director->step(2);
    EXPECT_EQ(warned, 1);
    director->step(3);
    EXPECT_FLOAT_EQ(ring->percent, 100);
}

TEST_F(Actions, AnimateLoopsZeroMeansOnceEmptyIsHarmlessAndTheLastFrameStays) {
    FrameNode* sprite = FrameNode::create();
    scene->addChild(sprite);
    std::vector<SpriteFrame*> frames;
    std::vector<RefPtr<SpriteFrame>> cache;  // the frame cache's part: frames outlive one animation
    for (const char* n : {"f0", "f1", "f2"}) {
        frames.push_back(SpriteFrame::create(n, "atlas.png", Rect(0, 0, 8, 8)));
        cache.emplace_back(frames.back());
    }

    sprite->runAction(Animate::create(Animation::createWithSpriteFrames(frames, 0.1f, 0)));
    // Four steps cover 0.4 s, more than the 0.3 s of three frames, so a second loop would show f0
    // again.
    for (int i = 0; i < 4; ++i) director->step(0.1f);
    EXPECT_EQ(sprite->shown, (std::vector<std::string>{"f0", "f1", "f2"}));  // f0 at once
    EXPECT_EQ(sprite->getSpriteFrame()->getName(), "f2");
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);

    sprite->shown.clear();
    sprite->runAction(Animate::create(Animation::createWithSpriteFrames(frames, 0.1f, 2)));
    director->step(0.05f);
    // Two loops last 0.6 s and the total is now 0.65 s. Frames passed over within one step are not
    // shown one by one.
    director->step(0.6f);
    EXPECT_EQ(sprite->shown, (std::vector<std::string>{"f0", "f2"}));  // the jump lands on the last frame
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);

    int after = 0;
    // Without frames the animation takes no time, whatever its loop count, so the callback must
    // follow in the very next step.
    sprite->runAction(Sequence::create(Animate::create(Animation::createWithSpriteFrames({}, 0.1f, 3)),
                                       CallFunc::create([&] { ++after; })));
    director->step(0.025f);
    EXPECT_EQ(after, 1);
}
