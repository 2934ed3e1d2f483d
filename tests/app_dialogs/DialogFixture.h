#pragma once
// A running empty scene over the packaged resources, with the dialogs' text lookup and click sound
// recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Stage/Director.h"
#include "Stage/Scene.h"
#include "Stage/Testing/UITesting.h"
#include "VDialogServices.h"
#include "VNotice.h"

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        stage::test::resetUi();
        stage::test::useResources(APP_RESOURCES);
        scene = stage::test::runEmptyScene();
        VDialogServices::SetTextLookup([](const std::string& key) { return "text of " + key; });
        VDialogServices::SetClickSound([this] { ++clicks; });
        VNotice::mNotices = {};
    }
    void TearDown() override {
        VDialogServices::SetTextLookup(nullptr);
        VDialogServices::SetClickSound(nullptr);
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

    stage::Scene* scene = nullptr;
    int clicks = 0;
};
