#include "Stage/Scene.h"

#include "Stage/Director.h"

namespace stage {

bool Scene::init() {
    // The scene covers the window, at the origin, unscaled: world coordinates are design coordinates.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Scene::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (mOnEnterTransitionDidFinish) {
        auto callback = mOnEnterTransitionDidFinish;  // it may replace itself
        callback();
    }
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace stage
