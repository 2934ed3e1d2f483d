// The chip stack: its scene under a given node, the picture chosen by the amount, the amount shown.
#include <gtest/gtest.h>

#include <string>

#include "Core/VHelper.h"
#include "Stage/Files.h"
#include "Stage/UI/UI.h"
#include "Table/VChipView.h"
#include "TableFixture.h"

using namespace stage;

namespace {

// Builds a chip stack under a hidden parent node and checks it through that parent, its root node
// and the picture and text inside. The stack is a plain object owned by the test and not by the
// scene: creating it shows the parent and deleting it hides the parent again. For that reason it
// is deleted while the scene still exists, before the base fixture is taken down.
class ChipViewTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        parent = Node::create();
        parent->setVisible(false);
        scene->addChild(parent);
        chips = VChipView::create(parent, 3);
        ASSERT_NE(chips, nullptr);
    }
    void TearDown() override {
        delete chips;
        TableFixture::TearDown();
    }
    std::string Picture() const {
        auto* image = dynamic_cast<ui::ImageView*>(chips->GetRoot()->getChildByName("Image_chips"));
        return image ? image->getRenderFile() : "<none>";
    }
    std::string Text() const {
        auto* text = dynamic_cast<ui::Text*>(chips->GetRoot()->getChildByName("Text_chips"));
        return text ? text->getString() : "<none>";
    }

    Node* parent = nullptr;
    VChipView* chips = nullptr;
};

}  // namespace

TEST_F(ChipViewTest, TheStackHangsUnderItsParentAndShowsIt) {
    EXPECT_EQ(chips->GetIndex(), 3);
    EXPECT_TRUE(parent->isVisible());
    ASSERT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_EQ(chips->GetRoot()->getName(), "Panel_9");
    chips->setPosition(Vec2(12, -30));
    EXPECT_EQ(parent->getChildren()[0]->getPosition(), Vec2(12, -30));
    EXPECT_EQ(chips->getPosition(), Vec2(12, -30));
    delete chips;
    // Cleared so that TearDown, which deletes the pointer too, does not free the stack twice;
    // deleting null does nothing.
    chips = nullptr;
    EXPECT_FALSE(parent->isVisible());  // deleting the stack hides its parent
    // The scene node stays under the parent after the deletion and is merely hidden with it.
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

TEST_F(ChipViewTest, ThePictureFollowsTheAmountAndTheUnit) {
    struct Case {
        long long amount;
        int unit;
        int picture;
    };
    // The picture is the amount divided by the unit, rounded down and held between 0 and 17; a
    // unit of zero or less counts as 10. So 55 gives 5, 40 with unit 20 gives 2, and 40 with unit
    // -5 gives 4. In the last row 2^31 + 5 over 2^30 is 2, which a 32-bit amount could not give.
    const Case cases[] = {
        {0, 0, 0},
        {9, 0, 0},
        {55, 0, 5},
        {100, 0, 10},
        {109, 0, 10},
        {169, 0, 16},
        {170, 0, 17},
        {1000000, 0, 17},
        {40, 20, 2},
        {40, -5, 4},
        {-50, 0, 0},  // a negative amount shows the smallest stack
        {(1ll << 40), 0, 17},
        {(1ll << 31) + 5, 1 << 30, 2},  // amounts above 2^31 stay whole
    };
    for (const Case& c : cases) {
        chips->SetChipNum(c.amount, c.unit);
        EXPECT_EQ(Picture(), "Images/chip" + std::to_string(c.picture) + ".png") << c.amount << "/" << c.unit;
        EXPECT_EQ(Text(), VHelper::GetChipNumShow(c.amount)) << c.amount;
    }
}

TEST_F(ChipViewTest, HidingLastsUntilTheNextAmount) {
    chips->SetChipNum(55, 0);
    EXPECT_TRUE(chips->GetRoot()->isVisible());
    chips->Show(false);
    EXPECT_FALSE(chips->GetRoot()->isVisible());
    // Setting an amount shows the stack again, so a caller who wants it hidden has to hide it
    // after the amount is set.
    chips->SetChipNum(60, 0);
    EXPECT_TRUE(chips->GetRoot()->isVisible());
    EXPECT_EQ(Text(), VHelper::GetChipNumShow(60));
}

TEST_F(ChipViewTest, AMissingParentOrSceneGivesNoStack) {
    EXPECT_EQ(VChipView::create(nullptr, 0), nullptr);
    test::useResources(APP_RESOURCES, {folder->path()});
    ASSERT_TRUE(FileUtils::getInstance()->createDirectory(folder->path() + "csb"));
    // A scene that can be read but lacks the panel, placed in the extra resource folder under the
    // stack's own file name.
    FileUtils::getInstance()->writeStringToFile("<scene><Node name=\"x\"/></scene>",
                                                folder->path() + "csb/chips_main_pool_ui.csb");
    Node* other = Node::create();
    scene->addChild(other);
    EXPECT_EQ(VChipView::create(other, 1), nullptr);  // no "Panel_9"
    // A failed creation must leave nothing behind under the parent it was given.
    EXPECT_EQ(other->getChildrenCount(), 0u);
}
