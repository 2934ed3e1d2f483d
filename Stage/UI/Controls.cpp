// ImageView, Button, LoadingBar, CheckBox and Slider.
#include <algorithm>
#include <cmath>

#include "Stage/UI/Button.h"
#include "Stage/UI/CheckBox.h"
#include "Stage/UI/ImageView.h"
#include "Stage/UI/LoadingBar.h"
#include "Stage/UI/Slider.h"
#include "Stage/UI/Textures.h"

namespace stage::ui {

// ---- ImageView ----
ImageView* ImageView::create(const std::string& file, TextureResType type) {
    return createAndInit<ImageView>(file, type);
}

bool ImageView::init() {
    Widget::init();
    // Set after Widget::init so that nothing the base sets up there can override it.
    mIgnoreSize = true;
    return true;
}

// The result is that of the picture load, unlike Button::init, which succeeds even when a picture
// is not found.
bool ImageView::init(const std::string& file, TextureResType type) {
    init();
    return loadTexture(file, type);
}

bool ImageView::loadTexture(const std::string& file, TextureResType type) {
    Size size;
    // Leaving before the assignments keeps the earlier file, type and size together when the new
    // picture cannot be resolved.
    if (!detail::pictureSize(file, type, size, "ImageView")) return false;
    mFile = file;
    mType = type;
    mTextureSize = size;
    updateContentSizeWithTextureSize(size);
    return true;
}

void ImageView::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const ImageView*>(model);
    if (!m) return;
    mFile = m->mFile;
    mType = m->mType;
    // Taking the stored size spares the copy a second picture lookup.
    mTextureSize = m->mTextureSize;
    mScale9 = m->mScale9;
}

// ---- Button ----
Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type) {
    return createAndInit<Button>(normal, pressed, disabled, type);
}

bool Button::init() {
    Widget::init();
    mIgnoreSize = true;
    setTouchEnabled(true);
    return true;
}

bool Button::init(const std::string& normal, const std::string& pressed, const std::string& disabled,
                  TextureResType type) {
    init();
    loadTextures(normal, pressed, disabled, type);
    return true;
}

// The three loads are independent: one that fails keeps its earlier file and does not stop the
// others.
void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    loadTextureNormal(normal, type);
    loadTexturePressed(pressed, type);
    loadTextureDisabled(disabled, type);
}

void Button::loadTextureNormal(const std::string& file, TextureResType type) {
    Size size;
    if (!detail::pictureSize(file, type, size, "Button")) return;
    mNormal = file;
    // Stored before the content size update, so getAutoRenderSize already answers with the new
    // picture if asked during it.
    mNormalSize = size;
    updateContentSizeWithTextureSize(size);
}

void Button::loadTexturePressed(const std::string& file, TextureResType type) {
    Size size;
    // The size is discarded; the lookup serves only to check that the picture can be resolved.
    if (detail::pictureSize(file, type, size, "Button")) mPressed = file;
}

void Button::loadTextureDisabled(const std::string& file, TextureResType type) {
    Size size;
    if (detail::pictureSize(file, type, size, "Button")) mDisabled = file;
}

void Button::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const Button*>(model);
    if (!m) return;
    mNormal = m->mNormal, mPressed = m->mPressed, mDisabled = m->mDisabled;
    mNormalSize = m->mNormalSize;
    mTitle = m->mTitle, mTitleFont = m->mTitleFont;
    mTitleFontSize = m->mTitleFontSize;
    mTitleColor = m->mTitleColor;
    mScale9 = m->mScale9, mZoomOnPress = m->mZoomOnPress;
}

// ---- LoadingBar ----
LoadingBar* LoadingBar::create(const std::string& file, float percent) {
    return createAndInit<LoadingBar>(file, percent);
}

bool LoadingBar::init() {
    Widget::init();
    mIgnoreSize = true;
    return true;
}

bool LoadingBar::init(const std::string& file, float percent) {
    init();
    // A failed load does not fail init; the bar then has no picture but still takes its percent.
    loadTexture(file);
    setPercent(percent);
    return true;
}

void LoadingBar::loadTexture(const std::string& file, TextureResType type) {
    Size size;
    if (!detail::pictureSize(file, type, size, "LoadingBar")) return;
    mFile = file;
    mTextureSize = size;
    updateContentSizeWithTextureSize(size);
}

void LoadingBar::setPercent(float percent) {
    // Comparisons with NaN are false, so clamp alone would let it through.
    if (std::isnan(percent)) percent = 0;
    mPercent = std::clamp(percent, 0.0f, 100.0f);
}

void LoadingBar::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const LoadingBar*>(model);
    if (!m) return;
    mFile = m->mFile;
    mTextureSize = m->mTextureSize;
    mPercent = m->mPercent;
    mDirection = m->mDirection;
}

// ---- CheckBox ----
CheckBox* CheckBox::create(const std::string& background, const std::string& cross, TextureResType type) {
    return createAndInit<CheckBox>(background, cross, type);
}

bool CheckBox::init() {
    Widget::init();
    mIgnoreSize = true;
    setTouchEnabled(true);
    return true;
}

bool CheckBox::init(const std::string& background, const std::string& cross, TextureResType type) {
    init();
    loadTextures(background, cross, type);
    return true;
}

// Only the background sizes the box. Each picture is accepted or refused on its own, so a missing
// cross does not undo a loaded background.
void CheckBox::loadTextures(const std::string& background, const std::string& cross, TextureResType type) {
    Size size;
    if (detail::pictureSize(background, type, size, "CheckBox")) {
        mBackground = background;
        mBackgroundSize = size;
        updateContentSizeWithTextureSize(size);
    }
    Size crossSize;
    if (detail::pictureSize(cross, type, crossSize, "CheckBox")) mCross = cross;
}

void CheckBox::setSelected(bool selected) {
    // Counts even when the value stays the same, because releaseUpEvent reads any call as the
    // listener's decision.
    ++mSetCalls;
    mSelected = selected;
}

// Compares the call count around the click listener instead of the state. If an unselected box's
// listener calls setSelected(false), the state looks untouched but the count has moved from 0 to
// 1, so the box stays unselected and the selection listener is not called.
void CheckBox::releaseUpEvent() {
    const bool before = mSelected;
    const int setCalls = mSetCalls;
    callClickListener();
    if (!isRunning() || mSetCalls != setCalls) return;  // gone, or the listener decided
    // Written directly, since setSelected would raise the count that marks a decision by a
    // listener.
    mSelected = !before;
    // The copy keeps the running function alive if the listener replaces itself through
    // addEventListener.
    ccCheckBoxCallback cb = mSelectionCallback;
    if (cb) cb(this, mSelected ? EventType::SELECTED : EventType::UNSELECTED);
}

void CheckBox::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const CheckBox*>(model);
    if (!m) return;
    mBackground = m->mBackground, mCross = m->mCross;
    mBackgroundSize = m->mBackgroundSize;
    mSelected = m->mSelected;
}

// ---- Slider ----
bool Slider::init() {
    Widget::init();
    mIgnoreSize = true;
    setTouchEnabled(true);
    return true;
}

void Slider::loadBarTexture(const std::string& file, TextureResType type) {
    Size size;
    if (!detail::pictureSize(file, type, size, "Slider")) return;
    mBar = file;
    mBarSize = size;
    updateContentSizeWithTextureSize(size);
}

void Slider::setMaxPercent(int max) {
    // A maximum of at least 0 keeps the lower bound of the clamps in this class from exceeding the
    // upper one.
    mMaxPercent = std::max(0, max);
    // Lowering the maximum from 100 to 50 pulls a percent of 80 down to 50, without firing an
    // event.
    mPercent = std::min(mPercent, mMaxPercent);
}

void Slider::setPercent(int percent) {
    mPercent = std::clamp(percent, 0, mMaxPercent);
}

int Slider::percentAtWorldPoint(const Vec2& worldPoint) const {
    const float width = getContentSize().width;
    if (width <= 0 || mMaxPercent == 0) return 0;
    // Clamping lets a drag run past either end and stay at 0 or the maximum.
    float ratio = std::clamp(convertToNodeSpace(worldPoint).x / width, 0.0f, 1.0f);
    return std::clamp(static_cast<int>(std::lround(double(ratio) * mMaxPercent)), 0, mMaxPercent);
}

// The reverse of percentAtWorldPoint, at half height: 25 of 100 on a width of 200 gives local x =
// 50. With a maximum of 0 it gives the left end.
Vec2 Slider::worldPointForPercent(int percent) const {
    const Size& s = getContentSize();
    float ratio = mMaxPercent == 0 ? 0.0f : float(std::clamp(percent, 0, mMaxPercent)) / float(mMaxPercent);
    return convertToWorldSpace(Vec2(ratio * s.width, s.height / 2));
}

void Slider::fire(EventType type) {
    // Copied first, so the function being run outlives a change of mCallback made from inside it.
    ccSliderCallback cb = mCallback;
    if (cb) cb(this, type);
}

// Reports a percentage change even when the value is the same as before, and does so ahead of the
// ball-down event. The new percent is stored first, so listeners read the current value.
void Slider::onTouchDown(const Vec2& worldPoint) {
    mPercent = percentAtWorldPoint(worldPoint);
    fire(EventType::ON_PERCENTAGE_CHANGED);
    fire(EventType::ON_SLIDEBALL_DOWN);
}

void Slider::onTouchMove(const Vec2& worldPoint) {
    int p = percentAtWorldPoint(worldPoint);
    // Movement within the same step stays silent, so listeners hear one event per new value.
    if (p == mPercent) return;
    mPercent = p;
    fire(EventType::ON_PERCENTAGE_CHANGED);
}

// The release point is ignored; the percent from the last down or move stands.
void Slider::onTouchUp(const Vec2& worldPoint, bool inside) {
    (void)worldPoint, (void)inside;
    fire(EventType::ON_SLIDEBALL_UP);
}

// The percent reached so far is kept, not rolled back to its value before the touch.
void Slider::onTouchCancel() {
    fire(EventType::ON_SLIDEBALL_CANCEL);
}

// Percent and maximum are copied together, so the pair stays in range without clamping, and no
// event fires. The model's callback is not taken over here.
void Slider::copySpecialProperties(const Widget* model) {
    auto* m = dynamic_cast<const Slider*>(model);
    if (!m) return;
    mBar = m->mBar, mBall = m->mBall, mProgressBar = m->mProgressBar;
    mBarSize = m->mBarSize;
    mMaxPercent = m->mMaxPercent;
    mPercent = m->mPercent;
}

}  // namespace stage::ui
