// A store purchase started from the shop's product button, through the embedded JVM: the buy
// request, the server's order, the store's purchase on a Java thread, the report, the server's
// confirmation and the consumption, with the shop's diamonds following.
#include "App/VGame.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "JniFixture.h"
#include "Lobby/VMallView.h"
#include "Modules/VHallModule.h"
#include "Modules/VMallModule.h"
#include "Packets/VPlayerPackets.h"
#include "Packets/VShopPackets.h"
#include "Platform/VBillingManager.h"
#include "Stage/Scene.h"
#include "Stage/Testing/UITesting.h"
#include "UI/VLoading.h"
#include "VSessionPeer.h"

namespace {

constexpr const char* kStoreKey = "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAshop";

// Sets up a player with account 12 and 40 diamonds, a connected peer and the billing agent. Both
// numbers come back in the tests: the account as the second half of the store payload "31:12", the
// diamonds in the final balance.
class ShopPurchase : public JniTest {
protected:
    void SetUp() override {
        JniTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the rest must be
        // skipped here by hand.
        if (HasFatalFailure()) return;
        stage::test::useResources(APP_RESOURCES);
        stage::test::runEmptyScene();
        ASSERT_TRUE(VLocalize::Inst()->Init());
        // The key has to come back unchanged in the purchase report, in its PublicKey.
        VDeploySettings::Inst().Set(VDeploySettings::kStorePublicKey, kStoreKey);
        VGame::InstallServices();
        VPlayerData me;
        me.Base.AccountId = 12;
        me.Base.Diamond = 40;
        VLocalPlayer::Inst()->SetData(me);
        ASSERT_TRUE(peer.Connect());
        DModule<VBillingManager>::Initialize();
        ASSERT_TRUE(VBillingAgentGooglePay::IsBillingEnabled());
        // Reading the Java calls also empties their record, so this drops what the set-up caused
        // and the tests compare only their own calls.
        JavaCalls();
    }
    void TearDown() override {
        // The handler is set on the billing class, not on this fixture, so it is cleared before
        // the base tears down and can't carry over into another test.
        VBillingAgentGooglePay::SetReportHandler(nullptr);
        JniTest::TearDown();
    }
    static void Step() { stage::Director::getInstance()->step(0.025f); }

    VSessionPeer peer;
};

TEST_F(ShopPurchase, TheProductButtonBuysInTheStoreAndTheServersConfirmationCreditsTheShop) {
    // Scripts the Java side's reply to the availability query; "1" lets the purchase go on, and
    // the next test answers "0".
    Answer("isGooglePlayServiceAvailable", "1");
    stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
    VMallView* shop = VMallView::OpenOn(scene, VMallView::kTabGoods);
    ASSERT_NE(shop, nullptr);
    CSPBankInfo bank;
    // Opening the shop sends one bank request and two shop requests. They are read off in that
    // order first, so that the buy request is the next packet after the click.
    ASSERT_TRUE(peer.Next(bank));
    CSPMall mall;
    ASSERT_TRUE(peer.Next(mall));
    ASSERT_TRUE(peer.Next(mall));
    SCPMall goods;
    VMallGoods diamonds;
    diamonds.ProductId = "diamond_60";
    diamonds.Title = "60 Diamonds";
    diamonds.IconName = "diamond_1";
    diamonds.Amount = 60;
    diamonds.PriceText = "$0.99";
    goods.Goods = {diamonds};
    // The server's answer is handed straight to the module as a decoded packet; the peer only
    // receives what the client sends.
    VMallModule::Inst()->HandleMall(&goods);
    scene->removeChildByName(VLoading::kName);
    JavaCalls();

    auto* list = stage::test::find<stage::ui::ListView>(shop, "shop/Panel_root/Panel_center/ListView_1");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(stage::test::click(list->getItem(0), "Image_item1"));
    CSPMallBuy buy;
    ASSERT_TRUE(peer.Next(buy));
    EXPECT_EQ(buy.ProductId, "diamond_60");
    // The diamonds come from the product's Amount of 60, so the request asks for one piece of the
    // product, not for 60.
    EXPECT_EQ(buy.Count, 1);
    // At this point the store has only been asked whether it is available. The purchase itself
    // waits for the server's order, whose id it has to carry.
    EXPECT_EQ(JavaCalls(), "isGooglePlayServiceAvailable\n");

    // The server's order: the store purchase starts on the Java side.
    SCPMallBuyResponse order;
    order.Result = 0;
    order.ProductId = "diamond_60";
    order.ServerOrderId = "31";
    VMallModule::Inst()->HandleMallBuy(&order);
    // The last argument joins the server's order id 31 and the account id 12 with a colon.
    EXPECT_EQ(JavaCalls(), "_purchase|diamond_60|31:12\n");

    // The store answers on its own thread; the report leaves on the next frame.
    OnJavaThread("purchased", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                 {std::string("diamond_60"), std::string("GPA.31"), std::string("31:12")});
    Step();
    CSPPayResultNotify report;
    ASSERT_TRUE(peer.Next(report));
    EXPECT_TRUE(report.Succeeded);
    // The store handed back "31:12", and the report carries just the part before the colon as the
    // server's order id, next to the store's own id.
    EXPECT_EQ(report.ServerOrderId, "31");
    EXPECT_EQ(report.ProductId, "diamond_60");
    EXPECT_EQ(report.StoreOrderId, "GPA.31");
    EXPECT_EQ(report.PublicKey, kStoreKey);
    EXPECT_EQ(JavaCalls(), "");  // nothing consumed before the server's verdict

    // The server's confirmation: the product is consumed and the diamonds reach the shop.
    SCPPaymentResult verdict;
    verdict.Accepted = true;
    verdict.ProductId = "diamond_60";
    verdict.OrderRef = "31";
    verdict.Kind = 2;
    verdict.Count = 60;
    VMallModule::Inst()->HandlePaymentResult(&verdict);
    EXPECT_EQ(JavaCalls(), "_consume|diamond_60\n");
    SCPPlayerDiamondUpdate credited;
    // The update carries the new total, not the difference: the 40 diamonds from SetUp plus the 60
    // bought make 100, and the label shows just that number.
    credited.Diamond = 100;
    VHallModule::Inst()->HandlePlayerDiamondUpdate(&credited);
    auto* left = stage::test::find<stage::ui::TextBMFont>(
        shop, "shop/Panel_root/Panel_center/exchange_gifts/Label_left_num");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->getString(), "100");
    // Neither the verdict nor the consumption may send a further request to the server.
    EXPECT_TRUE(peer.NothingSentBeforeFence());
}

// With the answer "0" the click must end at the query: no buy request reaches the peer and no
// purchase call follows on the Java side. The player sees the box with the localized
// "googlepay_server_on" text instead.
TEST_F(ShopPurchase, WithoutTheStoreServicesTheButtonShowsTheBoxAndStartsNothing) {
    Answer("isGooglePlayServiceAvailable", "0");
    stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
    VMallView* shop = VMallView::OpenOn(scene, VMallView::kTabGoods);
    ASSERT_NE(shop, nullptr);
    SCPMall goods;
    goods.Goods.resize(1);
    // The product id is enough here, as the flow ends before title, price or amount are used.
    goods.Goods[0].ProductId = "diamond_60";
    VMallModule::Inst()->HandleMall(&goods);
    scene->removeChildByName(VLoading::kName);
    CSPBankInfo bank;
    ASSERT_TRUE(peer.Next(bank));
    CSPMall mall;
    ASSERT_TRUE(peer.Next(mall));
    ASSERT_TRUE(peer.Next(mall));
    JavaCalls();
    auto* list = stage::test::find<stage::ui::ListView>(shop, "shop/Panel_root/Panel_center/ListView_1");
    ASSERT_TRUE(stage::test::click(list->getItem(0), "Image_item1"));
    EXPECT_EQ(JavaCalls(), "isGooglePlayServiceAvailable\n");
    EXPECT_TRUE(peer.NothingSentBeforeFence());
    // The box is recognised by its label's path and text, so all children of the scene are tried.
    // Those without that path give a null label and leave the result as it was.
    bool boxed = false;
    for (stage::Node* child : scene->getChildren()) {
        auto* label = stage::test::find<stage::ui::Text>(child, "Panel_root/Panel_center/Image_bg/Label");
        boxed = boxed || (label && label->getString() == VLocalize::Inst()->GetText("googlepay_server_on"));
    }
    EXPECT_TRUE(boxed);
}

}  // namespace
