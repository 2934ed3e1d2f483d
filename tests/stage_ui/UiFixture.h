#pragma once
#include <gtest/gtest.h>

#include "Stage/Director.h"
#include "Stage/Log.h"
#include "Stage/Scene.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/Testing/UITesting.h"

// A fresh engine with the packaged resources and the test scene files, and a running scene.
// Whether some logged line contains the text.
inline bool logged(const std::string& text) {
    for (const std::string& line : stage::LogRecorder::texts())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage::test::resetUi();
        stage::test::useResources(STAGE_UI_RESOURCES, {STAGE_UI_FIXTURES});
        stage::LogRecorder::clear();
        scene = stage::test::runEmptyScene();
    }
    void TearDown() override { stage::test::resetUi(); }

    stage::Scene* scene = nullptr;
};
