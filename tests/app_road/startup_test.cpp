// Launch and start-up order: the window, the first-run settings, the start-up screen, the tables,
// then the connection; a missing table stops the start with a box that ends the app.
#include <filesystem>
#include <fstream>

#include "Core/VLocalPlayer.h"
#include "RoadFixture.h"
#include "Stage/Audio.h"
#include "Stage/Files.h"
#include "Stage/UI/Text.h"
#include "UI/VLoading.h"
#include "UI/VTextClamp.h"

namespace fs = std::filesystem;

namespace {

// Adds nothing to RoadFixture; it gives these tests a suite name apart from MissingTable below,
// which brings extra helpers.
class Startup : public RoadFixture {};

TEST_F(Startup, FirstLaunchWritesTheFourKeysAndLaterLaunchesKeepThem) {
    stage::Settings* settings = stage::Settings::getInstance();
    // Guards the premise: with "Setting" already stored this would not be a first launch, and the
    // values read below could be leftovers.
    ASSERT_FALSE(settings->hasKey("Setting"));
    StartServer();
    ASSERT_TRUE(Launch());
    // The fallback is false, so a key that was not written fails here just as one stored as false
    // does.
    for (const char* key : {"Setting", "Music", "Effect", "shake"})
        EXPECT_TRUE(settings->getBoolForKey(key, false)) << key;

    // The player turns music and shake off; the next launch (a restart) must not undo it.
    settings->setBoolForKey("Music", false);
    settings->setBoolForKey("shake", false);
    // The settings object is a singleton that outlives the first launch, so a reload before the
    // second AppDelegate plays the part of the restart.
    settings->reload();
    AppDelegate second;
    ASSERT_TRUE(second.applicationDidFinishLaunching());
    // Each fallback is the opposite of the expected value: a key that got lost would read as true
    // for "Music" and "shake" and as false for "Effect", and fail.
    EXPECT_FALSE(settings->getBoolForKey("Music", true));
    EXPECT_FALSE(settings->getBoolForKey("shake", true));
    EXPECT_TRUE(settings->getBoolForKey("Effect", false));
}

TEST_F(Startup, LaunchMakesTheClientWindowOnceAndRunsAt40Fps) {
    StartServer();
    stage::Director* director = stage::Director::getInstance();
    // The director is a singleton, so a view may already be there before this test launches. In
    // that case the launch has to keep it, and the name "Client" is checked just when the launch
    // had to make its own.
    stage::View* existing = director->getOpenGLView();
    ASSERT_TRUE(Launch());
    stage::View* view = director->getOpenGLView();
    ASSERT_NE(view, nullptr);
    if (existing)
        EXPECT_EQ(view, existing);
    else
        EXPECT_EQ(view->getName(), "Client");
    // The interval is in seconds per frame: 1 / 40 = 0.025.
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 0.025);
    EXPECT_EQ(view->getResolutionPolicy(), stage::ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(view->getDesignResolutionSize().width, 1280);
    EXPECT_EQ(view->getDesignResolutionSize().height, 720);
    const stage::GLContextAttrs attrs = stage::View::getGLContextAttrs();
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
}

TEST_F(Startup, AViewTheEngineAlreadyHasIsKept) {
    StartServer();
    stage::Director* director = stage::Director::getInstance();
    // The RefPtr holds the view to the end of the test, so the pointer compared below stays valid
    // even if a launch were to put another view in its place.
    stage::RefPtr<stage::View> device(stage::View::create("Device"));
    director->setOpenGLView(device.get());
    ASSERT_TRUE(Launch());
    EXPECT_EQ(director->getOpenGLView(), device.get());
    EXPECT_EQ(director->getOpenGLView()->getName(), "Device");
}

TEST_F(Startup, StartShowsTheStartupScreenThenConnectsWithoutALogin) {
    StartServer();
    ASSERT_TRUE(Launch());
    // Right after the launch: the start-up screen, and the waiting overlay above it.
    stage::Node* startup = SceneChild("VStartupView");
    ASSERT_NE(startup, nullptr);
    stage::Node* loading = SceneChild(VLoading::kName);
    ASSERT_NE(loading, nullptr);
    const auto& children = Scene()->getChildren();
    // Both finds give an index into the scene's child list. A smaller index is drawn earlier, so
    // the start-up screen has to come before the overlay that covers it.
    EXPECT_LT(std::find(children.begin(), children.end(), startup) - children.begin(),
              std::find(children.begin(), children.end(), loading) - children.begin());
    EXPECT_EQ(VLocalPlayer::Inst()->GetState(), PlayerState_Startup);

    // The wait covers both conditions, so the checks below don't depend on whether the connection
    // or the overlay's removal comes first.
    ASSERT_TRUE(PumpUntil([] { return Connected() && !SceneChild(VLoading::kName); }));
    // No credentials yet: the connect sends nothing and the screen waits for a button.
    PumpFor(0.2);
    // The pump before this gives a stray login time to reach the server; a zero read straight
    // after the connect would prove little.
    EXPECT_EQ(CountServer("CSPLogin"), 0);
    EXPECT_NE(SceneChild("VStartupView"), nullptr);
    EXPECT_FALSE(stage::Director::getInstance()->isEnded());
}

TEST_F(Startup, StartMakesLabelsMeasureTheirWidthOnTheJavaSide) {
    StartServer();
    ASSERT_TRUE(Launch());
    int asked = 0;
    // Stands in for the Java call and reports through count that 5 characters fit. The lambda
    // holds a reference to the local counter, so it has to be unset before the test returns.
    SetJavaTextMeasure([&asked](const std::string&, int, const std::string&, int, int& count) {
        ++asked;
        count = 5;
        return true;
    });
    stage::ui::Text* label = stage::ui::Text::create("", "fnt/FZY4JW.TTF", 20);
    ASSERT_NE(label, nullptr);
    label->setStringLimitDisplayWidth("Hello, world", 400);
    SetJavaTextMeasure(nullptr);
    EXPECT_EQ(asked, 1);
    // The first 5 characters of "Hello, world" are kept and the dots added, so the text follows
    // the stubbed count and not a width measured in C++.
    EXPECT_EQ(label->getString(), "Hello...");
}

// A copy of the packaged resources without some of the tables.
class MissingTable : public RoadFixture {
protected:
    // Call this before Launch, since the launch is what reads the tables. The whole resource tree
    // is copied first, so the packaged files stay as they are for other tests.
    void UseResourcesWithout(const std::string& table) {
        assets = folder.path() + "assets/";
        fs::copy(APP_RESOURCES, assets, fs::copy_options::recursive);
        fs::remove(assets + table);
        // The reset comes before the new resource root, the same order as in TablesTest::SetUp,
        // and the identity is seeded last, on the fresh engine.
        stage::test::resetUi();
        stage::test::useResources(assets);
        SeedIdentity();
    }
    // Ends with a slash, because table names such as "gdf/Face.xml" are appended to it directly.
    std::string assets;
};

TEST_F(MissingTable, NoLocalisationShowsTheLiteralBoxAndItsAnswerEndsTheApp) {
    StartServer();
    UseResourcesWithout("gdf/localize.xml");
    ASSERT_TRUE(Launch());
    EXPECT_NE(SceneChild("VStartupView"), nullptr);
    auto prompts = Prompts();
    ASSERT_EQ(prompts.size(), 1u);
    // The table taken away is the localisation one, so this wording can't come from it.
    EXPECT_EQ(LabelOf(prompts[0]), "loading failed");
    EXPECT_TRUE(IsSingle(prompts[0]));
    // The start stopped there: no waiting overlay, no connection.
    EXPECT_EQ(SceneChild(VLoading::kName), nullptr);
    // Gives a connection that was started by mistake time to show up before its absence is
    // checked.
    PumpFor(0.2);
    EXPECT_FALSE(Connected());
    EXPECT_EQ(CountServer("connected"), 0);

    ASSERT_TRUE(Answer(Prompts()[0], "Button_sure_single"));
    EXPECT_TRUE(stage::Director::getInstance()->isEnded());
}

TEST_F(MissingTable, AMissingEffectTableShowsTheEffectBox) {
    StartServer();
    UseResourcesWithout("gdf/Face.xml");
    ASSERT_TRUE(Launch());
    auto prompts = Prompts();
    ASSERT_EQ(prompts.size(), 1u);
    // The wording differs from the box for the localisation table, which tells the two failures
    // apart.
    EXPECT_EQ(LabelOf(prompts[0]), "loading Effect failed");
    PumpFor(0.2);
    EXPECT_FALSE(Connected());
    ASSERT_TRUE(Answer(prompts[0], "Button_sure_single"));
    EXPECT_TRUE(stage::Director::getInstance()->isEnded());
}

TEST_F(Startup, BackgroundStopsTheFrameLoopAndForegroundAsksForThePlayerStatus) {
    StartServer();
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(PumpUntil([] { return Connected(); }));
    // Music has to be playing first, or the pause and resume checks below would have nothing to
    // act on.
    stage::AudioEngine::getInstance()->playBackgroundMusic("sound/background_hall.mp3", true);
    app.enterBackground();
    EXPECT_FALSE(stage::Director::getInstance()->isAnimating());
    EXPECT_TRUE(stage::AudioEngine::getInstance()->isMusicPaused());
    app.enterForeground();
    EXPECT_TRUE(stage::Director::getInstance()->isAnimating());
    EXPECT_FALSE(stage::AudioEngine::getInstance()->isMusicPaused());
    // The status request travels to the server, so it needs frames to arrive. The wait ends as
    // soon as the count is 1.
    EXPECT_TRUE(PumpUntil([this] { return CountServer("CSPUpdatePlayerStatus") == 1; }));
}

TEST_F(Startup, ForegroundWithoutAConnectionSendsNothingAndDoesNotFail) {
    // Before the game starts the session is down: the request is dropped.
    stage::test::runEmptyScene();
    // This test starts no server and makes no launch, so getting past this call is half of what it
    // checks.
    app.enterForeground();
    EXPECT_FALSE(Connected());
}

}  // namespace
