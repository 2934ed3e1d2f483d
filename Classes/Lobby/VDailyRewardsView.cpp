/*
 * Shows the daily sign-in rewards, sends the sign-in request and announces what was won. The
 * constructor subscribes to the lobby module's award list and sign result, and the destructor
 * unsubscribes. The award list clones one cell per day and one row per extra item from hidden
 * templates, remembers what today's sign-in would grant, and lets UpdateSign() style the cells
 * from the local player's sign data. A successful result restyles them, shows the remembered
 * rewards and closes the popup through the module.
 */
#include "Lobby/VDailyRewardsView.h"

#include <climits>
#include <cstdio>
#include <new>

#include "Core/VAudio.h"
#include "Core/VLocalPlayer.h"
#include "Modules/VHallModule.h"
#include "Stage/Director.h"
#include "Stage/Log.h"
#include "Stage/SceneFile/SceneReader.h"
#include "UI/VRewardNotice.h"
#include "UI/VWidget.h"

using namespace stage;

// Calls VHallModule::Inst() during static initialization, so the module must be able to come into
// being that early.
VViewControl<VDailyRewardsView> VDailyRewardsView::mControl(VHallModule::Inst()->mOpenSignViewEvent,
                                                            VHallModule::Inst()->mCloseSignViewEvent);

namespace {

constexpr const char* kDayLabels[] = {"lb_day_count", "BitmapFontLabel_1_0", "bmlb_day_count"};
constexpr const char* kAmountLabels[] = {"bmlb_reward_chips", "BitmapFontLabel_1", "bmlb_reward_chips_0"};

// The day and amount labels may be plain or bitmap-font labels.
void SetLabel(Node* parent, const char* name, const std::string& text) {
    // A null parent or a missing child leaves node null; both casts then give null and nothing is
    // written. This lets callers pass every label name without checking which ones a cell has.
    Node* node = parent ? parent->getChildByName(name) : nullptr;
    if (auto* label = dynamic_cast<ui::Text*>(node))
        label->setString(text);
    else if (auto* bitmap = dynamic_cast<ui::TextBMFont*>(node))
        bitmap->setString(text);
}

void SetShown(Node* parent, const char* name, bool shown) {
    if (Node* node = parent ? parent->getChildByName(name) : nullptr) node->setVisible(shown);
}

// The format must hold exactly one %lld. A 64-bit number takes at most 20 characters with its
// sign, so the short prefixes used here fit the buffer, and snprintf would cut a longer text.
std::string Printed(const char* format, long long value) {
    char text[48];
    snprintf(text, sizeof text, format, value);
    return text;
}

// The reward popup takes an int; a count beyond it shows the nearest one it can.
int PopupCount(long long count) {
    // The comparison is made on the wide value, before the cast: 3000000000 comes back as
    // 2147483647.
    if (count > INT_MAX) return INT_MAX;
    if (count < INT_MIN) return INT_MIN;
    return static_cast<int>(count);
}

}  // namespace

VDailyRewardsView::VDailyRewardsView() {
    // The handlers capture this, and this is also the key by which the destructor removes them. A
    // subscription left behind would call into a destroyed popup.
    VHallModule* hall = VHallModule::Inst();
    hall->mSignAwardListEvent.Add(
        [this](const std::vector<VSignAward>& awards, const std::vector<VItem>& items) {
            UpdateDailyAwardList(awards, items);
        },
        this);
    hall->mSignResultEvent.Add([this](signed char status) { DailySignResponse(status); }, this);
}

VDailyRewardsView::~VDailyRewardsView() {
    VHallModule* hall = VHallModule::Inst();
    hall->mSignAwardListEvent.Remove(this);
    hall->mSignResultEvent.Remove(this);
}

VDailyRewardsView* VDailyRewardsView::create() {
    auto* view = new (std::nothrow) VDailyRewardsView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool VDailyRewardsView::init() {
    if (!Layer::init()) return false;
    setName(kName);
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return false;
    addChild(root);
    auto* outside = VFindWidget<ui::Layout>(root, "Panel_43", kSceneFile);
    mBackground = VFindWidget(outside, "sp_bg", kSceneFile);
    mDayList = VFindWidget(mBackground, "nd_list_daily_reward", kSceneFile);
    mItemRow = VFindWidget(mBackground, "nd_daily_item_panel", kSceneFile);
    mDayTemplate = VFindWidget<ui::Widget>(mDayList, "nd_item_daily_reward", kSceneFile);
    mItemTemplate = VFindWidget<ui::Widget>(mItemRow, "nd_daily_item", kSceneFile);
    auto* close = VFindWidget<ui::Button>(mBackground, "Button_1", kSceneFile);
    mReceive = VFindWidget<ui::Button>(mBackground, "btn_receive", kSceneFile);
    if (!outside || !mDayTemplate || !mItemTemplate || !close || !mReceive) return false;

    // Closing goes through the module instead of removing the view here, and a click on the
    // surrounding panel counts as a click on the close button.
    auto closeView = [](Ref*) {
        VAudio::PlayClickedEffect();
        VHallModule::Inst()->CloseSignView();
    };
    outside->addClickEventListener(closeView);
    close->addClickEventListener(closeView);
    mReceive->setEnabled(true);
    // Only sends the request; the cells and the button change when DailySignResponse() gets the
    // result.
    mReceive->addClickEventListener([](Ref*) {
        VAudio::PlayClickedEffect();
        VHallModule::Inst()->RequestSign();
    });
    return true;
}

VDailyRewardsView* VDailyRewardsView::Open() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    VDailyRewardsView* view = create();
    if (view) scene->addChild(view, kZOrder);
    return view;
}

void VDailyRewardsView::Close() {
    removeFromParent();
}

void VDailyRewardsView::UpdateDailyAwardList(const std::vector<VSignAward>& awards,
                                             const std::vector<VItem>& items) {
    // While today is unsigned, SignDays serves as the zero-based index of today's award: 2 picks
    // awards[2], the cell labelled "Day 3". Once today is signed, the count is zeroed and the
    // items cleared, so nothing is left to announce. With seven awards, the extra items are kept
    // only at index 6.
    const VSignData& sign = VLocalPlayer::Inst()->GetSignData();
    const int day = sign.SignDays;
    const long long count = static_cast<long long>(awards.size());
    if (sign.SignedToday) {
        mTodayAward.Count = 0;
        mItems.clear();
    } else if (day >= 0 && day < count) {
        // A day index outside the list (a negative one included) keeps the award from before.
        mTodayAward = awards[static_cast<size_t>(day)];
        // The extra items come with the last day of the list.
        if (count == day + 1LL)
            mItems = items;
        else
            mItems.clear();
    } else {
        mItems.clear();
    }

    const Vec2 cellOrigin = mDayTemplate->getPosition();
    for (size_t i = 0; i < awards.size(); ++i) {
        // Cells are spaced from the template's own position, so cell 0 lies on top of it and cell
        // 2 is 260 further right. Each clone is made visible explicitly because the template is
        // hidden after the first fill.
        ui::Widget* cell = mDayTemplate->clone();
        if (!cell) continue;
        mDayList->addChild(cell);
        cell->setPosition(cellOrigin.x + kCellStep * static_cast<float>(i), cellOrigin.y);
        cell->setVisible(true);
        char picture[48];
        snprintf(picture, sizeof picture, "Images/item_big_%d.png", static_cast<int>(awards[i].Kind));
        if (auto* chips = dynamic_cast<ui::ImageView*>(cell->getChildByName("sp_chips")))
            chips->loadTexture(picture);
        const std::string dayText = Printed("Day %lld", static_cast<long long>(i) + 1);
        const std::string amountText = Printed("+%lld", awards[i].Count);
        // All label variants get the same text here; UpdateSign() then decides which pair of them
        // is visible.
        for (const char* name : kDayLabels) SetLabel(cell, name, dayText);
        for (const char* name : kAmountLabels) SetLabel(cell, name, amountText);
    }
    mDayTemplate->setVisible(false);

    const Vec2 itemOrigin = mItemTemplate->getPosition();
    for (size_t j = 0; j < items.size(); ++j) {
        ui::Widget* row = mItemTemplate->clone();
        if (!row) continue;
        mItemRow->addChild(row);
        row->setPosition(itemOrigin.x + kItemStep * static_cast<float>(j), itemOrigin.y);
        row->setVisible(true);
        Node* frame = row->getChildByName("Image_289");
        char picture[48];
        snprintf(picture, sizeof picture, "Images/item_%d.png", static_cast<int>(items[j].Kind));
        if (auto* panel = dynamic_cast<ui::Layout*>(frame ? frame->getChildByName("Panel_19") : nullptr))
            panel->setBackGroundImage(picture);
        SetLabel(frame, "lb_item_count", Printed("+%lld", items[j].Count));
    }
    mItemTemplate->setVisible(false);

    // Has to come after the cells are added, as it styles the children of the day list.
    UpdateSign();
}

void VDailyRewardsView::UpdateSign() {
    const VSignData& sign = VLocalPlayer::Inst()->GetSignData();
    const long long day = sign.SignDays;
    const bool signedToday = sign.SignedToday;
    const std::vector<Node*> children = mDayList->getChildren();
    // The template stays the first child; the cells follow it, cell i for day i.
    for (size_t c = 1; c < children.size(); ++c) {
        Node* cell = children[c];
        const long long i = static_cast<long long>(c) - 1;
        // With SignDays 2 and today unsigned, cells 0 and 1 are done, cell 2 is today and the rest
        // are later. With SignDays 3 and today signed, cells 0 to 2 are done and no cell is
        // enlarged.
        const bool today = i == day && !signedToday;
        const bool done = !today && i < day;
        const bool later = !today && !done;
        cell->setScale(today ? kTodayScale : 1.0f);
        SetShown(cell, "BitmapFontLabel_1_0", today);
        SetShown(cell, "BitmapFontLabel_1", today);
        SetShown(cell, "lb_day_count", later);
        SetShown(cell, "bmlb_reward_chips", later);
        SetShown(cell, "bmlb_day_count", done);
        SetShown(cell, "bmlb_reward_chips_0", done);
        SetShown(cell, "Image_35", done);
        if (Node* chips = cell->getChildByName("sp_chips")) chips->setOpacity(done ? kSignedOpacity : 255);
    }
    // Nothing here enables the button again; that happens in the init() of a new popup.
    if (signedToday) {
        mReceive->setEnabled(false);
        SetShown(mReceive, "BitmapLabel_33", false);
        SetShown(mReceive, "BitmapLabel_9", true);
    }
}

void VDailyRewardsView::DailySignResponse(signed char status) {
    // A refused sign-in leaves the popup open with its button still enabled, so the player can try
    // again.
    if (status != 0) return;
    UpdateSign();
    // Copies: closing destroys this popup.
    const VSignAward today = mTodayAward;
    const std::vector<VItem> items = mItems;
    VRewardNotice::Show(today.Count, static_cast<EItemType>(today.Kind));
    for (const VItem& item : items)
        VRewardNotice::Show(PopupCount(item.Count), static_cast<EItemType>(item.Kind));
    // Closes and destroys the popup: nothing of it is touched after this.
    VHallModule::Inst()->CloseSignView();
}
