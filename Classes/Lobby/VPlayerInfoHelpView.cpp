/*
 * Builds the statistics help popup from its scene file and closes it on a click on the root panel
 * or the button, both through one shared listener.
 */
#include "Lobby/VPlayerInfoHelpView.h"

#include <new>

#include "Core/VAudio.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/UI/UI.h"
#include "UI/VWidget.h"

using namespace stage;

VPlayerInfoHelpView* VPlayerInfoHelpView::create() {
    auto* view = new (std::nothrow) VPlayerInfoHelpView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool VPlayerInfoHelpView::init() {
    if (!Layer::init()) return false;
    setName(kName);
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return false;
    addChild(root);
    auto* panelRoot = VFindWidget<ui::Widget>(root, "Panel_root", kSceneFile);
    Node* center = VFindWidget(panelRoot, "Panel_center", kSceneFile);
    auto* sure =
        VFindWidget<ui::Button>(VFindWidget(center, "Image_bg", kSceneFile), "Button_sure", kSceneFile);
    // Only the two widgets that take the listener are required: without them the popup could not
    // be closed, so init fails and create returns null.
    if (!panelRoot || !sure) return false;
    auto close = [this](Ref*) {
        VAudio::PlayClickedEffect();
        removeFromParent();
    };
    panelRoot->addClickEventListener(close);
    sure->addClickEventListener(close);
    return true;
}
