/*
 * Checks the lookup of a named child widget below a parent: it returns the widget when name and
 * type fit, and otherwise null with a log line that gives the scene file, the wanted name and the
 * parent's name. The log is emptied before each failing lookup that follows another, so each
 * message is tied to its own call.
 */
#include <gtest/gtest.h>

#include "Stage/Log.h"
#include "Stage/Testing/UITesting.h"
#include "Stage/UI/UI.h"
#include "UI/VWidget.h"

using namespace stage;

namespace {

class WidgetLookup : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetUi();
        parent = ui::Layout::create();
        parent->setName("Panel_1");
        button = ui::Button::create();
        button->setName("Button_ok");
        parent->addChild(button);
        LogRecorder::clear();
    }
    void TearDown() override { test::resetUi(); }

    RefPtr<ui::Layout> parent;
    // A plain pointer is enough, since the parent held above owns the button as its child.
    ui::Button* button = nullptr;
};

TEST_F(WidgetLookup, FindsByNameAndTypeAndLogsWhatIsMissingOrMistyped) {
    EXPECT_EQ(VFindWidget<ui::Button>(parent.get(), "Button_ok", "csb/a.csb"), button);
    // Without a type argument the lookup goes by name alone.
    EXPECT_EQ(VFindWidget(parent.get(), "Button_ok", "csb/a.csb"), button);
    EXPECT_TRUE(LogRecorder::texts().empty());

    EXPECT_EQ(VFindWidget<ui::Button>(parent.get(), "Button_gone", "csb/a.csb"), nullptr);
    EXPECT_TRUE(LogRecorder::contains("csb/a.csb: no widget \"Button_gone\" under \"Panel_1\""));

    LogRecorder::clear();
    // The button exists but is no text, and this is reported in the same words as a missing name.
    EXPECT_EQ(VFindWidget<ui::Text>(parent.get(), "Button_ok", "csb/a.csb"), nullptr);
    EXPECT_TRUE(LogRecorder::contains("csb/a.csb: no widget \"Button_ok\" under \"Panel_1\""));

    // Below a parent that was itself missing: nothing more to say.
    LogRecorder::clear();
    EXPECT_EQ(VFindWidget<ui::Button>(nullptr, "Button_ok", "csb/a.csb"), nullptr);
    EXPECT_TRUE(LogRecorder::texts().empty());
}

}  // namespace
