// The table screen's seat popup and profiles: a click on an occupied seat opens the own profile or
// the popup about the player there, and the lobby module's answer about another player opens that
// player's profile.
#include "Modules/VGameModule.h"
#include "Stage/UI/Widget.h"
#include "Table/VGamePlayerInfoView.h"
#include "Table/VGameView.h"

namespace {

VGameView::ProfileOpener& Opener() {
    static VGameView::ProfileOpener opener;
    return opener;
}

}  // namespace

void VGameView::SetProfileOpener(ProfileOpener opener) {
    Opener() = std::move(opener);
}

void VGameView::OpenGamePlayerView(int seat) {
    if (seat == VGameModule::Inst()->GetSnapshot().LocalSlot) {
        if (Opener()) Opener()(this, nullptr, false);
        return;
    }
    if (!mGamePlayerInfoView) {
        mGamePlayerInfoView = VGamePlayerInfoView::create();
        if (!mGamePlayerInfoView) return;
        // A popup whose widgets are missing stays unbound and shows nothing.
        mGamePlayerInfoView->Init(GetPlayerInfoNode(), seat);
    }
    mGamePlayerInfoView->UpdatePlayerInfo(seat, GetPlayerInfoNode());
}

void VGameView::OnPlayerData(const VPlayerData& player, bool isFriend) {
    if (Opener()) Opener()(this, &player, isFriend);
}

void VGameView::CloseGamePlayerInfoView() {
    if (mGamePlayerInfoView) mGamePlayerInfoView->Close();
}
