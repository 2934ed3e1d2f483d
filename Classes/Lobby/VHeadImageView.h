#pragma once
// The avatar dialog of the own profile: pick a picture from the gallery or take one with the
// camera (the app's Java side crops and saves it and reports the file), preview it, upload it to
// the avatar bucket as "player/<account id>.jpg", and once the upload has finished ask the game
// server to take the bucket's address as the avatar.
//
// Its content is the profile's hidden "Panel_1", shown by Open and hidden by Close. The profile
// creates it on the first allowed avatar click (create() neither sets it up nor hands it to the
// autorelease pool: the profile calls init, adds it as a child and drops its own reference), so it
// goes with the profile, and with it the two listeners of the Java side's results
// ("ImagePickerEvent", "UploadImangEvent"), which arrive on the main thread.
//
// The storage credentials and the bucket's base address are deployment settings; the secret is
// handed to the Java side only in the upload call and is never logged.
#include <string>

#include "Stage/Events.h"
#include "Stage/Ref.h"
#include "Stage/Scene.h"

namespace stage::ui {
class Button;
}

class VUrlSprite;

class VHeadImageView : public stage::Layer {
public:
    static constexpr const char* kDefaultAvatar = "Images/youxizhuomian-qiepian_morentouxiang.jpg";
    static constexpr const char* kAvatarMask = "Images/mask.png";
    static constexpr const char* kObjectKeyFormat = "player/%d.jpg";

    // A new dialog that its creator owns (reference count 1, not autoreleased); null when the
    // allocation fails.
    static VHeadImageView* create();
    ~VHeadImageView() override;

    using stage::Layer::init;
    // Binds the container's widgets and builds the preview; false when a widget is missing.
    bool init(stage::Node* container);
    void Open();
    void Close();
    // The preview shows the picture file at `path`.
    void ImagePathCallback(std::string& path);

    void RegisterEventCallBack();
    void RemoveEventCallBack();

    const std::string& GetPickedPath() const { return mPickedPath; }
    VUrlSprite* GetPreview() const { return mPreview; }
    // The object key of an account's avatar.
    static std::string ObjectKey(int accountId);

private:
    VHeadImageView();
    void OnImagePicked(stage::EventCustom* event);
    void OnUploadFinished(stage::EventCustom* event);
    void Upload();

    stage::Node* mContainer = nullptr;
    VUrlSprite* mPreview = nullptr;
    stage::ui::Button* mGalleryButton = nullptr;
    stage::ui::Button* mCameraButton = nullptr;
    stage::ui::Button* mCloseButton = nullptr;
    stage::ui::Button* mUploadButton = nullptr;
    std::string mPickedPath;
    stage::RefPtr<stage::EventListenerCustom> mPickListener;
    stage::RefPtr<stage::EventListenerCustom> mUploadListener;
};
