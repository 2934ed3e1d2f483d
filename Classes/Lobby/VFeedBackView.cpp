/*
 * Shows the feedback form and passes a text that is not empty to the lobby module, then removes
 * itself; the close button removes it without sending.
 */
#include "Lobby/VFeedBackView.h"

#include <new>
#include <string>

#include "Core/VAudio.h"
#include "Modules/VHallModule.h"
#include "Stage/Log.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/UI/UI.h"

using namespace stage;

namespace {

// The form's widgets may sit at any depth of its scene file.
template <class T>
T* FindDeep(Node* root, const char* name) {
    // The cast also gives null when the name exists on a widget of another type, so the log line
    // covers both cases.
    T* found = dynamic_cast<T*>(root->findDescendantByName(name));
    if (!found) log("%s: no widget \"%s\"", VFeedBackView::kSceneFile, name);
    return found;
}

}  // namespace

VFeedBackView::~VFeedBackView() = default;

VFeedBackView* VFeedBackView::create() {
    auto* view = new (std::nothrow) VFeedBackView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool VFeedBackView::init() {
    if (!Layer::init()) return false;
    setName(kName);
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return false;
    addChild(root);
    auto* close = FindDeep<ui::Button>(root, "Button_1");
    auto* send = FindDeep<ui::Button>(root, "Button_2");
    mText = FindDeep<ui::TextField>(root, "TextField_1");
    // The handlers use mText untested, so the form is not created without it.
    if (!close || !send || !mText) return false;
    close->addClickEventListener([this](Ref*) {
        VAudio::PlayClickedEffect();
        removeFromParent();
    });
    send->addClickEventListener([this](Ref*) { OnFeedBackButtonCallback(); });
    return true;
}

void VFeedBackView::OnFeedBackButtonCallback() {
    VAudio::PlayClickedEffect();
    const std::string text = mText->getString();
    // An empty text keeps the form open.
    if (text.empty()) return;
    VHallModule::Inst()->FeedBack(text);
    // Comes last because removal may destroy the form; the text was already handed over from a
    // local copy.
    removeFromParent();
}
