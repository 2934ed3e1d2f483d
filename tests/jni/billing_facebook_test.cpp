// Store billing and the Facebook login through the embedded JVM, wired to the real modules as the
// game's start wires them: the store's answers come from Java threads, the requests they cause are
// read as bytes by a loopback peer standing in for the game server.
#include "App/VGame.h"
#include "Core/VLocalPlayer.h"
#include "JniFixture.h"
#include "Modules/VHallModule.h"
#include "Modules/VLoginModule.h"
#include "Modules/VMallModule.h"
#include "Packets/VLoginPackets.h"
#include "Packets/VShopPackets.h"
#include "Platform/VBillingManager.h"
#include "Platform/VFacebook.h"
#include "VSessionPeer.h"

namespace {

// The tests only need this value to come back unchanged, once as the argument of init and then as
// PublicKey in each report.
constexpr const char* kKey = "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAtest";

class JavaFlows : public JniTest {
protected:
    void SetUp() override {
        JniTest::SetUp();
        // A failed assertion in the base SetUp returns from that function only; without this check
        // the set-up would go on without a JVM.
        if (HasFatalFailure()) return;
        // Must follow the base SetUp, which resets the settings, and precede StartBilling, which
        // hands the key to Java.
        VDeploySettings::Inst().Set(VDeploySettings::kStorePublicKey, kKey);
        VGame::InstallServices();
        VPlayerData me;
        // This id forms the second half of the purchase payloads: server order 7 gives "7:12".
        me.Base.AccountId = 12;
        VLocalPlayer::Inst()->SetData(me);
        ASSERT_TRUE(peer.Connect());
    }
    void TearDown() override {
        // The report handler is static, so it is removed before the base class resets the engine.
        VBillingAgentGooglePay::SetReportHandler(nullptr);
        JniTest::TearDown();
    }
    // Binds billing as the start-up screen's first opening does.
    void StartBilling() {
        // The binding fetches the adapter first and then passes it the key. Checking those two
        // calls also empties the record, so each test starts counting from zero.
        DModule<VBillingManager>::Initialize();
        ASSERT_TRUE(VBillingAgentGooglePay::IsBillingEnabled());
        EXPECT_EQ(JavaCalls(), std::string("getAdapter\ninit|") + kKey + "\n");
    }
    // Runs one frame of 25 ms, in which work queued by the Java threads for the main thread is
    // carried out.
    static void Step() { stage::Director::getInstance()->step(0.025f); }

    // A code of 0 accepts the order; the tests use 1, 3, 5 and -1 as refusals.
    static SCPMallBuyResponse BuyAnswer(int8_t code, const std::string& product, const std::string& order) {
        SCPMallBuyResponse answer;
        answer.Result = code;
        answer.ProductId = product;
        answer.ServerOrderId = order;
        return answer;
    }
    // The order reference is the bare server order, "7", and not the "7:12" payload that went to
    // the store. Kind and count are fixed because no test here checks them.
    static SCPPaymentResult Verdict(bool accepted, const std::string& product, const std::string& order) {
        SCPPaymentResult result;
        result.Accepted = accepted;
        result.ProductId = product;
        result.OrderRef = order;
        result.Kind = 2;
        result.Count = 60;
        return result;
    }
    // The Java test classes derive both store values from the store order: "GPA.7" comes with
    // "sig-GPA.7" and "json-GPA.7".
    void ExpectReport(const std::string& serverOrder, const std::string& product,
                      const std::string& storeOrder) {
        CSPPayResultNotify report;
        ASSERT_TRUE(peer.Next(report));
        EXPECT_TRUE(report.Succeeded);
        EXPECT_EQ(report.ServerOrderId, serverOrder);
        EXPECT_EQ(report.ProductId, product);
        EXPECT_EQ(report.StoreOrderId, storeOrder);
        EXPECT_EQ(report.StoreValue1, "sig-" + storeOrder);
        EXPECT_EQ(report.StoreValue2, "json-" + storeOrder);
        EXPECT_EQ(report.PublicKey, kKey);
    }
    // The payload has the form server order, colon, account id; only the part before the colon
    // reaches the report.
    void Purchased(const std::string& item, const std::string& order, const std::string& payload) {
        OnJavaThread("purchased", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                     {item, order, payload});
    }

    VSessionPeer peer;
};

TEST_F(JavaFlows, APurchaseGoesFromTheServersOrderToTheStoreAndIsConsumedAfterTheVerdict) {
    StartBilling();
    VMallModule* mall = VMallModule::Inst();
    mall->RequestMallBuy("gold_1", 1);
    CSPMallBuy buy;
    // Reading the request also takes it off the connection, so the later check for silence isn't
    // disturbed by it.
    ASSERT_TRUE(peer.Next(buy));
    EXPECT_EQ(buy.ProductId, "gold_1");

    const SCPMallBuyResponse accepted = BuyAnswer(0, "gold_1", "7");
    // The answer goes straight to the module's handler; the peer is used only to read what the
    // game sends.
    mall->HandleMallBuy(&accepted);
    EXPECT_EQ(JavaCalls(), "_purchase|gold_1|7:12\n");
    EXPECT_TRUE(Logged("Billing~~1~~~~~~PurchaseItem ItemId = gold_1 payload = 7:12"));

    // The store answers on its own thread; the report leaves from the main thread's next frame.
    Purchased("gold_1", "GPA.7", "7:12");
    // Shows that the callback only queued its work and sent nothing from the store's thread.
    EXPECT_TRUE(peer.NothingSentBeforeFence());
    Step();
    ExpectReport("7", "gold_1", "GPA.7");
    EXPECT_TRUE(Logged("Billing~~2.2~~~~~~Exchange ServerOrderId = 7 ItemId = gold_1 OrderId = GPA.7"));
    EXPECT_EQ(JavaCalls(), "");  // nothing consumed before the server has answered

    const SCPPaymentResult verdict = Verdict(true, "gold_1", "7");
    // Java receives just the product id for the consumption; the order appears only in the log
    // line.
    mall->HandlePaymentResult(&verdict);
    EXPECT_EQ(JavaCalls(), "_consume|gold_1\n");
    EXPECT_TRUE(Logged("Billing~~3~~~~~~ConsumeItem ItemId = gold_1 payload = 7"));
}

TEST_F(JavaFlows, ARefusedBuyStartsNoStorePurchaseAndARefusedVerdictStillConsumes) {
    StartBilling();
    VMallModule* mall = VMallModule::Inst();
    // Each refusal must stop before the store, so the record stays empty after all four.
    for (int8_t code : {1, 3, 5, -1}) {
        const SCPMallBuyResponse refused = BuyAnswer(code, "gold_1", "8");
        mall->HandleMallBuy(&refused);
    }
    EXPECT_EQ(JavaCalls(), "");

    // No buy request for order 9 was made in this test, so the report has to be built from the
    // payload alone.
    Purchased("gold_2", "GPA.9", "9:12");
    Step();
    ExpectReport("9", "gold_2", "GPA.9");
    const SCPPaymentResult refused = Verdict(false, "gold_2", "9");
    // Google Play does not sell a consumable again while it is still owned, so skipping the
    // consumption here would block the next purchase of gold_2.
    mall->HandlePaymentResult(&refused);
    EXPECT_EQ(JavaCalls(), "_consume|gold_2\n");
}

TEST_F(JavaFlows, PendingPurchasesAreReplayedWhenTheLobbyFirstOpensAndOnEachGoodsList) {
    StartBilling();
    VHallModule::Inst()->OpenHallView();
    EXPECT_EQ(JavaCalls(), "_asyncQueryItems\n");
    EXPECT_TRUE(Logged("waiting googlepay orders..."));
    VHallModule::Inst()->OpenHallView();  // only the first opening asks
    EXPECT_EQ(JavaCalls(), "");

    // Two owned purchases: the first still to be reported, the second already settled.
    OnJavaThread("owned", "([Ljava/lang/String;[Ljava/lang/String;[Ljava/lang/String;Ljava/lang/String;)V",
                 {Arg::textArray({"gold_1", "gold_2"}), Arg::textArray({"GPA.1", "GPA.2"}),
                  Arg::textArray({"3:12", "4:12"}), "0,1"});
    // The states in "0,1" belong to the purchases by position: gold_1 has 0 and is reported,
    // gold_2 has 1 and only counts towards the total of 2 in the log.
    Step();
    ExpectReport("3", "gold_1", "GPA.1");
    // Proves that the settled purchase caused no second report.
    EXPECT_TRUE(peer.NothingSentBeforeFence());
    EXPECT_TRUE(Logged("Billing~~2.1~~~~~~Exchange id = gold_1 orderId = GPA.1 payload = 3:12"));
    EXPECT_TRUE(Logged("GooglePay Ownered Items 2!"));

    SCPMall goods;
    // Even an empty goods list triggers the query, and unlike the lobby it does so after the first
    // opening has already asked.
    VMallModule::Inst()->HandleMall(&goods);
    EXPECT_EQ(JavaCalls(), "_asyncQueryItems\n");
    // A payload without a colon reports an empty server order id.
    OnJavaThread("owned", "([Ljava/lang/String;[Ljava/lang/String;[Ljava/lang/String;Ljava/lang/String;)V",
                 {Arg::textArray({"gold_3"}), Arg::textArray({"GPA.3"}), Arg::textArray({"12"}), "0"});
    Step();
    ExpectReport("", "gold_3", "GPA.3");
}

TEST_F(JavaFlows, AStoreThatFailsLeavesNothingPendingAndReportsNothing) {
    StartBilling();
    // From here the three store calls below throw inside Java, one for each step of a purchase.
    SetThrowing(true);
    const SCPMallBuyResponse accepted = BuyAnswer(0, "gold_1", "7");
    VMallModule::Inst()->HandleMallBuy(&accepted);
    VHallModule::Inst()->OpenHallView();
    const SCPPaymentResult verdict = Verdict(true, "gold_1", "7");
    VMallModule::Inst()->HandlePaymentResult(&verdict);
    // JNI allows hardly any call while an exception is pending, so the bridge has to clear each
    // one before the next call.
    EXPECT_FALSE(env->ExceptionCheck());
    SetThrowing(false);
    EXPECT_TRUE(
        Logged("java exception java.lang.IllegalStateException in com/mevo/texas/billing/Billing._purchase"));
    // All three calls arrived in order, so a failure in one doesn't keep the later ones from being
    // tried.
    EXPECT_EQ(JavaCalls(), "_purchase|gold_1|7:12\n_asyncQueryItems\n_consume|gold_1\n");
    // A frame is run first so that anything still queued would have had its chance to send.
    Step();
    EXPECT_TRUE(peer.NothingSentBeforeFence());
}

TEST_F(JavaFlows, WithoutTheBillingClassEveryCallTakesItsDefaultAndJavaIsNeverCalled) {
    // The loader is swapped before the initialization because that is when the billing class is
    // looked up.
    UseLoader("empty");
    DModule<VBillingManager>::Initialize();
    EXPECT_FALSE(VBillingAgentGooglePay::IsBillingEnabled());
    EXPECT_TRUE(Logged("can't find billing adapter class!"));
    VBillingManager* billing = DModule<VBillingManager>::Instance();
    ASSERT_NE(billing, nullptr);
    // The default is true, so this result does not mean that a purchase has started.
    EXPECT_TRUE(billing->PurchaseItem("gold_1", "7"));
    // The payload is put together and logged on the C++ side, which is why the line appears even
    // without Java.
    EXPECT_TRUE(Logged("Billing~~1~~~~~~PurchaseItem ItemId = gold_1 payload = 7:12"));
    EXPECT_TRUE(billing->ConsumeItem("gold_1", "7"));
    billing->QueryAndProcessPenddingOrders();
    UseLoader("app");
    EXPECT_EQ(JavaCalls(), "");
}

TEST_F(JavaFlows, AReportArrivingWithoutAnAgentIsDroppedOnTheMainThread) {
    // Billing never started: the store's callbacks find no agent when they run.
    Purchased("gold_1", "GPA.7", "7:12");
    // The natives are registered by the fixture, so the callback gets through and is dropped only
    // when this frame runs it.
    Step();
    EXPECT_TRUE(peer.NothingSentBeforeFence());
    // The late callback must not create an agent either.
    EXPECT_EQ(VBillingAgentGooglePay::Current(), nullptr);
}

TEST_F(JavaFlows, AFacebookSuccessLogsInWithTheFacebookAccount) {
    VLoginModule::Inst()->LoginFacebook();
    // The first login binds the adapter and then asks for the login, in one go.
    EXPECT_EQ(JavaCalls(), "getAdapter\nlogin\n");
    EXPECT_TRUE(Logged("facebook adapter initialized successfully!"));
    Answer("getUserID", "123");
    // The id is fetched from Java at this moment, so it reflects the answer set just above.
    EXPECT_EQ(jniFacebookGetUserID(), "123");
    // Discards the call left in the record by the id query.
    JavaCalls();

    OnJavaThread("loginResult", "(ZLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                 {true, "123", "Ana", "https://pic/1"});
    EXPECT_TRUE(peer.NothingSentBeforeFence());
    Step();
    CSPLogin login;
    ASSERT_TRUE(peer.Next(login));
    // The prefix "facebook#" is put before the user id, so id 123 logs in as "facebook#123". The
    // name and the last string of the callback travel in Name and Token.
    EXPECT_EQ(login.Request.Account, "facebook#123");
    EXPECT_EQ(login.Request.Name, "Ana");
    EXPECT_EQ(login.Request.Token, "https://pic/1");
    EXPECT_EQ(VLoginModule::Inst()->GetAccount(), "facebook#123");
}

TEST_F(JavaFlows, AFacebookCancelFailureOrMissingUserIdLogsInNobody) {
    VLoginModule::Inst()->LoginFacebook();
    JavaCalls();
    // The binding has logged lines of its own; they are removed so that the whole log can be
    // compared below.
    stage::LogRecorder::clear();
    OnJavaThread("loginCancelled", "()V");
    // The success flag decides: with false, the valid id 123 is ignored.
    OnJavaThread("loginResult", "(ZLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                 {false, "123", "Ana", "p"});
    // Success with an empty user id counts as a failure too.
    OnJavaThread("loginResult", "(ZLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                 {true, "", "Ana", "p"});
    OnJavaThread("loginWithoutUserId", "()V");
    Step();
    EXPECT_TRUE(peer.NothingSentBeforeFence());
    // The comparison is exact: one line for each of the four callbacks and nothing else.
    EXPECT_EQ(stage::LogRecorder::texts(), std::vector<std::string>(4, "facebook login failed"));
    EXPECT_EQ(VLoginModule::Inst()->GetAccount(), "");
}

TEST_F(JavaFlows, AFailedFacebookBindingIsNotTriedAgain) {
    UseLoader("empty");
    // This attempt fails to find the class, and that outcome is remembered.
    VLoginModule::Inst()->LoginFacebook();
    EXPECT_TRUE(Logged("can't find facebook adapter class!"));
    EXPECT_FALSE(VFacebook::IsFacebookEnabled());
    UseLoader("app");
    // The class can be found now, yet the empty record below shows that neither the adapter nor
    // the login was requested.
    VLoginModule::Inst()->LoginFacebook();
    // Without a binding the id is an empty string, and Java isn't asked for it.
    EXPECT_EQ(jniFacebookGetUserID(), "");
    EXPECT_EQ(JavaCalls(), "");
    // The fixed answers of the parts nothing uses.
    EXPECT_FALSE(jniFacebookIsLoggedIn());
    EXPECT_EQ(jniFacebookGetAccessToken(), "");
    EXPECT_EQ(jniFacebookGetAppID(), "");
}

}  // namespace
