/*
 * Scrolls queued texts through a clipped strip in a banner at the top of the running scene. Show
 * queues the text and builds the banner if none is up; DoShowNotice then takes one text and starts
 * its move. The end of each move either starts the next text or removes the banner, so the
 * banner's presence marks a scroll in progress.
 */
#include "UI/VNotice.h"

#include "Stage/Actions.h"
#include "Stage/Director.h"
#include "Stage/Log.h"
#include "Stage/Scene.h"
#include "Stage/Sprite.h"
#include "Stage/UI/UI.h"

using namespace stage;

// Static, so waiting texts outlive a scene change; the next Show on a new scene starts with the
// oldest of them.
std::queue<std::string> VNotice::mNotices;

namespace {
// Above the screens.
constexpr int kBannerZ = 5;
// Seconds a text takes to cross the visible strip.
constexpr float kCrossSeconds = 8;

bool BuildBanner(Scene* scene) {
    Sprite* banner = Sprite::create("Images/bkg_02.png");
    Sprite* icon = Sprite::create("Images/item_3.png");
    ui::Layout* lay = ui::Layout::create();
    ui::Text* content = ui::Text::create("", "fnt/FZY4JW.TTF", 26);
    if (!banner || !icon || !lay || !content) return false;

    const Size win = Director::getInstance()->getWinSize();
    const Size size = banner->getContentSize();
    banner->setName(VNotice::kName);
    banner->setPosition(win.width / 2, win.height - size.height / 2);

    icon->setScale(0.8f);
    icon->setPosition(size.width * 0.1f, size.height / 2);
    banner->addChild(icon);

    lay->setName("Lay");
    // With a banner 800 wide, the strip starts at 144 and is 600 wide, ending at 744, to the right
    // of the icon centred at 80.
    lay->setContentSize(Size(size.width * 0.75f, size.height));
    lay->setAnchorPoint(Vec2(0, 0.5f));
    lay->setPosition(size.width * 0.18f, size.height / 2);
    lay->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
    lay->setBackGroundColorOpacity(0);
    // The strip has no visible background; clipping is what hides the text before it enters and
    // after it leaves.
    lay->setClippingEnabled(true);
    banner->addChild(lay);

    content->setName("Content");
    content->setTextColor(Color4B(208, 226, 255, 255));
    content->setAnchorPoint(Vec2(0, 0.5f));
    content->setTextHorizontalAlignment(TextHAlignment::CENTER);
    content->setPosition(0, size.height * 0.5f);
    lay->addChild(content);

    scene->addChild(banner, kBannerZ);
    return true;
}
}  // namespace

void VNotice::Show(const std::string& text) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return;
    mNotices.push(text);
    if (scene->getChildByName(kName)) return;  // a text is scrolling; this one waits its turn
    // The text is already queued, so after a failed build it stays there and comes first when a
    // later call succeeds.
    if (!BuildBanner(scene)) {
        log("VNotice: cannot build the banner");
        return;
    }
    DoShowNotice();
}

void VNotice::DoShowNotice() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (mNotices.empty() || !scene) return;
    Node* banner = scene->getChildByName(kName);
    Node* lay = banner ? banner->getChildByName("Lay") : nullptr;
    auto* content = lay ? dynamic_cast<ui::Text*>(lay->getChildByName("Content")) : nullptr;
    if (!content) return;

    // The string must be set before the width is read below, as the label's size follows its text.
    content->setString(mNotices.front());
    mNotices.pop();

    const float stripWidth = lay->getContentSize().width;
    const float textWidth = content->getContentSize().width;
    if (stripWidth <= 0) return;
    content->setPositionX(stripWidth);
    // The path is the strip plus the text's own width, so speed is the same for any length: a
    // strip of 600 and a text of 300 give 900 * 8 / 600 = 12 seconds, 75 units a second.
    const float seconds = (textWidth + stripWidth) * kCrossSeconds / stripWidth;
    content->runAction(Sequence::create(MoveTo::create(seconds, Vec2(-textWidth, content->getPositionY())),
                                        CallFunc::create([banner] {
                                            if (!mNotices.empty())
                                                DoShowNotice();
                                            else
                                                banner->removeFromParent();
                                        })));
}
