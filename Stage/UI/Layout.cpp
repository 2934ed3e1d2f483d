/*
 * Looks up a picture's size and keeps a panel's background and clipping settings. A new background
 * goes through detail::pictureSize first, and the file name and size are then stored or cleared
 * together, so they always describe the same picture. Copying takes the stored size along and does
 * no second lookup.
 */
#include "Stage/UI/Layout.h"

#include "Stage/Log.h"
#include "Stage/Sprite.h"
#include "Stage/Texture.h"
#include "Stage/UI/Textures.h"

namespace stage::ui {

namespace detail {
// Writes size only on success, so a failed call leaves the caller's value alone. An empty name
// fails without a log line; a name that is not found is logged with who as the caller.
bool pictureSize(const std::string& file, TextureResType type, Size& size, const char* who) {
    if (file.empty()) return false;
    if (type == TextureResType::PLIST) {
        if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(file)) {
            size = frame->getOriginalSize();
            return true;
        }
    } else if (Texture2D* texture = TextureCache::getInstance()->addImage(file)) {
        size = texture->getContentSize();
        return true;
    }
    log("stage: %s: missing picture \"%s\"", who, file.c_str());
    return false;
}
}  // namespace detail

bool Layout::init() {
    Widget::init();
    setAnchorPoint(Vec2::ZERO);
    mIgnoreSize = false;
    return true;
}

void Layout::setBackGroundImage(const std::string& file, TextureResType type) {
    Size size;
    if (detail::pictureSize(file, type, size, "Layout")) {
        mBackGroundImage = file;
        mBackGroundImageSize = size;
    } else {
        removeBackGroundImage();
    }
}

void Layout::removeBackGroundImage() {
    mBackGroundImage.clear();
    mBackGroundImageSize = Size::ZERO;
}

void Layout::copySpecialProperties(const Widget* model) {
    // A model that is not a Layout changes nothing.
    auto* m = dynamic_cast<const Layout*>(model);
    if (!m) return;
    mLayoutType = m->mLayoutType;
    mColorType = m->mColorType;
    mBackGroundColor = m->mBackGroundColor;
    mGradientStart = m->mGradientStart;
    mGradientEnd = m->mGradientEnd;
    mBackGroundOpacity = m->mBackGroundOpacity;
    mBackGroundImage = m->mBackGroundImage;
    mBackGroundImageSize = m->mBackGroundImageSize;
    mBackGroundScale9 = m->mBackGroundScale9;
    mClipping = m->mClipping;
    mClippingType = m->mClippingType;
}

}  // namespace stage::ui
