#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Core/VViewControl.h"
#include "VEvent.h"

namespace {

// A stand-in for a module with an open and a close signal, and for a screen in a running scene.
struct Module {
    VEvent<void()> open;
    VEvent<void()> close;
    VEvent<void(int)> playerLeft;
};

class Screen;

struct Scene {
    static bool running;
    static std::vector<Screen*> children;
};
bool Scene::running = true;
std::vector<Screen*> Scene::children;

class Screen {
public:
    static int opened;
    static int closed;
    static Module* module;  // for screens that subscribe to module signals

    static Screen* Open() {
        if (!Scene::running) return nullptr;
        ++opened;
        Screen* screen = new Screen;
        Scene::children.push_back(screen);
        return screen;
    }

    // Removing the screen from its parent destroys it, as the engine's reference counting would.
    void Close() {
        ++closed;
        Scene::children.erase(std::find(Scene::children.begin(), Scene::children.end(), this));
        delete this;
    }

private:
    Screen() {
        if (module) {
            // The table screen closes itself through its module when the local player leaves.
            module->playerLeft.Add([](int) { module->close(); }, this);
            module->playerLeft.Add([this](int seat) { lastSeat = seat; }, this);
        }
    }
    ~Screen() {
        if (module) module->playerLeft.Remove(this);
    }
    int lastSeat = -1;
};
int Screen::opened = 0;
int Screen::closed = 0;
Module* Screen::module = nullptr;

struct ViewControlTest : ::testing::Test {
    Module module;
    void SetUp() override {
        Scene::running = true;
        Scene::children.clear();
        Screen::opened = Screen::closed = 0;
        Screen::module = nullptr;
    }
    void TearDown() override {
        for (Screen* s : std::vector<Screen*>(Scene::children)) s->Close();
        Screen::module = nullptr;
    }
};

TEST_F(ViewControlTest, OpensOneScreenAndClosesIt) {
    VViewControl<Screen> control(module.open, module.close);
    module.close();  // nothing open: nothing happens
    EXPECT_EQ(Screen::closed, 0);

    module.open();
    module.open();
    EXPECT_EQ(Screen::opened, 1);
    ASSERT_EQ(Scene::children.size(), 1u);
    EXPECT_EQ(control.GetView(), Scene::children[0]);

    module.close();
    EXPECT_EQ(Screen::closed, 1);
    EXPECT_EQ(control.GetView(), nullptr);
    EXPECT_TRUE(Scene::children.empty());
    module.close();
    EXPECT_EQ(Screen::closed, 1);

    module.open();  // a closed control opens a fresh screen
    EXPECT_EQ(Screen::opened, 2);
    EXPECT_NE(control.GetView(), nullptr);
}

TEST_F(ViewControlTest, NoRunningSceneLeavesItClosedUntilTheNextOpen) {
    VViewControl<Screen> control(module.open, module.close);
    Scene::running = false;
    module.open();
    EXPECT_EQ(control.GetView(), nullptr);
    module.close();
    EXPECT_EQ(Screen::closed, 0);

    Scene::running = true;
    module.open();
    EXPECT_EQ(Screen::opened, 1);
    EXPECT_NE(control.GetView(), nullptr);
}

TEST_F(ViewControlTest, ScreenClosingItselfFromItsOwnHandlerIsSafe) {
    // The screen's first handler raises the close signal; the screen is destroyed and its second
    // handler on the same signal must not run.
    Screen::module = &module;
    VViewControl<Screen> control(module.open, module.close);
    module.open();
    ASSERT_NE(control.GetView(), nullptr);
    module.playerLeft(3);
    EXPECT_EQ(Screen::closed, 1);
    EXPECT_EQ(control.GetView(), nullptr);
    EXPECT_TRUE(module.playerLeft.Empty());
}

TEST_F(ViewControlTest, CloseRaisedAgainFromInsideCloseClosesOnce) {
    VViewControl<Screen> control(module.open, module.close);
    module.open();
    // A listener after the control that raises the close signal again (a nested close).
    bool nested = false;
    module.close.Add(
        [&] {
            if (!nested) {
                nested = true;
                module.close();
            }
        },
        this);
    module.close();
    EXPECT_EQ(Screen::closed, 1);
    module.close.Remove(this);
}

TEST_F(ViewControlTest, DestroyedControlLeavesTheSignals) {
    VEvent<std::function<void()>> open;  // both spellings of a no-argument signal bind
    VEvent<std::function<void()>> close;
    {
        VViewControl<Screen> control(open, close);
        EXPECT_EQ(open.Size(), 1u);
        EXPECT_EQ(close.Size(), 1u);
    }
    EXPECT_TRUE(open.Empty());
    EXPECT_TRUE(close.Empty());
    open();
    EXPECT_EQ(Screen::opened, 0);
}

}  // namespace
