#pragma once
// A running empty scene over the packaged resources and their localisation table, with sounds on
// so that the dialogs' click sounds are recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/VAudio.h"
#include "Core/VLocalize.h"
#include "Stage/Audio.h"
#include "Stage/Director.h"
#include "Stage/Scene.h"
#include "Stage/Settings.h"
#include "Stage/Testing/UITesting.h"
#include "UI/VNotice.h"

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        stage::test::resetUi();
        stage::test::useResources(APP_RESOURCES);
        scene = stage::test::runEmptyScene();
        ASSERT_TRUE(VLocalize::Inst()->Init());
        stage::Settings::getInstance()->setBoolForKey("Effect", true);
        VNotice::mNotices = {};
    }
    void TearDown() override {
        VNotice::mNotices = {};
        stage::test::resetUi();
    }

    // The boxes on the running scene, oldest (lowest) first.
    std::vector<stage::Node*> Prompts() const {
        std::vector<stage::Node*> found;
        for (stage::Node* child : scene->getChildren())
            if (child->getChildByName("Panel_root")) found.push_back(child);
        return found;
    }
    static std::string LabelOf(stage::Node* prompt) {
        auto* label = stage::test::find<stage::ui::Text>(prompt, "Panel_root/Panel_center/Image_bg/Label");
        return label ? label->getString() : "<no label>";
    }
    static bool Click(stage::Node* prompt, const std::string& button) {
        const std::string panel = button == "Button_sure_single" ? "Panel_Single/" : "Panel_Both/";
        return stage::test::click(prompt, "Panel_root/Panel_center/Image_bg/" + panel + button);
    }

    // Click sounds played since the last ResetClicks.
    int Clicks() const {
        int n = 0;
        for (const std::string& effect : stage::AudioEngine::getInstance()->playedEffects())
            if (effect == VAudio::kClickSound) ++n;
        return n - mClicksBefore;
    }
    void ResetClicks() { mClicksBefore += Clicks(); }

    stage::Scene* scene = nullptr;

private:
    int mClicksBefore = 0;
};
