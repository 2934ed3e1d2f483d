#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Stage/AssetManifest.h"
#include "Stage/Director.h"
#include "Stage/Files.h"
#include "Stage/Log.h"
#include "Stage/Ref.h"
#include "Stage/Scene.h"
#include "Stage/Sprite.h"
#include "Stage/Testing/UITesting.h"

// A fresh engine on the packaged resources, with an overlay folder searched first where a test
// writes its own tables, and a running scene.
class TablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage::test::resetUi();
        overlay = folder.path() + "overlay/";
        ASSERT_TRUE(stage::FileUtils::getInstance()->createDirectory(overlay + "gdf"));
        stage::test::useResources(APP_TABLES_RESOURCES, {overlay});
        stage::LogRecorder::setEcho(false);
        stage::LogRecorder::clear();
        stage::Director::getInstance()->setAnimationInterval(0.025);  // 40 frames a second, as the app runs
        scene = stage::test::runEmptyScene();
    }
    void TearDown() override { stage::test::resetUi(); }

    // Puts a table file in front of the packaged one.
    void WriteFile(const std::string& name, const std::string& text) {
        ASSERT_TRUE(stage::FileUtils::getInstance()->writeStringToFile(text, overlay + name));
    }
    static void AddManifest(const std::string& text) {
        ASSERT_EQ(stage::AssetManifest::getInstance()->loadFromString(text, "test"), 0);
    }
    static bool Logged(const std::string& text) {
        for (const std::string& line : stage::LogRecorder::texts())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    static int CountLogged(const std::string& text) {
        int n = 0;
        for (const std::string& line : stage::LogRecorder::texts())
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
    static void Step(double dt) { stage::Director::getInstance()->step(static_cast<float>(dt)); }

    // The frames a sprite shows, one sample in the middle of each of `slots` slots of `delay`
    // seconds; the animation must have started on this frame.
    static std::vector<std::string> Samples(stage::Sprite* sprite, double delay, int slots) {
        stage::RefPtr<stage::Sprite> keep(sprite);
        std::vector<std::string> shown;
        Step(delay / 2);
        for (int k = 0; k < slots; ++k) {
            if (k > 0) Step(delay);
            shown.push_back(sprite->getSpriteFrameName());
        }
        return shown;
    }
    // The last child of the node, as a sprite.
    static stage::Sprite* LastSprite(stage::Node* parent) {
        if (!parent || parent->getChildren().empty()) return nullptr;
        return dynamic_cast<stage::Sprite*>(parent->getChildren().back());
    }

    stage::test::TempWritableFolder folder;
    std::string overlay;
    stage::Scene* scene = nullptr;
};
