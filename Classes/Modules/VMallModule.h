#pragma once
// The shop module: the goods list, store purchases on the game server's side, the VIP level
// templates, the diamond-to-chips exchange, the bank (cash-out orders) and the VIP lucky wheel.
// A store purchase goes: buy request -> the server's order -> the billing manager buys in the store
// -> the finished purchase is reported here (RequestPayResultNotify) -> the server's verdict ->
// the billing manager consumes the product. Main thread only.
#include <string>
#include <vector>

#include "VEvent.h"
#include "VLobbyRecords.h"
#include "VSingleton.h"

class VPacket;

class VMallModule {
    V_SINGLETON(VMallModule)

public:
    // ---- signals; references passed to listeners are valid only during the call ----
    VEvent<void(const std::vector<VMallGoods>&)> mMallUpdateEvent;
    VEvent<void(const std::vector<VVipLevelTemplate>&, int emojiCost)> mVipTemplateListEvent;
    VEvent<void()> mBankInfoUpdateEvent;
    VEvent<void(const std::vector<VLuckDrawAward>&, int cost, int drawsLeft)> mLuckDrawDataEvent;
    VEvent<void(signed char code, int awardId)> mDoLuckDrawResponseEvent;
    VEvent<void(signed char code, const VBankExchangeRecord& order)> mBankExchangeResponseEvent;
    VEvent<void(const std::string& orderId)> mCancelBankExchangeResponseEvent;
    // Raised by whoever opens the shop, right after creating it: 2 exchange, 3 bank, else goods.
    VEvent<void(int tab)> mChangeMallTabEvent;

    // ---- requests: each shows the waiting overlay, which the answer hides ----
    void RequestMall();
    void RequestMallBuy(const std::string& productId, int count);
    // A finished store purchase, for the server to verify and credit.
    void RequestPayResultNotify(bool ok, const std::string& serverOrderId, const std::string& productId,
                                const std::string& storeOrderId, const std::string& extra1,
                                const std::string& extra2, const std::string& key);
    void RequestVipTemplateList();
    void RequestExchange(long long diamonds);
    void RequestLuckDrawData();
    void RequestDoLuckDraw();
    void RequestBankInfo();
    void RequestChangeBankAccountInfo(const std::string& account, const std::string& name,
                                      const std::string& mail);
    void RequestBankExchange(long long amount);
    void RequestCancelBankExchange(const std::string& orderId);

    // ---- state ----
    // A pointer into the list the next template answer replaces: not to be kept across a packet.
    const VVipLevelTemplate* GetVipLevelTemplateByLevel(int level) const;
    const std::vector<VVipLevelTemplate>& GetVipTemplates() const { return mVipTemplates; }
    int GetEmojiCost() const { return mEmojiCost; }
    const VBankAccountInfo& GetBankAccountInfo() const { return mBankAccount; }
    const std::vector<VBankExchangeRecord>& GetBankExchangeRecord() const { return mBankOrders; }
    int GetExchangeDiamondMin() const { return mExchangeDiamondMin; }
    bool GetEnabledBankExchange() const { return mBankExchangeEnabled; }

    // Another account is about to log in: the bank data are the previous one's.
    void ClearForAccountSwitch();

    // ---- packet handlers, registered on the game's start in this order ----
    void RegisterPacketHandlers();
    void HandleVipTemplateList(VPacket const* packet);
    void HandleExchangeResponse(VPacket const* packet);
    void HandleLuckDrawData(VPacket const* packet);
    void HandleDoLuckDrawResponse(VPacket const* packet);
    void HandleMall(VPacket const* packet);
    void HandleMallBuy(VPacket const* packet);
    void HandlePaymentResult(VPacket const* packet);
    void HandleBankInfoResponse(VPacket const* packet);
    void HandleChangeBankAccountInfoResponse(VPacket const* packet);
    void HandleBankExchangeResponse(VPacket const* packet);
    void HandleCancelBankExchangeResponse(VPacket const* packet);

private:
    VMallModule();
    // The server accepted a buy request: the store purchase of the product starts.
    void OnMallBuy(const std::string& productId, int count, const std::string& serverOrderId,
                   const std::string& extra);

    std::vector<VVipLevelTemplate> mVipTemplates;
    VBankAccountInfo mBankAccount;
    std::vector<VBankExchangeRecord> mBankOrders;
    int mExchangeDiamondMin = 0;
    bool mBankExchangeEnabled = true;
    int mEmojiCost = 0;
};
