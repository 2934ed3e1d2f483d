/*
 * Puts the relief offer on the screen with a controller that owns itself. Show reads the running
 * scene, fills in the loaded popup and wires its buttons. The close button, the server's grant and
 * a failed Show all end in Close, and the destructor then undoes the event subscription and
 * removes the popup.
 */
#include "Table/VBenefit.h"

#include <new>
#include <string>

#include "Core/VLocalPlayer.h"
#include "Modules/VGameModule.h"
#include "Stage/Director.h"
#include "Stage/Scene.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/UI/UI.h"
#include "UI/VWidget.h"

using namespace stage;

namespace {
constexpr const char* kFile = VBenefit::kSceneFile;
int sLive = 0;
}  // namespace

VBenefit* VBenefit::create() {
    return new (std::nothrow) VBenefit();
}

VBenefit::VBenefit() {
    ++sLive;
    VGameModule::Inst()->mBrokeSupplyResponseEvent.Add([this] { OnBrokeSupplyResponse(); }, this);
}

VBenefit::~VBenefit() {
    VGameModule::Inst()->mBrokeSupplyResponseEvent.Remove(this);
    if (mPopup) {
        mPopup->removeFromParent();
        mPopup->release();
        mPopup = nullptr;
    }
    --sLive;
}

int VBenefit::LiveCount() {
    return sLive;
}

void VBenefit::Close() {
    delete this;
}

void VBenefit::OnBrokeSupplyResponse() {
    Close();
}

void VBenefit::Show(const int& supplyGold, const int& takenCount, const int& maxCount) {
    // 1-3.
    bool& broke = VLocalPlayer::Inst()->GetBrokeSupplyFlag();
    // Cleared first, so that leaving early for lack of a scene does not keep the value of an
    // earlier offer.
    broke = false;
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) {
        Close();
        return;
    }
    // With 2 of 3 taken the flag is set; with 3 of 3 it stays clear.
    broke = takenCount < maxCount;
    // 4-5.
    Node* popup = SceneReader::createNode(kSceneFile);
    Node* panel = VFindWidget(popup, "Panel_1", kFile);
    auto* close = VFindWidget<ui::Button>(panel, "Button_1", kFile);
    auto* amount = VFindWidget<ui::TextBMFont>(panel, "BitmapFontLabel_4", kFile);
    auto* allowed = VFindWidget<ui::Text>(panel, "Text_2", kFile);
    auto* taken = VFindWidget<ui::TextBMFont>(panel, "BitmapFontLabel_3", kFile);
    auto* claim = VFindWidget<ui::Button>(panel, "Button_2", kFile);
    // mPopup is still null here, so the destructor has no popup to take down.
    if (!close || !amount || !allowed || !taken || !claim) {
        Close();
        return;
    }
    popup->setName(kName);
    popup->retain();
    mPopup = popup;
    scene->addChild(popup, kZOrder);
    close->addClickEventListener([this](Ref*) { Close(); });
    amount->setString("+" + std::to_string(supplyGold));
    allowed->setString("(" + std::to_string(maxCount) + ")");
    taken->setString(std::to_string(takenCount));
    // The popup stays until the server grants the claim.
    claim->addClickEventListener([](Ref*) { VGameModule::Inst()->RequestBrokeSupply(); });
}
