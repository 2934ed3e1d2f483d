/*
 * Loads a prompt layout, puts it on the running scene and turns its buttons into answers. The
 * plain box needs only closures that hold the prompt and the callback. The quit prompt can also be
 * closed by a key, so its buttons, key listener and guard node share one state object, and each
 * way out ends with the prompt gone and the listener removed. Callbacks run after that removal.
 */
#include "UI/VMessageBox.h"

#include <memory>
#include <utility>

#include "Core/VAudio.h"
#include "Stage/Director.h"
#include "Stage/Events.h"
#include "Stage/Scene.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/UI/UI.h"
#include "UI/VWidget.h"

using namespace stage;

namespace {

constexpr const char* kPromptFile = "csb/prompt.csb";
constexpr const char* kExitConfirmName = "VExitConfirm";
// After the screens' own key handlers.
constexpr int kExitKeyPriority = 9999;

struct Prompt {
    Node* root = nullptr;
    ui::Text* label = nullptr;
    ui::Layout* both = nullptr;
    ui::Button* sure = nullptr;
    ui::Button* cancel = nullptr;
    ui::Layout* single = nullptr;
    ui::Button* sureSingle = nullptr;
};

template <class T>
T* Child(Node* parent, const char* name) {
    return VFindWidget<T>(parent, name, kPromptFile);
}

// A fresh prompt tree with every widget it needs, or false (nothing to show then).
bool LoadPrompt(Prompt& p) {
    p.root = SceneReader::createNode(kPromptFile);
    if (!p.root) return false;
    ui::Layout* panelRoot = Child<ui::Layout>(p.root, "Panel_root");
    ui::Layout* center = Child<ui::Layout>(panelRoot, "Panel_center");
    ui::ImageView* bg = Child<ui::ImageView>(center, "Image_bg");
    p.label = Child<ui::Text>(bg, "Label");
    p.both = Child<ui::Layout>(bg, "Panel_Both");
    p.sure = Child<ui::Button>(p.both, "Button_sure");
    p.cancel = Child<ui::Button>(p.both, "Button_cancel");
    p.single = Child<ui::Layout>(bg, "Panel_Single");
    p.sureSingle = Child<ui::Button>(p.single, "Button_sure_single");
    // The label and all three buttons are required whichever kind of box is wanted, so a layout
    // lacking the single button cannot serve a two-button box either.
    return p.label && p.sure && p.cancel && p.sureSingle;
}

// The raw prompt pointer is sound because the button holding the closure is part of that prompt.
// The callback is called last, so it may open another box with the old one already off the scene.
void WireAnswer(ui::Button* button, Node* prompt, bool answer, const std::function<void(bool)>& callback) {
    button->addClickEventListener([prompt, answer, callback](Ref*) {
        // This closure belongs to a button of the prompt: take what is needed before removing it.
        const std::function<void(bool)> answerTo = callback;
        const bool value = answer;
        VAudio::PlayClickedEffect();
        prompt->removeFromParent();
        if (answerTo) answerTo(value);
    });
}

// What the exit prompt's three ways out share. The key listener and the prompt's guard hold it.
struct ExitState {
    Node* prompt = nullptr;  // owned by the scene while shown
    RefPtr<EventListenerKeyboard> listener;
    std::function<void()> callback;

    // Can be called twice: the second call finds no listener and returns. Emptying the field also
    // breaks a cycle, since the state holds the listener and the listener's key closure holds the
    // state. The local reference keeps the listener alive until the dispatcher has let go of it.
    void RemoveListener() {
        if (!listener) return;
        RefPtr<EventListenerKeyboard> keep = std::move(listener);
        listener = nullptr;
        Director::getInstance()->getEventDispatcher()->removeEventListener(keep.get());
    }
};

// Lives inside the prompt; however the prompt leaves the scene, its key listener goes with it, so
// the listener never reaches a freed prompt.
class ExitGuard : public Node {
public:
    static ExitGuard* create(std::shared_ptr<ExitState> state) {
        auto* guard = new (std::nothrow) ExitGuard;
        if (!guard || !guard->init()) {
            delete guard;
            return nullptr;
        }
        guard->mState = std::move(state);
        guard->autorelease();
        return guard;
    }
    // Also runs when something other than the prompt's own buttons takes it away. Clearing the
    // pointer makes a later CloseExitPrompt skip the removal.
    void onExit() override {
        Node::onExit();
        if (!mState) return;
        mState->prompt = nullptr;
        mState->RemoveListener();
    }

private:
    std::shared_ptr<ExitState> mState;
};

// The argument is a reference into the closure of a button or the listener, and both can be
// destroyed in here, so the state and the callback are copied first. Removing the prompt makes the
// guard drop the listener; the direct call after it then finds nothing left. The engine is ended
// after the callback, so the callback still runs on a quit.
void CloseExitPrompt(const std::shared_ptr<ExitState>& shared, bool withSound, bool quit) {
    const std::shared_ptr<ExitState> state = shared;
    const std::function<void()> callback = state->callback;
    if (withSound) VAudio::PlayClickedEffect();
    if (Node* prompt = state->prompt) prompt->removeFromParent();
    state->RemoveListener();
    if (callback) callback();
    if (quit) Director::getInstance()->end();
}

}  // namespace

VEvent<void(const std::string&)> VMessageBox::mShownEvent;

void VMessageBox::Show(const std::string& text, EMessageBoxType type,
                       const std::function<void(bool)>& callback) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return;
    Prompt p;
    if (!LoadPrompt(p)) return;
    scene->addChild(p.root);
    p.label->setString(text);
    // Raised before the buttons are wired, so a handler finds the box on the scene but not yet
    // answering.
    mShownEvent(text);
    switch (type) {
        case Both:
            WireAnswer(p.sure, p.root, true, callback);
            WireAnswer(p.cancel, p.root, false, callback);
            break;
        case Single:
            // The two panels are alternatives; the Both case changes no visibility and relies on
            // the state stored in the layout.
            p.both->setVisible(false);
            p.single->setVisible(true);
            WireAnswer(p.sureSingle, p.root, true, callback);
            break;
        default:
            break;
    }
}

void VExitConfirm::Show(const std::string& text, const std::function<void()>& callback) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildByName(kExitConfirmName)) return;
    Prompt p;
    if (!LoadPrompt(p)) return;
    auto state = std::make_shared<ExitState>();
    ExitGuard* guard = ExitGuard::create(state);
    EventListenerKeyboard* listener = EventListenerKeyboard::create();
    // Guard and listener are created before the prompt joins the scene, so a failure here shows
    // nothing and leaves no listener registered.
    if (!guard || !listener) return;
    state->prompt = p.root;
    state->callback = callback;
    state->listener = listener;

    p.root->setName(kExitConfirmName);
    p.root->addChild(guard);
    scene->addChild(p.root);
    p.label->setString(text);
    VMessageBox::mShownEvent(text);

    listener->onKeyPressed = [](KeyCode, Event*) {};
    // Back acts on release and closes without the click sound or quitting; the two buttons below
    // pass true for the sound, and only "sure" passes true for quitting.
    listener->onKeyReleased = [state](KeyCode code, Event*) {
        if (code == KeyCode::KEY_BACK) CloseExitPrompt(state, false, false);
    };
    // A fixed-priority listener is not tied to any node, so it would outlive the prompt if the
    // guard and CloseExitPrompt did not remove it.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener,
                                                                                     kExitKeyPriority);

    p.sure->addClickEventListener([state](Ref*) { CloseExitPrompt(state, true, true); });
    p.cancel->addClickEventListener([state](Ref*) { CloseExitPrompt(state, true, false); });
}
