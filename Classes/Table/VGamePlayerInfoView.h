#pragma once
// The seat popup: a click on another player's seat shows that player's avatar, name, level and sex,
// a button to ask for friendship, a button to see the full profile, and a strip of thrown emoji
// (each at the price shown) to throw at that seat.
//
// The widgets belong to the table screen's controls ("Panel_33", which the screen hands over); this
// object only binds them, fills them for a seat and shows or hides them. It is a plain object owned
// by the table screen, created on the first click on another player's seat and kept: Init runs once
// (it takes the strip's two templates out of the scene), UpdatePlayerInfo on every click.
//
// The strip's look follows the local player's VIP level template ("EmojiEnabled"): locked (lock
// picture, icon dimmed, not touchable) or usable. It starts locked and is brought up to date on
// every filling. Main thread only.
#include <memory>

namespace stage {
class Node;
namespace ui {
class Button;
class ImageView;
class ScrollView;
class Text;
class TextBMFont;
class Widget;
}  // namespace ui
}  // namespace stage

class VUrlSprite;

class VGamePlayerInfoView {
public:
    static constexpr const char* kDefaultAvatar = "Images/youxizhuomian-qiepian_morentouxiang.jpg";
    static constexpr const char* kAvatarMask = "Images/mask.png";
    static constexpr unsigned char kLockedIconOpacity = 125;

    // Allocates without throwing (null on failure); nothing is bound yet.
    static VGamePlayerInfoView* create();
    virtual ~VGamePlayerInfoView();

    // Binds the widgets under `root` and builds the emoji strip. False, with nothing changed and the
    // popup left unbound (every later call does nothing), when a widget is missing or Init already
    // ran. `seat` is not used.
    bool Init(stage::Node* root, int seat);
    // Fills the popup for the player at `seat` and shows it; a seat without a player changes nothing
    // but the strip's look. `root` is the node given to Init.
    void UpdatePlayerInfo(int seat, stage::Node* root);
    // Throws an emoji at the popup's seat (the click on a strip item).
    void SendEmoji(int emojiId);
    // Hides the popup.
    void Close();

    // State, for the table screen and for tests.
    int GetSeat() const { return mSeat; }
    bool GetEmojiAllowed() const { return mEmojiAllowed; }
    bool IsBound() const { return mRoot != nullptr; }
    stage::Node* GetRoot() const { return mRoot; }
    stage::ui::ScrollView* GetEmojiStrip() const { return mEmojiStrip; }
    VUrlSprite* GetAvatar() const { return mAvatar; }

private:
    VGamePlayerInfoView() = default;
    void ApplyEmojiLook(bool allowed);
    void OnAddFriend();
    void OnProfile();
    // The player the popup was filled for, while that player still holds the seat: the seat may
    // have been left, or taken by somebody else, since the popup opened.
    bool ShownPlayerStillSeated(int& accountId) const;

    int mSeat = 0;
    bool mEmojiAllowed = false;  // the locked look until a template says otherwise
    stage::Node* mRoot = nullptr;
    VUrlSprite* mAvatar = nullptr;
    stage::ui::ScrollView* mEmojiStrip = nullptr;

    // Widgets (owned by the scene graph).
    stage::ui::Button* mAddFriend = nullptr;
    stage::ui::Widget* mBoyLook = nullptr;
    stage::ui::Widget* mGirlLook = nullptr;
    stage::ui::Text* mLevelLabel = nullptr;
    stage::ui::Text* mNameLabel = nullptr;
    int mShownAccountId = 0;
    bool mShownPlayer = false;  // the popup was filled for a player at least once
    // Listeners on the scene's widgets check it, so a click after the popup is gone does nothing.
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};
