#include "App/VViewControls.h"

#include "Lobby/VHallView.h"
#include "Lobby/VStartupView.h"
#include "Lobby/VVersionUpdateView.h"
// Daily sign-in and help pages
#include "Lobby/VDailyRewardsView.h"
#include "Lobby/VHelpPage.h"
#include "Table/VGameView.h"

namespace {

// A screen opened by a view control is named by nothing else; naming its control here links the
// screen in (the list is kept in the object even though nothing reads it). Add each new
// view-controlled screen to this list.
[[maybe_unused]] __attribute__((used)) const void* const kViewControls[] = {
    &VStartupView::mControl,
    &VVersionUpdateView::mControl,
    // Daily sign-in and help pages
    &VDailyRewardsView::mControl,
    &VHelpPage::mControl,
    // The lobby and its dialogs.
    &VHallView::mControl,
    // The table screen.
    &VGameView::mControl,
};

}  // namespace

int VViewControls::Count() {
    return static_cast<int>(sizeof(kViewControls) / sizeof(kViewControls[0]));
}
