/*
 * Runs the shop screen with its three tabs: goods for sale, the exchange of diamonds at the
 * player's VIP rate, and the bank form with its order records. BindWidgets() finds and checks the
 * scene's widgets first, and the later code uses them without further tests. Clicks and typing are
 * checked against the local player's diamonds and then sent to the mall module as requests.
 * Answers come back through the events that the constructor subscribes to, and those handlers
 * refill the lists and texts.
 */
#include "Lobby/VMallView.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>

#include "Core/VAudio.h"
#include "Core/VChipMath.h"
#include "Core/VDataTable.h"
#include "Core/VHelper.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Modules/VExtraModule.h"
#include "Modules/VHallModule.h"
#include "Modules/VMallModule.h"
#include "Platform/VDevice.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/UI/UI.h"
#include "UI/VMessageBox.h"
#include "UI/VWidget.h"

using namespace stage;

namespace {

constexpr const char* f = VMallView::kSceneFile;
// The cells of one goods row in display order. OnMallUpdate() splits the goods by three, so its
// divisor and this array must change together.
const char* const kCells[] = {"Image_item1", "Image_item2", "Image_item3"};
// Index i holds the button of tab i + 1; SelectTabButton() and the click handlers rely on the same
// shift.
const char* const kTabNames[] = {"Button_center", "Button_exchange", "Button_exchange_0"};

void OnClick(ui::Widget* widget, std::function<void()> handler) {
    widget->addClickEventListener([handler](Ref*) { handler(); });
}

void OnTyped(ui::TextField* field, std::function<void()> handler) {
    field->addEventListener([handler](Ref*, ui::TextField::EventType type) {
        // Only a change of the text counts; other events of the field, such as gaining focus, do
        // not reach the handler.
        if (type == ui::TextField::EventType::INSERT_TEXT ||
            type == ui::TextField::EventType::DELETE_BACKWARD)
            handler();
    });
}

void Box(const std::string& text) {
    VMessageBox::Show(text, VMessageBox::Single, nullptr);
}

std::string Text(const char* key) {
    return VLocalize::Inst()->GetText(key);
}

std::string MinimumTip() {
    // Filled from the module on each call, so the form's text and the refusal message show the
    // same current minimum.
    return VDataTable::FillPattern(Text("reexchange_num_min_tip"),
                                   VMallModule::Inst()->GetExchangeDiamondMin());
}

template <class T = Node>
T* Child(Node* parent, const char* name) {
    return VFindWidget<T>(parent, name, f);
}

}  // namespace

// Subscribing before init() means the answers to the requests sent there find a handler. Every
// Add() here uses this as its key and needs its Remove() in the destructor.
VMallView::VMallView() {
    VMallModule* m = VMallModule::Inst();
    m->mMallUpdateEvent.Add([this](const std::vector<VMallGoods>& goods) { OnMallUpdate(goods); }, this);
    m->mVipTemplateListEvent.Add(
        [this](const std::vector<VVipLevelTemplate>& list, int cost) { OnExchangeUpdate(list, cost); }, this);
    m->mBankInfoUpdateEvent.Add([this] { OnBankUpdate(); }, this);
    m->mBankExchangeResponseEvent.Add(
        [this](signed char result, const VBankExchangeRecord& record) {
            OnBankExchangeResponse(result, record);
        },
        this);
    m->mCancelBankExchangeResponseEvent.Add(
        [this](const std::string& id) { OnCancelBankExchangeResponse(id); }, this);
    m->mChangeMallTabEvent.Add([this](int tab) { OnChangeMallTab(tab); }, this);
    VHallModule::Inst()->mPlayerDiamondUpdateEvent.Add([this](long long d) { OnPlayerDiamondUpdate(d); },
                                                       this);
}

// The handlers capture a raw this, so one left behind would call into a deleted view. This also
// covers the view that create() deletes after a failed init().
VMallView::~VMallView() {
    VMallModule* m = VMallModule::Inst();
    m->mMallUpdateEvent.Remove(this);
    m->mVipTemplateListEvent.Remove(this);
    m->mBankInfoUpdateEvent.Remove(this);
    m->mBankExchangeResponseEvent.Remove(this);
    m->mCancelBankExchangeResponseEvent.Remove(this);
    m->mChangeMallTabEvent.Remove(this);
    VHallModule::Inst()->mPlayerDiamondUpdateEvent.Remove(this);
}

VMallView* VMallView::create() {
    auto* view = new (std::nothrow) VMallView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

VMallView* VMallView::OpenOn(Node* parent, int tab) {
    if (!parent) return nullptr;
    VMallView* view = create();
    if (!view) return nullptr;
    parent->addChild(view);
    // The new view is itself subscribed to this event since its constructor, so raising it selects
    // the tab through OnChangeMallTab(). It has to come after create(), or this view would miss
    // it.
    VMallModule::Inst()->mChangeMallTabEvent(tab);
    return view;
}

// ---- helpers ----

std::string VMallView::GoodsIconPath(const std::string& iconName) {
    // The name comes from the server: only a plain file name inside the pictures folder.
    if (iconName.empty() || iconName.find('/') != std::string::npos ||
        iconName.find('\\') != std::string::npos || iconName.find("..") != std::string::npos)
        return std::string();
    // "gem_1" becomes "Images/gem_1.png". A refused name gives an empty string instead, and
    // OnMallUpdate() then hides the icon.
    return "Images/" + iconName + ".png";
}

long long VMallView::FieldNumber(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    // No digits were read, as with "" or "abc", so the result is 0. Digits followed by other text
    // still count: "12abc" gives 12, and "-5" gives -5, so callers must handle zero and negative
    // values.
    if (end == text.c_str()) return 0;
    return n;  // ERANGE gives the limit in the number's direction
}

long long VMallView::SaturatedProduct(long long a, long long b) {
    return VChipMul(a, b);
}

// ---- set-up ----

bool VMallView::init() {
    if (!Layer::init()) return false;
    setName(kName);
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return false;
    addChild(root);
    // Everything below uses the bound widgets without null tests, so it must not run when the
    // binding failed.
    if (!BindWidgets(root)) return false;

    // Exchange: the diamonds owned, a quantity of 1.
    mDiamondsLeft->setString(std::to_string(VLocalPlayer::Inst()->GetDiamond()));
    mQuantity->setString("1");
    mQuantity->setTextHorizontalAlignment(TextHAlignment::CENTER);
    // The quantity starts at its lowest value, so there is nothing to step down to.
    mMinus->setEnabled(false);

    // Tabs: the goods are shown first.
    SelectTabButton(kTabGoods);
    mExchangePanel->setVisible(false);
    mBankPanel->setVisible(false);

    // Bank.
    SetAccountFieldsEnabled(false);
    mEmailCheck->setVisible(false);
    mShowForm->setVisible(false);
    mRecordList->setVisible(false);

    // The answer reaches OnBankUpdate(), which fills the form or hides the bank tab.
    VMallModule::Inst()->RequestBankInfo();
    GetGoodsList(1);
    return true;
}

// Finds every widget first and attaches handlers only once the required ones are known to exist. A
// false result makes init() fail, so a view that create() returns has them all.
bool VMallView::BindWidgets(Node* root) {
    auto* panelRoot = Child<ui::Layout>(root, "Panel_root");
    auto* center = Child<ui::Layout>(panelRoot, "Panel_center");
    auto* close = Child<ui::Button>(center, "Button_4");
    for (int i = 0; i < 3; ++i) mTabs[i] = Child<ui::Button>(center, kTabNames[i]);
    // Both captions of each tab are checked here because SelectTabButton() uses them without a
    // null test.
    bool tabsOk = true;
    for (ui::Button* tab : mTabs)
        tabsOk = tabsOk && tab && Child<ui::TextBMFont>(tab, "BitmapLabel_s") &&
                 Child<ui::TextBMFont>(tab, "BitmapLabel_n");
    Child(center, "Panel_cell");
    mRowTemplate = Child<ui::Widget>(center, "Panel_cell_diamond");
    // OnMallUpdate() casts these children of each cloned cell with static_cast, so their presence
    // and type are settled here on the template.
    bool cellsOk = mRowTemplate != nullptr;
    for (const char* cell : kCells) {
        Node* c = Child<ui::Widget>(mRowTemplate, cell);
        cellsOk = cellsOk && c && Child<ui::Text>(c, "Label_cost") && Child<ui::ImageView>(c, "Image_icon") &&
                  Child<ui::TextBMFont>(c, "BitmapFontLabel") && Child<ui::Text>(c, "Label_item_name");
    }
    mGoodsList = Child<ui::ListView>(center, "ListView_1");
    Child(center, "nd_popup_buy");

    mExchangePanel = Child<ui::Widget>(center, "exchange_gifts");
    mExchangeButton = Child<ui::Button>(mExchangePanel, "Button_1");
    mDiamondsLeft = Child<ui::TextBMFont>(mExchangePanel, "Label_left_num");
    mRate1 =
        Child<ui::TextBMFont>(Child(Child(mExchangePanel, "Panel_chips_1"), "Image_num_bg"), "Label_num");
    mRate2 =
        Child<ui::TextBMFont>(Child(Child(mExchangePanel, "Panel_chips_2"), "Image_num_bg"), "Label_num");
    Node* quantity = Child(mExchangePanel, "Panel_diamond");
    mQuantity = Child<ui::TextField>(quantity, "Label_num");
    mMinus = Child<ui::Button>(quantity, "Button_minus");
    mPlus = Child<ui::Button>(quantity, "Button_plus");

    mBankPanel = Child<ui::Widget>(center, "bank");
    mRecordTemplate = Child<ui::Widget>(mBankPanel, "Panel_2");
    Node* recordCard = Child(mRecordTemplate, "Image_31");
    // MakeRecordRow() relies on this check in the same way when it casts the children of a cloned
    // record row.
    const bool recordOk =
        Child<ui::Text>(mRecordTemplate, "time") && Child<ui::Text>(recordCard, "Text_27") &&
        Child<ui::Text>(recordCard, "Text_27_0") && Child<ui::Text>(recordCard, "UNDERWAY") &&
        Child<ui::Button>(recordCard, "Button_8");
    mRecordList = Child<ui::ListView>(mBankPanel, "ListView_2");
    mBankForm = Child<ui::Widget>(mBankPanel, "Panel_1");
    mMinimumText = Child<ui::Text>(mBankForm, "Text_7");
    auto* help = Child<ui::Button>(mBankForm, "Button_5");
    mAmend = Child<ui::Button>(mBankForm, "amend");
    mSave = Child<ui::Button>(mBankForm, "save");
    mSubmit = Child<ui::Button>(mBankForm, "SUBMIT");
    mHolderField = Child<ui::TextField>(Child(mBankForm, "Image_14"), "TextField_1");
    mAccountField = Child<ui::TextField>(Child(mBankForm, "Image_14_0"), "TextField_2");
    mEmailField = Child<ui::TextField>(Child(mBankForm, "Image_14_0_0"), "TextField_10");
    mEmailCheck = Child<ui::Widget>(mBankForm, "Image_8");
    mEmailValid = Child<ui::Text>(mEmailCheck, "Text_4");
    mEmailInvalid = Child<ui::Text>(mEmailCheck, "Text_3");
    mAmountField = Child<ui::TextField>(Child(mBankForm, "Image_10"), "TextField_11");
    mShowForm = Child<ui::Button>(mBankPanel, "Button_28");
    mShowRecords = Child<ui::Button>(mBankPanel, "Button_27");

    const bool ok = panelRoot && close && tabsOk && cellsOk && mGoodsList && mExchangeButton &&
                    mDiamondsLeft && mRate1 && mRate2 && mQuantity && mMinus && mPlus && recordOk &&
                    mRecordList && mMinimumText && help && mAmend && mSave && mSubmit && mHolderField &&
                    mAccountField && mEmailField && mEmailValid && mEmailInvalid && mAmountField &&
                    mShowForm && mShowRecords;
    if (!ok) return false;

    mGoodsList->setScrollBarEnabled(false);
    mRecordList->setScrollBarEnabled(false);

    // Shared by the close button and the root panel. Removal comes last because it can destroy the
    // view.
    auto closeShop = [this] {
        VAudio::PlayClickedEffect();
        removeFromParent();
    };
    OnClick(panelRoot, closeShop);
    OnClick(close, closeShop);
    for (int i = 0; i < 3; ++i)
        OnClick(mTabs[i], [this, i] {
            VAudio::PlayClickedEffect();
            OnChangeMallTab(i + 1);
        });

    OnClick(mMinus, [this] { OnMinus(); });
    OnClick(mPlus, [this] { OnPlus(); });
    OnTyped(mQuantity, [this] { OnQuantityTyped(); });
    OnClick(mExchangeButton, [this] { OnExchange(); });

    help->setVisible(false);
    OnClick(help, [] {
        VAudio::PlayClickedEffect();
        VExtraModule::Inst()->SetHelpPageName("bank_help");
        VExtraModule::Inst()->OpenHelpView();
    });
    OnClick(mAmend, [this] { OnAmend(); });
    OnClick(mSave, [this] { OnSave(); });
    OnClick(mSubmit, [this] { OnSubmit(); });
    OnTyped(mEmailField, [this] { OnEmailTyped(); });
    OnTyped(mAmountField, [this] { OnAmountTyped(); });
    OnClick(mShowRecords, [this] {
        VAudio::PlayClickedEffect();
        ShowRecords(true);
    });
    OnClick(mShowForm, [this] {
        VAudio::PlayClickedEffect();
        ShowRecords(false);
    });
    return true;
}

// ---- tabs ----

void VMallView::SelectTabButton(int tab) {
    for (int i = 0; i < 3; ++i) {
        // For tab 2 only index 1 matches: that button is disabled, so it cannot be clicked again
        // while shown, and displays BitmapLabel_s. The other two are enabled and display
        // BitmapLabel_n.
        const bool chosen = i + 1 == tab;
        mTabs[i]->setEnabled(!chosen);
        mTabs[i]->getChildByName("BitmapLabel_s")->setVisible(chosen);
        mTabs[i]->getChildByName("BitmapLabel_n")->setVisible(!chosen);
    }
}

void VMallView::OnChangeMallTab(int tab) {
    // An unknown tab number falls back to the goods, so the index arithmetic on the buttons only
    // meets known tabs.
    if (tab != kTabExchange && tab != kTabBank) tab = kTabGoods;
    SelectTabButton(tab);
    switch (tab) {
        case kTabExchange:
            mGoodsList->setVisible(false);
            mExchangePanel->setVisible(true);
            mBankPanel->setVisible(false);
            // The rates depend on the VIP template list, so it is requested on each visit;
            // OnExchangeUpdate() shows them when it arrives.
            VMallModule::Inst()->RequestVipTemplateList();
            break;
        case kTabBank:
            mGoodsList->setVisible(false);
            mBankPanel->setVisible(true);
            mExchangePanel->setVisible(false);
            // The bank tab opens on the form, with the records hidden.
            mBankForm->setVisible(true);
            mRecordList->setVisible(false);
            // Asking again on each visit lets OnBankUpdate() rebuild the account fields and
            // records from the module's current data.
            VMallModule::Inst()->RequestBankInfo();
            break;
        default:
            mGoodsList->setVisible(true);
            mExchangePanel->setVisible(false);
            mBankPanel->setVisible(false);
            GetGoodsList(1);
            break;
    }
}

void VMallView::GetGoodsList(int) {
    VMallModule::Inst()->RequestMall();
}

// ---- goods ----

void VMallView::OnMallUpdate(const std::vector<VMallGoods>& goods) {
    // Rows are found by position below, so old ones must be gone first; otherwise i / 3 would
    // point at a row of the previous list.
    mGoodsList->removeAllItems();
    // One copy of the list for every cell's click.
    auto shared = std::make_shared<const std::vector<VMallGoods>>(goods);
    const std::string money = Text("money_sign");
    for (size_t i = 0; i < goods.size(); ++i) {
        // Every third item starts a new row. Item 4 goes to row 1, cell "Image_item2", and seven
        // goods need three rows, the last with one item.
        if (i % 3 == 0) {
            ui::Widget* row = mRowTemplate->clone();
            if (!row) return;
            row->setVisible(true);
            mGoodsList->pushBackCustomItem(row);
        }
        ui::Widget* row = mGoodsList->getItem(static_cast<long>(i / 3));
        auto* cell = row ? dynamic_cast<ui::Widget*>(row->getChildByName(kCells[i % 3])) : nullptr;
        if (!cell) continue;
        // Only cells that receive an item are switched on here; the spare cells of the last row
        // keep the template's state.
        cell->setVisible(true);
        cell->setEnabled(true);
        // The tag is the index in the whole list, not in the row, because the click handler uses
        // it on the shared copy.
        cell->setTag(static_cast<int>(i));

        const VMallGoods& item = goods[i];
        static_cast<ui::Text*>(cell->getChildByName("Label_cost"))->setString(money + item.PriceText);
        auto* icon = static_cast<ui::ImageView*>(cell->getChildByName("Image_icon"));
        const std::string picture = GoodsIconPath(item.IconName);
        // A refused or empty icon name hides the picture, so the template's own image is not shown
        // for the item.
        icon->setVisible(!picture.empty());
        if (!picture.empty()) icon->loadTexture(picture);
        static_cast<ui::TextBMFont*>(cell->getChildByName("BitmapFontLabel"))->setString(item.Title);
        static_cast<ui::Text*>(cell->getChildByName("Label_item_name"))
            ->setString(std::to_string(item.Amount));

        cell->addClickEventListener([shared](Ref* sender) {
            VAudio::PlayClickedEffect();
            const int index = static_cast<Node*>(sender)->getTag();
            if (index < 0 || static_cast<size_t>(index) >= shared->size()) return;
            // The purchase is requested only while Google Play services are available; otherwise
            // the player gets a message and nothing is sent.
            if (VDevice::GetGooglePlayServiceAvailable())
                VMallModule::Inst()->RequestMallBuy((*shared)[static_cast<size_t>(index)].ProductId, 1);
            else
                Box(Text("googlepay_server_on"));
        });
    }
}

// ---- exchange ----

void VMallView::OnExchangeUpdate(const std::vector<VVipLevelTemplate>&, int) {
    ShowRates(1);
}

void VMallView::ShowRates(long long quantity) {
    const VVipLevelTemplate* tpl =
        VMallModule::Inst()->GetVipLevelTemplateByLevel(VLocalPlayer::Inst()->GetVipLevel());
    // Without a template for the player's VIP level both texts keep their last content.
    if (!tpl) return;
    // The rate applies per diamond: an ExchangeRate of 100 with a quantity of 3 passes 300 to the
    // chip formatter.
    mRate1->setString(VHelper::GetChipNumShow(SaturatedProduct(tpl->ExchangeRate, quantity)));
    mRate2->setString(VHelper::GetChipNumShow(SaturatedProduct(tpl->ExchangeBonus, quantity)));
}

void VMallView::OnMinus() {
    VAudio::PlayClickedEffect();
    const long long n = FieldNumber(mQuantity->getString());
    long long q = 1;
    // The test is on the value before the step: 3 becomes 2 and the button stays on, while 2
    // becomes 1 and turns it off. An empty field reads as 0 and also ends at 1.
    if (n <= 2) {
        mMinus->setEnabled(false);
    } else {
        q = n - 1;
    }
    // After a step down there is room to go up again, so a plus button that OnPlus() turned off at
    // the limit comes back.
    mPlus->setEnabled(true);
    mQuantity->setString(std::to_string(q));
    ShowRates(q);
}

void VMallView::OnPlus() {
    VAudio::PlayClickedEffect();
    const long long n = FieldNumber(mQuantity->getString());
    long long q = kMaxStepQuantity;
    // Mirrors OnMinus() at the upper end: one below kMaxStepQuantity steps onto the limit and
    // turns the button off. A larger typed number is pulled down to the limit.
    if (n >= kMaxStepQuantity - 1) {
        mPlus->setEnabled(false);
    } else {
        q = n + 1;
    }
    mMinus->setEnabled(true);
    mQuantity->setString(std::to_string(q));
    ShowRates(q);
}

void VMallView::OnQuantityTyped() {
    long long q = FieldNumber(mQuantity->getString());
    if (q > 1) {
        mMinus->setEnabled(true);
    } else {
        // Empty, zero, negative and non-numeric input all become 1, and the field is rewritten to
        // match. Deleting the last digit of "5" therefore leaves "1" in the field.
        q = 1;
        mMinus->setEnabled(false);
        mQuantity->setString("1");
    }
    ShowRates(q);
}

void VMallView::OnExchange() {
    VAudio::PlayClickedEffect();
    const long long q = FieldNumber(mQuantity->getString());
    // Having exactly the needed amount is enough: 5 diamonds allow a quantity of 5.
    if (VLocalPlayer::Inst()->GetDiamond() < q) {
        // The box can outlive the shop, so its callback holds a counted reference that keeps the
        // view's memory valid until the box is answered.
        RefPtr<VMallView> keep(this);
        VMessageBox::Show(Text("buy_diamond_tip"), VMessageBox::Both, [keep](bool yes) {
            // A view without a parent has already been closed, so the answer is then ignored.
            if (yes && keep->getParent()) keep->OnChangeMallTab(kTabGoods);
        });
        return;
    }
    VMallModule::Inst()->RequestExchange(q);
}

void VMallView::OnPlayerDiamondUpdate(long long diamonds) {
    // Only the displayed balance follows this event; the checks in OnExchange() and OnSubmit()
    // read the local player again at the time of the click.
    mDiamondsLeft->setString(std::to_string(diamonds));
}

// ---- bank ----

void VMallView::SetAccountFieldsEnabled(bool on) {
    mHolderField->setEnabled(on);
    mAccountField->setEnabled(on);
    mEmailField->setEnabled(on);
}

void VMallView::OnBankUpdate() {
    VMallModule* m = VMallModule::Inst();
    if (!m->GetEnabledBankExchange()) {
        // With bank exchange switched off, the tab button disappears and the form and records are
        // left untouched.
        mTabs[kTabBank - 1]->setVisible(false);
        return;
    }
    const VBankAccountInfo& account = m->GetBankAccountInfo();
    mAccountField->setString(account.Account);
    mHolderField->setString(account.Name);
    mEmailField->setString(account.Email);
    mMinimumText->setString(MinimumTip());
    // The module's full record list is added again below, so keeping the old rows would show each
    // order twice.
    mRecordList->removeAllItems();
    const std::vector<VBankExchangeRecord> records = m->GetBankExchangeRecord();
    for (const VBankExchangeRecord& record : records)
        if (ui::Widget* row = MakeRecordRow(record)) mRecordList->pushBackCustomItem(row);
}

ui::Widget* VMallView::MakeRecordRow(const VBankExchangeRecord& record) {
    // The row is returned unattached for the caller to place: OnBankUpdate() appends it, while a
    // new order is inserted at the top. Both callers skip a null row.
    ui::Widget* row = mRecordTemplate->clone();
    if (!row) return nullptr;
    row->setVisible(true);
    static_cast<ui::Text*>(row->getChildByName("time"))->setString(VHelper::DateTime(record.Time));
    Node* card = row->getChildByName("Image_31");
    auto* orderText = static_cast<ui::Text*>(card->getChildByName("Text_27"));
    // This text doubles as the row's key: the cancel button sends it and
    // OnCancelBankExchangeResponse() searches for it, so it must stay the bare order id without
    // any decoration.
    orderText->setString(record.OrderId);
    static_cast<ui::Text*>(card->getChildByName("Text_27_0"))->setString(std::to_string(record.Amount));
    // Status 2 looks up "reexchange_order_sratic_2"; a status outside 0 to 3 has no key and keeps
    // the template's text.
    if (record.Status >= 0 && record.Status <= 3) {
        const std::string key = "reexchange_order_sratic_" + std::to_string(record.Status);
        static_cast<ui::Text*>(card->getChildByName("UNDERWAY"))->setString(Text(key.c_str()));
    }
    auto* cancel = static_cast<ui::Button*>(card->getChildByName("Button_8"));
    // An order can be cancelled only while its status is 0.
    cancel->setVisible(record.Status == 0);
    // The raw pointer is to a sibling of the button under the same card, so the text is there for
    // as long as the button can be clicked.
    cancel->addClickEventListener([orderText](Ref*) {
        VAudio::PlayClickedEffect();
        VMallModule::Inst()->RequestCancelBankExchange(orderText->getString());
    });
    return row;
}

const char* VMallView::FirstEmptyAccountField() const {
    // Returns the text key for the first gap, or null when all three fields are filled, so the
    // player is told about one field at a time. With the account and the email both empty, the
    // account is named first.
    if (mAccountField->getString().empty()) return "entry_pay_account";
    if (mHolderField->getString().empty()) return "entry_pay_account_name";
    if (mEmailField->getString().empty()) return "entry_pay_emil";
    return nullptr;
}

void VMallView::OnAmend() {
    VAudio::PlayClickedEffect();
    // Unlocks the fields and swaps the amend button for the save button; OnSave() reverses both.
    // The old email verdict is hidden until the email is edited.
    SetAccountFieldsEnabled(true);
    mAmend->setVisible(false);
    mSave->setVisible(true);
    mEmailCheck->setVisible(false);
}

void VMallView::OnEmailTyped() {
    mEmailCheck->setVisible(true);
    const bool valid = VHelper::IsValidEmail(mEmailField->getString().c_str());
    mEmailValid->setVisible(valid);
    mEmailInvalid->setVisible(!valid);
    // The save button itself enforces the email format, since OnSave() only tests the fields for
    // being empty.
    mSave->setEnabled(valid);
}

void VMallView::OnSave() {
    VAudio::PlayClickedEffect();
    // Returning here leaves the fields open and the save button visible, so the player can
    // complete the entry.
    if (const char* missing = FirstEmptyAccountField()) {
        Box(Text(missing));
        return;
    }
    VMallModule::Inst()->RequestChangeBankAccountInfo(mAccountField->getString(), mHolderField->getString(),
                                                      mEmailField->getString());
    // The form locks as soon as the request is sent, without waiting for an answer.
    SetAccountFieldsEnabled(false);
    mAmend->setVisible(true);
    mSave->setVisible(false);
}

void VMallView::OnAmountTyped() {
    long long amount = FieldNumber(mAmountField->getString());
    const long long diamonds = VLocalPlayer::Inst()->GetDiamond();
    // With 50 diamonds, "80" is rewritten to "50" and "0" to "1"; a number within the range stays
    // as typed.
    if (amount < 1)
        amount = 1;
    else if (amount > diamonds)
        amount = diamonds;
    mAmountField->setString(std::to_string(amount));
}

void VMallView::OnSubmit() {
    VAudio::PlayClickedEffect();
    const char* missing = FirstEmptyAccountField();
    // The account fields take precedence; a missing amount is reported only when all three are
    // filled.
    if (!missing && mAmountField->getString().empty()) missing = "entry_reexchange_num";
    if (missing) {
        Box(Text(missing));
        return;
    }
    const long long amount = FieldNumber(mAmountField->getString());
    // The balance is tested again because it can change after the amount was typed. The minimum
    // amount is not tested here; result 3 in OnBankExchangeResponse() reports it.
    if (VLocalPlayer::Inst()->GetDiamond() >= amount)
        VMallModule::Inst()->RequestBankExchange(amount);
    else
        Box(Text("exchange_no_diamond"));
}

void VMallView::ShowRecords(bool records) {
    // The form and the records are never shown together, and only the button leading to the other
    // one is visible.
    mShowForm->setVisible(records);
    mShowRecords->setVisible(!records);
    mRecordList->setVisible(records);
    mBankForm->setVisible(!records);
}

void VMallView::OnBankExchangeResponse(signed char result, const VBankExchangeRecord& record) {
    switch (result) {
        case 0:
            // An accepted order goes in at index 0, above the earlier ones, and the view switches
            // to the records so the player sees it.
            if (ui::Widget* row = MakeRecordRow(record)) mRecordList->insertCustomItem(row, 0);
            ShowRecords(true);
            break;
        case 2:
            Box(Text("exchange_no_diamond"));
            break;
        case 3:
            // The order was below the minimum, so the message names the amount required.
            Box(MinimumTip());
            break;
        // Other results change nothing on the screen.
        default:
            break;
    }
}

void VMallView::OnCancelBankExchangeResponse(const std::string& orderId) {
    // The search runs over a copy of the row list, and the function returns right after the
    // removal, so the shifted indexes are never used. An id that matches no row changes nothing.
    const std::vector<ui::Widget*> rows = mRecordList->getItems();
    for (size_t i = 0; i < rows.size(); ++i) {
        Node* card = rows[i]->getChildByName("Image_31");
        auto* order = card ? dynamic_cast<ui::Text*>(card->getChildByName("Text_27")) : nullptr;
        if (order && order->getString() == orderId) {
            mRecordList->removeItem(static_cast<long>(i));
            return;
        }
    }
}
