#pragma once
// A fresh engine with a writable folder, the loopback HTTP server, and ways to let the HTTP client's
// answers (and whatever requests they send in turn) arrive.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "Stage/Director.h"
#include "Stage/Network/HttpClient.h"
#include "Stage/Scheduler.h"
#include "Stage/Testing/TestDriver.h"
#include "VLoopbackHttpServer.h"

constexpr auto kWait = std::chrono::seconds(30);
// Frames a condition may take to hold while the loopback server's bytes come in (each frame is a
// step of the frame clock, with a yield to the network threads).
constexpr long kMaxFrames = 20'000'000;

class DownloadsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        director = stage::Director::getInstance();
        client = stage::network::HttpClient::getInstance();
    }
    void TearDown() override { stage::network::HttpClient::destroyInstance(); }

    // Delivers every HTTP answer, and the answers of the requests those send, until none is left.
    void DeliverHttp() {
        for (int round = 0; round < 100; ++round) {
            ASSERT_TRUE(client->waitForIdle(kWait));
            if (director->getScheduler()->pendingMainThreadFunctions() == 0) return;
            director->step(0.025f);
        }
        FAIL() << "answers kept coming";
    }

    // Steps frames until `holds` is true; false when it never did within the bound.
    bool StepUntil(const std::function<bool()>& holds) {
        for (long frame = 0; frame < kMaxFrames; ++frame) {
            if (holds()) return true;
            director->step(0.025f);
            std::this_thread::yield();
        }
        return holds();
    }

    stage::Director* director = nullptr;
    stage::network::HttpClient* client = nullptr;
    VLoopbackHttpServer server;
};
