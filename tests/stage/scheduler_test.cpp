/*
 * Checks when the scheduler, the director and the application hooks call back, and how often. The
 * tests register timers, per-frame updates, frame hooks or actions, move time by explicit steps
 * and compare counts, order or the time passed to the callback. Several callbacks change the
 * schedule while they run, by unscheduling, rescheduling or removing their own node, since that is
 * where a stale timer or a freed node would show. Callbacks capture test locals by reference, so
 * they must be gone, or no longer run, by the time those locals end.
 */
#include "Stage/Scheduler.h"

#include "Stage/Actions.h"
#include "Stage/Application.h"
#include "StageFixture.h"

using namespace stage;

using SchedulerTest = StageTest;

TEST_F(SchedulerTest, IntervalRepeatAndDelayCountCallsAcrossLongSteps) {
    // interval 1, repeat 10, delay 0.01: due at 0.01, 1.01, ..., 10.01 (11 calls).
    struct Case {
        std::vector<float> steps;
        int calls;
    };
    const std::vector<Case> cases = {
        {{0.005f}, 0},
        {{0.01f}, 1},
        {{3.5f}, 4},  // one step over four due times fires four times
        {{0.025f, 3.475f}, 4},
        {{12.0f}, 11},  // never more than repeat + 1
        {{5.0f, 5.0f, 2.0f}, 11},
    };
    for (const Case& c : cases) {
        Node* layer = Node::create();
        scene->addChild(layer);
        int calls = 0;
        std::vector<float> args;
        layer->schedule([&](float dt) { ++calls, args.push_back(dt); }, 1.0f, 10, 0.01f, "record");
        for (float s : c.steps) director->step(s);
        EXPECT_EQ(calls, c.calls) << "after " << c.steps.size() << " steps";
        if (calls >= 2) {
            // The callback gets the time since its previous due point, first the delay and then
            // the interval, and not the length of the step.
            EXPECT_FLOAT_EQ(args[0], 0.01f);
            EXPECT_FLOAT_EQ(args[1], 1.0f);
        }
        // The timer refers to calls and args of this loop pass, so it has to be unscheduled before
        // they go out of scope.
        layer->removeFromParent();
    }
}

TEST_F(SchedulerTest, TimerStopsWhenUnscheduledFromItsOwnCallbackOrByUnscheduleAll) {
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->schedule(
        [&](float) {
            // A step of 5 s covers ten due times of 0.5. The catch-up has to notice the
            // unscheduling and stop after the second call.
            if (++calls == 2) n->unscheduleAllCallbacks();
        },
        0.5f, "t");
    director->step(5);
    EXPECT_EQ(calls, 2);

    int once = 0;
    n->scheduleOnce([&](float) { ++once; }, 0.3f, "once");
    director->advance(1);
    EXPECT_EQ(once, 1);
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenInOrderOfScheduling) {
    std::vector<std::string> order;
    Scheduler* s = director->getScheduler();
    // Just the addresses matter here: they are the keys under which the updates are scheduled. The
    // values are not read.
    int a, b, c, d;
    s->scheduleUpdate(&a, 0, false, [&](float) { order.push_back("a0"); });
    s->scheduleUpdate(&b, -5, false, [&](float) { order.push_back("b-5"); });
    s->scheduleUpdate(&c, 0, false, [&](float) {
        order.push_back("c0");
        // Priority -10 would sort ahead of the rest, but an entry added during a frame waits for
        // the next one. There c0 schedules the same target again, and d-10 still shows up once.
        s->scheduleUpdate(&d, -10, false, [&](float) { order.push_back("d-10"); });  // from the next frame on
    });
    director->step(0.025f);
    EXPECT_EQ(order, (std::vector<std::string>{"b-5", "a0", "c0"}));
    order.clear();
    director->step(0.025f);
    EXPECT_EQ(order, (std::vector<std::string>{"d-10", "b-5", "a0", "c0"}));
    // The targets and the order vector are locals, so the entries have to leave the scheduler
    // before the test returns.
    s->unscheduleAllForTarget(&a);
    s->unscheduleAllForTarget(&b);
    s->unscheduleAllForTarget(&c);
    s->unscheduleAllForTarget(&d);
}

TEST_F(SchedulerTest, FramePhasesRunInTheirDocumentedOrder) {
    std::vector<std::string> order;
    Node* n = Node::create();
    scene->addChild(n);
    director->getScheduler()->runOnMainThread([&] { order.push_back("queue"); });
    int delivery = director->addFrameHook(FramePhase::Delivery, [&](float) { order.push_back("delivery"); });
    int end = director->addFrameHook(FramePhase::EndOfFrame, [&](float) {
        order.push_back("end");
        // Finding objects in the pool here, and none after the step, shows that the pool is
        // drained after the end-of-frame hooks.
        order.push_back(AutoreleasePool::getInstance().size() > 0 ? "pool-full" : "pool-empty");
    });
    n->schedule([&](float) { order.push_back("update"); }, "u");
    n->runAction(CallFunc::create([&] { order.push_back("action"); }));
    Node::create();  // something in the pool
    director->step(0.025f);
    EXPECT_EQ(order, (std::vector<std::string>{"queue", "delivery", "update", "action", "end", "pool-full"}));
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
    // The hooks belong to the director and refer to the local order vector, so they are taken out
    // by id before it ends.
    director->removeFrameHook(delivery);
    director->removeFrameHook(end);
}

TEST_F(SchedulerTest, PausedDirectorFreezesTimeAndStoppedAnimationRunsNoFrame) {
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(MoveTo::create(1, Vec2(100, 0)));
    int queued = 0;
    director->pause();
    director->getScheduler()->runOnMainThread([&] { ++queued; });
    director->step(0.5f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0);
    EXPECT_EQ(queued, 1);  // the queue still drains
    // Resumed first, so that the stopped animation alone accounts for the step that returns false.
    director->resume();
    director->stopAnimation();
    EXPECT_FALSE(director->step(0.5f));
    EXPECT_FLOAT_EQ(n->getPositionX(), 0);
    director->startAnimation();
    // Half of the 1 s move gives x = 50. Had the paused or the stopped half second been counted as
    // well, x would already be 100.
    director->step(0.5f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 50);
    director->end();
    EXPECT_TRUE(director->isEnded());
    EXPECT_FALSE(director->step(0.5f));
}

namespace {
// Starts the way the engine starts an app: launch hook, per-frame update, background and foreground.
class App : public Application {
public:
    bool applicationDidFinishLaunching() override {
        auto* d = Director::getInstance();
        if (!d->getOpenGLView()) d->setOpenGLView(View::create("Client"));
        d->getOpenGLView()->setDesignResolutionSize(1280, 720, ResolutionPolicy::SHOW_ALL);
        d->setAnimationInterval(0.025);
        // No callback is passed, so the scheduler calls the update method of this object once per
        // frame.
        d->getScheduler()->scheduleUpdate(this, 0, false);
        d->runWithScene(Scene::create());
        return launchResult;
    }
    void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }
    void update(float) override { ++updates; }
    // Returned at the end of the launch hook. With false, launch() fails and the director is
    // ended, although a scene has already been run.
    bool launchResult = true;
    int updates = 0;
};
}  // namespace

TEST_F(SchedulerTest, ApplicationHooksDriveTheFrameLoop) {
    App app;
    EXPECT_EQ(Application::getInstance(), &app);
    ASSERT_TRUE(app.launch());
    director->stepFrames(40);
    EXPECT_EQ(app.updates, 40);
    app.enterBackground();
    // The frames asked for while in the background add no updates and are not made up later: the
    // count goes on from 40 to 41.
    director->stepFrames(10);
    EXPECT_EQ(app.updates, 40);
    app.enterForeground();
    director->stepFrames(1);
    EXPECT_EQ(app.updates, 41);

    App failing;
    failing.launchResult = false;
    EXPECT_FALSE(failing.launch());
    EXPECT_TRUE(director->isEnded());
}

namespace {
// A node that removes itself during its own update. Its flags live outside the node, so the test
// can still read them after the destructor has run.
class SelfRemover : public Node {
public:
    SelfRemover(bool* gone, bool* aliveAfterRemoval) : mGone(gone), mAlive(aliveAfterRemoval) {}
    ~SelfRemover() override { *mGone = true; }
    void update(float) override {
        removeFromParent();  // also unschedules this update
        // Writes a member after the last owner has let go, which is valid just because the
        // scheduler holds the node until the callback returns.
        mName = "touched after removal";
        *mAlive = !*mGone;
    }

private:
    bool* mGone;
    bool* mAlive;
    std::string mName;
};
}  // namespace

TEST_F(SchedulerTest, NodeRemovingItselfFromItsOwnCallbacksLivesUntilTheyReturn) {
    bool gone = false, aliveInUpdate = false;
    auto* n = new SelfRemover(&gone, &aliveInUpdate);
    scene->addChild(n);
    // new starts with one reference and addChild adds another. Dropping the first leaves the
    // removal in update() to end the ownership.
    n->release();  // the scene is the only owner
    n->scheduleUpdate();
    int extra = 0;
    n->schedule([&](float) { ++extra; }, 0.01f, "never");  // stopped by the removal's clean-up
    director->step(0.025f);
    EXPECT_TRUE(gone);
    EXPECT_TRUE(aliveInUpdate);
    EXPECT_EQ(extra, 0);

    // A timer rescheduling itself from its own callback: the new timing starts over.
    Node* m = Node::create();
    scene->addChild(m);
    int first = 0, second = 0;
    m->schedule(
        [&, m](float) {
            ++first;
            // The same key "t" replaces the running timer. The new interval of 1.0 starts at 0.5,
            // so the step to 1.0 fires nothing and the step to 1.5 fires second.
            m->schedule([&](float) { ++second; }, 1.0f, "t");
        },
        0.5f, "t");
    director->step(0.5f);
    director->step(0.5f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    director->step(0.5f);
    EXPECT_EQ(second, 1);

    // The same for a once-only timer, which runs on the per-frame path: a retry that schedules
    // itself again gets its own full count and timing.
    std::vector<float> retries;
    // The closure names itself, which takes a declared std::function type and a capture by
    // reference. It must therefore outlive the timers that call it.
    std::function<void(float)> retry = [&, m](float dt) {
        retries.push_back(dt);
        if (retries.size() < 3) m->scheduleOnce(retry, 0.05f, "retry");
    };
    m->scheduleOnce(retry, 0.05f, "retry");
    // Three waits of 0.05 take six steps of 0.025. The two left over would reveal an unwanted
    // fourth call.
    for (int i = 0; i < 8; ++i) director->step(0.025f);
    ASSERT_EQ(retries.size(), 3u);
    for (float dt : retries) EXPECT_NEAR(dt, 0.05f, 1e-6f);
}
