// The shop: the goods grid, the purchase button, the diamond exchange with 64-bit products and at
// its limits, the bank account and its cash-out orders, each answer's effect on the screen.
#include <climits>

#include "Core/VHelper.h"
#include "Packets/VPlayerPackets.h"
#include "Packets/VShopPackets.h"
#include "ScreensFixture.h"

namespace {

using stage::Node;
namespace ui = stage::ui;

// Node paths are relative to the shop view and end in a slash, so a child's name is appended
// directly. Each constant is built from an earlier one, so this order must be kept: within one
// source file such strings are initialised from top to bottom.
const std::string kCenter = "shop/Panel_root/Panel_center/";
const std::string kExchange = kCenter + "exchange_gifts/";
const std::string kBank = kCenter + "bank/";
const std::string kForm = kBank + "Panel_1/";

// The title is derived from the id and the price is fixed, so a test can work out the expected
// labels: id "p3" gives the title "T p3" and the price text "$1".
VMallGoods Goods(const std::string& id, const std::string& icon, int amount) {
    VMallGoods g;
    g.ProductId = id;
    g.Title = "T " + id;
    g.IconName = icon;
    g.Amount = amount;
    g.PriceText = "$1";
    return g;
}

// Every test starts with the shop open on the goods tab, its opening requests already read off and
// the loading node removed. Tests then play the server by calling the module's handlers or raising
// its events, and check the node tree and the names of the packets sent.
class Shop : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the code below would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        lobby = OpenLobby();
        ASSERT_NE(lobby, nullptr);
        shop = VMallView::OpenOn(lobby, VMallView::kTabGoods);
        ASSERT_NE(shop, nullptr);
        // Reading the sent packets also empties the list. This line therefore both checks the
        // opening requests, in order, and lets a test compare against only what its own steps
        // send.
        EXPECT_EQ(Sent(), (std::vector<std::string>{"CSPBankInfo", "CSPMall", "CSPMall"}));
        Unblock();
    }
    // Called after a step that sends a request, so that the loading node is gone before the next
    // click.
    static void Unblock() { RunningScene()->removeChildByName(VLoading::kName); }
    bool Click(const std::string& path) { return stage::test::click(shop, path); }
    ui::ListView* GoodsList() { return At<ui::ListView>(shop, kCenter + "ListView_1"); }
    ui::TextField* Quantity() { return At<ui::TextField>(shop, kExchange + "Panel_diamond/Label_num"); }
    // Panel 1 shows quantity times the exchange rate and panel 2 quantity times the bonus: with a
    // rate of 110, a bonus of 5 and quantity 1 they read "110" and "5".
    std::string Rate(int n) {
        return TextAt(shop, kExchange + "Panel_chips_" + std::to_string(n) + "/Image_num_bg/Label_num");
    }
    static void GiveVip(int level, int rate, int bonus) {
        SCPVipTemplateList list;
        VVipLevelTemplate t;
        t.Level = level;
        t.ExchangeRate = rate;
        t.ExchangeBonus = bonus;
        list.Templates.push_back(t);
        VMallModule::Inst()->HandleVipTemplateList(&list);
    }
    // The minimum of 100 set here is the number the tests expect in "At least 100 diamonds per
    // cash-out." Passing open as false makes the shop hide the bank tab's button.
    static void GiveBank(std::vector<VBankExchangeRecord> orders, bool open = true) {
        SCPBankInfo info;
        info.ExchangeOpen = open;
        info.MinExchange = 100;
        info.Account.Account = "DE99";
        info.Account.Name = "Guest";
        info.Account.Email = "g@example.org";
        info.Records = std::move(orders);
        VMallModule::Inst()->HandleBankInfoResponse(&info);
    }
    // Status 0 is an order that can still be cancelled, so its row shows the cancel button; status
    // 1 shows none. The time is fixed so that the row's date text can be compared.
    static VBankExchangeRecord Order(const std::string& id, long long amount, int status) {
        VBankExchangeRecord r;
        r.OrderId = id;
        r.Amount = amount;
        r.Time = 1700000000;
        r.Status = status;
        return r;
    }

    // Plain pointers into the node tree, which this class does not delete. Once the view has
    // closed, shop must be assigned again before it is used.
    VHallView* lobby = nullptr;
    VMallView* shop = nullptr;
};

TEST_F(Shop, SevenProductsFillTwoRowsAndOneCellOfTheThird) {
    std::vector<VMallGoods> goods;
    for (int i = 0; i < 7; ++i) goods.push_back(Goods("p" + std::to_string(i), "diamond_1", 60 + i));
    SCPMall answer;
    answer.Goods = goods;
    VMallModule::Inst()->HandleMall(&answer);
    ui::ListView* list = GoodsList();
    ASSERT_EQ(list->getItemCount(), 3u);
    const char* cells[] = {"Image_item1", "Image_item2", "Image_item3"};
    for (int i = 0; i < 9; ++i) {
        // Row is i / 3 and cell is i % 3: product 6 sits in the first cell of row 2, while 7 and 8
        // are the spare cells of that row, which exist but must be hidden.
        Node* cell = list->getItem(i / 3)->getChildByName(cells[i % 3]);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->isVisible(), i < 7) << i;
        if (i >= 7) continue;
        // The tag is the index in the whole goods list, not within the row, so the first cell of
        // row 2 carries 6.
        EXPECT_EQ(cell->getTag(), i);
        EXPECT_EQ(TextAt(cell, "Label_cost"), VLocalize::Inst()->GetText("money_sign") + "$1");
        EXPECT_EQ(TextAt(cell, "BitmapFontLabel"), "T p" + std::to_string(i));
        EXPECT_EQ(TextAt(cell, "Label_item_name"), std::to_string(60 + i));
        EXPECT_EQ(At<ui::ImageView>(cell, "Image_icon")->getRenderFile(), "Images/diamond_1.png");
    }
    // A second list replaces the rows.
    answer.Goods.resize(2);
    VMallModule::Inst()->HandleMall(&answer);
    // Two goods fit in one row. If the new rows were added to the old ones, the count would be 4.
    EXPECT_EQ(list->getItemCount(), 1u);
}

// The icon name from the answer becomes part of a file path, so slashes, backslashes and double
// dots are refused, as is an empty name. "x..y" shows that two dots in a row are enough, even
// without a separator.
TEST_F(Shop, AGoodsIconThatIsNotAPlainNameShowsNoPicture) {
    struct Case {
        const char* icon;
        bool shown;
    };
    const Case cases[] = {{"diamond_2", true}, {"../secret", false}, {"a/b", false}, {"a\\b", false},
                          {"..", false},       {"x..y", false},      {"", false},    {"/etc/passwd", false}};
    SCPMall answer;
    for (const Case& c : cases) answer.Goods.push_back(Goods("p", c.icon, 1));
    VMallModule::Inst()->HandleMall(&answer);
    for (size_t i = 0; i < answer.Goods.size(); ++i) {
        Node* cell = GoodsList()
                         ->getItem(static_cast<long>(i / 3))
                         ->getChildByName("Image_item" + std::to_string(i % 3 + 1));
        auto* icon = At<ui::ImageView>(cell, "Image_icon");
        EXPECT_EQ(icon->isVisible(), cases[i].shown) << cases[i].icon;
        if (!cases[i].shown) {
            // Hiding the picture is not enough: no file may have been set on it either.
            EXPECT_EQ(icon->getRenderFile(), "") << cases[i].icon;
        }
    }
    EXPECT_EQ(VMallView::GoodsIconPath("gold_1"), "Images/gold_1.png");
    EXPECT_EQ(VMallView::GoodsIconPath("../gold_1"), "");
}

TEST_F(Shop, ACellWithoutTheStoreServicesShowsTheBoxAndBuysNothing) {
    SCPMall answer;
    answer.Goods = {Goods("diamond_60", "diamond_1", 60), Goods("gold_1", "gold_1", 50000)};
    VMallModule::Inst()->HandleMall(&answer);
    // The second cell holds the second product, gold_1. The click must end in the message box,
    // before any packet goes out.
    ASSERT_TRUE(stage::test::click(GoodsList()->getItem(0), "Image_item2"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(BoxText(Boxes()[0]), VLocalize::Inst()->GetText("googlepay_server_on"));
    EXPECT_EQ(Sent(), std::vector<std::string>{});
}

TEST_F(Shop, TheTabsShowTheirPanelsAndAskForTheirData) {
    ASSERT_TRUE(Click(kCenter + "Button_exchange"));
    EXPECT_EQ(Sent(), std::vector<std::string>{"CSPVipTemplateList"});
    EXPECT_FALSE(Visible(shop, kCenter + "ListView_1"));
    EXPECT_TRUE(Visible(shop, kCenter + "exchange_gifts"));
    // The button of the open tab is disabled and shows its BitmapLabel_s child; the other tab's
    // button stays enabled with that label hidden.
    EXPECT_FALSE(At<ui::Button>(shop, kCenter + "Button_exchange")->isEnabled());
    EXPECT_TRUE(Visible(shop, kCenter + "Button_exchange/BitmapLabel_s"));
    EXPECT_FALSE(Visible(shop, kCenter + "Button_center/BitmapLabel_s"));
    EXPECT_TRUE(At<ui::Button>(shop, kCenter + "Button_center")->isEnabled());
    Unblock();
    ASSERT_TRUE(Click(kCenter + "Button_exchange_0"));
    EXPECT_EQ(Sent(), std::vector<std::string>{"CSPBankInfo"});
    EXPECT_TRUE(Visible(shop, kCenter + "bank"));
    EXPECT_TRUE(Visible(shop, kBank + "Panel_1"));
    // The bank opens on the account form, with the list of orders hidden behind it.
    EXPECT_FALSE(Visible(shop, kBank + "ListView_2"));
    EXPECT_FALSE(Visible(shop, kCenter + "exchange_gifts"));
    Unblock();
    ASSERT_TRUE(Click(kCenter + "Button_center"));
    EXPECT_EQ(Sent(), std::vector<std::string>{"CSPMall"});
    EXPECT_TRUE(Visible(shop, kCenter + "ListView_1"));
    EXPECT_FALSE(Visible(shop, kCenter + "bank"));
    // A closed bank hides its tab.
    GiveBank({}, false);
    EXPECT_FALSE(Visible(shop, kCenter + "Button_exchange_0"));
}

TEST_F(Shop, TheExchangeRatesUse64BitProducts) {
    // Both values fit in an int but double past it: 2 * INT_MAX is 4294967294, and 2 * (1 << 30)
    // is 2147483648, one more than INT_MAX. Quantity 2 is thus enough to expose a 32-bit product
    // in either panel.
    GiveVip(1, INT_MAX, 1 << 30);
    VMallModule::Inst()->mChangeMallTabEvent(VMallView::kTabExchange);
    // Discards the request made by the tab change, so that it does not turn up in a later check.
    Sent();
    Unblock();
    EXPECT_EQ(Rate(1), VHelper::GetChipNumShow(INT_MAX));
    // 3 by typing, then minus to 2: the product passes 32 bits.
    stage::test::typeInto(Quantity(), "3");
    ASSERT_EQ(Quantity()->getString(), "13");  // typed after the "1" already shown
    Quantity()->setString("3");
    ASSERT_TRUE(Click(kExchange + "Panel_diamond/Button_minus"));
    EXPECT_EQ(Quantity()->getString(), "2");
    EXPECT_EQ(Rate(1), VHelper::GetChipNumShow(2LL * INT_MAX));
    EXPECT_EQ(Rate(2), VHelper::GetChipNumShow(2LL << 30));
    ASSERT_TRUE(Click(kExchange + "Panel_diamond/Button_plus"));
    EXPECT_EQ(Rate(1), VHelper::GetChipNumShow(3LL * INT_MAX));
    // A typed quantity beyond any product saturates instead of wrapping.
    Quantity()->setString("");
    stage::test::typeInto(Quantity(), "99999999999999999999");
    // The 20 digits exceed LLONG_MAX, so the field reads as LLONG_MAX, and multiplying that by the
    // rate must stay there. The next lines check the parts alone: a negative factor saturates at
    // LLONG_MIN, and text without digits counts as 0.
    EXPECT_EQ(Rate(1), VHelper::GetChipNumShow(LLONG_MAX));
    EXPECT_EQ(VMallView::SaturatedProduct(LLONG_MAX, -2), LLONG_MIN);
    EXPECT_EQ(VMallView::FieldNumber("99999999999999999999"), LLONG_MAX);
    EXPECT_EQ(VMallView::FieldNumber("abc"), 0);
    // The diamond count takes all 64 bits.
    VHallModule::Inst()->mPlayerDiamondUpdateEvent(6000000000LL);
    EXPECT_EQ(TextAt(shop, kExchange + "Label_left_num"), "6000000000");
}

TEST_F(Shop, TheQuantityStaysBetweenOneAnd999WithTheButtonsAndTypingHasNoTop) {
    GiveVip(1, 110, 5);
    VMallModule::Inst()->mChangeMallTabEvent(VMallView::kTabExchange);
    Sent();
    Unblock();
    auto* minus = At<ui::Button>(shop, kExchange + "Panel_diamond/Button_minus");
    auto* plus = At<ui::Button>(shop, kExchange + "Panel_diamond/Button_plus");
    EXPECT_FALSE(minus->isEnabled());
    EXPECT_EQ(Rate(1), "110");
    EXPECT_EQ(Rate(2), "5");
    // Starting at 997 gives one step that leaves plus enabled (998) and one that reaches the limit
    // and disables it (999).
    Quantity()->setString("997");
    ASSERT_TRUE(Click(kExchange + "Panel_diamond/Button_plus"));
    EXPECT_EQ(Quantity()->getString(), "998");
    EXPECT_TRUE(plus->isEnabled());
    ASSERT_TRUE(Click(kExchange + "Panel_diamond/Button_plus"));
    EXPECT_EQ(Quantity()->getString(), "999");
    EXPECT_FALSE(plus->isEnabled());
    EXPECT_TRUE(minus->isEnabled());
    Quantity()->setString("2");
    ASSERT_TRUE(Click(kExchange + "Panel_diamond/Button_minus"));
    EXPECT_EQ(Quantity()->getString(), "1");
    EXPECT_FALSE(minus->isEnabled());
    EXPECT_TRUE(plus->isEnabled());
    // Typing: below 1 becomes 1; 5000 stays and is used.
    Quantity()->setString("");
    // Setting the text from code does not trigger the correction to 1, but typing does. Otherwise
    // the cleared field would already hold "1" and the typed "0" would make "10".
    stage::test::typeInto(Quantity(), "0");
    EXPECT_EQ(Quantity()->getString(), "1");
    // Erasing the only digit leaves an empty field, which counts as below 1 and is filled with "1"
    // again.
    stage::test::eraseChars(Quantity(), 1);
    EXPECT_EQ(Quantity()->getString(), "1");
    Quantity()->setString("");
    stage::test::typeInto(Quantity(), "5000");
    EXPECT_EQ(Quantity()->getString(), "5000");
    EXPECT_TRUE(minus->isEnabled());
    // 5000 * 110 = 550000: the typed quantity is used in full, although the plus button stops at
    // 999.
    EXPECT_EQ(Rate(1), VHelper::GetChipNumShow(550000));
}

TEST_F(Shop, AnExchangeOfAllTheDiamondsIsSentAndOneMoreOffersTheGoods) {
    VMallModule::Inst()->mChangeMallTabEvent(VMallView::kTabExchange);
    Sent();
    Unblock();
    // The test player owns 500 diamonds, so 500 is the largest exchange that is sent and 501 the
    // first that is not.
    Quantity()->setString("500");
    ASSERT_TRUE(Click(kExchange + "Button_1"));
    EXPECT_EQ(Sent(), std::vector<std::string>{"CSPExchange"});
    Unblock();
    Quantity()->setString("501");
    ASSERT_TRUE(Click(kExchange + "Button_1"));
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(BoxText(Boxes()[0]), VLocalize::Inst()->GetText("buy_diamond_tip"));
    // Accepting the offer switches to the goods tab, which asks for the goods again, hence the
    // CSPMall.
    AnswerBox(Boxes()[0], true);
    EXPECT_EQ(Sent(), std::vector<std::string>{"CSPMall"});
    EXPECT_TRUE(Visible(shop, kCenter + "ListView_1"));
    EXPECT_FALSE(Visible(shop, kCenter + "exchange_gifts"));
}

TEST_F(Shop, TheBankShowsTheAccountAndOrdersAndTakesNewOnesAtTheTop) {
    VMallModule::Inst()->mChangeMallTabEvent(VMallView::kTabBank);
    Sent();
    Unblock();
    GiveBank({Order("B1", 200, 1), Order("B2", 7000000000LL, 0)});
    EXPECT_EQ(TextAt(shop, kForm + "Image_14_0/TextField_2"), "DE99");
    EXPECT_EQ(TextAt(shop, kForm + "Image_14/TextField_1"), "Guest");
    EXPECT_EQ(TextAt(shop, kForm + "Image_14_0_0/TextField_10"), "g@example.org");
    EXPECT_EQ(TextAt(shop, kForm + "Text_7"), "At least 100 diamonds per cash-out.");
    // The same list object is kept through the whole test; orders are added to it and removed from
    // it, so the pointer stays usable.
    auto* records = At<ui::ListView>(shop, kBank + "ListView_2");
    ASSERT_EQ(records->getItemCount(), 2u);
    // 7000000000 does not fit in 32 bits, so a narrowed amount would show a different number.
    EXPECT_EQ(TextAt(records->getItem(1), "Image_31/Text_27_0"), "7000000000");
    EXPECT_EQ(TextAt(records->getItem(1), "Image_31/UNDERWAY"),
              VLocalize::Inst()->GetText("reexchange_order_sratic_0"));
    EXPECT_EQ(TextAt(records->getItem(0), "time"), VHelper::DateTime(1700000000));
    EXPECT_FALSE(Visible(records->getItem(0), "Image_31/Button_8"));
    EXPECT_TRUE(Visible(records->getItem(1), "Image_31/Button_8"));

    // Button_27 switches from the form to the orders and Button_28 switches back.
    ASSERT_TRUE(Click(kBank + "Button_27"));
    EXPECT_TRUE(records->isVisible());
    EXPECT_FALSE(Visible(shop, kBank + "Panel_1"));
    ASSERT_TRUE(stage::test::click(records->getItem(1), "Image_31/Button_8"));
    EXPECT_EQ(Sent(), std::vector<std::string>{"CSPCancelBankExchange"});
    Unblock();
    // The click only sends the request. The answer names the order by its id, and that picks the
    // row to remove: B2 goes and B1 is left.
    VMallModule::Inst()->mCancelBankExchangeResponseEvent("B2");
    ASSERT_EQ(records->getItemCount(), 1u);
    EXPECT_EQ(TextAt(records->getItem(0), "Image_31/Text_27"), "B1");
    ASSERT_TRUE(Click(kBank + "Button_28"));
    EXPECT_FALSE(records->isVisible());
    EXPECT_TRUE(Visible(shop, kBank + "Panel_1"));

    // A new order goes on top with its cancel button; the records are shown.
    VMallModule::Inst()->mBankExchangeResponseEvent(0, Order("B3", 300, 0));
    ASSERT_EQ(records->getItemCount(), 2u);
    EXPECT_EQ(TextAt(records->getItem(0), "Image_31/Text_27"), "B3");
    EXPECT_TRUE(Visible(records->getItem(0), "Image_31/Button_8"));
    EXPECT_TRUE(records->isVisible());
    EXPECT_TRUE(Visible(shop, kBank + "Button_28"));
    EXPECT_FALSE(Visible(shop, kBank + "Button_27"));
    // A result other than 0 brings no order: the box quotes the minimum from the earlier bank
    // answer, and the list stays at two rows.
    VMallModule::Inst()->mBankExchangeResponseEvent(3, VBankExchangeRecord());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(BoxText(Boxes()[0]), "At least 100 diamonds per cash-out.");
    EXPECT_EQ(records->getItemCount(), 2u);
}

TEST_F(Shop, TheAccountFormChecksTheAddressAndTheFieldsBeforeSending) {
    VMallModule::Inst()->mChangeMallTabEvent(VMallView::kTabBank);
    Sent();
    Unblock();
    auto* account = At<ui::TextField>(shop, kForm + "Image_14_0/TextField_2");
    auto* holder = At<ui::TextField>(shop, kForm + "Image_14/TextField_1");
    auto* email = At<ui::TextField>(shop, kForm + "Image_14_0_0/TextField_10");
    auto* amount = At<ui::TextField>(shop, kForm + "Image_10/TextField_11");
    auto* save = At<ui::Button>(shop, kForm + "save");
    // No bank answer is given in this test, so the fields start empty, and they are locked until
    // the amend button is clicked.
    EXPECT_FALSE(account->isEnabled());
    ASSERT_TRUE(Click(kForm + "amend"));
    EXPECT_TRUE(account->isEnabled());
    EXPECT_TRUE(save->isVisible());
    EXPECT_FALSE(Visible(shop, kForm + "amend"));

    // The address is checked while it is typed: a bad one shows Text_3 and disables save, a good
    // one shows Text_4 and enables it again.
    stage::test::typeInto(email, "not-an-address");
    EXPECT_TRUE(Visible(shop, kForm + "Image_8"));
    EXPECT_TRUE(Visible(shop, kForm + "Image_8/Text_3"));
    EXPECT_FALSE(save->isEnabled());
    email->setString("");
    stage::test::typeInto(email, "g@example.org");
    EXPECT_TRUE(Visible(shop, kForm + "Image_8/Text_4"));
    EXPECT_FALSE(Visible(shop, kForm + "Image_8/Text_3"));
    EXPECT_TRUE(save->isEnabled());

    // The first empty field is named: account, then holder.
    ASSERT_TRUE(Click(kForm + "save"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(BoxText(Boxes()[0]), VLocalize::Inst()->GetText("entry_pay_account"));
    // The box is removed so that the next one is again the first in Boxes().
    Boxes()[0]->removeFromParent();
    account->setString("DE99");
    ASSERT_TRUE(Click(kForm + "save"));
    EXPECT_EQ(BoxText(Boxes()[0]), VLocalize::Inst()->GetText("entry_pay_account_name"));
    Boxes()[0]->removeFromParent();
    holder->setString("Guest");
    ASSERT_TRUE(Click(kForm + "save"));
    EXPECT_EQ(Sent(), std::vector<std::string>{"CSPChangeBankAccountInfo"});
    Unblock();
    // The form locks again as soon as the change is sent; no answer has been handed in at this
    // point.
    EXPECT_FALSE(account->isEnabled());
    EXPECT_FALSE(save->isVisible());

    // The amount: at least 1, at most the diamonds owned; empty asks for it.
    ASSERT_TRUE(Click(kForm + "SUBMIT"));
    EXPECT_EQ(BoxText(Boxes()[0]), VLocalize::Inst()->GetText("entry_reexchange_num"));
    Boxes()[0]->removeFromParent();
    stage::test::typeInto(amount, "0");
    EXPECT_EQ(amount->getString(), "1");
    amount->setString("");
    stage::test::typeInto(amount, "900");
    // Typing is capped at the diamonds owned, so 900 becomes 500.
    EXPECT_EQ(amount->getString(), "500");
    ASSERT_TRUE(Click(kForm + "SUBMIT"));
    EXPECT_EQ(Sent(), std::vector<std::string>{"CSPBankExchange"});
    Unblock();
    // The balance drops after 500 was accepted in the field. Submitting must compare with the
    // current balance again, since the cap applied during typing no longer holds.
    VLocalPlayer::Inst()->SetDiamond(100);
    ASSERT_TRUE(Click(kForm + "SUBMIT"));
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    EXPECT_EQ(BoxText(Boxes()[0]), VLocalize::Inst()->GetText("exchange_no_diamond"));
}

TEST_F(Shop, TheCloseButtonAndTheOutsideCloseItAndItLeavesNoListener) {
    // Counted while the shop is open, so its own listener is included and closing must bring the
    // number down by one. A listener left behind would be called for a view that is gone.
    const size_t tabListeners = VMallModule::Inst()->mChangeMallTabEvent.Size();
    ASSERT_TRUE(Click("shop/Panel_root/Panel_center/Button_4"));
    stage::test::stepFrames(1);
    EXPECT_EQ(ChildOf<VMallView>(lobby), nullptr);
    EXPECT_EQ(VMallModule::Inst()->mChangeMallTabEvent.Size(), tabListeners - 1);
    EXPECT_EQ(VHallModule::Inst()->mPlayerDiamondUpdateEvent.Size(), 1u);  // the lobby's own
    shop = VMallView::OpenOn(lobby, 1);
    Sent();
    Unblock();
    ASSERT_TRUE(stage::test::tapAt(stage::Vec2(20, 20)));  // outside the dialog
    stage::test::stepFrames(1);
    EXPECT_EQ(ChildOf<VMallView>(lobby), nullptr);
}

}  // namespace
