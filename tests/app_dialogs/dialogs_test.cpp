/*
 * Drives the message boxes, the quit prompt and the toasts on an otherwise empty running scene,
 * and checks what a player would see, hear and trigger. Each test shows a dialog through its
 * static Show call, finds it again among the scene's children, then taps buttons, sends the back
 * key or steps time. Callbacks write into locals captured by reference, so the order of removal,
 * sound and answer can be read afterwards. The quit prompt tests add a screen with its own
 * back-key handler, because prompt and screen both hear the same key.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "Stage/Events.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/Sprite.h"
#include "UI/VLoading.h"
#include "UI/VMessage.h"
#include "UI/VMessageBox.h"
#include "UI/VReconnect.h"
#include "UI/VRewardNotice.h"

using namespace stage;

namespace {
// Path from a box's root to the image that holds the label and both button panels; the trailing
// slash lets a child name be appended directly.
const char* const kBg = "Panel_root/Panel_center/Image_bg/";
}

// Show calls made without a scene are dropped, not kept for later: no callback runs and the notice
// queue stays empty.
TEST_F(DialogFixture, NothingIsShownAndNothingCalledWithoutARunningScene) {
    Director::getInstance()->reset();
    ASSERT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    int calls = 0;
    VMessageBox::Show("q", VMessageBox::Both, [&](bool) { ++calls; });
    VExitConfirm::Show("quit?", [&] { ++calls; });
    VMessage::Show("tip", VMessage::kTipColor);
    VLoading::Show();
    VReconnect::Show("again");
    VNotice::Show("dropped");
    VRewardNotice::Show(5, EItemType_Gold);
    test::pressBack();
    // Ten seconds outlast a toast's 2.6, so anything still scheduled would have had time to run.
    test::step(10);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(VNotice::mNotices.empty());
    EXPECT_FALSE(Director::getInstance()->isEnded());
}

// Loads the layout without any dialog code, so a renamed or retyped widget fails here by name.
// Panel_Both starts visible and Panel_Single hidden, which means a Single box has to swap the two.
TEST_F(DialogFixture, PromptFileHoldsEveryWidgetWithTheStartingVisibility) {
    Node* root = test::loadScene("csb/prompt.csb");
    ASSERT_NE(root, nullptr) << SceneReader::lastError();
    EXPECT_NE(test::find<ui::Layout>(root, "Panel_root"), nullptr);
    EXPECT_NE(test::find<ui::Layout>(root, "Panel_root/Panel_center"), nullptr);
    EXPECT_NE(test::find<ui::ImageView>(root, "Panel_root/Panel_center/Image_bg"), nullptr);
    EXPECT_NE(test::find<ui::Text>(root, std::string(kBg) + "Label"), nullptr);
    EXPECT_NE(test::find<ui::Button>(root, std::string(kBg) + "Panel_Both/Button_sure"), nullptr);
    EXPECT_NE(test::find<ui::Button>(root, std::string(kBg) + "Panel_Both/Button_cancel"), nullptr);
    EXPECT_NE(test::find<ui::Button>(root, std::string(kBg) + "Panel_Single/Button_sure_single"), nullptr);
    EXPECT_TRUE(test::find<ui::Layout>(root, std::string(kBg) + "Panel_Both")->isVisible());
    EXPECT_FALSE(test::find<ui::Layout>(root, std::string(kBg) + "Panel_Single")->isVisible());
}

// The callback records the number of boxes and clicks at the moment it runs. "yes boxes=0
// clicks=1" therefore proves that the box had left the scene and the sound had played before the
// caller got its answer.
TEST_F(DialogFixture, AnswerArrivesAfterTheBoxIsGoneAndAfterTheClickSound) {
    struct Case {
        VMessageBox::EMessageBoxType type;
        const char* button;
        bool answer;
    };
    for (const Case& c :
         {Case{VMessageBox::Both, "Button_sure", true}, Case{VMessageBox::Both, "Button_cancel", false},
          Case{VMessageBox::Single, "Button_sure_single", true}}) {
        SCOPED_TRACE(c.button);
        // The engine's list of played effects keeps growing through the loop, so each case counts
        // from a new baseline.
        ResetClicks();
        std::vector<std::string> seen;
        VMessageBox::Show("Leave?", c.type, [&](bool answer) {
            seen.push_back(std::string(answer ? "yes" : "no") + " boxes=" + std::to_string(Prompts().size()) +
                           " clicks=" + std::to_string(Clicks()));
        });
        ASSERT_EQ(Prompts().size(), 1u);
        EXPECT_EQ(LabelOf(Prompts()[0]), "Leave?");
        ASSERT_TRUE(Click(Prompts()[0], c.button));
        EXPECT_EQ(seen, std::vector<std::string>{std::string(c.answer ? "yes" : "no") + " boxes=0 clicks=1"});
        test::stepFrames(2);  // the pool drains; nothing is left to call
        EXPECT_EQ(seen.size(), 1u);
    }
}

TEST_F(DialogFixture, SingleBoxShowsOnlyItsOwnButton) {
    int calls = 0;
    VMessageBox::Show("Done", VMessageBox::Single, [&](bool) { ++calls; });
    Node* box = Prompts().at(0);
    EXPECT_FALSE(test::find<Node>(box, std::string(kBg) + "Panel_Both")->isVisible());
    EXPECT_TRUE(test::find<Node>(box, std::string(kBg) + "Panel_Single")->isVisible());
    // The result of Click is ignored on purpose, since the tap is not expected to reach the
    // button.
    Click(box, "Button_sure");  // hidden: the tap lands on the modal panel
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Prompts().size(), 1u);
}

// Invoking an empty std::function throws, so the box has to test the callback before answering;
// the close and the sound happen regardless.
TEST_F(DialogFixture, BoxWithAnEmptyCallbackCloses) {
    VMessageBox::Show("x", VMessageBox::Both, nullptr);
    ASSERT_TRUE(Click(Prompts().at(0), "Button_cancel"));
    EXPECT_TRUE(Prompts().empty());
    EXPECT_EQ(Clicks(), 1);
}

// Unlike the quit prompt, message boxes may lie on top of each other. Answering the upper one must
// leave the lower box and its callback untouched.
TEST_F(DialogFixture, BoxesStackAndEachAnswersItsOwnCaller) {
    std::vector<std::string> answers;
    VMessageBox::Show("first", VMessageBox::Both,
                      [&](bool a) { answers.push_back(std::string("first ") + (a ? "yes" : "no")); });
    VMessageBox::Show("second", VMessageBox::Both,
                      [&](bool a) { answers.push_back(std::string("second ") + (a ? "yes" : "no")); });
    ASSERT_EQ(Prompts().size(), 2u);
    EXPECT_EQ(LabelOf(Prompts()[1]), "second");  // the newest child draws on top
    // Both boxes have their buttons at the same place: a tap reaches the top one.
    ASSERT_TRUE(Click(Prompts()[1], "Button_sure"));
    EXPECT_EQ(answers, std::vector<std::string>{"second yes"});
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_EQ(LabelOf(Prompts()[0]), "first");
    ASSERT_TRUE(Click(Prompts()[0], "Button_cancel"));
    EXPECT_EQ(answers, (std::vector<std::string>{"second yes", "first no"}));
}

TEST_F(DialogFixture, AnswerMayOpenTheNextBox) {
    std::vector<bool> answers;
    // The lambda captures itself by reference, so ask has to outlive every box that calls it. The
    // first two answers open another box and the third does not, which ends the chain.
    std::function<void(bool)> ask = [&](bool a) {
        answers.push_back(a);
        if (answers.size() < 3) VMessageBox::Show("again?", VMessageBox::Both, ask);
    };
    VMessageBox::Show("again?", VMessageBox::Both, ask);
    for (int i = 0; i < 3; ++i) {
        // Exactly one box each round: the answered box is off the scene before its callback adds
        // the next.
        ASSERT_EQ(Prompts().size(), 1u);
        ASSERT_TRUE(Click(Prompts()[0], i == 1 ? "Button_cancel" : "Button_sure"));
        test::stepFrames(1);
    }
    EXPECT_EQ(answers, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(Prompts().empty());
}

// The value 2 matches neither handled type, so the box appears but neither tapped button answers,
// clicks or closes it.
TEST_F(DialogFixture, BoxOfAnotherTypeWiresNoButton) {
    int calls = 0;
    VMessageBox::Show("stuck", static_cast<VMessageBox::EMessageBoxType>(2), [&](bool) { ++calls; });
    Node* box = Prompts().at(0);
    Click(box, "Button_sure");
    Click(box, "Button_cancel");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_EQ(Prompts().size(), 1u);
}

// A screen that opens the quit prompt from its own back-key handler, as the lobby does.
class BackKeyScreen : public Layer {
public:
    STAGE_CREATE_FUNC(BackKeyScreen)
    bool init() override {
        // Binding the listener to this node ties its life and priority to the screen's place in
        // the scene graph.
        auto* listener = EventListenerKeyboard::create();
        listener->onKeyReleased = [this](KeyCode code, Event*) {
            if (code != KeyCode::KEY_BACK) return;
            ++backs;
            VExitConfirm::Show("exit?", [this] { ++closed; });
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
        return true;
    }
    // Counts back keys heard, including those whose Show call was refused because a prompt was
    // already open.
    int backs = 0;
    // Counts callbacks from prompts this screen opened; prompts shown directly by a test do not
    // touch it.
    int closed = 0;
};

class ExitConfirmTest : public DialogFixture {
protected:
    // The base SetUp must run first, because it creates the scene the screen is added to.
    void SetUp() override {
        DialogFixture::SetUp();
        screen = BackKeyScreen::create();
        scene->addChild(screen);
    }
    // Looks the prompt up by node name on every call, so it gives null once the prompt has left
    // the scene and never a stale pointer.
    Node* Prompt() const { return scene->getChildByName("VExitConfirm"); }
    BackKeyScreen* screen = nullptr;
};

TEST_F(ExitConfirmTest, BackKeyOpensThePromptOnceAndTheNextBackKeyClosesIt) {
    test::pressBack();
    ASSERT_NE(Prompt(), nullptr);
    EXPECT_EQ(Prompts().size(), 1u);
    EXPECT_EQ(LabelOf(Prompt()), "exit?");
    EXPECT_TRUE(test::find<Node>(Prompt(), std::string(kBg) + "Panel_Both")->isVisible());

    test::pressBack();  // the screen asks again (refused), then the prompt closes
    EXPECT_EQ(screen->backs, 2);
    EXPECT_EQ(Prompt(), nullptr);
    EXPECT_TRUE(Prompts().empty());
    // Two Show calls but one callback: the refused call's callback is dropped.
    EXPECT_EQ(screen->closed, 1);
    EXPECT_EQ(Clicks(), 0);  // no sound for the key
    EXPECT_FALSE(Director::getInstance()->isEnded());

    test::stepFrames(2);
    test::pressBack();  // the listener went with the prompt: a new one opens
    EXPECT_NE(Prompt(), nullptr);
    EXPECT_EQ(screen->closed, 1);
}

TEST_F(ExitConfirmTest, SureQuitsAndCancelStays) {
    // Cancel goes first because Sure ends the director, and the cancel case expects it to be still
    // running.
    for (bool sure : {false, true}) {
        SCOPED_TRACE(sure);
        ResetClicks();
        screen->closed = 0;
        bool goneBeforeCallback = false;
        // Shown by the test with its own callback, so screen->closed stays 0 unless a prompt
        // opened by the screen closes.
        VExitConfirm::Show("exit?", [&] { goneBeforeCallback = Prompt() == nullptr; });
        ASSERT_NE(Prompt(), nullptr);
        ASSERT_TRUE(Click(Prompt(), sure ? "Button_sure" : "Button_cancel"));
        EXPECT_TRUE(goneBeforeCallback);
        EXPECT_EQ(Prompt(), nullptr);
        EXPECT_EQ(Clicks(), 1);
        EXPECT_EQ(Director::getInstance()->isEnded(), sure);
        if (!sure) {
            test::pressBack();  // the prompt's key listener is gone with it: only the screen hears it
            EXPECT_EQ(screen->closed, 0);
            ASSERT_NE(Prompt(), nullptr);  // the screen opened a new one
            // Only one quit prompt can be open, so this one has to go or the next round's Show
            // would be refused.
            Prompt()->removeFromParent();
            test::stepFrames(1);
        }
    }
}

// Removing the prompt from outside counts as no answer, so its callback never runs. The later back
// keys must open and close a fresh prompt as if the first had not existed.
TEST_F(ExitConfirmTest, PromptTakenAwayByOthersLeavesNoListenerBehind) {
    int calls = 0;
    VExitConfirm::Show("exit?", [&] { ++calls; });
    Prompt()->removeFromParent();
    test::stepFrames(2);  // the prompt is freed
    test::pressBack();    // the screen opens a new prompt; nothing reaches the freed one
    EXPECT_EQ(calls, 0);
    ASSERT_NE(Prompt(), nullptr);
    test::pressBack();
    EXPECT_EQ(Prompt(), nullptr);
    EXPECT_EQ(screen->closed, 1);
}

class ToastTest : public DialogFixture {
protected:
    // Toasts are recognised by their background texture, as they are plain sprites on the scene;
    // the order is oldest first.
    std::vector<Sprite*> Toasts() const {
        std::vector<Sprite*> found;
        for (Node* child : scene->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(child); s && s->getTextureName() == "Images/bkg_01.png")
                found.push_back(s);
        return found;
    }
};

// The timeline is 0.3 s fading in, 2 s at full opacity and 0.3 s fading out. The steps stop at
// 0.15 (half of 255, about 128), 0.3, 2.3, 2.45 (half again), 2.575 (still there) and 2.6 (gone).
TEST_F(ToastTest, FadesInStaysTwoSecondsFadesOutAndIsGoneAfter2_6s) {
    VMessage::Show("Not enough chips", VMessage::kTipColor);
    ASSERT_EQ(Toasts().size(), 1u);
    Sprite* toast = Toasts()[0];
    EXPECT_EQ(toast->getPosition().x, 640);
    EXPECT_EQ(toast->getPosition().y, 360);
    ASSERT_EQ(toast->getChildren().size(), 1u);
    auto* label = dynamic_cast<ui::Text*>(toast->getChildren()[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Not enough chips");
    EXPECT_EQ(label->getFontName(), "fnt/FZY4JW.TTF");
    EXPECT_EQ(label->getFontSize(), 28);
    EXPECT_EQ(label->getTextColor(), Color4B(240, 220, 15, 255));
    EXPECT_EQ(label->getTextHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(label->getTextVerticalAlignment(), TextVAlignment::CENTER);
    EXPECT_FLOAT_EQ(label->getPosition().x, toast->getContentSize().width / 2);
    EXPECT_FLOAT_EQ(label->getPosition().y, toast->getContentSize().height * 0.45f);
    EXPECT_EQ(toast->getOpacity(), 0);

    test::step(0.15);
    EXPECT_NEAR(toast->getOpacity(), 128, 2);
    // The displayed opacity includes the parent's, so this fails if the sprite does not pass its
    // fade on to the label.
    EXPECT_NEAR(label->getDisplayedOpacity(), 128, 2);  // the text fades with it
    test::step(0.15);
    EXPECT_EQ(toast->getOpacity(), 255);
    test::step(2.0);
    EXPECT_EQ(Toasts().size(), 1u);
    EXPECT_EQ(toast->getOpacity(), 255);
    test::step(0.15);
    EXPECT_NEAR(toast->getOpacity(), 128, 2);
    test::step(0.125);
    EXPECT_EQ(Toasts().size(), 1u);
    test::step(0.025);
    // The sprite may be freed by now, so the scene is searched instead of reading the toast
    // pointer.
    EXPECT_TRUE(Toasts().empty());
}

// Toasts neither queue nor replace each other, and each runs on its own clock.
TEST_F(ToastTest, TwoToastsLieOnTopOfEachOther) {
    VMessage::Show("one", VMessage::kTipColor);
    test::step(1);
    VMessage::Show("two", Color4B(255, 255, 255, 255));
    ASSERT_EQ(Toasts().size(), 2u);
    EXPECT_EQ(Toasts()[0]->getPosition().x, Toasts()[1]->getPosition().x);
    EXPECT_EQ(Toasts()[0]->getPosition().y, Toasts()[1]->getPosition().y);
    // At 1 + 1.6 = 2.6 s the first toast ends while the second is only 1.6 s old; one more second
    // ends that one too.
    test::step(1.6);
    ASSERT_EQ(Toasts().size(), 1u);
    EXPECT_EQ(dynamic_cast<ui::Text*>(Toasts()[0]->getChildren()[0])->getString(), "two");
    test::step(1);
    EXPECT_TRUE(Toasts().empty());
}
