/*
 * Checks the node tree: lookup by name, path and tag, child order, coordinate conversion, opacity
 * and visibility, what removal cleans up, scene entry and the fit of the view to the frame. The
 * tests build small trees below the fixture's scene, or below a scene of their own, and read
 * results straight from the nodes. Time moves on just where a test steps or advances the director,
 * so the other answers must be right at once, without a frame in between.
 */
#include <cmath>

#include "Stage/ActionManager.h"
#include "Stage/Actions.h"
#include "Stage/Scheduler.h"
#include "StageFixture.h"

using namespace stage;

using SceneGraph = StageTest;

namespace {
// The parent holds the new node, so the returned raw pointer stays usable while the node is in the
// tree.
Node* named(Node* parent, const std::string& name, int z = 0) {
    Node* n = Node::create();
    n->setName(name);
    parent->addChild(n, z);
    return n;
}
}  // namespace

TEST_F(SceneGraph, LookupIsDirectByDefaultAndBreadthFirstWhenRecursive) {
    //  root
    //  ├─ Image_1 (a)
    //  │   └─ Image_1 (b)
    //  ├─ panel
    //  │   └─ deep
    //  │       └─ leaf (c)
    //  └─ other
    //      └─ leaf (d)
    Node* root = named(scene, "root");
    Node* a = named(root, "Image_1");
    Node* b = named(a, "Image_1");
    Node* deep = named(named(root, "panel"), "deep");
    Node* c = named(deep, "leaf");
    Node* d = named(named(root, "other"), "leaf");

    EXPECT_EQ(a->getChildByName("Image_1"), b);  // the inner one, through its parent
    EXPECT_EQ(root->getChildByName("Image_1"), a);
    EXPECT_EQ(root->getChildByName("leaf"), nullptr);  // direct children only
    EXPECT_EQ(root->getChildByPath("Image_1/Image_1"), b);
    EXPECT_EQ(root->getChildByPath("panel/deep/leaf"), c);
    // Each path segment is a direct lookup from the node before it. A segment that isn't found
    // ends the walk with null, although a leaf exists deeper under panel.
    EXPECT_EQ(root->getChildByPath("panel/missing/leaf"), nullptr);

    EXPECT_EQ(a->findDescendantByName("Image_1"), b);  // never the start node itself
    // A depth-first search would return c, because panel comes before other among the children of
    // root.
    EXPECT_EQ(root->findDescendantByName("leaf"), d);  // shallowest first: depth 2 beats depth 3
    EXPECT_EQ(deep->findDescendantByName("leaf"), c);
    EXPECT_EQ(root->findDescendantByName("nothing"), nullptr);
}

TEST_F(SceneGraph, ChildrenAreOrderedByZThenArrivalAndTagZeroIsFindable) {
    Node* p = named(scene, "p");
    Node* late = named(p, "late", 0);
    Node* front = named(p, "front", 5);
    Node* back = named(p, "back", -1);
    Node* later = named(p, "later", 0);
    later->setTag(0);
    late->setTag(7);
    std::vector<Node*> expected{back, late, later, front};
    EXPECT_EQ(p->getChildren(), expected);
    // The node back precedes later in child order and was given no tag, so an untagged node must
    // not count as tag 0.
    EXPECT_EQ(p->getChildByTag(0), later);

    // Two children of one name: the first in child order wins.
    Node* dupe = named(p, "late", -2);
    EXPECT_EQ(p->getChildByName("late"), dupe);

    late->setLocalZOrder(9);
    EXPECT_EQ(p->getChildren().back(), late);
}

TEST_F(SceneGraph, WorldConversionUsesEveryAncestorsTransform) {
    Node* outer = named(scene, "outer");
    outer->setContentSize(Size(200, 100));
    outer->setAnchorPoint(Vec2(0.5f, 0.5f));
    outer->setPosition(Vec2(640, 360));
    outer->setScale(2);
    outer->setRotation(90);  // clockwise: local +x points down in the world
    Node* inner = named(outer, "inner");
    // The anchor (0.5, 0.5) of a 200 x 100 node is local (100, 50), and that point sits at the
    // outer position (640, 360).
    inner->setPosition(Vec2(100, 50));  // the outer centre

    // Local (10, 0) is doubled to 20 and turned to point down, so the result is (640, 360 - 20) =
    // (640, 340).
    Vec2 w = inner->convertToWorldSpace(Vec2(10, 0));
    EXPECT_NEAR(w.x, 640, 1e-3);
    EXPECT_NEAR(w.y, 360 - 20, 1e-3);
    Vec2 back = inner->convertToNodeSpace(w);
    EXPECT_NEAR(back.x, 10, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);

    // Read at call time: a temporary scale changes the answer.
    outer->setScale(1);
    EXPECT_NEAR(inner->convertToWorldSpace(Vec2(10, 0)).y, 350, 1e-3);
}

TEST_F(SceneGraph, OpacityCascadesAndVisibilityIsOwnFlagButDrawnOnlyWithAncestors) {
    Node* parent = named(scene, "parent");
    Node* child = named(parent, "child");
    Node* grandchild = named(child, "grandchild");
    parent->setOpacity(128);
    child->setOpacity(128);
    EXPECT_EQ(child->getOpacity(), 128);
    // 128 * 128 / 255 is about 64.25, stored as 64. The grandchild has full opacity of its own and
    // shows the same 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    // Switching the cascade off at child also cuts the parent's fade off from the grandchild,
    // which goes back to 255.
    child->setCascadeOpacityEnabled(false);  // child keeps its own fade to itself
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);

    parent->setVisible(false);
    EXPECT_TRUE(child->isVisible());
    EXPECT_FALSE(child->isEffectivelyVisible());
}

TEST_F(SceneGraph, RemovalWithCleanupStopsActionsSchedulesAndListenersOfTheSubtree) {
    Node* screen = named(scene, "screen");
    Node* inner = named(screen, "inner");
    int ticks = 0, moved = 0;
    inner->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    inner->schedule([&](float) { ++ticks; }, 0.1f, "tick");
    screen->scheduleUpdate();
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [&](KeyCode, Event*) { ++moved; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, inner);

    // Keeps screen, and through it inner, alive after the removal so that the checks below query
    // live nodes.
    screen->retain();
    screen->removeFromParent();
    EXPECT_EQ(inner->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(inner->isScheduled("tick"));
    EXPECT_FALSE(director->getScheduler()->isUpdateScheduled(screen));
    EXPECT_FALSE(director->getEventDispatcher()->hasSceneGraphListeners(inner));
    // One second would hold ten ticks of the 0.1 timer if it were still scheduled.
    director->step(1);
    EXPECT_EQ(ticks, 0);
    screen->release();
}

TEST_F(SceneGraph, RemovalWithoutCleanupKeepsActionsForReparenting) {
    Node* from = named(scene, "from");
    Node* to = named(scene, "to");
    Node* card = named(from, "card");
    card->runAction(MoveBy::create(0.5f, Vec2(100, 0)));
    // Between the removal and the new addChild no parent owns the card. This reference bridges the
    // gap and is given back once the new parent holds it.
    card->retain();
    // With false the running action survives the move, and the remaining time carries x to 100
    // under the new parent.
    card->removeFromParentAndCleanup(false);
    to->addChild(card);
    card->release();
    director->advance(0.5);
    EXPECT_EQ(card->getParent(), to);
    EXPECT_FLOAT_EQ(card->getPositionX(), 100);
}

TEST_F(SceneGraph, RunningSceneIsSetInsideItsEnterTransitionFinishedCallback) {
    test::resetEngine();
    EXPECT_EQ(director->getRunningScene(), nullptr);  // before the first scene runs
    Scene* next = Scene::create();
    Scene* seen = nullptr;
    bool childRunning = false;
    Node* child = named(next, "child");
    // Set before runWithScene, because the callback fires inside that call: the checks follow it
    // without a step.
    next->setOnEnterTransitionDidFinishCallback([&] {
        seen = director->getRunningScene();
        childRunning = child->isRunning();
    });
    director->runWithScene(next);
    EXPECT_EQ(seen, next);
    EXPECT_TRUE(childRunning);
    EXPECT_EQ(director->getWinSize(), Size(1280, 720));
}

TEST_F(SceneGraph, ShowAllFitsTheDesignSizeWithBorders) {
    View* view = View::create("Client");
    view->setFrameSize(Size(2560, 1600));
    // The smaller ratio wins: 2560 / 1280 = 2 against 1600 / 720 = 2.22. The height used is 720 *
    // 2 = 1440, and the spare 160 is split into borders of 80.
    view->setDesignResolutionSize(1280, 720, ResolutionPolicy::SHOW_ALL);
    EXPECT_FLOAT_EQ(view->getScaleX(), 2);
    EXPECT_FLOAT_EQ(view->getScaleY(), 2);
    EXPECT_EQ(view->getViewportRect(), Rect(0, 80, 2560, 1440));
    EXPECT_EQ(view->getVisibleSize(), Size(1280, 720));
    // From the bottom, the centre is at 800. Less the border of 80 that leaves 720, and divided by
    // the scale of 2 it is 360.
    Vec2 p = view->frameToDesign(Vec2(1280, 800));  // the frame's centre, y down
    EXPECT_FLOAT_EQ(p.x, 640);
    EXPECT_FLOAT_EQ(p.y, 360);
}
