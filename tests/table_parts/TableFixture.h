#pragma once
// A running empty scene over the packaged resources, with the localisation and effect tables
// loaded, sounds on (so that every played effect is recorded) and a writable folder of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Core/VAudio.h"
#include "Core/VLocalize.h"
#include "Stage/Audio.h"
#include "Stage/Director.h"
#include "Stage/Node.h"
#include "Stage/Scene.h"
#include "Stage/Settings.h"
#include "Stage/Testing/UITesting.h"
#include "Table/VEffect.h"

class TableFixture : public ::testing::Test {
protected:
    void SetUp() override {
        stage::test::resetUi();
        stage::test::useResources(APP_RESOURCES);
        folder = std::make_unique<stage::test::TempWritableFolder>();
        stage::Director::getInstance()->setAnimationInterval(0.025);  // 40 frames a second
        scene = stage::test::runEmptyScene();
        ASSERT_TRUE(VLocalize::Inst()->Init());
        VEffect::Inst()->Clear();
        ASSERT_TRUE(VEffect::Inst()->Init());
        stage::Settings::getInstance()->setBoolForKey("Effect", true);
    }
    void TearDown() override {
        stage::test::resetUi();
        folder.reset();
    }

    // How often the effect was played since the test began.
    static int Played(const std::string& path) {
        const std::vector<std::string> all = stage::AudioEngine::getInstance()->playedEffects();
        return static_cast<int>(std::count(all.begin(), all.end(), path));
    }

    // One frame is 0.025 s.
    static void Frames(int n) { stage::test::stepFrames(n); }

    std::unique_ptr<stage::test::TempWritableFolder> folder;
    stage::Scene* scene = nullptr;
};
