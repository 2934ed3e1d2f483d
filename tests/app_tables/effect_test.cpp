/*
 * Checks the effect table and the three ways VEffect plays one of its rows: ShowEffect runs once
 * and removes its sprite, CreateLoopEffect repeats until the caller takes the sprite away, and
 * CreateEffectShowEnd stops on the last frame and stays. A test writes its table into the overlay
 * folder, loads it with Init and then steps the engine's clock by hand, so it can tell which frame
 * shows at which moment. Frame names come from the row's pattern filled with 0 up to its count
 * minus one; those not in the manifest are logged and skipped.
 */
#include "Stage/Actions.h"
#include "Table/VEffect.h"
#include "TablesFixture.h"

namespace {

using stage::Vec2;

class Effects : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        // VEffect is a singleton, so rows loaded by an earlier test would still be there.
        VEffect::Inst()->Clear();
        // Frame 3 exists but lies beyond the rows' counts.
        AddManifest(
            "atlas effect/fx.plist effect/fx.png\n"
            "frame fx_00.png 10 10\nframe fx_01.png 10 10\nframe fx_02.png 10 10\nframe fx_03.png 10 10\n"
            "atlas effect/gap.plist effect/gap.png\n"
            "frame gap_0.png 10 10\nframe gap_2.png 10 10\n");
        // Hangs under the running scene, so sprites added to it are live and their actions advance
        // with each step.
        parent = stage::Node::create();
        scene->addChild(parent);
    }
    // The overlay folder is searched before the packaged resources, so Init reads the table
    // written here.
    bool Load(const std::string& xml) {
        WriteFile("gdf/effect.xml", xml);
        return VEffect::Inst()->Init();
    }
    // Three kinds of row: "fx" asks for 3 of the 4 frames that exist, "gap" asks for 4 of which
    // numbers 1 and 3 are missing, and "none" asks for 5 that are all missing.
    void LoadTestRows() {
        ASSERT_TRUE(
            Load("<effects>"
                 "<e key='fx' frame_name='fx_%02d.png' frame='3' delay_per_unit='0.1'/>"
                 "<e key='gap' frame_name='gap_%d.png' frame='4' delay_per_unit='0.1'/>"
                 "<e key='none' frame_name='none_%d.png' frame='5' delay_per_unit='0.1'/>"
                 "</effects>"));
    }
    stage::Node* parent = nullptr;
};

TEST_F(Effects, PackagedTableHasEveryEffectTheScreensPlayWithAllItsFrames) {
    // No table was written to the overlay, so this reads the packaged one.
    ASSERT_TRUE(VEffect::Inst()->Init());
    const char* keys[] = {"win1",
                          "win2",
                          "win3",
                          "allin",
                          "vip1",
                          "vip2",
                          "vip3",
                          "vip4",
                          "shop",
                          "shop2",
                          "btn_orange",
                          "btn_purple",
                          "btn_blue",
                          "btn_green",
                          "btn_orange_click",
                          "btn_purple_click",
                          "btn_blue_click",
                          "btn_green_click"};
    for (const char* key : keys) {
        ASSERT_TRUE(VEffect::Inst()->GetEffectData().count(key)) << key;
        EXPECT_TRUE(VEffect::Inst()->ShowEffect(key, parent, Vec2(0, 0), 2.0f)) << key;
    }
    // One check after the loop is enough, because a missing frame of any of these effects would
    // have left its line in the log.
    EXPECT_FALSE(Logged("can't find animation"));
}

TEST_F(Effects, RowsReadByAttributeWithTheLaterKeyWinning) {
    ASSERT_TRUE(
        Load("<anything>"
             "<a key='k' frame_name='first_%d' frame='2' delay_per_unit='0.5'/>"
             "<b key='k' frame_name='second_%d' frame='7' delay_per_unit='0.25'/>"
             "<c key='bare'/>"
             "</anything>"));
    const auto& data = VEffect::Inst()->GetEffectData();
    // Three rows give two entries: the second "k" replaces the first one's name, count and delay
    // together. The tag names a, b and c play no part.
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data.at("k").frameName, "second_%d");
    EXPECT_EQ(data.at("k").frame, 7);
    EXPECT_FLOAT_EQ(data.at("k").delayPerUnit, 0.25f);
    EXPECT_EQ(data.at("bare").frameName, "");
    EXPECT_EQ(data.at("bare").frame, 0);
    EXPECT_EQ(data.at("bare").delayPerUnit, 0.0f);
    // A row without frames plays nothing and does no harm.
    EXPECT_TRUE(VEffect::Inst()->ShowEffect("bare", parent, Vec2(0, 0), 1));
    Step(0.025);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(Effects, UnreadableTableFailsAndAnEmptyOneLoads) {
    // With the overlay as the sole search path the packaged table can't step in, so the first Init
    // finds no file at all. A mismatched tag fails as well, while a root without rows counts as a
    // valid table.
    stage::FileUtils::getInstance()->setSearchPaths({overlay});
    EXPECT_FALSE(VEffect::Inst()->Init());
    EXPECT_FALSE(Load(""));
    EXPECT_FALSE(Load("<effects><e key='a'></effects>"));
    EXPECT_TRUE(Load("<effects/>"));
    EXPECT_TRUE(VEffect::Inst()->GetEffectData().empty());
}

TEST_F(Effects, ShowEffectPlaysEachFrameOnceThenRemovesItself) {
    LoadTestRows();
    ASSERT_TRUE(VEffect::Inst()->ShowEffect("fx", parent, Vec2(30, 40), 2.0f));
    stage::Sprite* sprite = LastSprite(parent);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->getPosition(), Vec2(30, 40));
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 2.0f);
    // The effect removes its own sprite, which could free it; this reference keeps it alive for
    // the checks after that.
    stage::RefPtr<stage::Sprite> keep(sprite);
    // The samples fall at 0.05, 0.15 and 0.25 s, in the middle of each 0.1 s frame, so small
    // rounding errors in time can't pick the wrong frame.
    EXPECT_EQ(Samples(sprite, 0.1, 3), (std::vector<std::string>{"fx_00.png", "fx_01.png", "fx_02.png"}));
    EXPECT_EQ(sprite->getParent(), parent);
    Step(0.1);  // 0.35 s: past the three frames
    EXPECT_EQ(sprite->getParent(), nullptr);
    EXPECT_FALSE(Logged("can't find animation"));  // fx_03 was never asked for
}

TEST_F(Effects, MissingFramesAreLoggedAndSkipped) {
    LoadTestRows();
    ASSERT_TRUE(VEffect::Inst()->ShowEffect("gap", parent, Vec2(0, 0), 1));
    // The blank at the end of the searched text belongs to the check: without it "frame=1" would
    // also match "frame=10".
    EXPECT_TRUE(Logged("can't find animation key=gap when loading frame=1 "));
    EXPECT_TRUE(Logged("can't find animation key=gap when loading frame=3 "));
    EXPECT_EQ(CountLogged("can't find animation"), 2);
    stage::Sprite* sprite = LastSprite(parent);
    stage::RefPtr<stage::Sprite> keep(sprite);
    // A skipped frame leaves no pause. Two frames remain and take 0.2 s, not 0.4, so the step to
    // 0.25 s already finds the sprite gone.
    EXPECT_EQ(Samples(sprite, 0.1, 2), (std::vector<std::string>{"gap_0.png", "gap_2.png"}));
    Step(0.1);
    EXPECT_EQ(sprite->getParent(), nullptr);
}

TEST_F(Effects, UnknownKeyDoesNothing) {
    LoadTestRows();
    // An unknown key is reported by the return value, false or null, and unlike a missing frame it
    // leaves nothing in the log.
    EXPECT_FALSE(VEffect::Inst()->ShowEffect("nope", parent, Vec2(0, 0), 1));
    EXPECT_EQ(VEffect::Inst()->CreateLoopEffect("nope", parent, Vec2(0, 0), 1), nullptr);
    EXPECT_EQ(VEffect::Inst()->CreateEffectShowEnd("nope", parent, Vec2(0, 0), 1), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_TRUE(stage::LogRecorder::texts().empty());
}

TEST_F(Effects, LoopEffectRunsUntilTheCallerRemovesIt) {
    LoadTestRows();
    stage::Sprite* sprite = VEffect::Inst()->CreateLoopEffect("fx", parent, Vec2(5, 6), 2.0f);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getParent(), parent);
    stage::RefPtr<stage::Sprite> keep(sprite);
    // Seven samples cover two full rounds of three frames and the first frame of a third.
    EXPECT_EQ(Samples(sprite, 0.1, 7),
              (std::vector<std::string>{"fx_00.png", "fx_01.png", "fx_02.png", "fx_00.png", "fx_01.png",
                                        "fx_02.png", "fx_00.png"}));
    stage::test::step(60);
    EXPECT_EQ(sprite->getParent(), parent);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
    sprite->removeFromParent();
    // Taking the sprite off its parent also ends the endless action, so the caller has nothing
    // else to stop.
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(Effects, LoopEffectWithoutParentStillTakesPositionAndScale) {
    LoadTestRows();
    // With no parent the caller gets a sprite that is already placed, scaled and running, and can
    // add it wherever it likes.
    stage::Sprite* sprite = VEffect::Inst()->CreateLoopEffect("fx", nullptr, Vec2(7, 8), 3.0f);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getParent(), nullptr);
    EXPECT_EQ(sprite->getPosition(), Vec2(7, 8));
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 3.0f);
    EXPECT_EQ(sprite->getSpriteFrameName(), "fx_00.png");
    // No parent will ever drop this sprite, so the test ends the endless action itself.
    sprite->stopAllActions();
}

TEST_F(Effects, ShowEndStaysOnTheLastFrame) {
    LoadTestRows();
    stage::Sprite* sprite = VEffect::Inst()->CreateEffectShowEnd("fx", parent, Vec2(1, -8), 2.0f);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->getPosition(), Vec2(1, -8));
    // 5 s is far beyond the 0.3 s of the three frames, so the state below is the final one.
    stage::test::step(5);
    EXPECT_EQ(sprite->getParent(), parent);
    EXPECT_EQ(sprite->getSpriteFrameName(), "fx_02.png");
    // No action is left that could remove the sprite later; that is up to the caller.
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(Effects, EffectsWithoutAnyFrameAreHarmless) {
    LoadTestRows();
    EXPECT_TRUE(VEffect::Inst()->ShowEffect("none", parent, Vec2(0, 0), 1));
    EXPECT_TRUE(VEffect::Inst()->ShowEffect("none", nullptr, Vec2(0, 0), 1));
    stage::Sprite* loop = VEffect::Inst()->CreateLoopEffect("none", parent, Vec2(0, 0), 1);
    stage::Sprite* end = VEffect::Inst()->CreateEffectShowEnd("none", parent, Vec2(0, 0), 1);
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(end, nullptr);
    // Four calls with five missing frames each make 4 * 5 = 20 lines, so the call without a parent
    // looks for its frames too.
    EXPECT_EQ(CountLogged("can't find animation key=none"), 20);
    stage::test::step(1);
    // The one-shot went at once; the other two stay for their callers, showing nothing.
    EXPECT_EQ(parent->getChildrenCount(), 2u);
    EXPECT_EQ(loop->getSpriteFrameName(), "");
    EXPECT_EQ(end->getSpriteFrameName(), "");
}

TEST_F(Effects, ShowEffectWithoutParentRunsUnseen) {
    LoadTestRows();
    EXPECT_TRUE(VEffect::Inst()->ShowEffect("fx", nullptr, Vec2(0, 0), 1));
    // Without a parent the effect must not fall back on the running scene.
    EXPECT_EQ(scene->getChildrenCount(), 1u);  // only the test's parent
    // Runs past the 0.3 s of the effect, so its end, where the sprite would leave its parent, is
    // also reached with no parent there.
    stage::test::step(1);
}

}  // namespace
