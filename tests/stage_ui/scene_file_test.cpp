/*
 * Builds node trees from scene files and strings and checks names, geometry, widget state, caching
 * and error reports. A load that succeeds returns the root node; one that fails returns null and
 * leaves its message in SceneReader::lastError(). The parsed file is cached while the nodes are
 * built anew for each load. The autorelease pool may still hold nodes after a test is done with
 * them, so tests that need them destroyed drain it.
 */
#include "Stage/Files.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/Sprite.h"
#include "UiFixture.h"

using namespace stage;
using stage::test::find;

namespace {
// Only gives the tests their suite name. The unnamed namespace keeps the class from clashing with
// one of the same name in another test file.
class SceneFile : public UiTest {};
}  // namespace

TEST_F(SceneFile, RepeatedNamesResolveThroughTheirParents) {
    Node* root = test::loadScene("csb/repeated.csb");
    ASSERT_NE(root, nullptr) << SceneReader::lastError();

    // Three nodes are called seat_0; only the parent in the path tells them apart, by position for
    // the first two and by visibility for the third.
    EXPECT_EQ(find(root, "sp_desk/nodeSeat9/seat_0")->getPosition(), Vec2(100, 50));
    EXPECT_EQ(find(root, "sp_desk/nodeBanker9/seat_0")->getPosition(), Vec2(110, 80));
    EXPECT_FALSE(find(root, "sp_desk/nodeBet9/seat_0")->isVisible());
    EXPECT_EQ(find(root, "sp_desk/nodeBet9/seat_1"), nullptr);
    // A direct lookup never finds a grandchild, and the node itself is never its own match.
    EXPECT_EQ(root->getChildByName("seat_0"), nullptr);
    // An Image_1 with tag 2 lies inside the Image_1 with tag 1. A path of one step stops at the
    // outer one, while a search started from the outer one passes over itself and gives the inner.
    EXPECT_EQ(find<ui::ImageView>(root, "Image_1")->getTag(), 1);
    EXPECT_EQ(find<ui::ImageView>(root, "Image_1/Image_1")->getTag(), 2);
    EXPECT_EQ(find<ui::ImageView>(root, "Image_1")->findDescendantByName("Image_1")->getTag(), 2);

    // One name, three kinds: the parent decides.
    EXPECT_NE(find<ui::TextBMFont>(root, "Panel_1/Label_num"), nullptr);
    // This Label_num lies three steps below the root and the bitmap label of the same name two
    // steps below it, so a search by name alone never arrives here.
    auto* field = find<ui::TextField>(root, "Panel_1/Panel_diamond/Label_num");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getString(), "1");
    EXPECT_EQ(field->getTextHorizontalAlignment(), TextHAlignment::CENTER);
    // Breadth first: the shallower one wins.
    EXPECT_NE(dynamic_cast<ui::TextBMFont*>(root->findDescendantByName("Label_num")), nullptr);

    // Geometry and pictures come from the file and the manifest.
    auto* desk = find<Sprite>(root, "sp_desk");
    EXPECT_EQ(desk->getContentSize(), Size(520, 120));
    EXPECT_EQ(desk->getTextureName(), "Images/bkg_01.png");
    EXPECT_EQ(find(root, "Image_1")->getContentSize(), Size(64, 64));
}

TEST_F(SceneFile, EachLoadBuildsAnIndependentTree) {
    Node* a = test::loadScene("csb/dialog.csb");
    Node* b = test::loadScene("csb/dialog.csb");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    auto* la = find<ui::Text>(a, "Panel_root/Panel_center/Label");
    auto* lb = find<ui::Text>(b, "Panel_root/Panel_center/Label");
    ASSERT_NE(la, lb);
    // Both trees come from the same file, so a change made in one would show in the other if they
    // shared nodes.
    la->setString("changed");
    EXPECT_EQ(lb->getString(), "Leave the table?");
    a->removeFromParent();
    // Removal gives up the parent's reference and the drain gives up the pool's, so the first tree
    // is gone before the second is read again.
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(lb->getString(), "Leave the table?");  // b is untouched by a's destruction
}

// A file is read once: a change on disk shows after the cache is purged (and every test starts with
// a purged cache). Unknown attributes are still refused on every load.
TEST_F(SceneFile, AFileIsReadOnceUntilTheCacheIsPurged) {
    test::TempWritableFolder folder;
    FileUtils* files = FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    // The writable folder goes in front and the existing paths stay behind it, so the relative
    // name used below resolves to the file this test writes.
    paths.insert(paths.begin(), files->getWritablePath());
    files->setSearchPaths(paths);
    const std::string path = files->getWritablePath() + "csb/cached.csb";
    files->createDirectory(files->getWritablePath() + "csb");
    ASSERT_TRUE(files->writeStringToFile("<scene><Node name=\"first\"/></scene>", path));
    Node* a = SceneReader::createNode("csb/cached.csb");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getName(), "first");
    ASSERT_TRUE(files->writeStringToFile("<scene><Node name=\"second\"/></scene>", path));
    // The disk already says "second" here; the answer still comes from the cache.
    EXPECT_EQ(SceneReader::createNode("csb/cached.csb")->getName(), "first");
    SceneReader::purgeCache();
    EXPECT_EQ(SceneReader::createNode("csb/cached.csb")->getName(), "second");

    ASSERT_TRUE(files->writeStringToFile("<scene><Node name=\"x\" colour=\"1\"/></scene>", path));
    SceneReader::purgeCache();
    // The second pass has no purge before it, so a file that was read once and refused must be
    // refused again, with its message set again.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(SceneReader::createNode("csb/cached.csb"), nullptr);
        EXPECT_NE(SceneReader::lastError().find("unknown attribute \"colour\""), std::string::npos)
            << SceneReader::lastError();
    }
}

TEST_F(SceneFile, LoadedWidgetsTakeTheirInitialState) {
    Node* root = test::loadScene("csb/dialog.csb");
    ASSERT_NE(root, nullptr) << SceneReader::lastError();
    auto* panel = find<ui::Layout>(root, "Panel_root");
    EXPECT_TRUE(panel->isTouchEnabled());
    EXPECT_EQ(panel->getBackGroundColorType(), ui::Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(panel->getBackGroundColorOpacity(), 128);
    EXPECT_EQ(panel->getContentSize(), Size(1280, 720));
    EXPECT_EQ(find(root, "Panel_root/Panel_center/Button_sure")->getContentSize(), Size(160, 60));
    EXPECT_EQ(find(root, "Panel_root/Panel_center/Button_cancel")->getContentSize(), Size(64, 64));
    auto* field = find<ui::TextField>(root, "Panel_root/Panel_center/TextField_name");
    EXPECT_EQ(field->getContentSize(), Size(300, 30));
    EXPECT_EQ(field->getMaxLength(), 8);
    EXPECT_FLOAT_EQ(find<ui::LoadingBar>(root, "Panel_root/Panel_center/LoadingBar_1")->getPercent(), 25);
    // A label's size follows its text, whatever the file says.
    auto* label = find<ui::Text>(root, "Panel_root/Panel_center/Label");
    // The expected size is measured, not written out, so it holds only while the file gives this
    // label the font size 20.
    EXPECT_EQ(label->getContentSize(), TextMetrics::measure("Leave the table?", 20));
}

TEST_F(SceneFile, FaultsGiveNullAndALoggedMessage) {
    // The message is a fragment to look for in the reader's error, not its full text, which also
    // carries the file name.
    struct Case {
        const char* xml;
        const char* message;
    };
    // The cases cover unknown names, bad values and bad structure. Some values parse as numbers
    // and are refused all the same: "nan" is not finite, 1e30 is out of range for a font size and
    // 300 for an opacity.
    const Case cases[] = {
        {"<scene><Node><Bogus/></Node></scene>", "unknown element <Bogus>"},
        {"<scene><Node nmae=\"x\"/></scene>", "unknown attribute \"nmae\""},
        {"<scene><Node x=\"12px\"/></scene>", "bad number"},
        {"<scene><Node x=\"nan\"/></scene>", "bad number"},
        {"<scene><Text fontSize=\"1e30\"/></scene>", "bad number"},
        {"<scene><Layout bgOpacity=\"300\"/></scene>", "bad integer"},
        {"<scene><Node visible=\"yes\"/></scene>", "bad boolean"},
        {"<scene><Layout bgColor=\"1,2\"/></scene>", "bad colour"},
        {"<scene><Node touch=\"true\"/></scene>", "unknown attribute \"touch\""},
        {"<scene><ListView><Node/></ListView></scene>", "list view holds widgets only"},
        {"<scene><Node/><Node/></scene>", "more than one root"},
        {"<scene></scene>", "holds no node"},
        {"<layout/>", "root element must be <scene>"},
        {"<scene><Node>", "malformed XML"},
        {"<scene version=\"2\"><Node/></scene>", "unsupported version"},
        {"<scene><Node>hello</Node></scene>", "text inside <Node>"},
        {"", "malformed XML"},
    };
    for (const Case& c : cases) {
        // Several cases expect the same fragment under the same file name, so lines left from an
        // earlier case could satisfy the log check.
        LogRecorder::clear();
        EXPECT_EQ(SceneReader::createNodeFromString(c.xml, "bad.csb"), nullptr) << c.xml;
        EXPECT_NE(SceneReader::lastError().find(c.message), std::string::npos)
            << c.xml << " -> " << SceneReader::lastError();
        // The text comes from memory, so the name passed as the second argument is the one that
        // has to appear.
        EXPECT_NE(SceneReader::lastError().find("bad.csb"), std::string::npos);
        EXPECT_TRUE(logged(SceneReader::lastError())) << c.xml;
    }
    AutoreleasePool::getInstance().drain();  // partly built trees go away without a leak

    std::string deep = "<scene>";
    // One level more than allowed, otherwise well formed and with few nodes, so depth is the only
    // thing to complain about.
    for (int i = 0; i < SceneReader::kMaxDepth + 1; ++i) deep += "<Node>";
    for (int i = 0; i < SceneReader::kMaxDepth + 1; ++i) deep += "</Node>";
    deep += "</scene>";
    EXPECT_EQ(SceneReader::createNodeFromString(deep), nullptr);
    EXPECT_NE(SceneReader::lastError().find("deeper"), std::string::npos) << SceneReader::lastError();

    std::string wide = "<scene><Node>";
    // The outer node and kMaxNodes children make one node too many. The tree is only two levels
    // deep, so the depth limit stays out of it.
    for (int i = 0; i < SceneReader::kMaxNodes; ++i) wide += "<Node/>";
    wide += "</Node></scene>";
    EXPECT_EQ(SceneReader::createNodeFromString(wide), nullptr);
    EXPECT_NE(SceneReader::lastError().find("more nodes"), std::string::npos) << SceneReader::lastError();
    AutoreleasePool::getInstance().drain();
}

TEST_F(SceneFile, MissingFileAndLineNumbersAreReported) {
    EXPECT_EQ(test::loadScene("csb/nothing_here.csb"), nullptr);
    EXPECT_NE(SceneReader::lastError().find("\"csb/nothing_here.csb\": missing"), std::string::npos)
        << SceneReader::lastError();

    EXPECT_EQ(SceneReader::createNodeFromString("<scene>\n<Node>\n\n<Widgit/>\n</Node></scene>", "f.csb"),
              nullptr);
    EXPECT_NE(SceneReader::lastError().find("line 4"), std::string::npos) << SceneReader::lastError();

    // An unknown picture is not fatal but is reported.
    Node* n =
        SceneReader::createNodeFromString("<scene><ImageView image=\"Images/none.png\"/></scene>", "p.csb");
    // The node is still built, unlike in the fault cases, so a caller learns about the missing
    // picture only from the log.
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(logged("unknown picture \"Images/none.png\""));
}
