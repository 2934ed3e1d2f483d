#pragma once
// The application object the engine drives: it opens the window, writes the first-run settings,
// runs the one scene of the whole run and hands every frame to the game object. No state of its own.
#include "Stage/Application.h"

class AppDelegate : public stage::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void update(float dt) override;
};

// The engine's native start-up entry, run once the app's activity has loaded the library: logs
// that the library is up and creates the application object, which lives to the end of the run.
AppDelegate* VNativeAppInit();
