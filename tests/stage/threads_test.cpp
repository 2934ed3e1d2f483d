/*
 * Checks that functions handed to the scheduler from worker threads run on the main thread when a
 * frame is stepped. The workers are joined before the step, so the main thread can read the
 * results without a lock. Both tests use the engine singletons and reset the engine at the start
 * and the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Stage/Director.h"
#include "Stage/Log.h"
#include "Stage/Scheduler.h"
#include "Stage/Testing/TestDriver.h"

using namespace stage;

TEST(StageThreads, RunOnMainThreadQueuesFromOtherThreadsAndRunsInOrderOnTheNextFrame) {
    test::TempWritableFolder folder;
    test::resetEngine();
    Director* d = Director::getInstance();
    const auto mainId = std::this_thread::get_id();
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> offMain{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                auto payload =
                    std::make_shared<std::string>("path " + std::to_string(i));  // owned by the closure
                // t and i are copied because the worker's variables are gone when the function
                // runs. What is captured by reference lives in the test body, past the step.
                d->getScheduler()->runOnMainThread([&, t, i, payload] {
                    if (std::this_thread::get_id() != mainId) ++offMain;
                    if (*payload == "path " + std::to_string(i)) seen[t].push_back(i);
                });
                log("worker %d item %d", t, i);  // the log is safe from any thread
            }
        });
    }
    for (auto& th : threads) th.join();
    for (auto& v : seen) EXPECT_TRUE(v.empty());  // nothing runs before a frame

    d->step(0.025f);
    EXPECT_EQ(offMain.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        // The size is asserted first so that the indexing below stays in range.
        ASSERT_EQ(seen[t].size(), size_t(kEach));
        for (int i = 0; i < kEach; ++i) EXPECT_EQ(seen[t][i], i);  // FIFO per producer
    }
    // 4 threads times 200 items make 800 lines; a lost or extra one shows here.
    EXPECT_EQ(LogRecorder::lines().size(), size_t(kThreads * kEach));
    test::resetEngine();
}

TEST(StageThreads, FunctionsQueuedWhileDrainingWaitForTheNextFrame) {
    test::resetEngine();
    Director* d = Director::getInstance();
    int runs = 0;
    std::thread producer([&] {
        d->getScheduler()->runOnMainThread([&] {
            ++runs;
            // Running this in the same drain would make runs 2 after one step, and a function that
            // queues itself again would never let the frame end.
            d->getScheduler()->runOnMainThread([&] { ++runs; });
        });
    });
    producer.join();
    d->step(0.025f);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(d->getScheduler()->drainMainThreadQueue(), 1u);  // the explicit drain tests can use
    EXPECT_EQ(runs, 2);
    test::resetEngine();
}
