#pragma once
// The logged-in player's own record, where the player is, and the relief-chips flag. Filled by the
// lobby module's handlers and a few screens; read directly by every screen. Main thread only.
#include <cstdint>
#include <string>

#include "VPlayerRecords.h"  // also PlayerState
#include "VSingleton.h"

class VLocalPlayer {
    V_SINGLETON(VLocalPlayer)

public:
    const VPlayerData& GetData() const { return mData; }
    void SetData(const VPlayerData& data) { mData = data; }

    PlayerState GetState() const { return mState; }
    void SetState(PlayerState state) { mState = state; }

    int GetAccountId() const { return mData.Base.AccountId; }

    const std::string& GetName() const { return mData.Base.Name; }
    void SetName(const std::string& name) { mData.Base.Name = name; }
    const std::string& GetIcon() const { return mData.Base.Icon; }
    void SetIcon(const std::string& icon) { mData.Base.Icon = icon; }
    void SetSex(signed char sex) { mData.Base.Sex = sex; }
    void SetFieldSign(const std::string& sign) { mData.Base.FieldSign = sign; }

    long long GetGold() const { return mData.Base.Gold; }
    void SetGold(long long gold) { mData.Base.Gold = gold; }
    long long GetDiamond() const { return mData.Base.Diamond; }
    void SetDiamond(long long diamond) { mData.Base.Diamond = diamond; }
    int GetTicket() const { return mData.Base.Ticket; }
    void SetTicket(int ticket) { mData.Base.Ticket = ticket; }

    int GetLevel() const { return mData.Base.Level; }
    void SetLevel(int level) { mData.Base.Level = level; }
    void SetExp(int exp) { mData.Base.Exp = exp; }
    void SetExpUpgrade(int exp) { mData.Base.ExpUpgrade = exp; }

    int GetVipLevel() const { return mData.Base.VipLevel; }
    void SetVipLevel(int level) { mData.Base.VipLevel = level; }
    int GetVipExp() const { return mData.Base.VipExp; }
    void SetVipExp(int exp) { mData.Base.VipExp = exp; }
    int GetVipExpUpgrade() const { return mData.Base.VipExpUpgrade; }
    void SetVipExpUpgrade(int exp) { mData.Base.VipExpUpgrade = exp; }

    void SetGameStatistics(const VGameStatistics& statistics) { mData.Statistics = statistics; }
    VSignData& GetSignData() { return mData.Sign; }

    // Set while a relief-chips offer with claims left is open; the table screen reads and clears it.
    bool& GetBrokeSupplyFlag() { return mBrokeSupply; }

private:
    VLocalPlayer() = default;

    VPlayerData mData;
    PlayerState mState = PlayerState_Startup;
    bool mBrokeSupply = false;
};
