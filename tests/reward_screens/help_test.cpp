// The help page in the stand-in's web view (opened and closed by the help module), the help panel
// and the feedback form.
#include <string>
#include <vector>

#include "Lobby/VFeedBackView.h"
#include "Lobby/VHelpPage.h"
#include "Lobby/VHelpView.h"
#include "RewardFixture.h"
#include "Stage/WebView.h"

using namespace stage;
using namespace reward_test;

namespace {

// These tests open the help page through the module, as its callers would, then look at the
// running scene and at the requests the web view recorded. The page tests compare a footprint of
// the scene with the one in `before`, so anything a closed page leaves behind shows up as a
// difference. The feedback tests log a guest in first, work the form's widgets and count the
// messages that reach the local server, which also shows when nothing was sent.
constexpr const char* kBg = "player_info_desc/Panel_root/Panel_center/Image_bg";

VHelpPage* Page() {
    return OnScene<VHelpPage>(VHelpPage::kName);
}
// Looks at the scene's direct children only, where the page is expected; each match adds one
// because the comparison converts to 0 or 1.
size_t Pages() {
    size_t n = 0;
    for (Node* child : RunningScene()->getChildren()) n += dynamic_cast<VHelpPage*>(child) != nullptr;
    return n;
}

// Walks depth first, a node before its children. Visibility is not checked, so text in a hidden
// node is collected too.
void CollectTexts(Node* node, std::vector<std::string>& out) {
    if (auto* text = dynamic_cast<ui::Text*>(node)) out.push_back(text->getString());
    for (Node* child : node->getChildren()) CollectTexts(child, out);
}
// Needs the whole string to match; a text that merely contains the wanted one does not count.
bool SceneShows(const std::string& text) {
    std::vector<std::string> texts;
    CollectTexts(RunningScene(), texts);
    for (const std::string& t : texts)
        if (t == text) return true;
    return false;
}

class HelpPage : public ScreenFixture {
protected:
    // Opening takes no argument, so the page name has to be on the module before the call.
    static void Open(const char* page) {
        VExtraModule::Inst()->SetHelpPageName(page);
        VExtraModule::Inst()->OpenHelpView();
    }
};

TEST_F(HelpPage, TheModulesPageLoadsInAWebViewInTheLabelsPlace) {
    struct Case {
        const char* page;
        const char* file;  // what the web view is asked to load, or null
    } cases[] = {
        {"player_help", "assets/gdf/player_help.html"},
        {"bank_help", "assets/gdf/bank_help.html"},
        {"no_such_help", nullptr},
    };
    // Each round closes its page at the end, because an open while a page is showing would keep
    // the earlier page.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        Open(c.page);
        ASSERT_NE(Page(), nullptr);
        EXPECT_EQ(VHelpPage::mControl.GetView(), Page());
        EXPECT_EQ(Page()->getLocalZOrder(), VHelpPage::kZOrder);
        Node* bg = Page()->getChildByPath(kBg);
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->getChildByName("Label"), nullptr);
        WebView* web = Page()->GetWebView();
        ASSERT_NE(web, nullptr);
        EXPECT_EQ(web->getParent(), bg);
        EXPECT_EQ(web->getPosition(), Vec2(20, 100));
        EXPECT_EQ(web->getContentSize(), Size(760, 380));
        EXPECT_TRUE(web->getScalesPageToFit());
        if (c.file) {
            // Exactly one request: a page that loaded twice would fail here.
            ASSERT_EQ(web->getRequests().size(), 1u);
            EXPECT_EQ(web->getRequests()[0].kind, "file");
            EXPECT_EQ(web->getRequests()[0].value, c.file);
        } else {
            // A page that is not bundled leaves the view empty; a failed load does nothing.
            EXPECT_TRUE(web->getRequests().empty());
            EXPECT_TRUE(web->simulateLoad("file:///missing.html", false));
            EXPECT_NE(Page(), nullptr);
        }
        // The bundled pages may link anywhere.
        EXPECT_TRUE(web->simulateLoad("https://example.org/rules.html"));
        VExtraModule::Inst()->CloseHelpView();
        EXPECT_EQ(Page(), nullptr);
    }
}

TEST_F(HelpPage, OneAtATimeAndClosingWithoutOneDoesNothing) {
    // Closing comes first here, with no page ever opened, and must leave the control without a
    // view.
    VExtraModule::Inst()->CloseHelpView();
    EXPECT_EQ(VHelpPage::mControl.GetView(), nullptr);
    Open("player_help");
    // The second open changes the module's page name but not the page on show, so the last request
    // below is still the one for player_help.
    Open("bank_help");
    EXPECT_EQ(Pages(), 1u);
    EXPECT_EQ(Page()->GetWebView()->getLastRequest(), "assets/gdf/player_help.html");
    VExtraModule::Inst()->CloseHelpView();
    VExtraModule::Inst()->CloseHelpView();
    EXPECT_EQ(Pages(), 0u);
    EXPECT_EQ(Settled(), before);
}

TEST_F(HelpPage, ItsButtonAndATapOutsideCloseItSilentlyAndLeaveNothing) {
    int closes = 0;
    // The address of the counter is the key by which the handler is removed again. The handler
    // holds a reference to this local, so it must be gone before the test returns.
    VExtraModule::Inst()->mCloseHelpViewEvent.Add([&] { ++closes; }, &closes);
    Open("player_help");
    // Cleared only once, so the zero click sounds expected at the end cover both ways of closing.
    AudioEngine::getInstance()->clearCalls();
    ASSERT_TRUE(test::click(Page(), std::string(kBg) + "/Button_sure"));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(Page(), nullptr);
    EXPECT_EQ(Settled(), before);

    Open("bank_help");
    EXPECT_TRUE(test::tap(Page()->getChildByPath(kBg)));  // on the page: it stays
    ASSERT_NE(Page(), nullptr);
    // This point lies outside the page's background, so unlike the tap before it this one closes
    // the page and raises the event a second time.
    EXPECT_TRUE(test::tapAt(Vec2(20, 20)));
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(Page(), nullptr);
    EXPECT_EQ(ClickSounds(), 0u);
    VExtraModule::Inst()->mCloseHelpViewEvent.Remove(&closes);
    EXPECT_EQ(Settled(), before);
}

TEST_F(HelpPage, OpeningWithoutARunningSceneDoesNothing) {
    // Resetting the director leaves no scene to put the page on, so the open must end without a
    // view in the control.
    Director::getInstance()->reset();
    Open("player_help");
    EXPECT_EQ(VHelpPage::mControl.GetView(), nullptr);
}

TEST_F(HelpPage, TheHelpPanelClosesItselfWithTheClickSound) {
    // The panel gets a parent of its own, so a child count of zero later proves that the panel
    // removed itself.
    Node* parent = Node::create();
    scene->addChild(parent);
    VHelpView* help = VHelpView::create();
    ASSERT_NE(help, nullptr);
    parent->addChild(help);
    // Taken while the panel is open, so the listener count after closing can be shown to drop.
    const Footprint open = Settled();
    AudioEngine::getInstance()->clearCalls();
    auto* close = dynamic_cast<ui::Button*>(help->findDescendantByName("Button_1"));
    ASSERT_TRUE(test::click(close));
    EXPECT_EQ(ClickSounds(), 1u);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    const Footprint closed = Settled();
    EXPECT_LT(closed.listeners, open.listeners);
    parent->removeFromParent();
    EXPECT_EQ(Settled(), before);
}

// ---- the feedback form against the local server ----

class FeedBackOnServer : public ServerFixture {
protected:
    // Expects a logged-in guest. Gives null when the form cannot be created, which the tests check
    // before using it.
    VFeedBackView* OpenForm() {
        VHallModule::Inst()->CloseSignView();  // the login's sign-in popup is over everything
        VFeedBackView* form = VFeedBackView::create();
        if (form) RunningScene()->addChild(form);
        return form;
    }
    // Null when the name is missing or when the widget is of another type.
    template <class T>
    static T* Widget(Node* form, const char* name) {
        return dynamic_cast<T*>(form->findDescendantByName(name));
    }
};

TEST_F(FeedBackOnServer, ATextIsSentAndThanksComeBackAnEmptyOneSendsNothing) {
    LoginGuest();
    VFeedBackView* form = OpenForm();
    ASSERT_NE(form, nullptr);
    AudioEngine::getInstance()->clearCalls();
    ASSERT_TRUE(test::click(Widget<ui::Button>(form, "Button_2")));
    EXPECT_EQ(ClickSounds(), 1u);
    EXPECT_EQ(form->getParent(), RunningScene());
    // The condition is never true, so this pumps for the full time and gives a wrongly sent
    // message the chance to arrive before the count is checked.
    Pump([] { return false; }, 0.2);
    EXPECT_EQ(Received("CSPFeedBack"), 0);

    ASSERT_TRUE(test::typeInto(Widget<ui::TextField>(form, "TextField_1"), "Lovely tables"));
    ASSERT_TRUE(test::click(Widget<ui::Button>(form, "Button_2")));
    // The form goes with the click itself, before the server has been waited for, so the thanks
    // text is looked for in the whole scene.
    EXPECT_EQ(OnScene<VFeedBackView>(VFeedBackView::kName), nullptr);
    ASSERT_TRUE(PumpUntilReceived("CSPFeedBack", 1));
    EXPECT_TRUE(Pump([] { return SceneShows(Text("feed_back_success")); }));
}

TEST_F(FeedBackOnServer, TheCloseButtonSendsNothing) {
    LoginGuest();
    VFeedBackView* form = OpenForm();
    ASSERT_NE(form, nullptr);
    // Text is entered so that the missing message is due to the close button and not to the rule
    // that an empty text is not sent.
    ASSERT_TRUE(test::typeInto(Widget<ui::TextField>(form, "TextField_1"), "never mind"));
    AudioEngine::getInstance()->clearCalls();
    ASSERT_TRUE(test::click(Widget<ui::Button>(form, "Button_1")));
    EXPECT_EQ(ClickSounds(), 1u);
    EXPECT_EQ(OnScene<VFeedBackView>(VFeedBackView::kName), nullptr);
    Pump([] { return false; }, 0.2);
    EXPECT_EQ(Received("CSPFeedBack"), 0);
}

}  // namespace
