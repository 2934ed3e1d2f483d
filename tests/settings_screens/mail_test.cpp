// The mail screen on an empty scene, fed by raising the lobby module's mail signals: rows newest
// first with their first attachment, the unread mark and the claim button, the empty list, the
// detail, the read and claim signals and what closing leaves.
#include "Core/VHelper.h"
#include "ScreensFixture.h"

using namespace stage;

namespace {

// The content is built from the title, so "News" carries "News text", and a test can derive both
// expected texts from the title alone.
VMail Mail(long long id, const std::string& title, bool read, bool taken, std::vector<VItem> items,
           int time) {
    VMail m;
    m.MailId = id;
    m.Title = title;
    m.Content = title + " text";
    m.Read = read;
    m.Taken = taken;
    m.Items = std::move(items);
    m.Time = time;
    return m;
}

class MailScreen : public ScreensFixture {
protected:
    // Opens the screen but raises no mail signal, so each test decides when the list arrives. A
    // mail's position in `mails` matters: rows carry it as their tag, and the read and claim
    // signals name it.
    void SetUp() override {
        ScreensFixture::SetUp();
        view = OpenMail();
        ASSERT_NE(view, nullptr);
        list = Widget<ui::ListView>(view, "Panel_root/Panel_center_0/ListView_1");
        ASSERT_NE(list, nullptr);
        // The times rise with the position, so newest first is the exact reverse: position 3 comes
        // on top and position 0 at the bottom. Between them the four mails cover unread with items
        // waiting, read without items, unread but taken, and an item kind of 99. The count
        // 7000000000 does not fit in 32 bits.
        mails = {Mail(501, "Welcome", false, false, {{2, 5}, {1, 1000}}, 1700000000),
                 Mail(502, "News", true, false, {}, 1700000500),
                 Mail(503, "Prize", false, true, {{1, 7000000000LL}}, 1700000900),
                 Mail(504, "Odd", true, false, {{99, 1}}, 1700001000)};
    }
    static void Raise(const std::vector<VMail>& m) { VHallModule::Inst()->mMailListEvent(m); }
    // A node that is not found counts as not shown, so only a true result also proves that the
    // path exists.
    static bool Shown(Node* row, const std::string& path) {
        Node* n = test::find(row, path);
        return n && n->isVisible();
    }
    static std::string Text(Node* row, const std::string& path) {
        auto* t = test::find<ui::Text>(row, path);
        return t ? t->getString() : "<none>";
    }
    bool EmptyLabel() const { return Shown(view->getChildren()[0], "Panel_root/Panel_center_0/Text_21"); }
    Node* Detail() const { return Widget(view, "Panel_root/Panel_77"); }

    VMailView* view = nullptr;
    ui::ListView* list = nullptr;
    std::vector<VMail> mails;
};

TEST_F(MailScreen, RowsComeNewestFirstEachWithItsFirstAttachmentAndItsMarks) {
    Raise(mails);
    EXPECT_FALSE(EmptyLabel());
    ASSERT_EQ(list->getItemCount(), 4u);
    // `index` is the mail's position in `mails`, while the place in the table is the place on the
    // screen: the first entry, index 3, is expected at the top.
    struct Row {
        int index;
        const char* title;
        bool icon;
        const char* picture;
        const char* count;
        bool unread, claim;
    };
    const Row rows[] = {
        {3, "Odd", true, "Images/item_1.png", "1", false, true},  // unknown kind: the template's picture
        {2, "Prize", true, "Images/item_1.png", "7000000000", true, false},  // taken though unread
        {1, "News", false, nullptr, nullptr, false, false},
        {0, "Welcome", true, "Images/item_2.png", "5", true, true},  // only the first of two items
    };
    for (size_t k = 0; k < std::size(rows); ++k) {
        const Row& r = rows[k];
        Node* row = list->getItem(static_cast<long>(k));
        SCOPED_TRACE(r.title);
        EXPECT_TRUE(row->isVisible());
        EXPECT_EQ(row->getTag(), r.index);
        // Looking the row up by tag must give the same node as looking it up by place, because the
        // other tests find their rows by tag.
        EXPECT_EQ(list->getChildByTag(r.index), row);
        EXPECT_EQ(Text(row, "Label_title"), r.title);
        EXPECT_EQ(Text(row, "Label_content"), std::string(r.title) + " text");
        EXPECT_EQ(Text(row, "Text_2"), VHelper::DateTime2(mails[static_cast<size_t>(r.index)].Time));
        EXPECT_EQ(Shown(row, "Image_icon_bg"), r.icon);
        if (r.icon) {
            EXPECT_EQ(test::find<ui::ImageView>(row, "Image_icon_bg/Image_5")->getRenderFile(), r.picture);
            EXPECT_EQ(test::find<ui::TextBMFont>(row, "Image_icon_bg/BitmapFontLabel_2")->getString(),
                      r.count);
        }
        EXPECT_EQ(Shown(row, "Image_1"), r.unread);
        EXPECT_EQ(Shown(row, "Button_check"), r.claim);
        // The claim button and Text_4 exclude each other. "News" has nothing to claim, so it shows
        // Text_4 just as the already taken "Prize" does.
        EXPECT_EQ(Shown(row, "Text_4"), !r.claim);
        EXPECT_EQ(test::find(row, "Button_check")->getTag(), r.index);
    }
    // The template stays hidden behind the list.
    EXPECT_FALSE(Shown(view->getChildren()[0], "Panel_root/Panel_center_0/Panel_cell"));
}

TEST_F(MailScreen, AnEmptyListShowsItsLabelAndNoRows) {
    Raise({});
    EXPECT_TRUE(EmptyLabel());
    EXPECT_EQ(list->getItemCount(), 0u);
    Raise(mails);
    EXPECT_FALSE(EmptyLabel());
    // The second empty list comes while four rows are present, so this time they have to be
    // removed and the label has to return.
    Raise({});
    EXPECT_TRUE(EmptyLabel());
    EXPECT_EQ(list->getItemCount(), 0u);
}

TEST_F(MailScreen, ReadAndClaimAnswersMarkTheRowOfTheirIndexOnly) {
    Raise(mails);
    VHallModule* h = VHallModule::Inst();
    // Index 2 is "Prize", the second row from the top. Counting places from the top instead would
    // reach "News", which has no unread mark to lose.
    h->mMailReadEvent(2);
    EXPECT_FALSE(Shown(list->getChildByTag(2), "Image_1"));
    EXPECT_TRUE(Shown(list->getChildByTag(0), "Image_1"));
    // With four mails the valid indexes are 0 to 3, so 9 and -1 lie beyond either end and must be
    // ignored.
    h->mMailReadEvent(9);  // no such row
    h->mMailItemEvent(-1);
    h->mMailItemEvent(0);
    Node* welcome = list->getChildByTag(0);
    EXPECT_FALSE(Shown(welcome, "Button_check"));
    EXPECT_TRUE(Shown(welcome, "Text_4"));
    // No read signal was raised for index 0; the claim alone clears the unread mark.
    EXPECT_FALSE(Shown(welcome, "Image_1"));
    EXPECT_TRUE(Shown(list->getChildByTag(3), "Button_check"));
}

TEST_F(MailScreen, ARowOpensItsMailsTextAndAClickOnTheDetailHidesIt) {
    Raise(mails);
    EXPECT_FALSE(Detail()->isVisible());
    const int clicks = ClickSounds();
    ASSERT_TRUE(test::tapAt(test::worldCentre(list->getChildByTag(1)) + Vec2(-200, 0)));
    ASSERT_TRUE(Detail()->isVisible());
    EXPECT_EQ(Text(Detail(), "Image_2/Text_0"), "News");
    EXPECT_EQ(Text(Detail(), "Image_2/Text_1"), "News text");
    EXPECT_EQ(ClickSounds(), clicks);  // rows open without a click sound
    ASSERT_TRUE(test::click(Detail()));
    EXPECT_FALSE(Detail()->isVisible());
    // A newer list changes what an old row would have shown; the rows are rebuilt with it.
    mails[1].Title = "Changed";
    Raise(mails);
    // The row is looked up again by its tag, since a node kept from before the second signal may
    // no longer be in the list.
    ASSERT_TRUE(test::tapAt(test::worldCentre(list->getChildByTag(1)) + Vec2(-200, 0)));
    EXPECT_EQ(Text(Detail(), "Image_2/Text_0"), "Changed");
}

TEST_F(MailScreen, ClosingLeavesNothingBehind) {
    // The view from the setup must be gone before the first snapshot, or its own nodes and
    // listeners would count as part of the baseline.
    view->removeFromParent();
    test::stepFrames(2);
    // The sound setting is switched on so that the close can be expected to add exactly one click
    // sound.
    Settings::getInstance()->setBoolForKey("Effect", true);
    for (const char* closer : {"Panel_root/Panel_center_0/Button_19", "Panel_root"}) {
        SCOPED_TRACE(closer);
        const Leftovers before = Leftovers::Of(lobby);
        view = OpenMail();
        ASSERT_NE(view, nullptr);
        // The list is filled before closing, so the comparison also covers what the rows bring
        // with them.
        Raise(mails);
        const int clicks = ClickSounds();
        if (std::string(closer) == "Panel_root")
            ASSERT_TRUE(test::tapAt(Vec2(40, 40)));
        else
            ASSERT_TRUE(test::click(Widget(view, closer)));
        EXPECT_EQ(ClickSounds(), clicks + 1);
        // The view must have left its parent as soon as the click is handled; the leftovers are
        // compared only after two more frames.
        EXPECT_EQ(Child(VMailView::kName), nullptr);
        test::stepFrames(2);
        EXPECT_EQ(Leftovers::Of(lobby), before);
        Raise(mails);  // reaches no one
        // If the closed view still listened, this claim would make it look for row 0 among widgets
        // that are gone.
        VHallModule::Inst()->mMailItemEvent(0);
    }
}

}  // namespace
