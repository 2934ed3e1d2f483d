/*
 * Gives lobby tests a clean scene to work on and simple text or byte values to compare.
 * SignalTrace subscribes to the hall and mall modules on construction, turns each signal into a
 * line of text and hands the lines over through Take. The text helpers walk the running scene, and
 * Shows compares what they find with a localised string, so it needs the localisation that
 * LobbyFixture loads in SetUp. BytesOf gives a packet's serialised form. A trace must be destroyed
 * before the modules it listens to.
 */
#pragma once
// The lobby and shop modules on a running empty scene over the packaged resources, the game
// object's session connected to a loopback peer that reads the exact request bytes, and a
// recorder of every signal the two modules raise.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Modules/VHallModule.h"
#include "Modules/VMallModule.h"
#include "PacketBase/VByteStream.h"
#include "Stage/Director.h"
#include "Stage/Ref.h"
#include "Stage/Scene.h"
#include "Stage/Testing/TestDriver.h"
#include "Stage/Testing/UITesting.h"
#include "Stage/UI/Text.h"
#include "UI/VLoading.h"
#include "VSessionPeer.h"

// One line per raised signal, e.g. "gold 5000".
class SignalTrace {
public:
    // Every handler is registered with this as its key, and the destructor removes it by the same
    // key. A handler added here needs its Remove there.
    SignalTrace() {
        VHallModule* h = VHallModule::Inst();
        h->mOpenHallViewEvent.Add([this] { Put("openHall"); }, this);
        h->mCloseHallViewEvent.Add([this] { Put("closeHall"); }, this);
        // Only the name goes into the line; a change in any other field of the data still gives a
        // line, but looks the same.
        h->mPlayerDataUpdateEvent.Add([this](const VPlayerData& d) { Put("playerData " + d.Base.Name); },
                                      this);
        h->mNoticeEvent.Add([this](const std::string& t) { Put("notice " + t); }, this);
        h->mPlayerGoldUpdateEvent.Add([this](long long v) { Put("gold " + std::to_string(v)); }, this);
        h->mPlayerDiamondUpdateEvent.Add([this](long long v) { Put("diamond " + std::to_string(v)); }, this);
        h->mPlayerTicketUpdateEvent.Add([this](long long v) { Put("ticket " + std::to_string(v)); }, this);
        h->mPlayerLevelUpdateEvent.Add([this](int a, int b, int c) { Put("level " + Three(a, b, c)); }, this);
        h->mPlayerVipLevelUpdateEvent.Add([this](int a, int b, int c) { Put("vip " + Three(a, b, c)); },
                                          this);
        h->mGameStatisticsUpdateEvent.Add(
            [this](const VGameStatistics& s) { Put("statistics " + std::to_string(s.WinTimes)); }, this);
        // Lists are recorded by length alone, so a list of two mails reads "mailList 2" whatever
        // the mails hold.
        h->mMailListEvent.Add(
            [this](const std::vector<VMail>& m) { Put("mailList " + std::to_string(m.size())); }, this);
        h->mMailReadEvent.Add([this](int i) { Put("mailRead " + std::to_string(i)); }, this);
        h->mMailItemEvent.Add([this](int i) { Put("mailItem " + std::to_string(i)); }, this);
        // The std::string around the literal is needed, because two plain character pointers
        // cannot be added. Flags are written as 1 or 0.
        h->mFriendNewEvent.Add([this](bool b) { Put(std::string("friendNew ") + (b ? "1" : "0")); }, this);
        h->mMailNewEvent.Add([this](bool b) { Put(std::string("mailNew ") + (b ? "1" : "0")); }, this);
        h->mFriendListUpdateEvent.Add(
            [this](const std::vector<VFriendList>& f) { Put("friendList " + std::to_string(f.size())); },
            this);
        h->mMessageListUpdateEvent.Add(
            [this](const std::vector<VMessageList>& m) { Put("messageList " + std::to_string(m.size())); },
            this);
        h->mFriendResponseEvent.Add(
            [this](const VFriendList& f, int code) {
                // The code comes first, although the signal passes it last: code 0 for a friend
                // with id 17 named Ann reads "friendResponse 0 17 Ann".
                Put("friendResponse " + std::to_string(code) + " " + std::to_string(f.Id) + " " + f.Name);
            },
            this);
        h->mSearchFriendEvent.Add(
            [this](const std::string& name, const std::string& icon, int id, bool isFriend) {
                Put("search " + name + " " + icon + " " + std::to_string(id) + " " + (isFriend ? "1" : "0"));
            },
            this);
        h->mPlayerInfoEvent.Add(
            [this](const VPlayerData& d, bool f) { Put("playerInfo " + d.Base.Name + (f ? " 1" : " 0")); },
            this);
        h->mDeleteFriendEvent.Add([this](int id) { Put("deleteFriend " + std::to_string(id)); }, this);
        // A signed char is promoted to int by std::to_string, so a code of 1 is written as the
        // digit 1 and not as a control character.
        h->mChangeNameResultEvent.Add([this](signed char c) { Put("nameResult " + std::to_string(c)); },
                                      this);
        h->mChangeSexResultEvent.Add([this](signed char c) { Put("sexResult " + std::to_string(c)); }, this);
        h->mChangeFieldSignResultEvent.Add([this](signed char c) { Put("signResult " + std::to_string(c)); },
                                           this);
        h->mPlayerIconUpdateEvent.Add([this] { Put("icon"); }, this);
        h->mOpenRoomEvent.Add([this] { Put("openRoom"); }, this);
        h->mOpenSNGMatchEvent.Add([this] { Put("openSNG"); }, this);
        h->mRankListEvent.Add(
            [this](const std::vector<VRankData>& r, const VRankData& own) {
                // The length of the list, then the player's own rank, which arrives as a separate
                // record.
                Put("rank " + std::to_string(r.size()) + " own " + std::to_string(own.Rank));
            },
            this);
        h->mSignAwardListEvent.Add(
            [this](const std::vector<VSignAward>& a, const std::vector<VItem>& i) {
                Put("signAwards " + std::to_string(a.size()) + " " + std::to_string(i.size()));
            },
            this);
        h->mSignResultEvent.Add([this](signed char c) { Put("sign " + std::to_string(c)); }, this);
        h->mOpenSignViewEvent.Add([this] { Put("openSign"); }, this);
        h->mCloseSignViewEvent.Add([this] { Put("closeSign"); }, this);

        VMallModule* m = VMallModule::Inst();
        m->mMallUpdateEvent.Add(
            [this](const std::vector<VMallGoods>& g) { Put("mall " + std::to_string(g.size())); }, this);
        m->mVipTemplateListEvent.Add(
            [this](const std::vector<VVipLevelTemplate>& t, int cost) {
                Put("vipTemplates " + std::to_string(t.size()) + " " + std::to_string(cost));
            },
            this);
        m->mBankInfoUpdateEvent.Add([this] { Put("bankInfo"); }, this);
        // Twelve awards, a cost of 50 and 3 left read "wheel 12 50 3". The size is cast because
        // Three takes plain ints.
        m->mLuckDrawDataEvent.Add([this](const std::vector<VLuckDrawAward>& a, int cost,
                                         int left) { Put("wheel " + Three(int(a.size()), cost, left)); },
                                  this);
        m->mDoLuckDrawResponseEvent.Add(
            [this](signed char code, int award) {
                Put("spin " + std::to_string(code) + " " + std::to_string(award));
            },
            this);
        m->mBankExchangeResponseEvent.Add(
            [this](signed char code, const VBankExchangeRecord& r) {
                Put("bankExchange " + std::to_string(code) + " " + r.OrderId);
            },
            this);
        m->mCancelBankExchangeResponseEvent.Add([this](const std::string& id) { Put("bankCancel " + id); },
                                                this);
    }
    // The modules are reached through Inst() and can outlive the trace. A handler left behind
    // would write through a dangling this at the next signal, so each Add of the constructor has
    // its Remove here.
    ~SignalTrace() {
        VHallModule* h = VHallModule::Inst();
        h->mOpenHallViewEvent.Remove(this);
        h->mCloseHallViewEvent.Remove(this);
        h->mPlayerDataUpdateEvent.Remove(this);
        h->mNoticeEvent.Remove(this);
        h->mPlayerGoldUpdateEvent.Remove(this);
        h->mPlayerDiamondUpdateEvent.Remove(this);
        h->mPlayerTicketUpdateEvent.Remove(this);
        h->mPlayerLevelUpdateEvent.Remove(this);
        h->mPlayerVipLevelUpdateEvent.Remove(this);
        h->mGameStatisticsUpdateEvent.Remove(this);
        h->mMailListEvent.Remove(this);
        h->mMailReadEvent.Remove(this);
        h->mMailItemEvent.Remove(this);
        h->mFriendNewEvent.Remove(this);
        h->mMailNewEvent.Remove(this);
        h->mFriendListUpdateEvent.Remove(this);
        h->mMessageListUpdateEvent.Remove(this);
        h->mFriendResponseEvent.Remove(this);
        h->mSearchFriendEvent.Remove(this);
        h->mPlayerInfoEvent.Remove(this);
        h->mDeleteFriendEvent.Remove(this);
        h->mChangeNameResultEvent.Remove(this);
        h->mChangeSexResultEvent.Remove(this);
        h->mChangeFieldSignResultEvent.Remove(this);
        h->mPlayerIconUpdateEvent.Remove(this);
        h->mOpenRoomEvent.Remove(this);
        h->mOpenSNGMatchEvent.Remove(this);
        h->mRankListEvent.Remove(this);
        h->mSignAwardListEvent.Remove(this);
        h->mSignResultEvent.Remove(this);
        h->mOpenSignViewEvent.Remove(this);
        h->mCloseSignViewEvent.Remove(this);
        VMallModule* m = VMallModule::Inst();
        m->mMallUpdateEvent.Remove(this);
        m->mVipTemplateListEvent.Remove(this);
        m->mBankInfoUpdateEvent.Remove(this);
        m->mLuckDrawDataEvent.Remove(this);
        m->mDoLuckDrawResponseEvent.Remove(this);
        m->mBankExchangeResponseEvent.Remove(this);
        m->mCancelBankExchangeResponseEvent.Remove(this);
    }
    // The handlers hold this object's address, so a copy would receive no signals, and its
    // destructor would work on a key that was never registered. Deleting the copy also rules out
    // moving.
    SignalTrace(const SignalTrace&) = delete;
    SignalTrace& operator=(const SignalTrace&) = delete;

    // The lines since the last Take, joined by "; ".
    std::string Take() {
        std::string out;
        // The separator goes in front of every line but the first: "gold 5000; openRoom". With no
        // signals the result is an empty string, which lets a test check that nothing was raised.
        for (const std::string& line : mLines) out += (out.empty() ? "" : "; ") + line;
        // Emptied so that the next Take covers only the signals raised after this one.
        mLines.clear();
        return out;
    }

private:
    static std::string Three(int a, int b, int c) {
        return std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
    }
    void Put(const std::string& line) { mLines.push_back(line); }
    // In the order the signals were raised, which Take keeps.
    std::vector<std::string> mLines;
};

// Every text on the running scene, boxes and toasts included, depth first.
inline void CollectTexts(stage::Node* node, std::vector<std::string>& out) {
    // Also covers the call from SceneTexts when no scene is running; the list then stays empty.
    if (!node) return;
    // A node's own text comes before those of its children. Visibility is not looked at, so hidden
    // texts are collected too.
    if (auto* text = dynamic_cast<stage::ui::Text*>(node)) out.push_back(text->getString());
    for (stage::Node* child : node->getChildren()) CollectTexts(child, out);
}

inline std::vector<std::string> SceneTexts() {
    std::vector<std::string> out;
    CollectTexts(stage::Director::getInstance()->getRunningScene(), out);
    return out;
}

// Needs a text equal to the whole localised string; one that merely contains it, or has values
// filled in, does not count.
inline bool Shows(const std::string& localisationKey) {
    const std::string& text = VLocalize::Inst()->GetText(localisationKey);
    for (const std::string& t : SceneTexts())
        if (t == text) return true;
    return false;
}

// True while the running scene has a child under the loading overlay's name, and false when there
// is no scene.
inline bool Waiting() {
    stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
    return scene && scene->getChildByName(VLoading::kName);
}

// Works for any packet type with a const toStream. The result has the peer's byte type, so it can
// be compared directly with a request the peer has read.
template <class X>
VSessionPeer::Bytes BytesOf(const X& packet) {
    VByteStream s;
    packet.toStream(s);
    // Copies the bytes out, since the stream and its buffer end with this function.
    return VSessionPeer::Bytes(s.Contents(), s.Contents() + s.Size());
}

class LobbyFixture : public ::testing::Test {
protected:
    // The old interface is reset first, then the resource path and an empty scene are set up, and
    // the texts are loaded last. If they fail to load, the fatal failure in SetUp keeps the test
    // body from running.
    void SetUp() override {
        stage::test::resetUi();
        stage::test::useResources(APP_RESOURCES);
        stage::test::runEmptyScene();
        ASSERT_TRUE(VLocalize::Inst()->Init());
    }
    // Resets once more, so screens left open by one test do not reach the next.
    void TearDown() override { stage::test::resetUi(); }

    // Removes every box, toast, overlay and screen from the scene. The sign-in popup is closed
    // through its module first (its view control holds it), and whatever was created since the
    // last frame goes as it would at the frame's end, so no closed screen still listens.
    static void ClearScene() {
        stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
        // Must run while the popup is still on the scene: after removeAllChildren the lookup by
        // name would find nothing and the module would not be told.
        if (scene && scene->getChildByName("VDailyRewardsView")) VHallModule::Inst()->CloseSignView();
        if (scene) scene->removeAllChildren();
        // Runs even without a scene, so objects still waiting in the pool are released in that
        // case too.
        stage::AutoreleasePool::getInstance().drain();
    }

    // As a member it is made before SetUp and destroyed after TearDown, so it covers the whole
    // test, and each test gets its own.
    stage::test::TempWritableFolder folder;
};
