/*
 * Tests the face table and the sprite animation played from it. A test writes rows to the table in
 * the overlay, loads them through the shared VFace, then shows a face under a parent node and
 * compares the sprite's frame names, sampled once per 0.1 s, with an expected list. A row has to
 * be loaded before its face can be shown. The last test loads the packaged table instead and needs
 * its frames and icons to exist.
 */
#include "Stage/AssetManifest.h"
#include "Table/VFace.h"
#include "TablesFixture.h"

namespace {

using stage::Vec2;

class Faces : public TablesTest {
protected:
    // The base SetUp runs first because the scene used below comes from the fixture. The manifest
    // registers frames f1 to f6 under the folder of face name "t", the default name in Row, so a
    // row with another name finds no frames.
    void SetUp() override {
        TablesTest::SetUp();
        std::string manifest = "atlas Face/plist/t.plist Face/plist/t.png\n";
        for (int j = 1; j <= 6; ++j) manifest += "frame pdir/faces/t/f" + std::to_string(j) + ".png 90 90\n";
        AddManifest(manifest);
        parent = stage::Node::create();
        scene->addChild(parent);
    }
    // Replaces the whole table and reloads it, so rows from an earlier call in the same test are
    // gone from the file. Returns what Init returns.
    bool Load(const std::string& rows) {
        WriteFile("gdf/Face.xml", "<faces>" + rows + "</faces>");
        return VFace::Inst()->Init();
    }
    // A face row on the test atlas at 10 frames per second.
    static std::string Row(const std::string& id, int num, int first, int last, int loopStart, int loopEnd,
                           int loopNum, const std::string& name = "t") {
        // FrameNum is one more than the number of frames in the main run: 4 plays f1 to f3. The
        // first hold is likewise one slot shorter than firstDelay.
        return "<face id='" + id + "' Name='" + name + "' FrameName='f%d.png' FrameNum='" +
               std::to_string(num) + "' DelayPerUnit='10' firstDelay='" + std::to_string(first) +
               "' lastDelay='" + std::to_string(last) + "' loopframeStart='" + std::to_string(loopStart) +
               "' loopframeEnd='" + std::to_string(loopEnd) + "' loopNum='" + std::to_string(loopNum) +
               "' offsetX='12' offsetY='-3'/>";
    }
    static std::vector<std::string> Names(std::initializer_list<int> frames) {
        std::vector<std::string> names;
        for (int j : frames) names.push_back("pdir/faces/t/f" + std::to_string(j) + ".png");
        return names;
    }
    // Plays the face and samples `slots` frames of 0.1 s; then checks that it removes itself
    // within the next slot.
    std::vector<std::string> Play(const std::string& id, int slots) {
        // One slot equals one frame only because Row sets 10 frames per second; a different rate
        // would need another sample step.
        EXPECT_TRUE(VFace::Inst()->ShowFace(id, parent));
        stage::Sprite* sprite = LastSprite(parent);
        if (!sprite) return {};
        // The face removes its sprite from the parent when it ends, so this reference keeps the
        // sprite alive for the getParent check after the last step.
        stage::RefPtr<stage::Sprite> keep(sprite);
        auto shown = Samples(sprite, 0.1, slots);
        // Together with the check after Step, this pins the length to the slot: the sprite is
        // still attached after the last sample and gone 0.1 s later.
        EXPECT_EQ(sprite->getParent(), parent) << "ended early";
        Step(0.1);
        EXPECT_EQ(sprite->getParent(), nullptr) << "still shown";
        return shown;
    }
    stage::Node* parent = nullptr;
};

TEST_F(Faces, HeldFirstFramesMainRunRepeatedPartAndHeldLastFrame) {
    // The 11 slots are 3 - 1 = 2 held first frames (1 1), the main run of 5 - 1 = 4 (1 2 3 4),
    // frames 2 to 3 played twice (2 3 2 3), and 2 - 1 = 1 held last frame. That hold repeats frame
    // 3, the last one shown, not frame 4.
    ASSERT_TRUE(Load(Row("w", 5, 3, 2, 2, 3, 2)));
    EXPECT_EQ(Play("w", 11), Names({1, 1, 1, 2, 3, 4, 2, 3, 2, 3, 3}));
}

TEST_F(Faces, ShownAtItsOffsetCentred) {
    ASSERT_TRUE(Load(Row("w", 3, 0, 0, 0, 0, 0)));
    ASSERT_TRUE(VFace::Inst()->ShowFace("w", parent));
    stage::Sprite* sprite = LastSprite(parent);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getPosition(), Vec2(12, -3));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(Faces, LoopFromTheFirstFrameRepeatsTheWholeFace) {
    ASSERT_TRUE(
        Load(Row("three", 4, 0, 0, 1, 3, 3) + Row("once", 4, 0, 0, 1, 3, 0) + Row("part", 4, 0, 0, 2, 3, 0)));
    // With a loop start of 1 the loop count is the total number of passes, so 3 gives nine slots,
    // not the main run plus three more.
    EXPECT_EQ(Play("three", 9), Names({1, 2, 3, 1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(Play("once", 3), Names({1, 2, 3}));
    EXPECT_EQ(Play("part", 3), Names({1, 2, 3}));  // loop count 0: no repeated part
}

TEST_F(Faces, FrameCountOneShowsOnlyHeldFirstFrames) {
    // A frame count of 1 leaves the main run empty, so only the 3 - 1 = 2 held slots remain.
    ASSERT_TRUE(Load(Row("held", 1, 3, 0, 0, 0, 0)));
    EXPECT_EQ(Play("held", 2), Names({1, 1}));
}

TEST_F(Faces, NothingToShowEndsAtOnceEvenWithALastHold) {
    // "empty" has 1 - 1 = 0 held first frames and no main run, so its last hold of 4 has no frame
    // to repeat. "lost" asks for frames in a folder that the manifest lacks.
    ASSERT_TRUE(Load(Row("empty", 1, 1, 4, 0, 0, 0) + Row("lost", 4, 3, 3, 1, 2, 2, "missing")));
    for (const char* id : {"empty", "lost"}) {
        ASSERT_TRUE(VFace::Inst()->ShowFace(id, parent)) << id;
        stage::Sprite* sprite = LastSprite(parent);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getSpriteFrameName(), "");
        // A quarter of a slot is enough: with no frames the sprite must go without waiting out
        // even one frame.
        Step(0.025);
        EXPECT_EQ(parent->getChildrenCount(), 0u) << id;
    }
    // Two held first frames that are missing, then frames 1 to 3.
    EXPECT_EQ(CountLogged("can't find animation key=lost when loading frame="), 2);
    EXPECT_TRUE(Logged("can't find animation key=f%d.png when loading frame=3 "));
}

TEST_F(Faces, FirstRowOfAnIdStaysAndTheMapIsOrderedById) {
    EXPECT_FALSE(VFace::Inst()->ShowFace("a", parent));  // before Init: no map yet
    // The second "b" row must be ignored, so its frame count stays 3 and the face plays only
    // frames 1 and 2.
    ASSERT_TRUE(Load(Row("b", 3, 0, 0, 0, 0, 0) + Row("a", 2, 0, 0, 0, 0, 0) + Row("b", 5, 0, 0, 0, 0, 0) +
                     "<face id='bare'/>"));
    const VFace::FaceMap* faces = VFace::Inst()->GetFaceData();
    ASSERT_NE(faces, nullptr);
    std::vector<std::string> ids;
    for (const auto& entry : *faces) ids.push_back(entry.first);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "bare"}));
    EXPECT_EQ(faces->at("b").frameNum, 3);
    const VFaceData& bare = faces->at("bare");
    EXPECT_EQ(bare.name, "");
    EXPECT_EQ(bare.frameNum, 0);
    EXPECT_EQ(bare.delayPerUnit, 0.0f);
    EXPECT_EQ(bare.loopNum + bare.loopFrameStart + bare.loopFrameEnd + bare.offsetX + bare.offsetY, 0);
    EXPECT_EQ(Play("b", 2), Names({1, 2}));
    EXPECT_FALSE(VFace::Inst()->ShowFace("c", parent));
}

TEST_F(Faces, UnreadableTableFailsAndLeavesAnEmptyMap) {
    // Without the packaged assets in the search path there is no table to fall back on. Init then
    // fails but still creates the map, so GetFaceData is non-null afterwards.
    stage::FileUtils::getInstance()->setSearchPaths({overlay});
    EXPECT_FALSE(VFace::Inst()->Init());
    ASSERT_NE(VFace::Inst()->GetFaceData(), nullptr);
    EXPECT_TRUE(VFace::Inst()->GetFaceData()->empty());
    WriteFile("gdf/Face.xml", "<faces><face id='1'>");
    EXPECT_FALSE(VFace::Inst()->Init());
    // A well-formed table with no rows counts as a successful load, unlike the unclosed root
    // before it.
    WriteFile("gdf/Face.xml", "<faces/>");
    EXPECT_TRUE(VFace::Inst()->Init());
}

TEST_F(Faces, ZeroFramesPerSecondNeverEnds) {
    WriteFile("gdf/Face.xml",
              "<faces><face id='z' Name='t' FrameName='f%d.png' FrameNum='3' DelayPerUnit='0'/></faces>");
    ASSERT_TRUE(VFace::Inst()->Init());
    ASSERT_TRUE(VFace::Inst()->ShowFace("z", parent));
    // A rate of 0 must not be treated as a zero frame time, which would end the face at once; the
    // sprite stays on its first frame.
    stage::test::step(30);
    ASSERT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_EQ(LastSprite(parent)->getSpriteFrameName(), "pdir/faces/t/f1.png");
}

TEST_F(Faces, PackagedFacesHaveTheirFramesAndIcons) {
    ASSERT_TRUE(VFace::Inst()->Init());
    const VFace::FaceMap* faces = VFace::Inst()->GetFaceData();
    ASSERT_NE(faces, nullptr);
    ASSERT_GE(faces->size(), 4u);
    for (const auto& entry : *faces) {
        EXPECT_TRUE(VFace::Inst()->ShowFace(entry.first, parent));
        EXPECT_NE(stage::AssetManifest::getInstance()->findImage("Face/" + entry.second.name + ".png"),
                  nullptr);
    }
    EXPECT_FALSE(Logged("can't find animation"));
    stage::test::step(10);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

}  // namespace
