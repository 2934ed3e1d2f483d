#pragma once
// Store billing: the manager the shop and lobby modules call, and the agent that talks to the app's
// Java billing adapter. Without a Java side (or without the adapter) the agent stays unbound and
// every call takes its default.
#include <string>

#include "Platform/DModule.h"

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
    // Binds to the Java adapter (once per process while bound).
    VBillingAgentGooglePay();
    ~VBillingAgentGooglePay() override;

    std::string GetName() const override { return "GooglePay"; }
    void QueryAndProcessPenddingOrders() override;
    bool PurchaseItem(const std::string& itemId, const std::string& serverOrderId) override;
    bool ConsumeItem(const std::string& itemId, const std::string& payload) override;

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
