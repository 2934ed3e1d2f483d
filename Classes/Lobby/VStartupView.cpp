/*
 * Builds the login screen from its scene file and hands the player's choice to the login module,
 * which does the actual signing in. The control below ties opening and closing to two module
 * signals, and Open attaches a view only after create has fully set it up. Releasing the back key
 * asks whether to quit.
 */
#include "Lobby/VStartupView.h"

#include <new>

#include "Core/VAudio.h"
#include "Core/VLocalize.h"
#include "Modules/VLoginModule.h"
#include "Modules/VStartupModule.h"
#include "Stage/Director.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/UI/UI.h"
#include "UI/VMessageBox.h"
#include "UI/VWidget.h"

using namespace stage;

VViewControl<VStartupView> VStartupView::mControl(VStartupModule::Inst()->mOpenStartupViewEvent,
                                                  VStartupModule::Inst()->mCloseStartupViewEvent);

VStartupView* VStartupView::create() {
    auto* view = new (std::nothrow) VStartupView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool VStartupView::init() {
    if (!Layer::init()) return false;
    setName(kName);
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return false;
    addChild(root);
    Node* methods = VFindWidget(VFindWidget(root, "Panel_1", kSceneFile), "Panel_facebook_login", kSceneFile);
    auto* facebook = VFindWidget<ui::Button>(methods, "Button_wechat_login", kSceneFile);
    auto* guest = VFindWidget<ui::Button>(methods, "Button_quick_start", kSceneFile);
    // A scene file without either button makes init fail; create then deletes the half-built view
    // and Open adds nothing.
    if (!facebook || !guest) return false;
    // Neither click listener captures the view, so the login calls don't depend on it staying
    // alive.
    facebook->addClickEventListener([](Ref*) {
        VAudio::PlayClickedEffect();
        VLoginModule::Inst()->LoginFacebook();
    });
    guest->addClickEventListener([](Ref*) {
        VAudio::PlayClickedEffect();
        VLoginModule::Inst()->LoginGuest();
    });

    EventListenerKeyboard* keys = EventListenerKeyboard::create();
    if (!keys) return false;
    // Both lambdas capture this, so the listener must not outlive the view; registering it against
    // this node ties the two together.
    keys->onKeyPressed = [this](KeyCode code, Event* event) { onKeyPressed(code, event); };
    keys->onKeyReleased = [this](KeyCode code, Event* event) { onKeyReleased(code, event); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

VStartupView* VStartupView::Open() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    VStartupView* view = create();
    if (view) scene->addChild(view);
    return view;
}

void VStartupView::Close() {
    // The parent may hold the last reference, so don't touch members after this call.
    removeFromParent();
}

void VStartupView::onKeyReleased(KeyCode code, Event*) {
    if (code == KeyCode::KEY_BACK)
        VExitConfirm::Show(VLocalize::Inst()->GetText("exit_game_confirm"), nullptr);
}
