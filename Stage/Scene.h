#pragma once
// Scene (the root of the running tree) and Layer (the base of a screen).
#include <functional>

#include "Stage/Events.h"
#include "Stage/Node.h"

namespace stage {

class Scene : public Node {
public:
    STAGE_CREATE_FUNC(Scene)
    bool init() override;
    // Called at the end of the scene's entering; the scene is already the running scene then.
    void setOnEnterTransitionDidFinishCallback(std::function<void()> callback) {
        mOnEnterTransitionDidFinish = std::move(callback);
    }
    void onEnterTransitionDidFinish() override;

private:
    std::function<void()> mOnEnterTransitionDidFinish;
};

// A screen. The key hooks are called by a keyboard listener the screen registers itself.
class Layer : public Node {
public:
    STAGE_CREATE_FUNC(Layer)
    bool init() override;
    virtual void onKeyPressed(KeyCode code, Event* event) { (void)code, (void)event; }
    virtual void onKeyReleased(KeyCode code, Event* event) { (void)code, (void)event; }
};

}  // namespace stage
