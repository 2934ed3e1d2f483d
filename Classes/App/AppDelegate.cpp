/*
 * Ties the engine's application callbacks to the game. Launch loads the deployment settings, makes
 * sure a view exists, registers this object for per-frame updates, fills in the first-run settings
 * and runs one scene. The game itself starts later, when that scene's enter transition has
 * finished. Scheduler ticks pass through update to the game object, while the background and
 * foreground callbacks stop and restart animation and music.
 */
#include "App/AppDelegate.h"

#include <new>

#include "App/VGame.h"
#include "App/VViewControls.h"
#include "Core/VDeploySettings.h"
#include "Modules/VHallModule.h"
#include "Stage/Audio.h"
#include "Stage/Director.h"
#include "Stage/Log.h"
#include "Stage/Scene.h"
#include "Stage/Scheduler.h"
#include "Stage/Settings.h"

namespace {

constexpr float kDesignWidth = 1280;
constexpr float kDesignHeight = 720;

// The deployment settings, unless a host has read them already (it then adds its own overrides):
// the packaged file, then the writable folder's. What is refused or missing is logged, never a value.
void LoadDeploySettings() {
    VDeploySettings& deploy = VDeploySettings::Inst();
    // Reading the files again would let their values replace a host's overrides, since a later
    // value for a key wins.
    if (deploy.IsLoaded()) return;
    deploy.LoadAtStartup();
    for (const std::string& error : deploy.Errors())
        stage::logWithTag(stage::LogLevel::Error, "deploy", "%s", error.c_str());
    for (const std::string& warning : deploy.Warnings())
        stage::logWithTag(stage::LogLevel::Warn, "deploy", "%s", warning.c_str());
}

}  // namespace

AppDelegate* VNativeAppInit() {
    stage::logWithTag(stage::LogLevel::Debug, "main", "native library loaded, creating the application");
    // With nothrow a failed allocation yields null instead of an exception, so the caller can
    // receive null.
    return new (std::nothrow) AppDelegate();
}

AppDelegate::~AppDelegate() {
    // The scheduler was handed this object's address at launch and must not call update on it once
    // it is gone.
    stage::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void AppDelegate::initGLContextAttrs() {
    stage::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    stage::View::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    // Keeps the view-control registry, and so every view-controlled screen, in the link.
    static_cast<void>(VViewControls::Count());
    LoadDeploySettings();
    stage::Director* director = stage::Director::getInstance();
    stage::View* view = director->getOpenGLView();
    // A view that already exists is kept; one is created only when the director has none.
    if (!view) {
        view = stage::View::create("Client");
        director->setOpenGLView(view);
    }
    // 0.025 seconds per frame is 40 frames a second.
    director->setAnimationInterval(0.025);
    if (view) view->setDesignResolutionSize(kDesignWidth, kDesignHeight, stage::ResolutionPolicy::SHOW_ALL);
    director->getScheduler()->scheduleUpdate(this, 0, false);

    stage::Settings* settings = stage::Settings::getInstance();
    // "Setting" marks that the defaults were written, so later launches keep the player's choices.
    // Without these writes music and effects would stay silent, because VAudio reads an absent key
    // as off.
    if (!settings->getBoolForKey("Setting", false)) {
        settings->setBoolForKey("Setting", true);
        settings->setBoolForKey("Music", true);
        settings->setBoolForKey("Effect", true);
        settings->setBoolForKey("shake", true);
    }

    stage::Scene* scene = stage::Scene::create();
    if (!scene) return false;
    // Set before the scene runs, so that the callback is in place when the transition ends.
    scene->setOnEnterTransitionDidFinishCallback([] { VGame::Inst()->Start(); });
    director->runWithScene(scene);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    stage::Director::getInstance()->stopAnimation();
    stage::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    stage::Director::getInstance()->startAnimation();
    VHallModule::Inst()->RequestUpdatePlayerStatus();
    stage::AudioEngine::getInstance()->resumeBackgroundMusic();
}

void AppDelegate::update(float dt) {
    VGame::Inst()->Update(dt);
}
