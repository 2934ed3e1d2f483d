#pragma once
// The application object: the hooks the engine calls on the app, and the calls a host makes to
// drive them the way the engine would.
namespace stage {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    // The one live application, or null.
    static Application* getInstance();

    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // Called each frame once the app scheduled itself with Scheduler::scheduleUpdate.
    virtual void update(float dt) { (void)dt; }

    // ---- host side ----
    // initGLContextAttrs, then applicationDidFinishLaunching; a false launch ends the director.
    bool launch();
    void enterBackground() { applicationDidEnterBackground(); }
    void enterForeground() { applicationWillEnterForeground(); }
};

}  // namespace stage
