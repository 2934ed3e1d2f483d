/*
 * Shows how far an update download has come and, on failure, a box whose answer ends the
 * application. The view listens to the update module from construction to destruction, and init
 * finds the widgets that the progress handler writes to. Failure to learn the version takes a
 * separate route, through a file-level binding that needs no open view. Both failure routes end in
 * the same static box.
 */
#include "Lobby/VVersionUpdateView.h"

#include <cstdio>
#include <new>

#include "Core/VLocalize.h"
#include "Platform/VVersionUpdateModule.h"
#include "Stage/Director.h"
#include "Stage/Log.h"
#include "Stage/SceneFile/SceneReader.h"
#include "UI/VMessageBox.h"

using namespace stage;

VViewControl<VVersionUpdateView> VVersionUpdateView::mControl(
    VVersionUpdateModule::Inst()->mOpenVersionUpdateViewEvent,
    VVersionUpdateModule::Inst()->mCloseVersionUpdateViewEvent);

namespace {

// A version that cannot be learnt shows the failure box whether or not the screen is open; bound
// while the library loads, like the control above.
class VFailureBoxBinding {
public:
    VFailureBoxBinding() {
        // The object's own address is the key under which the destructor removes this listener.
        VVersionUpdateModule::Inst()->mUpdateFailedEvent.Add([] { VVersionUpdateView::ShowFailureBox(); },
                                                             this);
    }
    ~VFailureBoxBinding() { VVersionUpdateModule::Inst()->mUpdateFailedEvent.Remove(this); }
    VFailureBoxBinding(const VFailureBoxBinding&) = delete;
    VFailureBoxBinding& operator=(const VFailureBoxBinding&) = delete;
};

// Nothing uses this object by name: its construction subscribes and its destruction unsubscribes,
// so it must stay although it looks unused.
const VFailureBoxBinding sFailureBoxBinding;

// The widget of that name anywhere under root (the shallowest first); logged when missing.
template <class T>
T* FindDeep(Node* root, const char* name) {
    // A widget with the right name but another type also gives null here and is logged as missing,
    // as is any lookup under a null root.
    T* found = root ? dynamic_cast<T*>(root->findDescendantByName(name)) : nullptr;
    if (!found) log("%s: no widget \"%s\"", VVersionUpdateView::kSceneFile, name);
    return found;
}

}  // namespace

// Subscribing comes before init has found the widgets, and OnProgress doesn't check them for null.
// create therefore runs init straight after construction and deletes the view if it fails.
VVersionUpdateView::VVersionUpdateView() {
    VVersionUpdateModule* module = VVersionUpdateModule::Inst();
    module->mDownloadProgressEvent.Add(
        [this](long long received, long long totalReceived, long long totalExpected) {
            OnProgress(received, totalReceived, totalExpected);
        },
        this);
    module->mDownloadErrorEvent.Add([this](int code) { OnError(code); }, this);
}

VVersionUpdateView::~VVersionUpdateView() {
    VVersionUpdateModule* module = VVersionUpdateModule::Inst();
    // The listeners captured this, so leaving them registered would let the module call into a
    // destroyed view. This also covers a view deleted after a failed init.
    module->mDownloadProgressEvent.Remove(this);
    module->mDownloadErrorEvent.Remove(this);
}

VVersionUpdateView* VVersionUpdateView::create() {
    auto* view = new (std::nothrow) VVersionUpdateView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool VVersionUpdateView::init() {
    if (!Layer::init()) return false;
    setName(kName);
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return false;
    addChild(root);
    mBar = FindDeep<ui::LoadingBar>(root, "LoadingBar_1");
    mPercentText = FindDeep<ui::Text>(root, "Text_3");
    auto* versionName = FindDeep<ui::Text>(root, "Text_2");
    // Checked only after all three lookups, so one failed attempt logs every missing widget.
    if (!mBar || !mPercentText || !versionName) return false;
    mBar->setPercent(0);
    mPercentText->setString("0%");
    versionName->setString(VVersionUpdateModule::Inst()->GetNewVersionName());
    return true;
}

VVersionUpdateView* VVersionUpdateView::Open() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    VVersionUpdateView* view = create();
    if (view) scene->addChild(view, kZOrder);
    return view;
}

void VVersionUpdateView::Close() {
    removeFromParent();
}

// Turns the running totals into a percentage; the first argument is ignored. With 199 of 200 bytes
// the bar gets 99.5, while the text drops the fraction and reads "99%". An expected total of zero
// or less shows 0 and avoids the division.
void VVersionUpdateView::OnProgress(long long, long long totalReceived, long long totalExpected) {
    float percent = 0;
    if (totalExpected > 0) {
        // Multiplying as double keeps a large byte count times 100 from overflowing an integer.
        percent = static_cast<float>(static_cast<double>(totalReceived) * 100.0 /
                                     static_cast<double>(totalExpected));
        // A server that sends more than it announced must not push the text past what an int holds.
        if (percent > 100) percent = 100;
        if (percent < 0) percent = 0;
    }
    mBar->setPercent(percent);
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(percent));
    mPercentText->setString(text);
}

// The code is dropped, so every download error leads to the same box.
void VVersionUpdateView::OnError(int) {
    ShowFailureBox();
}

void VVersionUpdateView::ShowFailureBox() {
    // The callback ignores which answer it gets and captures nothing, so it works with no update
    // screen open.
    VMessageBox::Show(VLocalize::Inst()->GetText("version_upgrade_failed"), VMessageBox::Single,
                      [](bool) { Director::getInstance()->end(); });
}
