#include "Stage/Application.h"

#include "Stage/Director.h"
#include "Stage/Scheduler.h"

namespace stage {

namespace {
Application* gApplication = nullptr;
}

Application::Application() {
    gApplication = this;
}

Application::~Application() {
    // The app may have scheduled its own update; nothing may call it once it is gone.
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    if (gApplication == this) gApplication = nullptr;
}

Application* Application::getInstance() {
    return gApplication;
}

bool Application::launch() {
    initGLContextAttrs();
    bool ok = applicationDidFinishLaunching();
    if (!ok) Director::getInstance()->end();
    return ok;
}

}  // namespace stage
