/*
 * Exercises sprites, frame animations, progress timers, clipping nodes and the web view. The
 * fixture describes an atlas of three frames in the asset manifest, but a frame can be looked up
 * only after a test has added that atlas to SpriteFrameCache. Tests that depend on time attach
 * their nodes to the running scene and advance it by hand with test::step or test::stepFrames.
 */
#include "Stage/Actions.h"
#include "Stage/AssetManifest.h"
#include "Stage/ClippingNode.h"
#include "Stage/ProgressTimer.h"
#include "Stage/Sprite.h"
#include "Stage/WebView.h"
#include "UiFixture.h"

using namespace stage;

namespace {

class Sprites : public UiTest {
protected:
    // The base goes first because it resets the engine and installs the packaged resources; the
    // atlas below is added to those, and tests use both.
    void SetUp() override {
        UiTest::SetUp();
        // The result is the number of bad lines, so 0 means that all four were taken. Frame lines
        // belong to the atlas line above them. The heights 40, 42 and 44 differ so that a sprite's
        // size tells which frame it shows.
        ASSERT_EQ(AssetManifest::getInstance()->loadFromString("atlas par/wave.plist par/wave.png\n"
                                                               "frame pdir/face/wave/01.png 40 40\n"
                                                               "frame pdir/face/wave/02.png 40 42\n"
                                                               "frame pdir/face/wave/03.png 40 44\n"),
                  0);
    }
    // Numbering starts at 1 and is padded to two digits, so 3 asks for 01.png to 03.png. Frames
    // the cache does not know are left out, so the list can be shorter than count and is empty
    // while the atlas has not been added.
    std::vector<SpriteFrame*> waveFrames(int count) {
        std::vector<SpriteFrame*> frames;
        for (int i = 1; i <= count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "pdir/face/wave/%02d.png", i);
            if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
                frames.push_back(f);
        }
        return frames;
    }
};

}  // namespace

TEST_F(Sprites, MissingPicturesAndFramesAreNull) {
    EXPECT_EQ(Sprite::create("Images/none.png"), nullptr);
    EXPECT_EQ(ui::ImageView::create("Images/none.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("pdir/leaderboard/1st.png"), nullptr);
    // The manifest knows this frame, yet the cache gives null until its atlas is added.
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("pdir/face/wave/01.png"), nullptr);

    Sprite* sprite = Sprite::create("Images/mask.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(104, 104));
    EXPECT_FALSE(sprite->setTexture("Card/none.png"));  // logged, unchanged
    EXPECT_EQ(sprite->getTextureName(), "Images/mask.png");
    EXPECT_TRUE(logged("stage: Sprite: missing picture \"Card/none.png\""));
    EXPECT_TRUE(sprite->setTexture("Card/card_back.png"));
    // A new picture also resets size and texture rectangle: 104 by 104 becomes 90 by 120, measured
    // from the corner.
    EXPECT_EQ(sprite->getContentSize(), Size(90, 120));
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 90, 120));

    auto* image = ui::ImageView::create("Images/item_1.png");
    EXPECT_FALSE(image->loadTexture("Images/none.png"));
    EXPECT_EQ(image->getRenderFile(), "Images/item_1.png");

    // Malformed manifest lines are counted and skipped.
    EXPECT_EQ(AssetManifest::getInstance()->loadFromString(
                  "image a.png 10\nframe orphan.png 1 1\nimage b.png 2 3\n"),
              2);
    // Two lines were bad: a.png has no height, and orphan.png has no atlas line above it in this
    // text. The atlas from the fixture's earlier call does not carry over. The good line after
    // them is still taken.
    EXPECT_NE(AssetManifest::getInstance()->findImage("b.png"), nullptr);
    EXPECT_EQ(AssetManifest::getInstance()->findImage("a.png"), nullptr);
}

TEST_F(Sprites, AtlasesAddOnceAndFramesComeFromTheCache) {
    auto* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("par/wave.plist", "par/wave.png");
    SpriteFrame* first = cache->getSpriteFrameByName("pdir/face/wave/01.png");
    ASSERT_NE(first, nullptr);
    cache->addSpriteFramesWithFile("par/wave.plist", "par/wave.png");  // again: nothing changes
    // The pointer itself is compared: a second add must not replace frames that sprites or
    // animations may be using.
    EXPECT_EQ(cache->getSpriteFrameByName("pdir/face/wave/01.png"), first);
    EXPECT_EQ(cache->size(), 3u);
    cache->addSpriteFramesWithFile("par/unknown.plist", "par/unknown.png");
    EXPECT_TRUE(logged("stage: unknown atlas \"par/unknown.plist\""));
    EXPECT_EQ(cache->getSpriteFrameByName("pdir/face/wave/04.png"), nullptr);

    Sprite* s = Sprite::createWithSpriteFrameName("pdir/face/wave/02.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(40, 42));
    // The sprite takes its size from the frame but its texture name from the atlas, since the
    // frame's own name is not a picture.
    EXPECT_EQ(s->getTextureName(), "par/wave.png");
}

TEST_F(Sprites, FrameAnimationLoopsAndKeepsTheLastFrame) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("par/wave.plist", "par/wave.png");
    struct Case {
        unsigned loops;
        int plays;  // passes through the three frames
    };
    // A loop count of 0 plays once, the same as 1. Three passes over three frames make nine
    // changes.
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}}) {
        Sprite* sprite = Sprite::create();
        scene->addChild(sprite);
        Animation* animation = Animation::createWithSpriteFrames(waveFrames(3), 0.1f, c.loops);
        bool done = false;
        sprite->runAction(
            Sequence::create(Animate::create(animation), CallFunc::create([&] { done = true; })));
        std::vector<std::string> shown;
        // The longest run takes 9 frames of 0.1 s, or 0.9 s. The cap of 50 steps is 2.5 s, so it
        // ends only a run that never finishes.
        for (int frame = 0; frame < 50 && !done; ++frame) {
            // A step is half a frame's delay, so no frame can pass between two looks. The list
            // below grows only when the name changes.
            test::step(0.05);
            if (shown.empty() || shown.back() != sprite->getSpriteFrameName())
                shown.push_back(sprite->getSpriteFrameName());
        }
        EXPECT_TRUE(done) << c.loops;
        EXPECT_EQ(sprite->getSpriteFrameChanges(), 3 * c.plays) << c.loops;
        EXPECT_EQ(shown.size(), size_t(3 * c.plays)) << c.loops;
        EXPECT_EQ(sprite->getSpriteFrameName(), "pdir/face/wave/03.png") << c.loops;  // the last frame stays
        EXPECT_EQ(sprite->getContentSize(), Size(40, 44));
        // The sprite's action refers to done, which lives for one pass of this loop, so the sprite
        // leaves the scene before the pass ends.
        sprite->removeFromParent();
    }
}

TEST_F(Sprites, EmptyFrameListIsHarmless) {
    // The atlas is never added: every frame is missing and the list is empty.
    std::vector<SpriteFrame*> frames = waveFrames(3);
    ASSERT_TRUE(frames.empty());
    Sprite* sprite = Sprite::create("Images/item_3.png");
    scene->addChild(sprite);
    bool done = false;
    // An animation without frames must end by itself, or the sequence would never reach the
    // callback. The sprite keeps the picture it had.
    sprite->runAction(Sequence::create(Animate::create(Animation::createWithSpriteFrames(frames, 0.1f, 0)),
                                       CallFunc::create([&] { done = true; })));
    test::stepFrames(2);
    EXPECT_TRUE(done);
    EXPECT_EQ(sprite->getTextureName(), "Images/item_3.png");
    EXPECT_EQ(sprite->getSpriteFrameChanges(), 0);
}

TEST_F(Sprites, ProgressTimerAndClippingNode) {
    auto* ring = ProgressTimer::create(Sprite::create("Images/sp_cooldown.png"));
    ASSERT_NE(ring, nullptr);
    ring->setType(ProgressTimer::Type::RADIAL);
    EXPECT_EQ(ring->getContentSize(), Size(120, 120));
    ring->setPercentage(150);
    EXPECT_FLOAT_EQ(ring->getPercentage(), 100);
    ring->setPercentage(-1);
    EXPECT_FLOAT_EQ(ring->getPercentage(), 0);
    scene->addChild(ring);
    bool held = false;
    // Both actions run side by side on the ring: one fills it over two seconds while the other
    // fires after one.
    ring->runAction(ProgressTo::create(2.0f, 100));
    ring->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([&] { held = true; })));
    test::step(1.0);
    // Half of the two seconds gives 50 percent, and half of 360 degrees gives 180. The tolerances
    // match: 1.5 percent of the circle is 5.4 degrees.
    EXPECT_NEAR(ring->getPercentage(), 50, 1.5);
    EXPECT_NEAR(ring->getSweepDegrees(), 180, 5.5);
    EXPECT_TRUE(held);
    // This brings the total to 2.05 s, just past the end of the fill.
    test::step(1.05);
    EXPECT_FLOAT_EQ(ring->getPercentage(), 100);

    Sprite* mask = Sprite::create("Images/mask.png");
    // The scale comes to 0.48, so the 104 wide mask covers about 49.9.
    float s = 52.0f / 104 - 0.02f;
    mask->setScale(s);
    auto* clip = ClippingNode::create();
    clip->setStencil(mask);
    clip->setAlphaThreshold(0);
    clip->setAnchorPoint(Vec2(0.5f, 0.5f));
    clip->setPosition(Vec2(200, 200));
    clip->setName("Clipping");
    scene->addChild(clip, -1);
    EXPECT_EQ(clip->getStencil(), mask);
    EXPECT_EQ(mask->getParent(), nullptr);  // the stencil is no child
    EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0);
    clip->setAlphaThreshold(3);
    EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 1);
    // The stencil has no parent, so its place in the world comes from the clipping node at (200,
    // 200). It reaches about 25 to each side, which leaves (260, 200) outside.
    Rect r = clip->getStencilWorldRect();
    EXPECT_NEAR(r.size.width, 104 * s, 1e-3);
    EXPECT_NEAR(r.getMidX(), 200, 1e-3);
    EXPECT_TRUE(clip->isWorldPointVisible(Vec2(200, 200)));
    EXPECT_FALSE(clip->isWorldPointVisible(Vec2(260, 200)));
    EXPECT_EQ(scene->getChildByName("Clipping"), clip);
}

TEST_F(Sprites, WebViewRecordsAndReportsLoads) {
    auto* web = WebView::create();
    std::vector<std::string> seen;
    web->setOnShouldStartLoading([&](WebView*, const std::string& url) {
        seen.push_back("start:" + url);
        // The answer decides the load: false stops it.
        return url.find("blocked") == std::string::npos;
    });
    web->setOnDidFinishLoading([&](WebView*, const std::string& url) { seen.push_back("done:" + url); });
    web->setOnDidFailLoading([&](WebView*, const std::string& url) { seen.push_back("fail:" + url); });
    web->setScalesPageToFit(true);
    // This only records the request. No callback fires before simulateLoad, which is why the list
    // below holds a single start for this page.
    web->loadFile("/assets/gdf/player_help.html");
    EXPECT_EQ(web->getLastRequest(), "/assets/gdf/player_help.html");
    EXPECT_EQ(web->getRequests()[0].kind, "file");
    EXPECT_TRUE(web->getScalesPageToFit());
    EXPECT_TRUE(web->simulateLoad("file:///assets/gdf/player_help.html"));
    // A refused load returns false and reports neither done nor fail.
    EXPECT_FALSE(web->simulateLoad("http://blocked/"));
    // The false makes the load fail after it was allowed to start, so the call still returns true
    // and fail follows start.
    EXPECT_TRUE(web->simulateLoad("http://x/", false));
    EXPECT_EQ(seen, (std::vector<std::string>{"start:file:///assets/gdf/player_help.html",
                                              "done:file:///assets/gdf/player_help.html",
                                              "start:http://blocked/", "start:http://x/", "fail:http://x/"}));
}
