// The rankings on an empty scene, fed by raising the lobby module's rank signal: rows added and
// removed from the end and reused in order, badges, the unranked look and what a reused row keeps
// of it, the rank change, names and amounts, tabs, touches and what closing leaves.
#include <climits>
#include <fstream>

#include "Core/VHelper.h"
#include "ScreensFixture.h"
#include "Stage/AssetManifest.h"
#include "Stage/Files.h"
#include "Stage/Sprite.h"
#include "UI/VUrlSprite.h"

using namespace stage;

namespace {

// By default the entry is a player "P" with 1000. A rank of 0 stands for an unranked player in the
// tests below.
VRankData Entry(int rank, int lastRank, int id, const std::string& name = "P", long long amount = 1000) {
    VRankData e;
    e.Rank = rank;
    e.LastRank = lastRank;
    e.AccountId = id;
    e.Name = name;
    e.Amount = amount;
    return e;
}

// Ranks run from 1 to n without any change, and the account ids run from 2001, so the row at place
// i should carry the tag 2001 + i. For n = 0 the result is empty.
std::vector<VRankData> Entries(int n) {
    std::vector<VRankData> out;
    for (int i = 1; i <= n; ++i) out.push_back(Entry(i, i, 2000 + i, "Player " + std::to_string(i)));
    return out;
}

class RankScreen : public ScreensFixture {
protected:
    // `own` is the player's own row, which stays outside the list. Answers update it in place, so
    // the pointer remains usable for as long as this view is open.
    void SetUp() override {
        ScreensFixture::SetUp();
        view = OpenRankings();
        ASSERT_NE(view, nullptr);
        list = Widget<ui::ListView>(view, "ListView_1");
        own = Widget<ui::Widget>(view, "Panel_cell");
        ASSERT_NE(list, nullptr);
        ASSERT_NE(own, nullptr);
    }
    // Raises the signal directly with both parts of an answer, the board's entries and the
    // player's own entry, so no request or server is needed.
    static void Answer(const std::vector<VRankData>& entries, const VRankData& own) {
        VHallModule::Inst()->mRankListEvent(entries, own);
    }
    ui::Widget* Row(long i) const { return list->getItem(i); }
    static ui::TextBMFont* RankLabel(Node* row) {
        return dynamic_cast<ui::TextBMFont*>(row->getChildByName("BitmapLabel_rank"));
    }
    // Searches direct children only, and counts a missing child as hidden.
    static bool Shown(Node* row, const char* name) {
        Node* n = row->getChildByName(name);
        return n && n->isVisible();
    }
    // Returns the frame names of all badges on the row, so one comparison checks both the picture
    // and the number: a second badge stacked on the first would make the list longer. The cast
    // relies on the badge name being given to sprites only.
    static std::vector<std::string> Badges(Node* row) {
        std::vector<std::string> frames;
        for (Node* child : row->getChildren())
            if (child->getName() == VRankListView::kBadgeName)
                frames.push_back(static_cast<Sprite*>(child)->getSpriteFrameName());
        return frames;
    }
    static std::string Text(Node* row, const std::string& path) {
        auto* t = test::find<ui::Text>(row, path);
        return t ? t->getString() : "<none>";
    }

    VRankListView* view = nullptr;
    ui::ListView* list = nullptr;
    ui::Widget* own = nullptr;
};

TEST_F(RankScreen, RowsFollowEachAnswerAddedAndRemovedAtTheEndAndReusedInOrder) {
    // The answers go from 5 entries to 2, then to 6 and to none. Shrinking must drop the last
    // three rows and growing must add four behind the two that stayed, which the kept pointers
    // prove.
    Answer(Entries(5), Entry(9, 9, 1001));
    ASSERT_EQ(list->getItemCount(), 5u);
    ui::Widget* first = Row(0);
    ui::Widget* second = Row(1);
    Answer(Entries(2), Entry(9, 9, 1001));
    ASSERT_EQ(list->getItemCount(), 2u);
    EXPECT_EQ(Row(0), first);
    EXPECT_EQ(Row(1), second);
    Answer(Entries(6), Entry(9, 9, 1001));
    ASSERT_EQ(list->getItemCount(), 6u);
    EXPECT_EQ(Row(0), first);
    for (long i = 0; i < 6; ++i) {
        // The tag is the account id and not the place, so a reused row has to be tagged anew with
        // every answer.
        EXPECT_EQ(Row(i)->getTag(), 2001 + i);
        EXPECT_FALSE(Shown(Row(i), "Image_bg_other"));  // the own row's mark only
        EXPECT_NE(Row(i)->getChildByName("Panel_photo")->getChildByName("Clipping"), nullptr);
    }
    EXPECT_TRUE(Shown(own, "Image_bg_other"));
    Answer({}, Entry(9, 9, 1001));
    EXPECT_EQ(list->getItemCount(), 0u);
}

TEST_F(RankScreen, TheFirstThreeRowsWearOneBadgeEachWhateverTheirRank) {
    // The ranks start at 7, so a badge chosen by rank would appear nowhere; the badge has to
    // follow the place in the list.
    std::vector<VRankData> entries = {Entry(7, 7, 1), Entry(8, 8, 2), Entry(9, 9, 3), Entry(10, 10, 4)};
    // The same answer is raised three times, because a row that is reused must not gain another
    // badge each time.
    for (int answer = 0; answer < 3; ++answer) {
        Answer(entries, Entry(2, 2, 1001));
        for (long i = 0; i < 3; ++i) {
            // The number changes but the ending does not: places 0, 1 and 2 give "1st.png",
            // "2st.png" and "3st.png".
            const std::string frame = "pdir/leaderboard/" + std::to_string(i + 1) + "st.png";
            EXPECT_EQ(Badges(Row(i)), std::vector<std::string>{frame}) << i;
            EXPECT_FALSE(RankLabel(Row(i))->isVisible()) << i;
        }
        EXPECT_TRUE(Badges(Row(3)).empty());
        EXPECT_TRUE(RankLabel(Row(3))->isVisible());
        EXPECT_EQ(RankLabel(Row(3))->getString(), "10");
        // The own row shows its number, even a place among the first three.
        EXPECT_TRUE(Badges(own).empty());
        EXPECT_EQ(RankLabel(own)->getString(), "2");
    }
}

// The own row is the rows' template: an unranked own entry must not pass "300+", its scale or its
// place on to the rows cloned from it, nor keep them when it is ranked again.
TEST_F(RankScreen, AnUnrankedEntryShows300PlusAndARankedOneGetsTheTemplatesLookBack) {
    // Scale and position are read before this test raises an answer, as the look that ranked rows
    // must return to.
    ui::TextBMFont* ownRank = RankLabel(own);
    const float scale = ownRank->getScale();
    const float x = ownRank->getPositionX();
    // If the template already had the unranked values, the checks below could not tell the two
    // looks apart.
    ASSERT_NE(scale, VRankListView::kUnrankedScale);
    ASSERT_NE(x, VRankListView::kUnrankedX);

    // The last rank is 4 and the current one 0. That is no change of rank, so neither the number
    // nor an arrow may appear.
    Answer({}, Entry(0, 4, 1001));
    EXPECT_EQ(ownRank->getString(), "300+");
    EXPECT_FLOAT_EQ(ownRank->getScale(), VRankListView::kUnrankedScale);
    EXPECT_FLOAT_EQ(ownRank->getPositionX(), VRankListView::kUnrankedX);
    for (const char* hidden : {"BitmapLabel_not_in", "Text_39", "Image_up", "Image_down"})
        EXPECT_FALSE(Shown(own, hidden)) << hidden;

    // Rows cloned from the own row while it shows "300+".
    std::vector<VRankData> entries = Entries(5);
    // The fifth entry is unranked. The first three rows wear badges, so places 3 and 4 are the
    // ones whose rank labels can be compared.
    entries[4] = Entry(0, 0, 2005);
    Answer(entries, Entry(0, 4, 1001));
    // This row was cloned while the template showed "300+", yet its own entry is ranked 4, so it
    // must have the look measured at the start.
    ui::TextBMFont* fourth = RankLabel(Row(3));
    EXPECT_EQ(fourth->getString(), "4");
    EXPECT_FLOAT_EQ(fourth->getScale(), scale);
    EXPECT_FLOAT_EQ(fourth->getPositionX(), x);
    EXPECT_EQ(RankLabel(Row(4))->getString(), "300+");

    // The same rows on the next board, everyone ranked.
    Answer(Entries(5), Entry(12, 12, 1001));
    // The own row and the fifth row come back from the unranked look, while the fourth was ranked
    // in both answers and must simply stay as it was.
    for (Node* row : {static_cast<Node*>(own), static_cast<Node*>(Row(3)), static_cast<Node*>(Row(4))}) {
        EXPECT_FLOAT_EQ(RankLabel(row)->getScale(), scale);
        EXPECT_FLOAT_EQ(RankLabel(row)->getPositionX(), x);
        EXPECT_TRUE(RankLabel(row)->isVisible());
    }
    EXPECT_EQ(RankLabel(own)->getString(), "12");
    EXPECT_EQ(RankLabel(Row(4))->getString(), "5");
}

TEST_F(RankScreen, TheRankChangeShowsItsSizeAndDirection) {
    struct Case {
        int lastRank, rank;
        const char* text;
        bool change, up, down;
    };
    // The text is the distance between the two ranks, and a smaller rank is better: 12 to 9 is 3
    // up, 9 to 12 is 3 down. An unchanged rank still sets the text "0" but hides it. From INT_MIN
    // to INT_MAX the distance is 4294967295, which overflows an int, so the subtraction needs a
    // wider type.
    const Case cases[] = {
        {12, 9, "3", true, true, false},
        {9, 12, "3", true, false, true},
        {5, 5, "0", false, false, false},
        {INT_MIN, INT_MAX, "4294967295", true, false, true},
        {INT_MAX, 1, "2147483646", true, true, false},
    };
    for (const Case& c : cases) {
        // Three plain entries fill the places with badges, so the case lands in the fourth row.
        // The own row gets the same ranks and must show the same result.
        Answer({Entry(1, 1, 1), Entry(2, 2, 2), Entry(3, 3, 3), Entry(c.rank, c.lastRank, 4)},
               Entry(c.rank, c.lastRank, 1001));
        for (Node* row : {static_cast<Node*>(own), static_cast<Node*>(Row(3))}) {
            SCOPED_TRACE(std::to_string(c.lastRank) + " -> " + std::to_string(c.rank));
            EXPECT_EQ(Text(row, "Text_39"), c.text);
            EXPECT_EQ(Shown(row, "Text_39"), c.change);
            EXPECT_EQ(Shown(row, "Image_up"), c.up);
            EXPECT_EQ(Shown(row, "Image_down"), c.down);
            EXPECT_FALSE(Shown(row, "BitmapLabel_not_in"));
        }
    }
}

TEST_F(RankScreen, EachRowShowsItsNameCutToTheLabelsWidthAndItsAmount) {
    const std::string longName(40, 'x');
    Answer({Entry(1, 1, 1, "Bo", 9000000), Entry(2, 2, 2, longName, 1095)}, Entry(3, 3, 1001, "Me", 5));
    EXPECT_EQ(Text(Row(0), "Panel_1/Label_name"), "Bo");
    // The expected amount comes from the same formatting helper, so this test checks which amount
    // is shown and not how it is written.
    EXPECT_EQ(Text(Row(0), "Text_2"), VHelper::GetChipNumShow(9000000));
    EXPECT_EQ(Text(Row(1), "Text_2"), VHelper::GetChipNumShow(1095));
    EXPECT_EQ(Text(own, "Panel_1/Label_name"), "Me");
    // The exact length depends on the font and the label's width, so only the shortening and the
    // three closing dots are checked here.
    const std::string cut = Text(Row(1), "Panel_1/Label_name");
    ASSERT_LT(cut.size(), longName.size());
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");

    // A short name in the row first does not narrow the next one.
    Answer({Entry(1, 1, 1, longName), Entry(2, 2, 2, "Bo")}, Entry(3, 3, 1001, "Me", 5));
    // The long name now stands in the row that held "Bo". It must be cut exactly as it was in the
    // other row, so the width has to come from the label and not from the text it held before.
    EXPECT_EQ(Text(Row(0), "Panel_1/Label_name"), cut);
}

// A row that goes to another player shows the default face until that player's own picture comes.
TEST_F(RankScreen, ARowReusedForAnotherPlayerDropsThePreviousFace) {
    Answer(Entries(2), Entry(3, 3, 1001));
    // The icon is searched for at each call, so the checks see whatever sprite the row holds after
    // the second answer.
    auto icon = [this](long i) {
        return static_cast<VUrlSprite*>(
            Row(i)->getChildByName("Panel_photo")->getChildByName("Clipping")->getChildByName("PlayerIcon"));
    };
    ASSERT_NE(icon(0), nullptr);
    ASSERT_TRUE(icon(0)->SetPicture("Images/item_1.png"));  // as if player 2001's picture had loaded
    ASSERT_TRUE(icon(1)->SetPicture("Images/item_2.png"));
    std::vector<VRankData> next = Entries(2);
    // Only the account id of the first entry changes, from 2001 to 3001. Name and rank stay equal,
    // so the id alone must decide whether the face is dropped.
    next[0].AccountId = 3001;
    Answer(next, Entry(3, 3, 1001));
    EXPECT_EQ(icon(0)->getTextureName(), VRankListView::kDefaultAvatar);
    EXPECT_EQ(icon(1)->getTextureName(), "Images/item_2.png");  // the same player keeps the face
}

TEST_F(RankScreen, AMissingBadgeShowsThePlaceNumberInstead) {
    // Assets without the badge atlas.
    std::string manifest = FileUtils::getInstance()->getStringFromFile("asset-manifest.txt");
    const size_t at = manifest.find("atlas pdir/leaderboard.plist");
    ASSERT_NE(at, std::string::npos);
    // With only a start given, erase drops everything from the badge entry to the end of the
    // manifest. The check above is needed because a start of npos would throw.
    manifest.erase(at);
    FileUtils::getInstance()->createDirectory(folder.path() + "overlay");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the resources are set up again.
    std::ofstream(folder.path() + "overlay/asset-manifest.txt") << manifest;
    // The order matters: the interface is reset, then the overlay put in place, and only then are
    // a new scene, lobby and view built from it. The pointers from the setup are stale after this,
    // so `view` and `list` are fetched again, and `own` is not used here.
    test::resetUi();
    test::useResources(APP_RESOURCES, {folder.path() + "overlay/"});
    scene = test::runEmptyScene();
    lobby = Layer::create();
    scene->addChild(lobby);
    view = OpenRankings();
    ASSERT_NE(view, nullptr);
    list = Widget<ui::ListView>(view, "ListView_1");

    Answer({Entry(4, 4, 1), Entry(5, 5, 2)}, Entry(3, 3, 1001));
    EXPECT_TRUE(Badges(Row(0)).empty());
    EXPECT_TRUE(RankLabel(Row(0))->isVisible());
    EXPECT_EQ(RankLabel(Row(0))->getString(), "4");
}

TEST_F(RankScreen, ATabTakesTheSelectedLookAndAsksAgainEachPress) {
    const char* tabs[] = {"Button_total_chips", "Button_max_win", "Button_today_win", "Button_total_win"};
    // The tabs stand in the order of their type numbers, so the place in `tabs` is also what
    // GetCurrentTab must return.
    auto tab = [this, &tabs](int i) {
        return Widget<ui::CheckBox>(view, std::string("Panel_root/Panel_center/Panel_menus/") + tabs[i]);
    };
    // Checks all four tabs, so a tab that keeps its old look is noticed as well. A value of -1
    // expects none to be selected.
    auto selectedOnly = [&](int chosen) {
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(tabs[i]);
            EXPECT_EQ(tab(i)->isSelected(), i == chosen);
            EXPECT_EQ(tab(i)->getChildByName("BitmapLabel_s")->isVisible(), i == chosen);
            EXPECT_EQ(tab(i)->getChildByName("BitmapLabel_n")->isVisible(), i != chosen);
        }
    };
    selectedOnly(0);
    // Tab 2 is pressed twice in a row because a check box normally toggles: the second press would
    // switch it off unless the screen selects it again.
    for (int chosen : {2, 2, 1, 3, 0}) {
        ASSERT_TRUE(test::click(tab(chosen)));
        NoAnswerComing();
        EXPECT_EQ(view->GetCurrentTab(), chosen);
        selectedOnly(chosen);
    }
    // Another type selects nothing.
    VRankListView::ButtonChange(tab(0), tab(1), tab(2), tab(3), 7);
    selectedOnly(-1);
}

TEST_F(RankScreen, TouchesHighlightARowAndOpenTheProfileOfItsPlayer) {
    std::vector<std::string> opened;
    // The opener is static and so shared by all ranking views. This one refers to a local vector
    // and must not outlive the test, and it is replaced by null further down. A null `other` means
    // the player's own profile.
    VRankListView::SetProfileOpener([&](Node* parent, const VPlayerData* other, bool isFriend) {
        EXPECT_EQ(parent, view);
        opened.push_back(other ? other->Base.Name + (isFriend ? " friend" : " stranger") : "own");
    });
    Answer(Entries(2), Entry(3, 3, 1001));
    EXPECT_FALSE(Shown(own, "Image_74"));

    ASSERT_TRUE(test::touchBegan(test::worldCentre(own)));
    EXPECT_TRUE(Shown(own, "Image_74"));
    // Releasing the own row opens the profile at once, since no other player's data has to be
    // asked for.
    test::touchEnded();
    EXPECT_FALSE(Shown(own, "Image_74"));
    EXPECT_EQ(opened, std::vector<std::string>{"own"});

    // A row: highlighted while touched, a cancelled touch asks for nothing.
    ASSERT_TRUE(test::touchBegan(test::worldCentre(Row(1))));
    EXPECT_TRUE(Shown(Row(1), "Image_74"));
    test::touchCancelled();
    EXPECT_FALSE(Shown(Row(1), "Image_74"));
    // The answer to a row's request opens the other player's profile.
    VPlayerData whale;
    whale.Base.Name = "Whale";
    // The touch above was cancelled, so the signal alone is enough to open the profile. The list
    // checked next also shows that the cancelled touch added nothing.
    VHallModule::Inst()->mPlayerInfoEvent(whale, true);
    EXPECT_EQ(opened, (std::vector<std::string>{"own", "Whale friend"}));

    // Without a profile screen nothing opens and nothing breaks.
    VRankListView::SetProfileOpener(nullptr);
    // Both ways to the opener are tried with null: the answer about another player and the tap on
    // the own row.
    VHallModule::Inst()->mPlayerInfoEvent(whale, false);
    ASSERT_TRUE(test::tap(own));
}

TEST_F(RankScreen, ClosingLeavesNothingBehind) {
    // Removes the view from the setup and lets two frames pass, so that the first snapshot does
    // not include it.
    view->removeFromParent();
    test::stepFrames(2);
    for (const char* closer : {"Panel_root/Panel_center/Button_7", "Panel_root/Panel_center"}) {
        SCOPED_TRACE(closer);
        const Leftovers before = Leftovers::Of(lobby);
        view = OpenRankings();
        ASSERT_NE(view, nullptr);
        list = Widget<ui::ListView>(view, "ListView_1");
        Answer(Entries(4), Entry(3, 3, 1001));
        // A tab is pressed before closing so that the comparison also covers what a request leaves
        // on the screen.
        ASSERT_TRUE(test::click(Widget(view, "Panel_root/Panel_center/Panel_menus/Button_max_win")));
        NoAnswerComing();
        const int clicks = ClickSounds();
        if (std::string(closer) == "Panel_root/Panel_center")
            ASSERT_TRUE(test::tapAt(Vec2(60, 400)));
        else
            ASSERT_TRUE(test::click(Widget(view, closer)));
        EXPECT_EQ(Child(VRankListView::kName), nullptr);
        // The sound follows the "Effect" setting: the close adds one click when it is on and none
        // when it is off or unset.
        EXPECT_EQ(ClickSounds(), clicks + (Settings::getInstance()->getBoolForKey("Effect", false) ? 1 : 0));
        test::stepFrames(2);
        EXPECT_EQ(Leftovers::Of(lobby), before);
        // Answers after the close reach no one.
        Answer(Entries(2), Entry(3, 3, 1001));
    }
}

}  // namespace
