// The profile popup against the local server: the own profile filled from the local player and
// edited (name, sex, signature), the avatar dialog behind the VIP level, and another player's
// profile with its friend button.
#include <climits>

#include "Lobby/VHeadImageView.h"
#include "Lobby/VPlayerInfoView.h"
#include "Platform/VJavaNatives.h"
#include "ScreensFixture.h"
#include "Stage/UI/UI.h"
#include "VCard.h"

using namespace stage;

namespace {

// Opens the profile popup on the opener layer, either for the local player or, through
// ChangeToOtherInfo, for a player built by hand. Edits are made by clicks and typing, go through
// the server in-process and come back as module events; tests then compare the widgets, the local
// player, the server's log and its own record. Boot must come before Open, which needs the opener.
// Listeners that capture a test's locals are removed before those locals go out of scope.
class ProfilePopup : public ScreensFixture {
protected:
    VPlayerInfoView* Open(bool own) {
        VPlayerInfoView* view = VPlayerInfoView::create();
        EXPECT_NE(view, nullptr);
        if (!view) return nullptr;
        // The mode is set before the view joins the running scene.
        view->SetSelf(own);
        opener->addChild(view);
        return view;
    }
    static Node* Center(Node* view) { return test::find(view, "player_info/Panel_root/Panel_center"); }
    static Node* Info(Node* view) { return test::find(Center(view), "Panel_player_info"); }
    static std::string TextAt(Node* root, const std::string& path) {
        if (auto* t = test::find<ui::Text>(root, path)) return t->getString();
        // A missing label gives a text that names its path, so the comparison fails readably
        // instead of through a null pointer.
        return "<no text " + path + ">";
    }
    static ui::TextField* NameField(Node* view) {
        return test::find<ui::TextField>(Info(view), "Panel_9/TextField_name");
    }
    static ui::TextField* SignField(Node* view) {
        return test::find<ui::TextField>(Info(view), "TextField_sign");
    }
    static std::string Page1(Node* view, const char* label) {
        return TextAt(Center(view), std::string("ScrollView_out/Panel_inner/Panel_game_info1/") + label);
    }
    // The server's record of the guest, as its own answer reports it.
    VPlayerBaseData ServersRecord() {
        VPlayerBaseData seen;
        bool arrived = false;
        // The listener is added before the request so that the answer cannot be missed. The
        // address of the local serves as the key for removing it again.
        VHallModule::Inst()->mPlayerDataUpdateEvent.Add(
            [&](const VPlayerData& d) {
                seen = d.Base;
                arrived = true;
            },
            &seen);
        VHallModule::Inst()->RequestUpdatePlayerStatus();
        // EXPECT is used because ASSERT cannot leave a function that returns a value; without an
        // answer the caller gets a default record.
        EXPECT_TRUE(Pump([&] { return arrived; }));
        // The lambda refers to locals of this function, so it must be gone before the return.
        VHallModule::Inst()->mPlayerDataUpdateEvent.Remove(&seen);
        return seen;
    }
};

TEST_F(ProfilePopup, TheOwnProfileShowsTheLocalPlayer) {
    Boot();
    VPlayerInfoView* view = Open(true);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(NameField(view)->getString(), "Guest 1001");
    EXPECT_EQ(TextAt(Center(view), "Panel_wealth/Label_chips"), "30000");
    EXPECT_EQ(TextAt(Center(view), "Panel_wealth/Label_diamond"), "500");
    EXPECT_EQ(TextAt(Center(view), "Panel_wealth/Label_card"), "2");
    EXPECT_EQ(TextAt(Info(view), "Label_id"), "1001");
    EXPECT_EQ(TextAt(Info(view), "Label_level"), "3");
    EXPECT_EQ(SignField(view)->getString(), "Hello");
    EXPECT_TRUE(Info(view)->getChildByName("Image_boy_select_bg")->isVisible());
    EXPECT_FALSE(Info(view)->getChildByName("Image_girl_select_bg")->isVisible());
    // The menu panel and the plain sex image belong to other players' profiles, and Panel_1 holds
    // the avatar dialog, so all three start hidden here.
    EXPECT_FALSE(Center(view)->getChildByName("Panel_menus")->isVisible());
    EXPECT_FALSE(Info(view)->getChildByName("Image_sex_select_bg")->isVisible());
    EXPECT_FALSE(test::find(view, "player_info/Panel_root/Panel_1")->isVisible());
    EXPECT_EQ(Page1(view, "Label_max_win"), "8000");
    EXPECT_EQ(Page1(view, "Label_win_rate"), "0%");
}

TEST_F(ProfilePopup, StatisticsShowTotalsRatesAndTheBestHand) {
    Boot();
    struct Case {
        int wins, losses, draws;
        const char* total;
        const char* rate;
    };
    // The total is wins plus losses, while the rate divides wins by all three counts: 3, 5 and 2
    // give a total of 8 but 3/10, or 30%. In the last case 5 - 10 + 0 is -5, which is shown as the
    // total, while the rate falls back to 0%.
    const Case cases[] = {
        {3, 5, 2, "8", "30%"},   {0, 7, 1, "7", "0%"},
        {1, 0, 0, "1", "100%"},  {INT_MAX, INT_MAX, INT_MAX, "4294967294", "33%"},  // summed in 64 bits
        {5, -10, 0, "-5", "0%"},                                                    // a sum of 0 or less
    };
    for (const Case& c : cases) {
        VPlayerData other;
        other.Base.AccountId = 1004;
        other.Statistics.WinTimes = c.wins;
        other.Statistics.LoseTimes = c.losses;
        other.Statistics.DrawTimes = c.draws;
        other.Statistics.Vpip = 23;
        other.Statistics.Pfr = 9;
        other.Statistics.Af = 2;
        other.Statistics.Aot = 4;
        // Does not fit in 32 bits, so a narrowed value would show up in the label.
        other.Statistics.MaxWin = 5000000000LL;
        for (int n = 8; n <= 12; ++n)  // ten to ace of spades
            other.Statistics.BestHand.push_back(VCard(ECardColor_Spade, static_cast<ECardNumber>(n)));
        VPlayerInfoView* view = Open(false);
        // The second argument tells whether the player is already a friend.
        view->ChangeToOtherInfo(other, false);
        EXPECT_EQ(Page1(view, "Label_total_game"), c.total) << c.wins;
        EXPECT_EQ(Page1(view, "Label_win_rate"), c.rate) << c.wins;
        EXPECT_EQ(Page1(view, "Label_win_time"), std::to_string(c.wins));
        EXPECT_EQ(Page1(view, "Label_draw_time"), std::to_string(c.draws));
        EXPECT_EQ(Page1(view, "Label_max_win"), "5000000000");
        const std::string page2 = "ScrollView_out/Panel_inner/Panel_game_info2/";
        EXPECT_EQ(TextAt(Center(view), page2 + "Label_vpip"), "23%");
        EXPECT_EQ(TextAt(Center(view), page2 + "Label_pfr"), "9%");
        EXPECT_EQ(TextAt(Center(view), page2 + "Label_aot"), "4");
        Node* cards = test::find(Center(view), "ScrollView_out/Panel_inner/Panel_game_info1/Panel_card_1");
        ASSERT_EQ(cards->getChildren().size(), 1u);  // the card row
        // One child for each of the five cards pushed above.
        EXPECT_EQ(cards->getChildren()[0]->getChildren().size(), 5u);
        // Each case gets a new popup, so no text is left over from the one before.
        view->removeFromParent();
    }
}

TEST_F(ProfilePopup, TheNameAndSignatureAreSavedWhenCharactersAreDeleted) {
    Boot();
    VPlayerInfoView* view = Open(true);
    std::vector<std::string> relabels;
    VHallModule::Inst()->mPlayerNameUpdateEvent.Add([&](const std::string& n) { relabels.push_back(n); },
                                                    this);
    ASSERT_TRUE(test::click(Info(view), "Button_edit_name"));
    ui::TextField* name = NameField(view);
    ASSERT_TRUE(name->isAttachedWithIME());
    EXPECT_EQ(test::eraseChars(name, 5), 5);  // "Guest 1001" to "Guest"
    // Every deletion is an edit of its own: "Guest 100", "Guest 10", "Guest 1" and "Guest" are
    // sent, "Guest " is not, so five deletions bring four answers.
    ASSERT_TRUE(PumpUntilServer("send #1 SCPChangePlayerNameResponse", 4));
    // "Guest " ends with a blank: refused here, not sent.
    EXPECT_EQ(Count("recv #1 CSPChangePlayerName Name=\"Guest \""), 0);
    // Exactly one toast, for the one refused step.
    EXPECT_EQ(toasts, std::vector<std::string>{Text("NameChageTips")});
    EXPECT_EQ(Count("recv #1 CSPChangePlayerName Name=\"Guest\""), 1);
    EXPECT_EQ(VLocalPlayer::Inst()->GetName(), "Guest");
    EXPECT_EQ(relabels.back(), "Guest");

    test::typeInto(SignField(view), "");
    EXPECT_EQ(test::eraseChars(SignField(view), 2), 2);  // "Hello" to "Hel"
    // Two deletions, "Hell" and then "Hel", bring two answers.
    ASSERT_TRUE(PumpUntilServer("send #1 SCPChangePlayerFieldSignResponse", 2));
    EXPECT_EQ(VLocalPlayer::Inst()->GetData().Base.FieldSign, "Hel");

    // Asks the server again, so the check does not rest on the local player's copy.
    const VPlayerBaseData record = ServersRecord();
    EXPECT_EQ(record.Name, "Guest");
    EXPECT_EQ(record.FieldSign, "Hel");
    VHallModule::Inst()->mPlayerNameUpdateEvent.Remove(this);
}

TEST_F(ProfilePopup, ALongNameIsCutTo16CodePointsBeforeItIsSent) {
    Boot();
    VPlayerInfoView* view = Open(true);
    ui::TextField* name = NameField(view);
    ASSERT_TRUE(test::click(Info(view), "Button_edit_name"));
    // "Guest 1001" has 10 characters, so the field is empty before typing starts.
    test::eraseChars(name, 10);
    ASSERT_TRUE(test::typeInto(name, "\xC3\xA9quipe-de-nuit-42"));  // 17 code points
    // The first letter takes two bytes but counts as one code point, so only the final "2" is
    // dropped. A cut at 16 bytes would have lost the "4" as well.
    ASSERT_TRUE(PumpUntilServer("recv #1 CSPChangePlayerName Name=\"\xC3\xA9quipe-de-nuit-4\""));
    EXPECT_EQ(Count("Name=\"\xC3\xA9quipe-de-nuit-42\""), 0);
    EXPECT_EQ(ServersRecord().Name, "\xC3\xA9quipe-de-nuit-4");
}

TEST_F(ProfilePopup, TheSexToggleIsConfirmedByTheServerOrRestored) {
    Boot();
    VPlayerInfoView* view = Open(true);
    std::vector<int> announced;
    VHallModule::Inst()->mPlayerSexUpdateEvent.Add([&](signed char s) { announced.push_back(s); }, this);
    ASSERT_TRUE(test::click(Info(view), "Button_sex_bg"));
    // The toggle shows at once, before the server has answered.
    EXPECT_TRUE(Info(view)->getChildByName("Image_girl_select_bg")->isVisible());
    ASSERT_TRUE(PumpUntilServer("send #1 SCPChangePlayerSexResponse"));
    EXPECT_EQ(Count("recv #1 CSPChangePlayerSex Sex=2"), 1);
    EXPECT_EQ(VLocalPlayer::Inst()->GetData().Base.Sex, 2);
    EXPECT_EQ(announced, std::vector<int>{2});

    // A refusal puts the stored sex back.
    ASSERT_TRUE(test::click(Info(view), "Button_sex_bg"));
    // The argument is a result code, not a sex: nonzero means refused. The click above switched
    // the display to boy while the stored sex is still 2, so the girl image must return. Nothing
    // is pumped in between, so the server's real answer to that click cannot interfere.
    view->ChangePlayerSex(1);
    EXPECT_TRUE(Info(view)->getChildByName("Image_girl_select_bg")->isVisible());
    EXPECT_FALSE(Info(view)->getChildByName("Image_boy_select_bg")->isVisible());
    // And a refused signature the stored one.
    SignField(view)->setString("not this");
    view->ChangePlayerFieldSign(1);
    EXPECT_EQ(SignField(view)->getString(), "Hello");
    VHallModule::Inst()->mPlayerSexUpdateEvent.Remove(this);
}

TEST_F(ProfilePopup, TheAvatarDialogNeedsAVipLevelAndIsMadeOnce) {
    Boot();
    VPlayerInfoView* view = Open(true);
    Node* dialogPanel = test::find(view, "player_info/Panel_root/Panel_1");
    VLocalPlayer::Inst()->SetVipLevel(0);
    ASSERT_TRUE(test::click(Info(view), "Button_3"));
    EXPECT_EQ(toasts, std::vector<std::string>{Text("VipTips")});
    // Below the required level the dialog is not even created.
    EXPECT_EQ(view->GetHeadImageView(), nullptr);

    VLocalPlayer::Inst()->SetVipLevel(1);
    ASSERT_TRUE(test::click(Info(view), "Button_3"));
    VHeadImageView* dialog = view->GetHeadImageView();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), view);
    EXPECT_EQ(dialog->getReferenceCount(), 1);  // the popup's only
    EXPECT_TRUE(dialogPanel->isVisible());
    ASSERT_TRUE(test::click(dialogPanel, "Button_4_1"));
    EXPECT_FALSE(dialogPanel->isVisible());
    ASSERT_TRUE(test::click(Info(view), "Button_3"));
    // Closing only hid the panel, so the same dialog object is shown again.
    EXPECT_EQ(view->GetHeadImageView(), dialog);
    EXPECT_TRUE(dialogPanel->isVisible());
    // A click beside the dialog closes it.
    ASSERT_TRUE(test::click(dialogPanel));
    EXPECT_FALSE(dialogPanel->isVisible());
}

TEST_F(ProfilePopup, ClosingThePopupTakesTheAvatarDialogAndItsListenersAlong) {
    Boot();
    // Taken before the popup exists, so whatever the popup or its dialog fails to give back shows
    // as a difference.
    const Holdings before = Hold();
    VPlayerInfoView* view = Open(true);
    // The VIP level is left as the login set it, and it is enough to open the dialog.
    ASSERT_TRUE(test::click(Info(view), "Button_3"));
    ASSERT_NE(view->GetHeadImageView(), nullptr);
    // The dialog lies over the popup: the first click closes it, the second the popup.
    ASSERT_TRUE(test::click(Center(view), "Button_1"));
    // Still attached after the first click, which went to the dialog.
    EXPECT_EQ(view->getParent(), opener);
    ASSERT_TRUE(test::click(Center(view), "Button_1"));
    test::stepFrames(2);
    EXPECT_EQ(Hold().Text(), before.Text());
    // An upload that ends after the popup went finds nobody to ask for the icon change.
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(VJavaNatives::kUploadImangEvent);
    // Time for a wrongly sent request to reach the log before the count.
    PumpFor(0.2);
    EXPECT_EQ(Count("CSPChangePlayerIcon"), 0);
}

TEST_F(ProfilePopup, AnotherPlayersProfileBefriendsAndClosesOnTheOutcome) {
    Boot();
    VPlayerData whale;
    whale.Base.AccountId = 1004;
    whale.Base.Name = "Whale";
    whale.Base.Sex = 1;
    whale.Base.Level = 40;
    whale.Base.FieldSign = "Big fish";
    VPlayerInfoView* view = Open(false);
    view->ChangeToOtherInfo(whale, false);
    EXPECT_EQ(NameField(view)->getString(), "Whale");
    EXPECT_FALSE(NameField(view)->isEnabled());
    EXPECT_FALSE(SignField(view)->isEnabled());
    EXPECT_FALSE(Center(view)->getChildByName("Panel_wealth")->isVisible());
    EXPECT_FALSE(Info(view)->getChildByName("Button_edit_name")->isVisible());
    EXPECT_FALSE(Info(view)->getChildByName("Button_sex_bg")->isVisible());
    // Sex 1 selects the boy image; for another player it is shown without the toggle button.
    EXPECT_TRUE(Info(view)->getChildByPath("Image_sex_select_bg/Image_boy_select")->isVisible());
    EXPECT_FALSE(Info(view)->getChildByPath("Image_sex_select_bg/Image_girl_select")->isVisible());
    EXPECT_EQ(test::find<ui::TextBMFont>(Center(view), "Panel_menus/Button_bag/BitmapLabel")->getString(),
              "Add Friend");
    // Not this player's deletion: it stays.
    VHallModule::Inst()->mDeleteFriendEvent(1002);
    EXPECT_EQ(view->getParent(), opener);
    // The avatar button does nothing here.
    ASSERT_TRUE(test::click(Info(view), "Button_3"));
    EXPECT_EQ(view->GetHeadImageView(), nullptr);

    ASSERT_TRUE(test::click(Center(view), "Panel_menus/Button_bag"));
    // The popup is looked up by name because it may be destroyed while pumping, after which the
    // view pointer must not be used.
    ASSERT_TRUE(Pump([&] { return opener->getChildByName(VPlayerInfoView::kName) == nullptr; }));
    EXPECT_EQ(Count("recv #1 CSPFriendRequest AccountId=1004"), 1);

    // A profile of a friend closes when that player is deleted.
    view = Open(false);
    view->ChangeToOtherInfo(whale, true);
    VHallModule::Inst()->mDeleteFriendEvent(1004);
    // No pumping is needed: the popup is removed while the event is being delivered.
    EXPECT_EQ(opener->getChildByName(VPlayerInfoView::kName), nullptr);
}

}  // namespace
