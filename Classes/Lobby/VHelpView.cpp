/*
 * Builds the help panel from its scene file and removes it again when its button is clicked; a
 * missing scene or button makes init() fail, and create() then deletes the view and returns null.
 */
#include "Lobby/VHelpView.h"

#include <new>

#include "Core/VAudio.h"
#include "Stage/Log.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/UI/UI.h"

using namespace stage;

VHelpView::~VHelpView() = default;

VHelpView* VHelpView::create() {
    auto* view = new (std::nothrow) VHelpView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool VHelpView::init() {
    if (!Layer::init()) return false;
    setName(kName);
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return false;
    addChild(root);
    auto* close = dynamic_cast<ui::Button*>(root->findDescendantByName("Button_1"));
    if (!close) {
        log("%s: no widget \"Button_1\"", kSceneFile);
        return false;
    }
    close->addClickEventListener([this](Ref*) {
        VAudio::PlayClickedEffect();
        // Removal can destroy the view, so nothing may touch it after this call.
        removeFromParent();
    });
    return true;
}
