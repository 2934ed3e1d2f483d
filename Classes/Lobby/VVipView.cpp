/*
 * Shows the VIP level table and the player's place on the progress bar, with a lucky wheel opened
 * on top. The scene file supplies one row as a template; init hides it, and each template-list
 * signal clones it once per level after emptying the list. The same signal moves the bar, the
 * markers and the money icon from the local player's level and experience. The signal is hooked in
 * the constructor and unhooked in the destructor, so the handler's raw pointer to this view is not
 * used after its death.
 */
#include "Lobby/VVipView.h"

#include <cstdio>
#include <new>
#include <string>

#include "Core/VAudio.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Lobby/VShopOpener.h"
#include "Lobby/VVipRouletteView.h"
#include "Modules/VMallModule.h"
#include "Stage/SceneFile/SceneReader.h"
#include "UI/VWidget.h"

using namespace stage;

namespace {

// One level fills a quarter of the bar, so level 4 fills it whole.
constexpr float kLevelShare = 0.25f;

const std::string& Text(const char* key) {
    return VLocalize::Inst()->GetText(key);
}

// A null parent, a missing child and a child of another type are all passed over, so a scene that
// lacks one label still shows the others.
void SetLabel(Node* parent, const char* name, const std::string& text) {
    if (auto* label = dynamic_cast<ui::TextBMFont*>(parent ? parent->getChildByName(name) : nullptr))
        label->setString(text);
}

void SetShown(Node* parent, const char* name, bool shown) {
    if (Node* node = parent ? parent->getChildByName(name) : nullptr) node->setVisible(shown);
}

// "%d %s" / "%s %d" of a value and a text, or "vip_off" for a value below 1.
std::string ValueOrOff(long long value, const std::string& text, bool textFirst) {
    // A value of 5 gives "5 text", or "text 5" with textFirst; 0 and negative values give the
    // "off" text alone.
    if (value < 1) return Text("vip_off");
    const std::string number = std::to_string(value);
    return textFirst ? text + " " + number : number + " " + text;
}

void FillRow(Node* row, const VVipLevelTemplate& t, bool selected) {
    SetShown(row, "Image_select", selected);
    // The longest key, with an 11-character int, is 15 characters and the terminator.
    char key[32];
    snprintf(key, sizeof key, "vip_%d", static_cast<int>(t.Level));
    SetLabel(row, "BitmapLabel_name", VLocalize::Inst()->GetText(key));
    // Two 32-bit values from the server: their sum is taken in 64 bits.
    const long long chips = static_cast<long long>(t.ExchangeRate) + t.ExchangeBonus;
    SetLabel(row, "BitmapLabel_chips", chips < 1 ? Text("vip_off") : std::to_string(chips));
    SetLabel(row, "BitmapLabel_rotate_num", t.RotateNum < 1 ? Text("vip_off") : std::to_string(t.RotateNum));
    // Each flag drives two labels with opposite visibility. Both are set, because a cloned row
    // starts with whatever the template shows.
    SetShown(row, "BitmapLabel_yes", t.EmojiEnabled);
    SetShown(row, "BitmapLabel_no", !t.EmojiEnabled);
    SetShown(row, "BitmapLabel_yes_0", t.Reserved10);
    SetShown(row, "BitmapLabel_no_0", !t.Reserved10);
    SetLabel(row, "BitmapLabel_stay_cost", ValueOrOff(t.StayCost, Text("diamond_name"), false));
    SetLabel(row, "BitmapLabel_time", ValueOrOff(t.Days, Text("day_name"), false));
    SetLabel(row, "BitmapLabel_cost", ValueOrOff(t.Price, Text("money_sign"), true));
}

}  // namespace

VVipView::VVipView() {
    VMallModule::Inst()->mVipTemplateListEvent.Add(
        [this](const std::vector<VVipLevelTemplate>& templates, int emojiCost) {
            OnUpdateVipList(templates, emojiCost);
        },
        this);
}

VVipView::~VVipView() {
    VMallModule::Inst()->mVipTemplateListEvent.Remove(this);
}

VVipView* VVipView::create() {
    auto* view = new (std::nothrow) VVipView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool VVipView::init() {
    if (!Layer::init()) return false;
    setName(kName);
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return false;
    addChild(root);
    Node* center = VFindWidget(VFindWidget(root, "Panel_root", kSceneFile), "Panel_center", kSceneFile);
    mTop = VFindWidget<ui::Layout>(center, "Panel_top", kSceneFile);
    mRowTemplate = VFindWidget<ui::Widget>(mTop, "Panel_cell", kSceneFile);
    mList = VFindWidget<ui::ListView>(center, "ListView_1", kSceneFile);
    auto* close = VFindWidget<ui::Button>(center, "Button_close", kSceneFile);
    auto* rotate = VFindWidget<ui::Button>(mTop, "Button_rotate", kSceneFile);
    auto* lucky = VFindWidget<ui::Button>(mTop, "Button_lucky", kSceneFile);
    auto* buyChips = VFindWidget<ui::Button>(mTop, "Button_buy_chips", kSceneFile);
    auto* gift = VFindWidget<ui::Button>(mTop, "Button_gift", kSceneFile);
    if (!mRowTemplate || !mList || !close || !rotate || !lucky || !buyChips || !gift) return false;
    // The template is a child of the visible top panel, so it would show as a stray row.
    // OnUpdateVipList makes each clone visible again.
    mRowTemplate->setVisible(false);
    mList->setScrollBarEnabled(false);

    close->addClickEventListener([this](Ref*) {
        VAudio::PlayClickedEffect();
        removeFromParent();
    });
    // The handler is shared by the rotate and the lucky button.
    auto roulette = [this](Ref*) {
        VAudio::PlayClickedEffect();
        AddRoulette();
    };
    rotate->addClickEventListener(roulette);
    lucky->addClickEventListener(roulette);
    buyChips->addClickEventListener([this](Ref*) {
        VAudio::PlayClickedEffect();
        VShopOpener::Open(this, VShopOpener::kExchangeTab);
    });
    gift->setEnabled(false);

    AddRoulette();
    return true;
}

// The wheel is created before the request is sent: it subscribes in its constructor, so it is
// already listening when the answer comes.
void VVipView::AddRoulette() {
    if (VVipRouletteView* wheel = VVipRouletteView::create()) addChild(wheel);
    VMallModule::Inst()->RequestLuckDrawData();
}

// Level 2 with 50 of 200 experience gives 2 x 0.25 + 50 x 0.25 / 200 = 0.5625.
float VVipView::Progress(int vipLevel, int vipExp, int vipExpUpgrade) {
    float p = static_cast<float>(vipLevel) * kLevelShare;
    // Without an amount needed for the next level the level alone places the player.
    if (vipExpUpgrade != 0)
        p += (static_cast<float>(vipExp) * kLevelShare) / static_cast<float>(vipExpUpgrade);
    // Negative inputs end at 0, and level 4 with some experience, which adds up to more than 1, is
    // cut back to a full bar.
    if (!(p > 0)) return 0;
    return p > 1 ? 1 : p;
}

void VVipView::OnUpdateVipList(const std::vector<VVipLevelTemplate>& templates, int) {
    VLocalPlayer* player = VLocalPlayer::Inst();
    const int level = player->GetVipLevel();

    // The list is rebuilt from nothing, so a repeated signal does not stack a second set of rows.
    mList->removeAllItems();
    for (size_t i = 0; i < templates.size() && i < kMaxRows; ++i) {
        ui::Widget* row = mRowTemplate->clone();
        if (!row) continue;
        row->setVisible(true);
        // The highlight goes by the row's position and not by the template's Level, so the
        // templates have to come in level order from 0. Both sides are widened to a signed type,
        // so a negative level matches no row instead of turning into a huge unsigned number.
        FillRow(row, templates[i], static_cast<long long>(level) == static_cast<long long>(i));
        mList->pushBackCustomItem(row);
    }

    auto* flag = dynamic_cast<ui::ImageView*>(mTop->getChildByName("Image_grade_flag"));
    auto* bar = dynamic_cast<ui::LoadingBar*>(flag ? flag->getChildByName("ProgressBar") : nullptr);
    if (bar) bar->setVisible(true);
    // Level 0 shows the first marker, each level one more, up to all five.
    if (level >= 0 && level <= kMarkers) {
        // Level 0 shows 1 marker, level 3 shows 4, and levels 4 and 5 both show 5. A level outside
        // 0 to 5 leaves the markers as they are.
        const int shown = level >= kMarkers - 1 ? kMarkers : level + 1;
        char name[32];
        for (int m = 1; m <= shown; ++m) {
            snprintf(name, sizeof name, "Image_vip%d", m);
            SetShown(flag, name, true);
        }
        // The highest marker shown swaps its plain label for the one with the "_0" suffix.
        snprintf(name, sizeof name, "BitmapLabel_vip%d", shown);
        SetShown(mTop, name, false);
        snprintf(name, sizeof name, "BitmapLabel_vip%d_0", shown);
        SetShown(mTop, name, true);
    }

    const float p = Progress(level, player->GetVipExp(), player->GetVipExpUpgrade());
    if (bar) {
        // Progress returns a share from 0 to 1, while the bar takes a percentage.
        bar->setPercent(p * 100);
        if (Node* money = bar->getChildByName("Image_money")) {
            // The icon is a child of the bar, so its x counts from the bar's own left edge: a
            // width of 400 at 0.5625 puts it at 225.
            money->setPositionX(bar->getContentSize().width * p);
            money->setVisible(true);
        }
    }
}
