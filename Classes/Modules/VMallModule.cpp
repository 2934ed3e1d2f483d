#include "Modules/VMallModule.h"

#include "App/VGame.h"
#include "Core/VLocalize.h"
#include "Packets/VMailRankPackets.h"
#include "Packets/VPlayerPackets.h"
#include "Packets/VShopPackets.h"
#include "Platform/VBillingManager.h"
#include "UI/VLoading.h"
#include "UI/VMessage.h"
#include "UI/VRewardNotice.h"

V_SINGLETON_IMPL(VMallModule)

namespace {

void SendWaiting(const VPacket& packet) {
    VLoading::Show();
    VGame::Inst()->GetSession()->SendPacket(&packet);
}

void Toast(const char* key) {
    VMessage::Show(VLocalize::Inst()->GetText(key), VMessage::kTipColor);
}

}  // namespace

VMallModule::VMallModule() {
    VGame::Inst()->mStartEvent.Add([this] { RegisterPacketHandlers(); }, this);
}

// ---- requests ----

void VMallModule::RequestMall() {
    CSPMall packet;
    packet.Type = 1;
    SendWaiting(packet);
}

void VMallModule::RequestMallBuy(const std::string& productId, int count) {
    CSPMallBuy packet;
    packet.ProductId = productId;
    packet.Count = count;
    SendWaiting(packet);
}

void VMallModule::RequestPayResultNotify(bool ok, const std::string& serverOrderId,
                                         const std::string& productId, const std::string& storeOrderId,
                                         const std::string& extra1, const std::string& extra2,
                                         const std::string& key) {
    CSPPayResultNotify packet;
    packet.Succeeded = ok;
    packet.ServerOrderId = serverOrderId;
    packet.StoreOrderId = storeOrderId;
    packet.ProductId = productId;
    packet.StoreValue1 = extra1;
    packet.StoreValue2 = extra2;
    packet.PublicKey = key;
    SendWaiting(packet);
}

void VMallModule::RequestVipTemplateList() {
    SendWaiting(CSPVipTemplateList());
}

void VMallModule::RequestExchange(long long diamonds) {
    CSPExchange packet;
    packet.Diamond = diamonds;
    SendWaiting(packet);
}

void VMallModule::RequestLuckDrawData() {
    SendWaiting(CSPLuckDrawData());
}

void VMallModule::RequestDoLuckDraw() {
    SendWaiting(CSPDoLuckDraw());
}

void VMallModule::RequestBankInfo() {
    SendWaiting(CSPBankInfo());
}

void VMallModule::RequestChangeBankAccountInfo(const std::string& account, const std::string& name,
                                               const std::string& mail) {
    CSPChangeBankAccountInfo packet;
    packet.Account.Account = account;
    packet.Account.Name = name;
    packet.Account.Email = mail;
    SendWaiting(packet);
}

void VMallModule::RequestBankExchange(long long amount) {
    CSPBankExchange packet;
    packet.Amount = amount;
    SendWaiting(packet);
}

void VMallModule::RequestCancelBankExchange(const std::string& orderId) {
    CSPCancelBankExchange packet;
    packet.OrderId = orderId;
    SendWaiting(packet);
}

// ---- state ----

const VVipLevelTemplate* VMallModule::GetVipLevelTemplateByLevel(int level) const {
    for (const VVipLevelTemplate& t : mVipTemplates)
        if (t.Level == level) return &t;
    return nullptr;
}

void VMallModule::ClearForAccountSwitch() {
    mBankAccount = VBankAccountInfo();
    mBankOrders.clear();
}

// ---- handlers ----

void VMallModule::RegisterPacketHandlers() {
    VPacketFactory& f = VGame::Inst()->GetSession()->GetPacketFactory();
    f.RegisterPacket<SCPVipTemplateList>([this](VPacket const* p) { HandleVipTemplateList(p); }, this);
    f.RegisterPacket<SCPExchangeResponse>([this](VPacket const* p) { HandleExchangeResponse(p); }, this);
    f.RegisterPacket<SCPLuckDrawData>([this](VPacket const* p) { HandleLuckDrawData(p); }, this);
    f.RegisterPacket<SCPDoLuckDrawResponse>([this](VPacket const* p) { HandleDoLuckDrawResponse(p); }, this);
    f.RegisterPacket<SCPMall>([this](VPacket const* p) { HandleMall(p); }, this);
    f.RegisterPacket<SCPMallBuyResponse>([this](VPacket const* p) { HandleMallBuy(p); }, this);
    f.RegisterPacket<SCPPaymentResult>([this](VPacket const* p) { HandlePaymentResult(p); }, this);
    f.RegisterPacket<SCPBankInfo>([this](VPacket const* p) { HandleBankInfoResponse(p); }, this);
    f.RegisterPacket<SCPChangeBankAccountInfoResponse>(
        [this](VPacket const* p) { HandleChangeBankAccountInfoResponse(p); }, this);
    f.RegisterPacket<SCPBankExchangeResponse>([this](VPacket const* p) { HandleBankExchangeResponse(p); },
                                              this);
    f.RegisterPacket<SCPCancelBankExchangeResponse>(
        [this](VPacket const* p) { HandleCancelBankExchangeResponse(p); }, this);
}

void VMallModule::HandleVipTemplateList(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPVipTemplateList*>(packet);
    if (!p) return;
    mVipTemplates = p->Templates;
    mEmojiCost = p->EmojiCost;
    mVipTemplateListEvent(mVipTemplates, mEmojiCost);
}

void VMallModule::HandleExchangeResponse(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPExchangeResponse*>(packet);
    if (!p) return;
    Toast(p->Result != 0 ? "exchange_no_diamond" : "exchange_ok");
}

void VMallModule::HandleLuckDrawData(VPacket const* packet) {
    VLoading::Hide();
    if (const auto* p = dynamic_cast<const SCPLuckDrawData*>(packet))
        mLuckDrawDataEvent(p->Awards, p->GoldThreshold, p->SpinsLeft);
}

void VMallModule::HandleDoLuckDrawResponse(VPacket const* packet) {
    VLoading::Hide();
    if (const auto* p = dynamic_cast<const SCPDoLuckDrawResponse*>(packet))
        mDoLuckDrawResponseEvent(p->Result, p->AwardId);
}

void VMallModule::HandleMall(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPMall*>(packet);
    if (!p) return;
    mMallUpdateEvent(p->Goods);
    if (VBillingManager* billing = DModule<VBillingManager>::Instance())
        billing->QueryAndProcessPenddingOrders();
}

void VMallModule::HandleMallBuy(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPMallBuyResponse*>(packet);
    if (!p || p->Result != 0) return;
    OnMallBuy(p->ProductId, p->Reserved3, p->ServerOrderId, p->Reserved5);
}

void VMallModule::OnMallBuy(const std::string& productId, int, const std::string& serverOrderId,
                            const std::string&) {
    if (VBillingManager* billing = DModule<VBillingManager>::Instance())
        billing->PurchaseItem(productId, serverOrderId);
}

void VMallModule::HandlePaymentResult(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPPaymentResult*>(packet);
    if (!p) return;
    // Consumed whatever the verdict, so that the store does not deliver the product again.
    if (VBillingManager* billing = DModule<VBillingManager>::Instance())
        billing->ConsumeItem(p->ProductId, p->OrderRef);
    if (p->Accepted) VRewardNotice::Show(p->Count, static_cast<EItemType>(p->Kind));
}

void VMallModule::HandleBankInfoResponse(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPBankInfo*>(packet);
    if (!p) return;
    mBankAccount = p->Account;
    mBankOrders = p->Records;
    mExchangeDiamondMin = p->MinExchange;
    mBankExchangeEnabled = p->ExchangeOpen;
    mBankInfoUpdateEvent();
}

void VMallModule::HandleChangeBankAccountInfoResponse(VPacket const*) {
    VLoading::Hide();  // the account as the server stored it is not taken
}

void VMallModule::HandleBankExchangeResponse(VPacket const* packet) {
    VLoading::Hide();
    if (const auto* p = dynamic_cast<const SCPBankExchangeResponse*>(packet))
        mBankExchangeResponseEvent(p->Result, p->Record);
}

void VMallModule::HandleCancelBankExchangeResponse(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPCancelBankExchangeResponse*>(packet);
    if (p && p->Result == 0) mCancelBankExchangeResponseEvent(p->OrderId);
}
