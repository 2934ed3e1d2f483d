// The table screen's chat button: it opens the chat picker over the table.
#include "Stage/UI/UI.h"
#include "Table/VChatSelectView.h"
#include "Table/VGameView.h"

using namespace stage;

void VGameView::BindChatControls() {
    // No click sound of its own: the picker's starting tab plays it as it opens.
    mChatButton->addClickEventListener([this](Ref*) { OnClickChat(); });
}

void VGameView::OnClickChat() {
    VChatSelectView* picker = VChatSelectView::create();
    if (!picker) return;
    addChild(picker);
    picker->UpdateHistoryListView();
}
