#pragma once
// The shop: tab 1 sells store products, tab 2 turns diamonds into chips at the rates of the
// player's VIP level, tab 3 holds the bank account and the cash-out orders paid in diamonds. Every
// opener adds it to its own screen and then raises the shop module's tab signal (OpenOn does both).
#include <string>
#include <vector>

#include "Stage/Scene.h"

namespace stage {
class Node;
namespace ui {
class Button;
class ListView;
class Text;
class TextBMFont;
class TextField;
class Widget;
}  // namespace ui
}  // namespace stage
struct VMallGoods;
struct VVipLevelTemplate;
struct VBankExchangeRecord;

class VMallView : public stage::Layer {
public:
    static constexpr const char* kSceneFile = "csb/shop.csb";
    static constexpr const char* kName = "VMallView";
    // The tab numbers every opener uses; any other value selects the goods.
    static constexpr int kTabGoods = 1;
    static constexpr int kTabExchange = 2;
    static constexpr int kTabBank = 3;
    static constexpr long long kMaxStepQuantity = 999;  // the plus button stops here

    static VMallView* create();
    bool init() override;
    ~VMallView() override;

    // A new shop added to `parent`, then the tab signal raised with `tab`; null when the set-up
    // failed (nothing is raised then).
    static VMallView* OpenOn(stage::Node* parent, int tab);

    void OnChangeMallTab(int tab);
    void GetGoodsList(int);

    // "Images/<name>.png" for a plain picture name; empty for a name that would point elsewhere
    // (a folder separator or "..") or an empty one.
    static std::string GoodsIconPath(const std::string& iconName);
    // The leading number of a typed text as a 64-bit value (0 when there is none; saturated at the
    // 64-bit limits).
    static long long FieldNumber(const std::string& text);
    // a x b, held at the 64-bit limits instead of wrapping.
    static long long SaturatedProduct(long long a, long long b);

private:
    VMallView();

    bool BindWidgets(stage::Node* root);

    void OnMallUpdate(const std::vector<VMallGoods>& goods);
    void OnExchangeUpdate(const std::vector<VVipLevelTemplate>&, int);
    void OnBankUpdate();
    void OnBankExchangeResponse(signed char result, const VBankExchangeRecord& record);
    void OnCancelBankExchangeResponse(const std::string& orderId);
    void OnPlayerDiamondUpdate(long long diamonds);

    void SelectTabButton(int tab);
    // The rate labels for `quantity` diamonds; unchanged without a template of the player's level.
    void ShowRates(long long quantity);
    void OnMinus();
    void OnPlus();
    void OnQuantityTyped();
    void OnExchange();

    stage::ui::Widget* MakeRecordRow(const VBankExchangeRecord& record);
    void SetAccountFieldsEnabled(bool on);
    // The localisation key of the first empty field (account, holder, e-mail), or null.
    const char* FirstEmptyAccountField() const;
    void OnAmend();
    void OnEmailTyped();
    void OnSave();
    void OnAmountTyped();
    void OnSubmit();
    void ShowRecords(bool records);

    stage::ui::Button* mTabs[3] = {};
    stage::ui::Widget* mRowTemplate = nullptr;
    stage::ui::ListView* mGoodsList = nullptr;
    stage::ui::Button* mExchangeButton = nullptr;
    stage::ui::Widget* mExchangePanel = nullptr;
    stage::ui::TextBMFont* mDiamondsLeft = nullptr;
    stage::ui::TextBMFont* mRate1 = nullptr;
    stage::ui::TextBMFont* mRate2 = nullptr;
    stage::ui::TextField* mQuantity = nullptr;
    stage::ui::Button* mMinus = nullptr;
    stage::ui::Button* mPlus = nullptr;
    stage::ui::Widget* mBankPanel = nullptr;
    stage::ui::Widget* mRecordTemplate = nullptr;
    stage::ui::ListView* mRecordList = nullptr;
    stage::ui::Widget* mBankForm = nullptr;
    stage::ui::Text* mMinimumText = nullptr;
    stage::ui::TextField* mHolderField = nullptr;
    stage::ui::TextField* mAccountField = nullptr;
    stage::ui::TextField* mEmailField = nullptr;
    stage::ui::Widget* mEmailCheck = nullptr;
    stage::ui::Text* mEmailValid = nullptr;
    stage::ui::Text* mEmailInvalid = nullptr;
    stage::ui::TextField* mAmountField = nullptr;
    stage::ui::Button* mAmend = nullptr;
    stage::ui::Button* mSave = nullptr;
    stage::ui::Button* mSubmit = nullptr;
    stage::ui::Button* mShowForm = nullptr;     // "Button_28"
    stage::ui::Button* mShowRecords = nullptr;  // "Button_27"
};
