#pragma once
// The shop's products, purchase orders and the store purchase report, the diamond exchange, and the
// bank: the payout account, cash-out orders and their cancellation. Fields named Reserved<position> travel
// and are kept but mean nothing to the client.
#include <cstdint>
#include <string>
#include <vector>

#include "PacketBase/VPacket.h"
#include "VLobbyRecords.h"

// ---- shop, purchase and exchange ----

// Type: the shop always asks for 1.
class CSPMall : public VPacketT<CSPMall> {
    V_PACKET(CSPMall, 0x47ca)
    int32_t Type = 0;
    V_FIELDS(Type)
};

class SCPMall : public VPacketT<SCPMall> {
    V_RECEIVED_PACKET(SCPMall, 0x6a35)
    std::vector<VMallGoods> Goods;
    int32_t Reserved2 = 0;
    V_FIELDS(Goods, Reserved2)
};

class CSPMallBuy : public VPacketT<CSPMallBuy> {
    V_PACKET(CSPMallBuy, 0x0a7d)
    std::string ProductId;
    int32_t Count = 0;
    V_FIELDS(ProductId, Count)
};

// Result 0: the order exists and the store purchase of ProductId starts.
class SCPMallBuyResponse : public VPacketT<SCPMallBuyResponse> {
    V_RECEIVED_PACKET(SCPMallBuyResponse, 0x6733)
    int8_t Result = 0;
    std::string ProductId;
    int32_t Reserved3 = 0;
    std::string ServerOrderId;
    std::string Reserved5;
    V_FIELDS(Result, ProductId, Reserved3, ServerOrderId, Reserved5)
};

// A finished store purchase. StoreValue1 and StoreValue2 are passed on from the store unchanged;
// PublicKey is the store's public key.
class CSPPayResultNotify : public VPacketT<CSPPayResultNotify> {
    V_PACKET(CSPPayResultNotify, 0x7590)
    bool Succeeded = false;
    std::string ServerOrderId;
    std::string StoreOrderId;
    std::string ProductId;
    std::string StoreValue1;
    std::string StoreValue2;
    std::string PublicKey;
    V_FIELDS(Succeeded, ServerOrderId, StoreOrderId, ProductId, StoreValue1, StoreValue2, PublicKey)
};

// OrderRef is handed to the store's consume step; Kind and Count are the reward when Accepted.
class SCPPaymentResult : public VPacketT<SCPPaymentResult> {
    V_RECEIVED_PACKET(SCPPaymentResult, 0x7534)
    bool Accepted = false;
    std::string OrderRef;
    std::string Reserved3;
    std::string ProductId;
    int32_t Reserved5 = 0;
    int32_t Kind = 0;
    int32_t Count = 0;
    V_FIELDS(Accepted, OrderRef, Reserved3, ProductId, Reserved5, Kind, Count)
};

// Diamonds to exchange for chips.
class CSPExchange : public VPacketT<CSPExchange> {
    V_PACKET(CSPExchange, 0x915d)
    int64_t Diamond = 0;
    V_FIELDS(Diamond)
};

// Result 0 exchanged; anything else: not enough diamonds.
class SCPExchangeResponse : public VPacketT<SCPExchangeResponse> {
    V_RECEIVED_PACKET(SCPExchangeResponse, 0x3103)
    int8_t Result = 0;
    int64_t Reserved2 = 0;
    int64_t Reserved3 = 0;
    V_FIELDS(Result, Reserved2, Reserved3)
};

// ---- bank ----

class CSPBankInfo : public VPacketT<CSPBankInfo> {
    V_PACKET(CSPBankInfo, 0xca95)
    V_FIELDS()
};

class SCPBankInfo : public VPacketT<SCPBankInfo> {
    V_RECEIVED_PACKET(SCPBankInfo, 0x0b3e)
    VBankAccountInfo Account;
    std::vector<VBankExchangeRecord> Records;
    int32_t MinExchange = 0;
    bool ExchangeOpen = false;
    V_FIELDS(Account, Records, MinExchange, ExchangeOpen)
};

class CSPChangeBankAccountInfo : public VPacketT<CSPChangeBankAccountInfo> {
    V_PACKET(CSPChangeBankAccountInfo, 0xe273)
    VBankAccountInfo Account;
    V_FIELDS(Account)
};

class SCPChangeBankAccountInfoResponse : public VPacketT<SCPChangeBankAccountInfoResponse> {
    V_RECEIVED_PACKET(SCPChangeBankAccountInfoResponse, 0x70fb)
    int8_t Result = 0;
    VBankAccountInfo Account;
    V_FIELDS(Result, Account)
};

class CSPBankExchange : public VPacketT<CSPBankExchange> {
    V_PACKET(CSPBankExchange, 0xea48)
    int64_t Amount = 0;
    V_FIELDS(Amount)
};

class SCPBankExchangeResponse : public VPacketT<SCPBankExchangeResponse> {
    V_RECEIVED_PACKET(SCPBankExchangeResponse, 0x56ee)
    int8_t Result = 0;
    VBankExchangeRecord Record;
    V_FIELDS(Result, Record)
};

class CSPCancelBankExchange : public VPacketT<CSPCancelBankExchange> {
    V_PACKET(CSPCancelBankExchange, 0xd3b6)
    std::string OrderId;
    V_FIELDS(OrderId)
};

class SCPCancelBankExchangeResponse : public VPacketT<SCPCancelBankExchangeResponse> {
    V_RECEIVED_PACKET(SCPCancelBankExchangeResponse, 0x4f96)
    int8_t Result = 0;
    std::string OrderId;
    V_FIELDS(Result, OrderId)
};

#define V_SHOP_PACKETS(P)               \
    P(CSPMall)                          \
    P(SCPMall)                          \
    P(CSPMallBuy)                       \
    P(SCPMallBuyResponse)               \
    P(CSPPayResultNotify)               \
    P(SCPPaymentResult)                 \
    P(CSPExchange)                      \
    P(SCPExchangeResponse)              \
    P(CSPBankInfo)                      \
    P(SCPBankInfo)                      \
    P(CSPChangeBankAccountInfo)         \
    P(SCPChangeBankAccountInfoResponse) \
    P(CSPBankExchange)                  \
    P(SCPBankExchangeResponse)          \
    P(CSPCancelBankExchange)            \
    P(SCPCancelBankExchangeResponse)
