#pragma once
// Store billing: the manager the shop and lobby modules call, and the agent that talks to the app's
// Java billing adapter. Without a Java side (or without the adapter) the agent stays unbound and
// every call takes its default.
#include <functional>
#include <string>
#include <vector>

#include "Platform/DModule.h"
#include "Platform/VJavaNatives.h"

class VBillingAgent {
public:
    virtual ~VBillingAgent() {}
    virtual std::string GetName() const = 0;
    virtual void QueryAndProcessPenddingOrders() = 0;
    virtual bool PurchaseItem(const std::string& itemId, const std::string& serverOrderId) = 0;
    virtual bool ConsumeItem(const std::string& itemId, const std::string& payload) = 0;
};

class VBillingAgentGooglePay : public VBillingAgent {
public:
    // One owned purchase as the store lists it; status 0 is purchased and still to be reported.
    using PendingOrder = VStorePurchase;
    // How a finished purchase reaches the game server: ok, server order id, item id, store order id,
    // the store's two further texts, the store public key. Installed by the game's start.
    using ReportHandler = std::function<void(
        bool ok, const std::string& serverOrderId, const std::string& itemId, const std::string& storeOrderId,
        const std::string& text4, const std::string& text5, const std::string& publicKey)>;
    static void SetReportHandler(ReportHandler handler);

    // Binds to the Java adapter (once per process while bound).
    VBillingAgentGooglePay();
    ~VBillingAgentGooglePay() override;

    std::string GetName() const override { return "GooglePay"; }
    void QueryAndProcessPenddingOrders() override;
    bool PurchaseItem(const std::string& itemId, const std::string& serverOrderId) override;
    bool ConsumeItem(const std::string& itemId, const std::string& payload) override;

    // Reports every entry of status 0 to the game server; the others are skipped.
    void ProcessPenddingOrders(const std::vector<PendingOrder>& orders);
    // Reports one finished purchase. The payload is "<server order id>:<account id>"; without a
    // colon the server order id is empty.
    void Exchange(const std::string& itemId, const std::string& storeOrderId, const std::string& payload,
                  const std::string& text4, const std::string& text5);

    // The agent alive now, or null.
    static VBillingAgentGooglePay* Current();
    // Whether the Java adapter is bound.
    static bool IsBillingEnabled();
};

class VBillingManager : public DModule<VBillingManager> {
public:
    ~VBillingManager() override;
    void OnInitModule() override;
    void OnShutdownModule() override;

    void QueryAndProcessPenddingOrders();
    bool PurchaseItem(const std::string& itemId, const std::string& serverOrderId);
    bool ConsumeItem(const std::string& itemId, const std::string& payload);

    VBillingAgent* GetAgent() const { return mAgent; }

private:
    VBillingAgent* mAgent = nullptr;
};
