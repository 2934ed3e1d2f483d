/*
 * Runs the avatar picture flow from choice to server request. The gallery and camera buttons only
 * start the device's picker; the chosen file comes back later as an event, which stores its path
 * and refreshes the preview. Upload sends that stored file under a key made from the account id
 * and leaves the resulting address in the hall module. A second event ends the flow: it hides the
 * loading display and, on success, hides the dialog and requests the icon change with that stored
 * address. Both listeners live from construction to destruction, so events are also handled while
 * the dialog is hidden.
 */
#include "Lobby/VHeadImageView.h"

#include <cstdio>
#include <new>

#include "Core/VAudio.h"
#include "Core/VDeploySettings.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Modules/VHallModule.h"
#include "Platform/VAmazonS3.h"
#include "Platform/VDevice.h"
#include "Platform/VJavaNatives.h"
#include "Stage/ClippingNode.h"
#include "Stage/Director.h"
#include "Stage/Log.h"
#include "Stage/Sprite.h"
#include "Stage/UI/UI.h"
#include "UI/VLoading.h"
#include "UI/VMessageBox.h"
#include "UI/VUrlSprite.h"
#include "UI/VWidget.h"

using namespace stage;

namespace {
constexpr const char* kFile = "csb/player_info.csb";
}

VHeadImageView* VHeadImageView::create() {
    return new (std::nothrow) VHeadImageView();
}

// Listening starts before init has run, so the handlers can meet a null preview or container;
// ImagePathCallback, Open and Close check for that.
VHeadImageView::VHeadImageView() {
    RegisterEventCallBack();
}

// The listener lambdas hold a raw this, so they must be gone before the object is.
VHeadImageView::~VHeadImageView() {
    RemoveEventCallBack();
}

std::string VHeadImageView::ObjectKey(int accountId) {
    // The longest int takes 11 characters, so the key needs at most 7 + 11 + 4 and the terminator,
    // 23 bytes in all. Account 42 gives "player/42.jpg".
    char key[32];
    std::snprintf(key, sizeof key, kObjectKeyFormat, accountId);
    return key;
}

void VHeadImageView::RegisterEventCallBack() {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    mPickListener = dispatcher->addCustomEventListener(VJavaNatives::kImagePickerEvent,
                                                       [this](EventCustom* event) { OnImagePicked(event); });
    mUploadListener = dispatcher->addCustomEventListener(
        VJavaNatives::kUploadImangEvent, [this](EventCustom* event) { OnUploadFinished(event); });
}

void VHeadImageView::RemoveEventCallBack() {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // Each dialog removes its own listeners only.
    if (mPickListener) dispatcher->removeEventListener(mPickListener.get());
    if (mUploadListener) dispatcher->removeEventListener(mUploadListener.get());
    // Dropping the references makes a second call harmless: the null checks above then skip the
    // removal.
    mPickListener.reset();
    mUploadListener.reset();
}

bool VHeadImageView::init(Node* container) {
    if (!Layer::init() || !container) return false;
    setName("VHeadImageView");
    auto* frame = VFindWidget<ui::Layout>(container, "Panel_108", kFile);
    Node* photo = VFindWidget(frame, "Panel_photo", kFile);
    mGalleryButton = VFindWidget<ui::Button>(container, "Button_4_0", kFile);
    mCameraButton = VFindWidget<ui::Button>(container, "Button_4", kFile);
    mCloseButton = VFindWidget<ui::Button>(container, "Button_4_1", kFile);
    mUploadButton = VFindWidget<ui::Button>(container, "Button_4_1_0", kFile);
    auto* panel = dynamic_cast<ui::Widget*>(container);
    if (!panel || !frame || !photo || !mGalleryButton || !mCameraButton || !mCloseButton || !mUploadButton)
        return false;
    // Set only once every widget is found, so after a failed init Open and Close do nothing.
    mContainer = container;

    // A click on the panel itself closes the dialog just as the close button does.
    panel->addClickEventListener([this](Ref*) {
        VAudio::PlayClickedEffect();
        Close();
    });
    mGalleryButton->addClickEventListener([](Ref*) {
        VAudio::PlayClickedEffect();
        VDevice::OpenPhoto();
    });
    mCameraButton->addClickEventListener([](Ref*) {
        VAudio::PlayClickedEffect();
        VDevice::OpenCamera();
    });
    mCloseButton->addClickEventListener([this](Ref*) {
        VAudio::PlayClickedEffect();
        Close();
    });
    mUploadButton->addClickEventListener([this](Ref*) {
        VAudio::PlayClickedEffect();
        Upload();
    });

    // The preview: the default picture fitted to the frame, clipped by the mask, then the
    // player's current avatar.
    if (Sprite* placeholder = Sprite::create(kDefaultAvatar)) {
        const float width = placeholder->getContentSize().width;
        // Fits the picture to the frame's width, less 0.02 of its own size: a 200 wide frame and a
        // 250 wide picture give 0.8 - 0.02 = 0.78. A zero width would divide by zero, so it keeps
        // scale 1.
        const float scale = width > 0 ? frame->getContentSize().width / width - 0.02f : 1.0f;
        placeholder->setScale(scale);
        mPreview = VUrlSprite::create(placeholder);
        ClippingNode* clip = ClippingNode::create();
        if (mPreview && clip) {
            if (Sprite* stencil = Sprite::create(kAvatarMask)) {
                // The mask takes the picture's scale, so the two keep their relative size.
                stencil->setScale(scale);
                clip->setStencil(stencil);
            }
            clip->setAlphaThreshold(0);
            clip->setPosition(photo->getPosition());
            clip->addChild(mPreview);
            frame->addChild(clip, -1);
            VLocalPlayer* local = VLocalPlayer::Inst();
            mPreview->SetUrlTexture(local->GetIcon(), local->GetAccountId(), false);
        } else {
            // Without both nodes the sprite never joins the tree, so the pointer is cleared; init
            // still succeeds and the dialog works without a preview.
            mPreview = nullptr;
        }
    }
    return true;
}

void VHeadImageView::Open() {
    if (mContainer) mContainer->setVisible(true);
}

void VHeadImageView::Close() {
    // Hiding keeps the picked path and the preview, so both are still there at the next Open.
    if (mContainer) mContainer->setVisible(false);
}

void VHeadImageView::ImagePathCallback(std::string& path) {
    if (mPreview) mPreview->setTexture(path);
}

void VHeadImageView::OnImagePicked(EventCustom* event) {
    auto* path = static_cast<std::string*>(event ? event->getUserData() : nullptr);
    if (!path) return;
    // Keeps its own copy, because Upload needs the path long after this event has ended.
    mPickedPath = *path;
    ImagePathCallback(mPickedPath);
    log("S3~~LocalSevaImangPath path = %s", mPickedPath.c_str());
}

// Every check that can stop the upload comes before the loading display is shown, since only the
// finish event hides it again.
void VHeadImageView::Upload() {
    if (mPickedPath.empty()) {
        VMessageBox::Show(VLocalize::Inst()->GetText("headimage_put_null"), VMessageBox::Single, [](bool) {});
        return;
    }
    const VDeploySettings& deploy = VDeploySettings::Inst();
    if (deploy.StorageBaseAddress().empty()) {
        // Without a bucket address the uploaded picture could never become the avatar.
        log("S3~~ no %s setting: nothing uploaded", VDeploySettings::kStorageBaseAddress);
        return;
    }
    VDevice::ImageZip(mPickedPath);
    log("S3~~BeginUploadImang");
    const std::string key = ObjectKey(VLocalPlayer::Inst()->GetAccountId());
    // The secret goes as it is held (scrambled); the upload unscrambles it for the Java call only.
    if (!VAmazonS3::UploadImang(mPickedPath, key, deploy.StorageAccessKeyId(),
                                deploy.StorageSecretScrambled()))
        return;
    // Base and key are joined with nothing between them, so the base address setting must bring
    // its own trailing separator.
    const std::string address = deploy.StorageBaseAddress() + key;
    // Stored only when the upload call succeeded; OnUploadFinished reads it back for the icon
    // request.
    VHallModule::Inst()->SetHeadImagePath(address);
    log("S3~~LocalSevaImangPath path = %s", address.c_str());
    VLoading::Show();
}

void VHeadImageView::OnUploadFinished(EventCustom* event) {
    // Comes first so that both outcomes release the loading display.
    VLoading::Hide();
    if (event && event->getUserData()) {
        // The Java side reports no failure today; a report with data would be one.
        log("S3~~uploadimang  Failed");
        VMessageBox::Show("upload_imang_failed", VMessageBox::Single, [](bool) {});
        // The dialog stays open with its picked path intact, so the player can press upload again.
        return;
    }
    Close();
    VHallModule::Inst()->RequestChangePlayerIcon(VHallModule::Inst()->GetHeadImagePath());
    log("S3~~uploadimang  OK");
}
