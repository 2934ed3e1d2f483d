/*
 * Checks VEmoji, which plays an emoji between two seats from two tables. A row of gdf/Emoji.xml is
 * a unit, one sprite with its picture or frames, delay and movement; a row of gdf/EmojiAction.xml
 * schedules up to seven units for the sending and the receiving node. PlayEmoji runs a whole
 * action and PlayAnimate a single unit. The tests write both tables, load them, step the clock and
 * look at which sprites hang under start, target and the emoji layer. Flying units need that layer
 * to be set beforehand, and units take their sprites away when they finish.
 */
#include <cmath>

#include "Stage/AssetManifest.h"
#include "Table/VEmoji.h"
#include "TablesFixture.h"

namespace {

using stage::Vec2;

// Gives one numeric attribute with a blank in front, such as " Scale='1.5'", so that calls can be
// strung together. The %g form writes whole numbers without decimals.
std::string Attr(const char* name, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %s='%g'", name, v);
    return buf;
}

class Emoji : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        // The frames named "u" are complete in one atlas. Those named "d" are spread over two, and
        // number 03 is in neither, which the two-atlas test relies on.
        AddManifest(
            "atlas par/u.plist par/u.png\n"
            "frame pdir/face/u/00.png 20 20\nframe pdir/face/u/01.png 20 20\n"
            "frame pdir/face/u/02.png 20 20\nframe pdir/face/u/03.png 20 20\n"
            "atlas par/d_01.plist par/d_01.png\n"
            "frame pdir/face/d/00.png 20 20\nframe pdir/face/d/01.png 20 20\n"
            "atlas par/d_02.plist par/d_02.png\n"
            "frame pdir/face/d/02.png 20 20\n"
            "image Emoji/Image/p.png 64 64\n");
        layer = stage::Node::create();
        // The layer is moved off the origin, so a flight that forgets to convert seat positions
        // into the layer's space ends up 50 and 20 units out.
        layer->setPosition(50, 20);
        scene->addChild(layer);
        start = stage::Node::create();
        start->setPosition(100, 100);
        scene->addChild(start);
        target = stage::Node::create();
        target->setPosition(900, 500);
        scene->addChild(target);
        VEmoji::Inst()->SetEmojiLayer(layer);
    }
    void TearDown() override {
        // VEmoji is a singleton and outlives the scene, so the layer is taken back before the base
        // class tears the nodes down.
        VEmoji::Inst()->SetEmojiLayer(nullptr);
        TablesTest::TearDown();
    }
    // A unit row; the unset numbers are 0.
    struct Unit {
        // The kind is written as etype and picks how the unit plays. In these tests 1 and 7 run
        // frames on a seat, 2 flies a picture, 3 lets it leave, 4 lets it fall, 5 blinks it and 6
        // flies an animation.
        int id, kind;
        std::string name = "u", frameName = "%02d.png";
        // Scale starts at 1, so a unit that sets none shows at its natural size.
        double scale = 1, x = 0, y = 0, loops = 0, delay = 0, time = 0, frames = 0, dpu = 0;
        std::string Xml() const {
            // The strings go in unescaped, so a name given by a test must not hold a quote, an
            // ampersand or an angle bracket.
            return "<u id='" + std::to_string(id) + "' etype='" + std::to_string(kind) + "' name='" + name +
                   "' FrameName='" + frameName + "'" + Attr("Scale", scale) + Attr("offsetx", x) +
                   Attr("offsety", y) + Attr("bloop", loops) + Attr("delay", delay) + Attr("time", time) +
                   Attr("FrameNum", frames) + Attr("DelayPerUnit", dpu) + "/>";
        }
    };
    // Writes both tables on each call, because Init needs both to be readable; a test without
    // actions passes an empty string.
    bool Load(const std::vector<Unit>& units, const std::string& actions) {
        std::string xml = "<emoji>";
        for (const Unit& u : units) xml += u.Xml();
        WriteFile("gdf/Emoji.xml", xml + "</emoji>");
        WriteFile("gdf/EmojiAction.xml", "<actions>" + actions + "</actions>");
        return VEmoji::Inst()->Init();
    }
    // Gives null for no child, for several children and for one that isn't a sprite, so the
    // callers' null check also catches a sprite too many.
    static stage::Sprite* Only(stage::Node* node) {
        return node->getChildrenCount() == 1 ? dynamic_cast<stage::Sprite*>(node->getChildren()[0]) : nullptr;
    }
    // Positions build up from float time steps, so they are compared within 0.01 and not exactly.
    static void ExpectNear(const Vec2& a, const Vec2& b) {
        EXPECT_NEAR(a.x, b.x, 0.01) << "x";
        EXPECT_NEAR(a.y, b.y, 0.01) << "y";
    }
    stage::Node* layer = nullptr;
    stage::Node* start = nullptr;
    stage::Node* target = nullptr;
};

TEST_F(Emoji, APictureFliesFromSenderToTargetAfterBothDelays) {
    Unit fly{7, 2};
    fly.frameName = "p.png", fly.scale = 1.5, fly.x = 10, fly.y = 30, fly.delay = 0.1, fly.time = 0.5;
    // The action waits 0.2 s, the unit another 0.1 s, and the move takes 0.5 s, so the whole
    // flight ends at 0.8 s.
    ASSERT_TRUE(Load({fly}, "<a id='1' fly='7' flyBegDelay='0.2'/>"));
    EXPECT_EQ(VEmoji::Inst()->PlayEmoji(start, target, 1), 0);

    // On the 40 frames a second of the engine.
    stage::test::step(0.175);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    stage::test::step(0.05);  // 0.225 s: the fly unit has started and waits for its own delay
    stage::Sprite* sprite = Only(layer);
    ASSERT_NE(sprite, nullptr);
    stage::RefPtr<stage::Sprite> keep(sprite);
    EXPECT_EQ(start->getChildrenCount(), 0u);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.5f);
    // The seat's position plus the unit's offset, less the layer's position, gives (60, 110) for
    // the start. The goal is (850, 480): the offset moves the start of the flight but not its end.
    const Vec2 from(100 + 10 - 50, 100 + 30 - 20), to(900 - 50, 500 - 20);  // in the layer's space
    ExpectNear(sprite->getPosition(), from);
    EXPECT_EQ(sprite->getTextureName(), "");
    stage::test::step(0.05);  // 0.275 s
    EXPECT_EQ(sprite->getTextureName(), "");
    stage::test::step(0.025);  // 0.3 s: the picture comes and the move begins
    EXPECT_EQ(sprite->getTextureName(), "Emoji/Image/p.png");
    stage::test::step(0.25);
    ExpectNear(sprite->getPosition(), from + (to - from) * 0.5f);
    // 0.775 s less the 0.3 s of waiting is 0.475 s of a 0.5 s move, or 95 percent of the way.
    stage::test::step(0.225);  // 0.775 s
    ExpectNear(sprite->getPosition(), from + (to - from) * 0.95f);
    EXPECT_EQ(sprite->getParent(), layer);
    stage::test::step(0.025);
    EXPECT_EQ(sprite->getParent(), nullptr);
    // The schedule runs as actions on the two seats, so none may be left once the emoji is over.
    EXPECT_EQ(start->getNumberOfRunningActions() + target->getNumberOfRunningActions(), 0u);
}

TEST_F(Emoji, PhasesPlayTheirUnitsOnTheirScheduleAndNodes) {
    // Frame units that show from the moment they play, each for 0.1 s.
    std::vector<Unit> units;
    for (int id : {11, 12, 13, 21, 31, 32, 33}) {
        Unit u{id, 1};
        u.frames = 1, u.dpu = 0.1, u.x = id;  // the offset tells the units apart
        units.push_back(u);
    }
    // A delay counts from its own unit to the next of the same phase. On the sender 11 plays at 0,
    // 12 at 0.3 and 13 at 0.6, with the fly unit 21 at 0.45; on the target 31, 32 and 33 play at
    // 0, 0.15 and 0.3. The hit does not wait for the fly. The flyBeg and flyEnd values name no
    // unit here and must not play anything.
    ASSERT_TRUE(
        Load(units,
             "<a id='5' sendBeg='11' sendBegDelay='0.3' sendfly='12' sendflyDelay='0.3' sendEnd='13'"
             " flyBegDelay='0.45' fly='21' hitBeg='31' hitBegDelay='0.15' hitfly='32' hitflyDelay='0.15'"
             " hitEnd='33' flyBeg='99' flyEnd='99'/>"));
    ASSERT_TRUE(VEmoji::Inst()->PlayEmoji(start, target, 5) == 0);
    // Offsets of the sprites on the two seats after each 0.05 s step.
    auto offsets = [](stage::Node* n) {
        std::vector<int> xs;
        for (stage::Node* c : n->getChildren()) xs.push_back(static_cast<int>(c->getPosition().x));
        return xs;
    };
    std::vector<std::vector<int>> onStart, onTarget;
    // Sample k is taken at (k + 1) * 0.05 s, so index 5 stands for 0.30 s and index 13 for 0.70 s.
    for (int k = 0; k < 14; ++k) {
        Step(0.05);
        onStart.push_back(offsets(start));
        onTarget.push_back(offsets(target));
    }
    using V = std::vector<int>;
    EXPECT_EQ(onStart[0], V{11});   // 0.05
    EXPECT_EQ(onStart[2], V{});     // 0.15: gone after its 0.1 s
    EXPECT_EQ(onStart[5], V{12});   // 0.30
    EXPECT_EQ(onStart[6], V{12});   // 0.35
    // Unit 12 began at 0.30 and was gone at 0.40, so the fly unit is alone on the sender here.
    EXPECT_EQ(onStart[8], V{21});   // 0.45 (the fly runs on the sender)
    EXPECT_EQ(onStart[11], V{13});  // 0.60
    EXPECT_EQ(onTarget[0], V{31});
    EXPECT_EQ(onTarget[2], V{32});  // 0.15
    EXPECT_EQ(onTarget[5], V{33});  // 0.30
    EXPECT_EQ(onTarget[8], V{});
    EXPECT_EQ(onStart[13], V{});
}

TEST_F(Emoji, FrameUnitsAtTheStartNode) {
    Unit one{1, 1};
    one.x = 5, one.y = 6, one.delay = 0.2, one.frames = 4, one.dpu = 0.1;
    Unit two{2, 7};
    two.name = "d", two.x = -5, two.frames = 4, two.dpu = 0.1;
    ASSERT_TRUE(Load({one, two}, ""));

    // Plays one unit by its own id, without an action; the action table is empty in this test.
    VEmoji::Inst()->PlayAnimate(start, target, 1);
    stage::Sprite* sprite = Only(start);
    // The sprite is on the seat at once, though its frames wait for the delay of 0.2 s.
    ASSERT_NE(sprite, nullptr);
    stage::RefPtr<stage::Sprite> keep(sprite);
    EXPECT_EQ(sprite->getPosition(), Vec2(5, 6));
    Step(0.2);  // the delay
    EXPECT_EQ(Samples(sprite, 0.1, 4),
              (std::vector<std::string>{"pdir/face/u/00.png", "pdir/face/u/01.png", "pdir/face/u/02.png",
                                        "pdir/face/u/03.png"}));
    // Samples has used 0.35 s after the delay, so this step reaches 0.65 s, past the 0.2 + 4 * 0.1
    // = 0.6 s of the unit.
    Step(0.1);
    EXPECT_EQ(sprite->getParent(), nullptr);

    // Two atlases, one frame missing from both.
    VEmoji::Inst()->PlayAnimate(start, target, 2);
    stage::Sprite* both = Only(start);
    ASSERT_NE(both, nullptr);
    stage::RefPtr<stage::Sprite> keep2(both);
    EXPECT_TRUE(Logged("can't find animation key=pdir/face/d/03.png when loading frame=3 "));
    // The missing fourth frame is logged and left out, so the show lasts 0.3 s and the next step,
    // to 0.35 s, finds the sprite removed.
    EXPECT_EQ(Samples(both, 0.1, 3),
              (std::vector<std::string>{"pdir/face/d/00.png", "pdir/face/d/01.png", "pdir/face/d/02.png"}));
    Step(0.1);
    EXPECT_EQ(both->getParent(), nullptr);
}

TEST_F(Emoji, AnimationFlyingIsRemovedAfterItsTimeWhateverItsLoops) {
    // Here the frames take 0.4 s and the move 1.0 s. The second unit turns this round: three
    // rounds would need 1.2 s, but its move is over after 0.5 s.
    Unit once{1, 6};
    once.frames = 4, once.dpu = 0.1, once.time = 1.0, once.scale = 2;
    Unit thrice = once;
    thrice.id = 2, thrice.loops = 3, thrice.time = 0.5;
    ASSERT_TRUE(Load({once, thrice}, ""));
    // The same conversion into the layer's space as for the flying picture, this time without an
    // offset: (50, 80) to (850, 480).
    const Vec2 from(100 - 50, 100 - 20), to(900 - 50, 500 - 20);

    VEmoji::Inst()->PlayAnimate(start, target, 1);
    stage::Sprite* sprite = Only(layer);
    ASSERT_NE(sprite, nullptr);
    stage::RefPtr<stage::Sprite> keep(sprite);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 2.0f);
    auto shown = Samples(sprite, 0.1, 6);  // animating and moving at once
    EXPECT_EQ(shown[0], "pdir/face/u/00.png");
    EXPECT_EQ(shown[3], "pdir/face/u/03.png");
    EXPECT_EQ(shown[5], "pdir/face/u/03.png");  // once only: the last frame stays
    // The sixth sample falls at 0.05 + 5 * 0.1 = 0.55 s of a move that takes 1.0 s.
    ExpectNear(sprite->getPosition(), from + (to - from) * 0.55f);
    Step(0.4);  // 0.95 s
    EXPECT_EQ(sprite->getParent(), layer);
    Step(0.1);
    EXPECT_EQ(sprite->getParent(), nullptr);

    VEmoji::Inst()->PlayAnimate(start, target, 2);
    stage::Sprite* looping = Only(layer);
    ASSERT_NE(looping, nullptr);
    stage::RefPtr<stage::Sprite> keep2(looping);
    // The fifth sample falls at 0.45 s, just after the first round of four frames ended at 0.4 s.
    shown = Samples(looping, 0.1, 5);
    EXPECT_EQ(shown[4], "pdir/face/u/00.png");  // the second round began
    Step(0.1);                                  // 0.55 s
    EXPECT_EQ(looping->getParent(), nullptr);
    // The rounds still to come must stop with the removal and not run on for a sprite that is
    // gone.
    EXPECT_EQ(looping->getNumberOfRunningActions(), 0u);
}

TEST_F(Emoji, PicturesLeavingFallingAndBlinking) {
    Unit leave{3, 3};
    // The offset of 99 is there to be ignored: the sprite is expected at (0, 0) below.
    leave.frameName = "p.png", leave.delay = 0.1, leave.time = 0.4, leave.x = 99;
    Unit fall{4, 4};
    // The delay of 5 s is far longer than this part of the test, so a fall that waited for it
    // would fail the checks.
    fall.frameName = "p.png", fall.delay = 5, fall.time = 0.4;
    Unit blink{5, 5};
    blink.frameName = "p.png", blink.delay = 0.1;
    ASSERT_TRUE(Load({leave, fall, blink}, ""));

    VEmoji::Inst()->PlayAnimate(start, target, 3);
    stage::Sprite* s = Only(start);
    ASSERT_NE(s, nullptr);
    stage::RefPtr<stage::Sprite> k1(s);
    EXPECT_EQ(s->getPosition(), Vec2(0, 0));
    Step(0.3);  // 0.1 delay, half the move
    EXPECT_EQ(s->getTextureName(), "Emoji/Image/p.png");
    // Half of the 0.4 s move has brought the sprite 640 to the left, so the whole way is 1280.
    ExpectNear(s->getPosition(), Vec2(-640, 0));
    Step(0.2);
    EXPECT_EQ(s->getParent(), nullptr);

    // The fall ignores its delay: 0.2 s, then the move from (W/2, W/2) to the seat.
    VEmoji::Inst()->PlayAnimate(start, target, 4);
    EXPECT_EQ(start->getChildrenCount(), 0u);
    stage::Sprite* f = Only(target);
    ASSERT_NE(f, nullptr);
    stage::RefPtr<stage::Sprite> k2(f);
    EXPECT_EQ(f->getPosition(), Vec2(640, 640));
    Step(0.15);
    EXPECT_EQ(f->getTextureName(), "");
    Step(0.25);  // 0.4 s: half the move
    EXPECT_EQ(f->getTextureName(), "Emoji/Image/p.png");
    // 0.2 s of waiting and 0.2 s of the 0.4 s move leave the sprite halfway between (640, 640) and
    // the seat's origin.
    ExpectNear(f->getPosition(), Vec2(320, 320));
    Step(0.25);
    EXPECT_EQ(f->getParent(), nullptr);

    VEmoji::Inst()->PlayAnimate(start, target, 5);
    stage::Sprite* b = Only(start);
    ASSERT_NE(b, nullptr);
    stage::RefPtr<stage::Sprite> k3(b);
    std::vector<bool> visible;
    Step(0.1);  // the delay; the picture comes
    EXPECT_EQ(b->getTextureName(), "Emoji/Image/p.png");
    // Half of a quarter second, so this sample and the three that follow fall in the middle of the
    // hidden and shown stretches and not on their edges.
    Step(0.125);
    visible.push_back(b->isVisible());
    for (int i = 0; i < 3; ++i) {
        Step(0.25);
        visible.push_back(b->isVisible());
    }
    EXPECT_EQ(visible, (std::vector<bool>{false, true, false, true}));  // two blinks in 1 s
    Step(0.15);
    EXPECT_EQ(b->getParent(), nullptr);  // removed after 0.1 + 1.0 s
}

TEST_F(Emoji, UnknownIdsAndKindsPlayNothing) {
    Unit odd{8, 9};
    // Three ways for a step to play nothing: unit 77 isn't in the table, unit 8 has a kind no play
    // belongs to, and 0 stands for no unit.
    ASSERT_TRUE(Load({odd}, "<a id='1' sendBeg='77' fly='8' hitBeg='0'/>"));
    // An unknown action returns 0 as a known one does, so the return value doesn't tell whether
    // anything played. The next check shows that nothing was scheduled.
    EXPECT_EQ(VEmoji::Inst()->PlayEmoji(start, target, 2), 0);
    EXPECT_EQ(start->getNumberOfRunningActions() + target->getNumberOfRunningActions(), 0u);
    VEmoji::Inst()->PlayEmoji(start, target, 1);
    stage::test::step(1);
    EXPECT_EQ(start->getChildrenCount() + target->getChildrenCount() + layer->getChildrenCount(), 0u);
    EXPECT_EQ(start->getNumberOfRunningActions() + target->getNumberOfRunningActions(), 0u);
}

TEST_F(Emoji, ATargetThatLeavesBeforeTheFlyIsHarmless) {
    Unit fly{7, 2};
    fly.frameName = "p.png", fly.time = 0.3;
    Unit fall{4, 4};
    fall.frameName = "p.png", fall.time = 0.3;
    // The hit's fall starts at once on the target. The sender's fall is due at 0.1 s and the
    // flight at 0.2 s, so both come up after the target has been removed at 0.05 s and have to
    // cope with that.
    ASSERT_TRUE(
        Load({fly, fall}, "<a id='1' sendBegDelay='0.1' sendfly='4' flyBegDelay='0.2' fly='7' hitBeg='4'/>"));
    VEmoji::Inst()->PlayEmoji(start, target, 1);
    Step(0.05);
    EXPECT_EQ(target->getChildrenCount(), 1u);  // the hit's fall
    target->removeFromParent();                 // the seat goes, with its pending steps
    // The scene held the target, so after the removal this pointer must not be used again.
    target = nullptr;
    // The sender's own schedule goes on without the target; 2 s is well past its last step.
    stage::test::step(2);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    EXPECT_EQ(start->getNumberOfRunningActions(), 0u);
}

TEST_F(Emoji, FlyingUnitsNeedTheEmojiLayer) {
    Unit fly{7, 2};
    fly.frameName = "p.png", fly.time = 0.3;
    Unit anim{8, 6};
    anim.frames = 2, anim.dpu = 0.1, anim.time = 0.3;
    ASSERT_TRUE(Load({fly, anim}, ""));
    // The layer goes after the tables are loaded. Kinds 2 and 6 put their sprites there, so
    // without it they must play nothing rather than land on a seat.
    VEmoji::Inst()->SetEmojiLayer(nullptr);
    VEmoji::Inst()->PlayAnimate(start, target, 7);
    VEmoji::Inst()->PlayAnimate(start, target, 8);
    EXPECT_EQ(start->getChildrenCount() + target->getChildrenCount(), 0u);
}

TEST_F(Emoji, TablesLoadByTheirRulesAndBothMustBeReadable) {
    // Tables without rows are valid; Init fails for unreadable files, not for empty lists.
    ASSERT_TRUE(Load({}, ""));
    EXPECT_TRUE(VEmoji::Inst()->GetActionData()->empty());

    // For a repeated id the first row stays, the reverse of the effect table, where the later key
    // wins. A row without an id is kept under 0.
    WriteFile("gdf/Emoji.xml", "<e><u id='3' name='first'/><u id='3' name='second'/><u/></e>");
    WriteFile("gdf/EmojiAction.xml",
              "<a><r id='2' icon='one' sendBeg='5' hitflyDelay='0.5'/><r id='2' icon='two'/><r id='1'/></a>");
    ASSERT_TRUE(VEmoji::Inst()->Init());
    const auto* units = VEmoji::Inst()->GetEmojiData();
    ASSERT_EQ(units->size(), 2u);
    EXPECT_EQ(units->at(3).name, "first");
    EXPECT_EQ(units->at(0).frameName, "");
    EXPECT_EQ(units->at(0).etype, 0);
    const auto* actions = VEmoji::Inst()->GetActionData();
    ASSERT_EQ(actions->size(), 2u);
    // Row 2 stands before row 1 in the file, yet 1 comes first here, so the actions are ordered by
    // id and not by their place in the table.
    EXPECT_EQ(actions->begin()->first, 1);
    EXPECT_EQ(actions->at(2).icon, "one");
    EXPECT_EQ(actions->at(2).sendBeg, 5);
    EXPECT_FLOAT_EQ(actions->at(2).hitflyDelay, 0.5f);
    EXPECT_EQ(actions->at(1).icon, "");
    EXPECT_EQ(actions->at(1).fly + actions->at(1).hitEnd, 0);

    // Each table is spoiled in turn while the other stays readable, since one bad table has to be
    // enough to make Init fail.
    WriteFile("gdf/EmojiAction.xml", "<a><r id='1'></a>");
    EXPECT_FALSE(VEmoji::Inst()->Init());
    WriteFile("gdf/EmojiAction.xml", "");
    EXPECT_FALSE(VEmoji::Inst()->Init());
    WriteFile("gdf/EmojiAction.xml", "<a/>");
    WriteFile("gdf/Emoji.xml", "<e>");
    EXPECT_FALSE(VEmoji::Inst()->Init());
}

TEST_F(Emoji, PackagedTablesPlayCompletely) {
    // This test writes no tables of its own, so the packaged pair is read.
    ASSERT_TRUE(VEmoji::Inst()->Init());
    const auto* actions = VEmoji::Inst()->GetActionData();
    const auto* units = VEmoji::Inst()->GetEmojiData();
    ASSERT_GE(actions->size(), 3u);
    for (const auto& entry : *actions) {
        const VActionEmojiData& a = entry.second;
        EXPECT_NE(stage::AssetManifest::getInstance()->findImage("Emoji/" + a.icon + ".png"), nullptr)
            << a.icon;
        // The seven columns that name a unit; a 0 there means the step is not used, so it needs no
        // row in the unit table.
        for (int unit : {a.sendBeg, a.sendfly, a.sendEnd, a.fly, a.hitBeg, a.hitfly, a.hitEnd}) {
            if (unit == 0) continue;
            EXPECT_TRUE(units->count(unit)) << "action " << a.id << " unit " << unit;
        }
        // All actions start at once on the same two seats, so they overlap, and the checks at the
        // end count the sprites of all of them together.
        VEmoji::Inst()->PlayEmoji(start, target, a.id);
    }
    for (const auto& entry : *units) {
        // Kinds 2 to 5 show a single picture, which is looked up here. The others are made of
        // frames, and a gap in those would show in the log checked below.
        if (entry.second.etype < 2 || entry.second.etype > 5) continue;
        EXPECT_NE(stage::AssetManifest::getInstance()->findImage("Emoji/Image/" + entry.second.frameName),
                  nullptr);
    }
    stage::test::step(0.5);
    // Without this check the zero below would also pass if no emoji had played at all.
    EXPECT_GT(start->getChildrenCount() + target->getChildrenCount() + layer->getChildrenCount(), 0u);
    // By 10.5 s in total each packaged emoji has to be over, with no sprite left on the seats or
    // the layer.
    stage::test::step(10);
    EXPECT_EQ(start->getChildrenCount() + target->getChildrenCount() + layer->getChildrenCount(), 0u);
    EXPECT_FALSE(Logged("can't find animation"));
    EXPECT_FALSE(Logged("missing"));
}

}  // namespace
