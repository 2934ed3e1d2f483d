// The seat popup on the table screen: what it shows for a seat, the emoji strip's look by VIP level,
// throwing, the friend and profile buttons (their requests read from the wire), the own seat's
// profile, and its lifetime across leaves and seats that empty while it is open.
#include "PopupFixture.h"

using namespace stage;

namespace {

using Popups = PopupFixture;

// ---- filling ----

TEST_F(Popups, AClickOnAnotherPlayersSeatShowsThatPlayer) {
    // The local player sits at seat 0, so seats 3, 5 and 6 all belong to others and open the popup
    // rather than the own profile.
    Snapshot(People(0));
    struct Case {
        int seat;
        const char* name;
        const char* level;
        bool boy, girl;
    };
    const Case cases[] = {
        {3, "Rose", "Lv.7", false, true},
        {5, "Bob", "Lv.12", true, false},
        {6, "Kim", "Lv.1", false, false},  // sex 0: neither picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ClickSeat(c.seat));
        ASSERT_NE(Popup(), nullptr);
        EXPECT_TRUE(PopupShown());
        EXPECT_EQ(Popup()->GetSeat(), c.seat);
        EXPECT_EQ(NameShown(), c.name);
        EXPECT_EQ(LevelShown(), c.level);
        EXPECT_EQ(BoyShown(), c.boy);
        EXPECT_EQ(GirlShown(), c.girl);
        EXPECT_TRUE(FriendButton()->isEnabled());
        // The price shown comes from the shop module's template list, which the fixture fills with
        // kEmojiCost.
        EXPECT_EQ(InPopupAs<ui::TextBMFont>("BitmapFontLabel_62")->getString(), std::to_string(kEmojiCost));
        EXPECT_FALSE(InPopupAs<ui::Button>("Button_16")->isEnabled());
        // A click inside the dialog keeps it; one beside it closes it.
        ASSERT_TRUE(test::click(InPopup("Label_level")));
        EXPECT_TRUE(PopupShown());
        ASSERT_TRUE(ClickBeside());
        EXPECT_FALSE(PopupShown());
    }
    // One click sound for each of the three seats is the least expected; the other clicks in the
    // loop may add more.
    EXPECT_GE(Played(VAudio::kClickSound), 3);
}

TEST_F(Popups, ALongNameIsCutToTheLabelAndTheAvatarIsRoundOverTheDefaultPicture) {
    VTexasGameTableSnapshot s = People(0);
    const std::string longName = "Somebody with a name far too long for the popup";
    for (VTexasGamePlayerData& p : s.Players)
        if (p.Slot == 3) p.Player.Base.Name = longName;
    Snapshot(s);
    ASSERT_TRUE(ClickSeat(3));
    const std::string shown = NameShown();
    // Guards the subtraction below: for a text shorter than three characters, size() - 3 would
    // wrap round to a huge position.
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    // Everything before the three dots has to be the unchanged start of the full name.
    EXPECT_EQ(longName.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0) << shown;
    EXPECT_LT(shown.size(), longName.size());

    // The avatar: in a clipping node under the frame, below the frame's own widgets, at the
    // placeholder's place; the placeholder itself stays hidden.
    VUrlSprite* avatar = Popup()->GetAvatar();
    ASSERT_NE(avatar, nullptr);
    auto* clip = dynamic_cast<ClippingNode*>(avatar->getParent());
    ASSERT_NE(clip, nullptr);
    Node* frame = InPopup("Panel_20");
    EXPECT_EQ(clip->getParent(), frame);
    EXPECT_EQ(clip->getLocalZOrder(), -1);
    EXPECT_TRUE(Near(clip->getPosition(), InPopup("Panel_20/Sprite_2")->getPosition()));
    EXPECT_FALSE(InPopup("Panel_20/Sprite_2")->isVisible());
    EXPECT_EQ(avatar->getTextureName(), VGamePlayerInfoView::kDefaultAvatar);
}

TEST_F(Popups, AFriendsPopupHasTheFriendButtonOff) {
    // Added before the seat is clicked, because the button's state is set when the popup is
    // filled.
    MakeFriend(105);
    Snapshot(People(0));
    ASSERT_TRUE(ClickSeat(5));
    EXPECT_FALSE(FriendButton()->isEnabled());
    ClickBeside();
    // The same popup is filled again for Rose, so the state left by the friend has to be undone,
    // not just kept.
    ASSERT_TRUE(ClickSeat(3));
    EXPECT_TRUE(FriendButton()->isEnabled());
}

TEST_F(Popups, TheFriendButtonAsksForFriendshipAndCloses) {
    Snapshot(People(0));
    ASSERT_TRUE(ClickSeat(3));
    ASSERT_TRUE(test::click(FriendButton()));
    EXPECT_FALSE(PopupShown());
    // The expected request is built and encoded as a packet of its own and compared as bytes; 103
    // is the account of Rose at seat 3.
    CSPFriendRequest request;
    request.AccountId = 103;
    EXPECT_EQ(NextRequest(), Wire(request));
    // Exactly one request may leave, so nothing may follow the one just read.
    EXPECT_TRUE(peer.NothingSentBeforeFence());
}

TEST_F(Popups, APlayerWhoBecameAFriendWhileThePopupWasOpenGetsTheFriendExistBox) {
    Snapshot(People(0));
    ASSERT_TRUE(ClickSeat(3));
    ASSERT_TRUE(FriendButton()->isEnabled());
    // Comes after the popup was filled, so the button is still enabled and the click gets through.
    // The friend list has to be looked at again at that moment to stop the request.
    MakeFriend(103);  // the friend list came in meanwhile
    ASSERT_TRUE(test::click(FriendButton()));
    EXPECT_EQ(boxes, std::vector<std::string>{VLocalize::Inst()->GetText("friend_exist")});
    EXPECT_FALSE(PopupShown());
    EXPECT_TRUE(peer.NothingSentBeforeFence());
}

TEST_F(Popups, APlayerWithoutAccountIdIsNotAskedForFriendship) {
    VTexasGameTableSnapshot s = People(0);
    for (VTexasGamePlayerData& p : s.Players)
        if (p.Slot == 3) p.Player.Base.AccountId = 0;
    Snapshot(s);
    ASSERT_TRUE(ClickSeat(3));
    ASSERT_TRUE(test::click(FriendButton()));
    EXPECT_FALSE(PopupShown());
    // No box either: a missing account closes the popup silently, unlike the case of an existing
    // friend.
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(peer.NothingSentBeforeFence());
}

// ---- profiles ----

TEST_F(Popups, TheProfileButtonAsksForTheProfileAndTheAnswerOpensItOnTheTable) {
    Snapshot(People(0));
    ASSERT_TRUE(ClickSeat(5));
    ASSERT_TRUE(test::click(InPopup("Button_57")));
    EXPECT_FALSE(PopupShown());
    CSPRequestPlayerInfo request;
    request.AccountId = 105;
    EXPECT_EQ(NextRequest(), Wire(request));

    // The peer only reads what the session sends, so the test hands the server's answer straight
    // to the module.
    SCPPlayerDataResPonse answer;
    answer.Kind = 10;
    answer.IsFriend = true;
    answer.Data.Base.AccountId = 105;
    answer.Data.Base.Name = "Bob";
    VHallModule::Inst()->HandlePlayerInfoResponse(&answer);
    const std::vector<VPlayerInfoView*> profiles = Profiles();
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_FALSE(profiles[0]->IsSelf());
}

TEST_F(Popups, TheOwnSeatOpensTheOwnProfileAndNoPopup) {
    Snapshot(People(0));
    ASSERT_TRUE(ClickSeat(0));
    // Null and not merely hidden: a click on the own seat does not even create the popup.
    EXPECT_EQ(Popup(), nullptr);
    const std::vector<VPlayerInfoView*> profiles = Profiles();
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_TRUE(profiles[0]->IsSelf());
    EXPECT_TRUE(peer.NothingSentBeforeFence());
}

// ---- the emoji strip ----

TEST_F(Popups, TheStripHoldsEveryThrownEmojiInIdOrderLaidOutFromTheTemplates) {
    // Level 1 allows thrown emoji, so each item is expected to look usable below.
    SetVipLevel(1);
    Snapshot(People(0));
    ASSERT_TRUE(ClickSeat(3));
    const VEmoji::ActionMap& actions = *VEmoji::Inst()->GetActionData();
    // One item a row, and the templates are gone; their places gave the first item's place and the
    // step.
    const std::vector<ui::Widget*> items = StripItems();
    ASSERT_EQ(items.size(), actions.size());
    ASSERT_EQ(Popup()->GetEmojiStrip()->getChildren().size(), actions.size());
    // The step is measured between the first two items, so there have to be at least two.
    ASSERT_GE(items.size(), 2u);
    const float x0 = items[0]->getPositionX();
    const float step = items[1]->getPositionX() - x0;
    EXPECT_GT(step, 0);
    size_t i = 0;
    for (const auto& [id, row] : actions) {
        SCOPED_TRACE(id);
        ui::Widget* item = items[i];
        EXPECT_EQ(item->getTag(), id);
        // Items stand at equal steps from the first one: the third, with i = 2, is at x0 + 2 *
        // step.
        EXPECT_FLOAT_EQ(item->getPositionX(), x0 + static_cast<float>(i) * step);
        EXPECT_TRUE(item->isVisible());
        auto* icon = dynamic_cast<ui::ImageView*>(item->getChildByName("Image_20"));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getRenderFile(), "Emoji/" + row.icon + ".png");
        EXPECT_TRUE(LookedUsable(item));
        ++i;
    }
    const Size inner = Popup()->GetEmojiStrip()->getInnerContainerSize();
    // The scroll width is one step for each item plus the first item's offset. With x0 = 50, a
    // step of 100 and three items it would be 350.
    EXPECT_FLOAT_EQ(inner.width, static_cast<float>(items.size()) * step + x0);
}

TEST_F(Popups, EveryEmojiIsLockedBelowTheEmojiLevelAndUnlockedOnTheNextOpeningAfterAnUpgrade) {
    SetVipLevel(0);
    Snapshot(People(0));
    ASSERT_TRUE(ClickSeat(3));
    EXPECT_FALSE(Popup()->GetEmojiAllowed());
    for (ui::Widget* item : StripItems()) EXPECT_TRUE(LookedLocked(item)) << item->getTag();
    // A locked item takes no click: nothing is thrown.
    PastChatInterval();
    // The result is not asserted, because a locked item has touch switched off and may not take
    // the click at all.
    test::click(Item(1));
    EXPECT_TRUE(PopupShown());
    EXPECT_TRUE(toasts.empty());
    EXPECT_TRUE(peer.NothingSentBeforeFence());
    ClickBeside();

    // The upgrade shows on the next opening.
    SetVipLevel(2);
    // Permission and looks are worked out again each time the popup opens, so the new level needs
    // a seat click to take effect.
    ASSERT_TRUE(ClickSeat(5));
    EXPECT_TRUE(Popup()->GetEmojiAllowed());
    for (ui::Widget* item : StripItems()) EXPECT_TRUE(LookedUsable(item)) << item->getTag();
    // The clock needs no further step: the click on the locked item sent nothing and so did not
    // start the interval.
    ASSERT_TRUE(test::click(Item(1)));
    EXPECT_EQ(NextRequest(), EmojiRequest(5, 1));

    // And a level without thrown emoji locks them again.
    SetVipLevel(0);
    ASSERT_TRUE(ClickSeat(5));
    for (ui::Widget* item : StripItems()) EXPECT_TRUE(LookedLocked(item)) << item->getTag();
}

TEST_F(Popups, WithoutVipLevelsTheStripStartsLockedAndStaysSo) {
    // Replaces the fixture's three levels with an empty list, so the player's level 1 matches no
    // template and counts as not allowed.
    VipLevels({});
    SetVipLevel(1);
    Snapshot(People(0));
    ASSERT_TRUE(ClickSeat(3));
    EXPECT_FALSE(Popup()->GetEmojiAllowed());
    for (ui::Widget* item : StripItems()) EXPECT_TRUE(LookedLocked(item)) << item->getTag();
    // Thrown from code, nothing leaves either: no level says emoji are allowed.
    PastChatInterval();
    // Calls the throw directly because locked items take no clicks. It has to refuse by itself,
    // and here it does so without a tip.
    Popup()->SendEmoji(1);
    EXPECT_TRUE(toasts.empty());
    EXPECT_TRUE(peer.NothingSentBeforeFence());
}

// ---- throwing ----

TEST_F(Popups, AThrowSendsTheEmojiAtThePopupsSeatAndCloses) {
    SetVipLevel(1);
    Snapshot(People(0));
    ASSERT_TRUE(ClickSeat(6));
    PastChatInterval();
    // Counted after the seat click, so that only the sound of the throw itself is measured.
    const int clicks = Played(VAudio::kClickSound);
    ASSERT_TRUE(test::click(Item(3)));
    EXPECT_EQ(Played(VAudio::kClickSound), clicks + 1);
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(NextRequest(), EmojiRequest(6, 3));
    EXPECT_TRUE(peer.NothingSentBeforeFence());
    EXPECT_TRUE(toasts.empty());
}

TEST_F(Popups, AWatcherWhoThrowsGetsTheEmojiTipAndNothingIsSent) {
    SetVipLevel(1);
    Snapshot(People(-1));
    ASSERT_TRUE(ClickSeat(3));
    PastChatInterval();
    ASSERT_TRUE(test::click(Item(2)));
    EXPECT_EQ(toasts, std::vector<std::string>{VLocalize::Inst()->GetText("EmojiTips")});
    // A throw refused with a tip leaves the popup open, whereas one that is sent closes it.
    EXPECT_TRUE(PopupShown());
    EXPECT_TRUE(peer.NothingSentBeforeFence());
}

TEST_F(Popups, AThrowAfterTheVipLevelDroppedGetsTheVipTipAndNothingIsSent) {
    SetVipLevel(1);
    Snapshot(People(0));
    ASSERT_TRUE(ClickSeat(3));
    // The items keep the look they got on opening, so the click still arrives. The level is
    // checked again at the throw, and that check refuses it.
    SetVipLevel(0);  // the level ran out while the popup was open
    PastChatInterval();
    ASSERT_TRUE(test::click(Item(2)));
    EXPECT_EQ(toasts, std::vector<std::string>{VLocalize::Inst()->GetText("VipTips")});
    EXPECT_TRUE(PopupShown());
    EXPECT_TRUE(peer.NothingSentBeforeFence());
}

TEST_F(Popups, ThrowsFollowTheTableModulesChatInterval) {
    SetVipLevel(1);
    Snapshot(People(0));
    // The fake clock stands still after this, so the two throws below happen at the same moment
    // and the second falls inside the interval.
    PastChatInterval();
    ASSERT_TRUE(ClickSeat(3));
    ASSERT_TRUE(test::click(Item(1)));
    EXPECT_EQ(NextRequest(), EmojiRequest(3, 1));
    ASSERT_TRUE(ClickSeat(5));
    ASSERT_TRUE(test::click(Item(2)));  // at once: dropped with the module's tip
    EXPECT_EQ(toasts, std::vector<std::string>{VLocalize::Inst()->GetText("ChatInverval")});
    EXPECT_TRUE(peer.NothingSentBeforeFence());
}

// ---- lifetime ----

TEST_F(Popups, ASecondClickReusesThePopupAndALeaveOnlyHidesIt) {
    SetVipLevel(1);
    Snapshot(People(0));
    ASSERT_TRUE(ClickSeat(3));
    VGamePlayerInfoView* first = Popup();
    const size_t items = StripItems().size();
    // The table menu's leave hides the popup and keeps it (twice is harmless).
    View()->CloseGamePlayerInfoView();
    View()->CloseGamePlayerInfoView();
    EXPECT_FALSE(PopupShown());
    // Another seat first and then the original one, so the popup has to be refilled both times and
    // not just shown again.
    for (int seat : {5, 3}) {
        SCOPED_TRACE(seat);
        ASSERT_TRUE(ClickSeat(seat));
        EXPECT_EQ(Popup(), first);
        EXPECT_TRUE(PopupShown());
        EXPECT_EQ(Popup()->GetSeat(), seat);
        // Filling again must not add a second set of items to the strip.
        EXPECT_EQ(StripItems().size(), items);
        ClickBeside();
    }
    // A second set-up is refused and changes nothing.
    EXPECT_FALSE(first->Init(Root(), 3));
    EXPECT_EQ(StripItems().size(), items);
    ASSERT_TRUE(ClickSeat(5));
    PastChatInterval();
    ASSERT_TRUE(test::click(Item(4)));
    EXPECT_EQ(NextRequest(), EmojiRequest(5, 4));
}

TEST_F(Popups, TheMenusLeaveHidesThePopupAndTheNextSeatClickShowsTheSameOne) {
    SetVipLevel(1);
    Snapshot(People(0));
    ASSERT_TRUE(ClickSeat(3));
    VGamePlayerInfoView* first = Popup();
    const size_t items = StripItems().size();
    // Goes through the real menu buttons, whereas the test before calls the screen's close method
    // directly.
    ASSERT_TRUE(test::click(View()->GetRootPanel()->findDescendantByName("btn_menu")));
    ASSERT_TRUE(test::click(View()->GetMenu()->findDescendantByName("btn_back")));
    EXPECT_FALSE(PopupShown());
    // Not in the hand: the leave went at once; until the server's answer the seats still open it.
    ASSERT_TRUE(ClickSeat(5));
    EXPECT_EQ(Popup(), first);
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(Popup()->GetSeat(), 5);
    EXPECT_EQ(StripItems().size(), items);
}

TEST_F(Popups, ASeatWithoutAPlayerLeavesThePopupAsItWas) {
    Snapshot(People(0));
    ASSERT_TRUE(ClickSeat(3));
    ClickBeside();
    // Calls the module directly with seat 8, which People leaves empty. The popup exists from the
    // earlier click, so its old seat and name can still be read.
    M()->OpenGameInfoView(8);  // nobody there
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(Popup()->GetSeat(), 3);
    EXPECT_EQ(NameShown(), "Rose");
}

TEST_F(Popups, WhenTheTargetLeavesWhileThePopupIsOpenItsButtonsSendNothing) {
    SetVipLevel(1);
    Snapshot(People(0));
    ASSERT_TRUE(ClickSeat(3));
    // Standing up and leaving together clear the player's data at the seat, while the popup stays
    // open on the old seat number.
    StandUp(3, 0);
    Leave(3);
    Frames(1);
    ASSERT_EQ(M()->GetPlayerData(3), nullptr);
    ASSERT_TRUE(PopupShown());
    ASSERT_TRUE(test::click(FriendButton()));
    EXPECT_FALSE(PopupShown());
    // Each of the three buttons needs a fresh target, because the click before closed the popup
    // and its seat is now empty.
    ASSERT_TRUE(ClickSeat(5));
    StandUp(5, 0);
    Leave(5);
    ASSERT_TRUE(test::click(InPopup("Button_57")));
    EXPECT_FALSE(PopupShown());
    ASSERT_TRUE(ClickSeat(6));
    StandUp(6, 0);
    Leave(6);
    PastChatInterval();
    ASSERT_TRUE(test::click(Item(1)));
    // A throw at somebody who has gone closes the popup without a tip, unlike the refusals for a
    // watcher or a low level.
    EXPECT_FALSE(PopupShown());
    // A single check at the end covers the friend, profile and emoji buttons together.
    EXPECT_TRUE(peer.NothingSentBeforeFence());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Popups, APlayerWhoTookTheSeatWhileThePopupShowedTheOneBeforeGetsNothing) {
    SetVipLevel(1);
    Snapshot(People(0));
    ASSERT_TRUE(ClickSeat(5));
    StandUp(5, 0);
    Leave(5);
    // The seat is occupied again, so a test for an empty seat would let the throw through. The
    // popup has to tell the newcomer, account 778, from Bob, account 105.
    SitDown(5, 778, "Newcomer", 500);
    Frames(1);
    // Still showing Bob, who has gone: the throw is not aimed at the newcomer.
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(NameShown(), "Bob");
    PastChatInterval();
    ASSERT_TRUE(test::click(Item(1)));
    EXPECT_FALSE(PopupShown());
    ASSERT_TRUE(ClickSeat(5));
    EXPECT_EQ(NameShown(), "Newcomer");
    EXPECT_TRUE(peer.NothingSentBeforeFence());

    // Once the popup shows the newcomer, the throw goes to them.
    ASSERT_TRUE(test::click(Item(2)));
    EXPECT_EQ(NextRequest(), EmojiRequest(5, 2));
}

TEST_F(Popups, TheTableScreenGoesWithItsPopupAndLeavesNoListener) {
    SetVipLevel(1);
    Snapshot(People(0));
    ASSERT_TRUE(ClickSeat(3));
    VGameView::mControl.CloseView();
    // The closed screen is checked after a frame has run, and View() then has to be null.
    Frames(1);
    EXPECT_EQ(View(), nullptr);
    // A new screen makes a new popup on its own widgets.
    Snapshot(People(0));
    ASSERT_TRUE(ClickSeat(5));
    // Popup() is reached through the current screen, so this one belongs to the new screen and its
    // strip has to be built from the start.
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(NameShown(), "Bob");
    EXPECT_EQ(StripItems().size(), VEmoji::Inst()->GetActionData()->size());
}

}  // namespace
