/*
 * Drives the waiting and reconnect overlays, the message box, the scrolling banner and the reward
 * popup, then reads the results back from the running scene. The static Show and Hide calls add
 * and remove nodes among the scene's direct children, so the tests find them there by name,
 * position or z-order. Time moves only through test::step, which makes rotations and scroll
 * positions exact functions of the seconds stepped. Taps go through the click helpers, so the
 * stacking tests can tell which layer received the touch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "Stage/Sprite.h"
#include "Stage/TextMetrics.h"
#include "UI/VLoading.h"
#include "UI/VMessageBox.h"
#include "UI/VNotice.h"
#include "UI/VReconnect.h"
#include "UI/VRewardNotice.h"

using namespace stage;

namespace {
// Looks at direct children only; each comparison adds 0 or 1, so a doubled overlay would give 2.
int CountNamed(Node* parent, const std::string& name) {
    int n = 0;
    for (Node* child : parent->getChildren()) n += child->getName() == name;
    return n;
}
}  // namespace

// Two Shows followed by one Hide must leave nothing, so the overlay keeps no count of its callers.
// Hide is also called before the first Show and after the last Hide, where it has nothing to
// remove.
TEST_F(DialogFixture, LoadingOverlayIsNeverDoubledAndOneHideEndsIt) {
    VLoading::Hide();  // nothing shown: harmless
    VLoading::Show();
    VLoading::Show();
    EXPECT_EQ(CountNamed(scene, "VLoading"), 1);
    VLoading::Hide();
    EXPECT_EQ(CountNamed(scene, "VLoading"), 0);
    VLoading::Hide();
}

TEST_F(DialogFixture, LoadingOverlayCoversTheWindowSpinsAndShowsTheTip) {
    VLoading::Show();
    auto* layer = dynamic_cast<ui::Layout*>(scene->getChildByName("VLoading"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getContentSize(), Size(1280, 720));
    EXPECT_EQ(layer->getBackGroundColorOpacity(), 128);
    ASSERT_EQ(layer->getChildren().size(), 1u);
    Node* box = layer->getChildren()[0];
    const Size s = box->getContentSize();
    // The casts below go by child index, so the number and order of the box's children are part of
    // what is checked here.
    ASSERT_EQ(box->getChildren().size(), 4u);
    auto* light1 = dynamic_cast<Sprite*>(box->getChildren()[1]);
    auto* light2 = dynamic_cast<Sprite*>(box->getChildren()[2]);
    auto* tips = dynamic_cast<ui::Text*>(box->getChildren()[3]);
    // A child of another type casts to null; stopping here keeps the lines below from using it.
    ASSERT_TRUE(light1 && light2 && tips);
    EXPECT_EQ(light1->getPosition(), Vec2(s.width / 2, s.height / 3));
    EXPECT_EQ(tips->getString(), "Loading...");
    EXPECT_EQ(tips->getFontSize(), 30);
    EXPECT_EQ(tips->getPosition(), Vec2(s.width / 2, s.height / 4));
    test::step(0.4);
    // After 0.4 s the first light has done half of its 0.8 s turn, 180 degrees; the second has
    // done a fifth of its 2 s turn, 72 degrees backwards.
    EXPECT_NEAR(light1->getRotation(), 180, 0.01);  // a turn every 0.8 s
    EXPECT_NEAR(light2->getRotation(), -72, 0.01);  // the other way, a turn every 2 s
    // Holds a reference across Hide, so that the sprite outlives its layer and its running actions
    // can still be counted.
    RefPtr<Sprite> keep(light1);
    VLoading::Hide();
    EXPECT_EQ(keep->getNumberOfRunningActions(), 0u);  // the spin stopped with the clean-up
}

TEST_F(DialogFixture, ReconnectOverlayIsNeverDoubledAndShowsItsText) {
    VReconnect::Show("Reconnecting");
    // The overlay is already up, so this text is dropped and the label must still read as the
    // first call set it.
    VReconnect::Show("other");
    ASSERT_EQ(CountNamed(scene, "VReconnect"), 1);
    Node* bg = scene->getChildByName("VReconnect")->getChildren().at(0);
    ui::Text* label = nullptr;
    for (Node* child : bg->getChildren())
        if (auto* t = dynamic_cast<ui::Text*>(child)) label = t;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Reconnecting");
    EXPECT_EQ(label->getTextColor(), Color4B(240, 220, 15, 255));
    EXPECT_FLOAT_EQ(label->getPosition().x, bg->getContentSize().width * 0.15f);
    VReconnect::Hide();
    EXPECT_EQ(CountNamed(scene, "VReconnect"), 0);
}

// Boxes, overlays and toasts stack in the order they come: whatever came last takes the touches.
TEST_F(DialogFixture, OverlaysAndBoxesStackInArrivalOrder) {
    int answers = 0;
    VLoading::Show();
    VMessageBox::Show("refused", VMessageBox::Single, [&](bool) { ++answers; });
    VLoading::Show();  // already up: stays below the box
    // The tap reaches the button only if the box is the topmost layer; a second Show that raised
    // the overlay would leave the count at 0.
    ASSERT_TRUE(Click(Prompts().at(0), "Button_sure_single"));
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(CountNamed(scene, "VLoading"), 1);

    VMessageBox::Show("covered", VMessageBox::Single, [&](bool) { ++answers; });
    VReconnect::Show("Reconnecting");  // above the box: it takes the tap
    // The result is ignored on purpose: what matters is that the count stays at 1 while the
    // overlay covers the box.
    Click(Prompts().at(0), "Button_sure_single");
    EXPECT_EQ(answers, 1);
    VReconnect::Hide();
    // The same box answers once the overlay is gone, so the tap was blocked and the box itself was
    // left intact.
    ASSERT_TRUE(Click(Prompts().at(0), "Button_sure_single"));
    EXPECT_EQ(answers, 2);
    VLoading::Hide();  // one Hide, though Show was called twice
    EXPECT_EQ(CountNamed(scene, "VLoading"), 0);
}

class NoticeTest : public DialogFixture {
protected:
    Node* Banner() const { return scene->getChildByName("VNotice"); }
    // Gives null when the banner or its strip is missing, so a test can assert on it at a moment
    // when the banner may have gone.
    ui::Text* Content() const {
        Node* lay = Banner() ? Banner()->getChildByName("Lay") : nullptr;
        return lay ? dynamic_cast<ui::Text*>(lay->getChildByName("Content")) : nullptr;
    }
    // Needs a banner on the scene, unlike Content, because it follows the pointers without a
    // check.
    float StripWidth() const { return Banner()->getChildByName("Lay")->getContentSize().width; }
    // Seconds the text takes to cross the strip and leave it.
    float Duration(const std::string& text) const {
        // The text travels the strip's width plus its own, at one strip width per 8 s. A text as
        // wide as the strip therefore takes 16 s, a very short one little more than 8 s.
        const float t = TextMetrics::measureWidth(text, 26);
        return (t + StripWidth()) * 8 / StripWidth();
    }
};

TEST_F(NoticeTest, BannerTouchesTheTopEdgeAboveTheScreens) {
    VNotice::Show("hello");
    Node* banner = Banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getLocalZOrder(), 5);
    EXPECT_FLOAT_EQ(banner->getPosition().x, 640);
    // The position is the banner's centre, so adding half its height gives its top edge, which
    // must meet the 720 high window.
    EXPECT_FLOAT_EQ(banner->getPosition().y + banner->getContentSize().height / 2, 720);
    auto* lay = dynamic_cast<ui::Layout*>(banner->getChildByName("Lay"));
    ASSERT_NE(lay, nullptr);
    EXPECT_TRUE(lay->isClippingEnabled());
    EXPECT_FLOAT_EQ(lay->getContentSize().width, banner->getContentSize().width * 0.75f);
    EXPECT_EQ(Content()->getTextColor(), Color4B(208, 226, 255, 255));
    EXPECT_EQ(Content()->getFontSize(), 26);
    EXPECT_FLOAT_EQ(Content()->getPositionX(), StripWidth());  // starts just right of the strip
}

TEST_F(NoticeTest, QueuedTextsScrollOneAfterTheOtherThenTheBannerGoes) {
    const std::vector<std::string> texts = {"first notice", "second", "the third and last notice"};
    for (const std::string& t : texts) VNotice::Show(t);
    EXPECT_EQ(CountNamed(scene, "VNotice"), 1);
    EXPECT_EQ(VNotice::mNotices.size(), 2u);  // the scrolling one has left the queue

    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        ASSERT_NE(Content(), nullptr);
        EXPECT_EQ(Content()->getString(), texts[i]);
        const float d = Duration(texts[i]);
        test::step(d / 2);
        // The text runs from x = strip width to x = minus its own width, and halfway is the mean
        // of the two. With a strip of 800 and a text of 200 it goes from 800 to -200 and passes
        // 300 at half time.
        const float midway = (StripWidth() - TextMetrics::measureWidth(texts[i], 26)) / 2;
        EXPECT_NEAR(Content()->getPositionX(), midway, 0.5);  // constant speed
        // Stops 0.05 s short of the end to see the same text still up. The last step then finishes
        // it, and the next round expects the following text at once.
        test::step(d / 2 - 0.05);
        ASSERT_NE(Content(), nullptr);
        EXPECT_EQ(Content()->getString(), texts[i]);
        test::step(0.05);
    }
    EXPECT_EQ(Banner(), nullptr);
    EXPECT_TRUE(VNotice::mNotices.empty());
}

TEST_F(NoticeTest, WideTextScrollsCompletelyAndTakesLonger) {
    const std::string wide(200, 'w');  // far wider than the strip
    VNotice::Show(wide);
    const float d = Duration(wide);
    // A text wider than the strip has more than two strip widths to travel, hence more than 16 s.
    EXPECT_GT(d, 16);
    test::step(d - 0.05);
    ASSERT_NE(Content(), nullptr);
    // The right edge is still inside the strip just before the end, so the banner does not go
    // while the tail of the text is visible.
    EXPECT_GT(Content()->getPositionX() + Content()->getContentSize().width, 0);
    test::step(0.05);
    EXPECT_EQ(Banner(), nullptr);
}

TEST_F(NoticeTest, TextArrivingDuringTheLastScrollIsShownNext) {
    VNotice::Show("one");
    // Leaves half a second of the only text's scroll, so the queue is empty but the banner is
    // still up when the second text comes.
    test::step(Duration("one") - 0.5);
    VNotice::Show("two");
    EXPECT_EQ(CountNamed(scene, "VNotice"), 1);
    test::step(0.5);
    ASSERT_NE(Content(), nullptr);
    EXPECT_EQ(Content()->getString(), "two");
}

TEST_F(DialogFixture, RewardPopupShowsTheKindsPictureAndCountAndGoesOnATap) {
    // Remembers the last child, or null on an empty scene, so that the popup found below is known
    // to be new.
    Node* before = scene->getChildren().empty() ? nullptr : scene->getChildren().back();
    VRewardNotice::Show(500, EItemType_Diamond);
    ASSERT_FALSE(scene->getChildren().empty());
    Node* popup = scene->getChildren().back();
    ASSERT_NE(popup, before);
    EXPECT_EQ(popup->getLocalZOrder(), 7);
    auto* image = test::find<ui::ImageView>(popup, "Panel_1/Image_6");
    auto* amount = test::find<ui::TextBMFont>(popup, "Panel_1/BitmapFontLabel_1");
    ASSERT_TRUE(image && amount);
    EXPECT_EQ(image->getRenderFile(), "Images/item_big_2.png");
    EXPECT_EQ(amount->getString(), "X500");
    ASSERT_TRUE(test::click(popup, "Panel_1"));
    EXPECT_TRUE(scene->getChildren().empty());
    EXPECT_EQ(Clicks(), 0);  // no click sound
}

TEST_F(DialogFixture, RewardKindFromTheServerOutOfRangeNamesNoPicture) {
    for (int kind = 1; kind <= 4; ++kind)
        EXPECT_EQ(VRewardNotice::PictureName(kind), "item_big_" + std::to_string(kind));
    // Covers both neighbours of the range 1 to 4, a large value and the smallest int. That one is
    // written as a subtraction because 2147483648 does not fit an int, and the list needs elements
    // of one type.
    for (int kind : {0, -1, 5, 1 << 30, -2147483647 - 1}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(VRewardNotice::PictureName(kind), "");
        // An unknown kind still gives a popup with its count that closes on a tap; only the
        // picture name is empty.
        VRewardNotice::Show(7, static_cast<EItemType>(kind));
        Node* popup = scene->getChildren().back();
        EXPECT_EQ(test::find<ui::TextBMFont>(popup, "Panel_1/BitmapFontLabel_1")->getString(), "X7");
        ASSERT_TRUE(test::click(popup, "Panel_1"));
    }
    EXPECT_TRUE(scene->getChildren().empty());
}

TEST_F(DialogFixture, BannerAndRewardPopupDrawAboveBoxesAndOverlays) {
    VNotice::Show("news");
    VRewardNotice::Show(1, EItemType_Gold);
    VLoading::Show();
    VMessageBox::Show("q", VMessageBox::Both, nullptr);
    const auto& children = scene->getChildren();
    ASSERT_EQ(children.size(), 4u);
    // The banner was added first but stands third: children are ordered by z-order before arrival,
    // so the overlay and the box, added later, come before it.
    EXPECT_EQ(children[2]->getName(), "VNotice");
    EXPECT_EQ(children[3]->getLocalZOrder(), 7);
}
