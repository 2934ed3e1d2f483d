/*
 * Builds the chat window from its scene file and turns touches in it into ChatText, ChatFace and
 * ChatVoice calls on the game module. The constructor subscribes to the module's chat events,
 * FindWidgets collects the widgets and wires the handlers, and init then opens the first tab and
 * fills the quick texts and faces. New chat and stored history share one path, through OnChatText
 * or OnRecord into AppendHistoryRow. Quick texts travel as an index and are read back from the
 * phrase list, which must therefore be filled before history rows are made. Close may destroy the
 * window, so its callers do nothing after it.
 */
#include "Table/VChatSelectView.h"

#include <cstdio>
#include <new>
#include <vector>

#include "Core/VAudio.h"
#include "Core/VHelper.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Modules/VGameModule.h"
#include "Platform/VMediaRecorder.h"
#include "Stage/Files.h"
#include "Stage/Random.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/UI/UI.h"
#include "Table/VFace.h"
#include "UI/VMessage.h"
#include "UI/VWidget.h"

using namespace stage;

namespace {

constexpr const char* kFile = VChatSelectView::kSceneFile;

// The tab buttons, their highlight pictures and their contents, in tab order.
constexpr const char* kTabButtonNames[] = {"phrase", "history", "voice", "Button_3"};
constexpr const char* kTabHighlightNames[] = {"Image_4", "Image_5", "Image_22", "Image_3"};
constexpr const char* kTabContentNames[] = {"ListView_4", "ListView_6", "voice_details", "ListView_3"};

VGameModule* M() {
    return VGameModule::Inst();
}

// Gives null for a null parent, an unknown path or a node of another type, so callers can chain
// lookups and test only the end result.
template <class T = Node>
T* Child(Node* parent, const char* path) {
    return parent ? dynamic_cast<T*>(parent->getChildByPath(path)) : nullptr;
}

void SetText(Node* parent, const char* path, const std::string& text) {
    if (auto* label = Child<ui::Text>(parent, path)) label->setString(text);
}

}  // namespace

// The events hold lambdas that capture this window. It is also passed as the key by which the
// destructor removes them; without that removal a later chat message would call into a destroyed
// window.
VChatSelectView::VChatSelectView() {
    M()->mChatTextEvent.Add([this](int seat, const std::string& name, int index, const std::string& text,
                                   int sex) { OnChatText(seat, name, index, text, sex); },
                            this);
    M()->mChatVoiceEvent.Add(
        [this](int seat, const std::string& path, int seconds) { OnRecord(seat, path, seconds); }, this);
}

VChatSelectView::~VChatSelectView() {
    M()->mChatTextEvent.Remove(this);
    M()->mChatVoiceEvent.Remove(this);
    // Closed while the button is still held (the background, or the table screen going): the
    // microphone must not go on recording.
    if (mRecording) VMediaRecorder::Stop();
}

// When init fails, the delete runs the destructor, which also takes back the subscriptions made in
// the constructor.
VChatSelectView* VChatSelectView::create() {
    auto* view = new (std::nothrow) VChatSelectView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

// Looks up all widgets first and decides afterwards: a lookup that failed is simply passed on as
// the parent of the next one, and the combined flag ends the set-up. Nothing is wired until the
// whole set is known to be there.
bool VChatSelectView::FindWidgets(Node* root) {
    auto* background = VFindWidget<ui::Widget>(root, "Panel_3", kFile);
    mContentPanel = VFindWidget<ui::Widget>(background, "Panel_1", kFile);
    Node* emoji = VFindWidget(mContentPanel, "emoji", kFile);
    mMenuPanel = VFindWidget<ui::Widget>(background, "Panel_menus", kFile);
    mFacesList = VFindWidget<ui::ListView>(mContentPanel, "ListView_3", kFile);
    mPhrasesList = VFindWidget<ui::ListView>(mContentPanel, "ListView_4", kFile);
    mHistoryList = VFindWidget<ui::ListView>(mContentPanel, "ListView_6", kFile);
    mVoicePanel = VFindWidget<ui::Widget>(mContentPanel, "voice_details", kFile);
    auto* enter = VFindWidget<ui::Widget>(mContentPanel, "Enter", kFile);
    mTextField =
        VFindWidget<ui::TextField>(VFindWidget(mContentPanel, "Image_24", kFile), "TextField_2", kFile);
    Node* history = VFindWidget(mContentPanel, "history_details", kFile);
    mVoiceRowTemplate = VFindWidget<ui::Widget>(history, "common", kFile);
    mOtherRowTemplate = VFindWidget<ui::Widget>(history, "vip", kFile);
    mOwnRowTemplate = VFindWidget<ui::Widget>(history, "Panel_4", kFile);
    mPhraseTemplate = VFindWidget<ui::Widget>(mContentPanel, "phrase_details", kFile);
    auto* record = VFindWidget<ui::Widget>(mVoicePanel, "btn_voiece_start", kFile);
    mVoiceTime = VFindWidget<ui::Text>(mVoicePanel, "Text_5", kFile);
    bool ok = background && mContentPanel && emoji && mMenuPanel && mFacesList && mPhrasesList &&
              mHistoryList && mVoicePanel && enter && mTextField && history && mVoiceRowTemplate &&
              mOtherRowTemplate && mOwnRowTemplate && mPhraseTemplate && record && mVoiceTime;
    for (int i = 0; i < TabCount; ++i) {
        mTabButtons[i] = VFindWidget<ui::Widget>(mMenuPanel, kTabButtonNames[i], kFile);
        mTabHighlights[i] = VFindWidget(mMenuPanel, kTabHighlightNames[i], kFile);
        ok = ok && mTabButtons[i] && mTabHighlights[i];
    }
    // The order must follow ETab, because ShowTab uses one index for the button, the highlight and
    // the content. The quick texts are 0, the history 1, the voice panel 2 and the faces 3.
    mTabContents = {mPhrasesList, mHistoryList, mVoicePanel, mFacesList};
    // The rows' parts the window fills in.
    struct Part {
        ui::Widget* row;
        const char* path;
    };
    // The code that fills the rows skips a missing label without a word, so a changed scene file
    // would give blank rows. Checking the templates once here reports such a part by name and
    // makes the set-up fail instead.
    for (const Part& part : {Part{mVoiceRowTemplate, "Text_26"}, Part{mVoiceRowTemplate, "Panel_2/Text_26_0"},
                             Part{mOtherRowTemplate, "Text_26"}, Part{mOtherRowTemplate, "Text_27"},
                             Part{mOwnRowTemplate, "Text_26"}, Part{mOwnRowTemplate, "Text_27"},
                             Part{mPhraseTemplate, "Text_11"}, Part{mPhraseTemplate, "BitmapFontLabel_1"},
                             Part{mPhraseTemplate, "Image_10"}}) {
        if (part.row && !part.row->getChildByPath(part.path)) {
            log("%s: no widget \"%s\" under \"%s\"", kFile, part.path, part.row->getName().c_str());
            ok = false;
        }
    }
    // From here on the widgets are used without null checks.
    if (!ok) return false;

    // 2: the dimmed background closes the window.
    background->setVisible(true);
    background->setTouchEnabled(true);
    background->addClickEventListener([this](Ref*) {
        VAudio::PlayClickedEffect();
        Close();
    });
    // 3.
    emoji->setVisible(false);
    mHistoryList->setItemsMargin(0);
    for (ui::ListView* list : {mFacesList, mPhrasesList, mHistoryList}) {
        list->setBounceEnabled(true);
        list->setScrollBarEnabled(false);
    }
    // 4.
    enter->addClickEventListener([this](Ref*) {
        VAudio::PlayClickedEffect();
        OnClickTextConfirmBtn();
    });
    mTextField->setPlaceHolder(VLocalize::Inst()->GetText("ChatInput"));
    // 5.
    mTabButtons[TabPhrases]->addClickEventListener([this](Ref*) { OnClickTextBtn(); });
    mTabButtons[TabHistory]->addClickEventListener([this](Ref*) { OnClickHistoryBtn(); });
    mTabButtons[TabVoice]->addClickEventListener([this](Ref*) { OnClickRecordBtn(); });
    mTabButtons[TabFaces]->addClickEventListener([this](Ref*) { OnClickFaceBtn(); });
    // 7, 8.
    history->setVisible(false);
    record->addTouchEventListener(
        [this](Ref* sender, ui::TouchEventType type) { RecordTouchEventCallBack(sender, type); });
    mVoiceTime->setString("00:00");
    return true;
}

bool VChatSelectView::init() {
    // 1.
    if (!Layer::init()) return false;
    setName(kName);
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return false;
    addChild(root);
    // Must come before the tab handlers below, which use the arrays it fills.
    if (!FindWidgets(root)) return false;
    // 6: the starting tab, through its click handler.
    if (VoiceEnabled()) {
        // The handler shows its tab only while voice is enabled, which the branch has just made
        // sure of. Without voice the quick texts open first and the voice button is hidden, so
        // that tab cannot be reached by touch.
        OnClickRecordBtn();
    } else {
        OnClickTextBtn();
        mTabButtons[TabVoice]->setVisible(false);
    }
    // 9, 10.
    FillQuickTexts();
    FillFaces();
    return true;
}

// Makes one row for each quick text by cloning the template. The template is made visible while it
// is copied, as the rows are not shown one by one, and is hidden again at the end. Row 0 takes its
// text from the key "ChatText_0" and shows the number 1; the last, row 7, uses "ChatText_7" and
// shows 8.
void VChatSelectView::FillQuickTexts() {
    mPhrasesList->removeAllItems();
    mPhraseTemplate->setVisible(true);
    for (int i = 0; i < kQuickTextCount; ++i) {
        ui::Widget* row = mPhraseTemplate->clone();
        if (!row) continue;
        char key[32];
        std::snprintf(key, sizeof key, "ChatText_%d", i);
        SetText(row, "Text_11", VLocalize::Inst()->GetChatText(key));
        if (auto* number = Child<ui::TextBMFont>(row, "BitmapFontLabel_1"))
            number->setString(std::to_string(i + 1));
        // The tag carries the zero-based index that SelectedItemEvent sends, not the number shown
        // on the row.
        row->setTag(i);
        row->addTouchEventListener(
            [this](Ref* sender, ui::TouchEventType type) { SelectedItemEvent(sender, type); });
        mPhrasesList->pushBackCustomItem(row);
    }
    mPhraseTemplate->setVisible(false);
}

void VChatSelectView::FillFaces() {
    const VFace::FaceMap* faces = VFace::Inst()->GetFaceData();
    if (!faces) return;
    const int count = static_cast<int>(faces->size());
    // Rounds up to whole rows: 4 faces give 3 / 4 + 1 = 1 row, 5 give 2, and 9 give 3 with a
    // single face in the last.
    const int rows = (count - 1) / kFacesPerRow + 1;  // one empty row when there is no face
    auto face = faces->begin();
    for (int r = 0; r < rows; ++r) {
        ui::Layout* row = ui::Layout::create();
        if (!row) return;
        row->setContentSize(Size(kFacesPerRow * kFaceSize, kFaceSize));
        // The face iterator runs on across the rows, so each row starts where the previous one
        // ended. The second condition ends a last row that is not full.
        for (int k = 0; k < kFacesPerRow && face != faces->end(); ++k, ++face) {
            ui::ImageView* icon = ui::ImageView::create();
            if (!icon) continue;
            icon->loadTexture("Face/" + face->second.name + ".png");  // a missing picture is logged
            icon->ignoreContentAdaptWithSize(false);
            icon->setContentSize(Size(kFaceSize, kFaceSize));
            icon->setTouchEnabled(true);
            // The four columns sit at x = 40, 130, 220 and 310 in a row 360 wide, all at half the
            // row's height, 45.
            icon->setPosition(Vec2(k * kFaceSize + 40, kFaceSize / 2));
            // A copy for the listener, which runs long after this loop and must not depend on the
            // face table.
            const std::string id = face->second.id;
            icon->addClickEventListener([this, id](Ref*) {
                VAudio::PlayClickedEffect();
                OnClickFaceSelect(id);
            });
            row->addChild(icon);
        }
        mFacesList->pushBackCustomItem(row);
    }
}

bool VChatSelectView::VoiceEnabled() {
    return VLocalPlayer::Inst()->GetData().Setting.VoiceEnabled;
}

bool VChatSelectView::Seated() {
    return M()->GetPlayerState() != Table_PlayerState_None;
}

void VChatSelectView::Close() {
    removeFromParent();  // may destroy the window
}

// ---- tabs ----

void VChatSelectView::ShowTab(ETab tab) {
    mTab = tab;
    // Exactly one tab is on after the loop. The chosen tab's button is disabled, so a second click
    // on it does nothing, while the other three are enabled again.
    for (int i = 0; i < TabCount; ++i) {
        const bool chosen = i == tab;
        mTabButtons[i]->setEnabled(!chosen);
        mTabHighlights[i]->setVisible(chosen);
        mTabContents[i]->setVisible(chosen);
    }
}

void VChatSelectView::OnClickTextBtn() {
    VAudio::PlayClickedEffect();
    ShowTab(TabPhrases);
}

void VChatSelectView::OnClickHistoryBtn() {
    VAudio::PlayClickedEffect();
    ShowTab(TabHistory);
}

void VChatSelectView::OnClickRecordBtn() {
    VAudio::PlayClickedEffect();
    // Checked on each click, since the setting is read from the player's data and not stored in
    // the window.
    if (VoiceEnabled()) ShowTab(TabVoice);
}

void VChatSelectView::OnClickFaceBtn() {
    VAudio::PlayClickedEffect();
    ShowTab(TabFaces);
}

// ---- sending ----

void VChatSelectView::SelectedItemEvent(Ref* sender, ui::TouchEventType type) {
    auto* row = dynamic_cast<ui::Widget*>(sender);
    if (!row) return;
    Node* highlight = row->getChildByName("Image_10");
    switch (type) {
        case ui::TouchEventType::BEGAN:
            if (highlight) highlight->setVisible(true);
            break;
        case ui::TouchEventType::CANCELED:
            if (highlight) highlight->setVisible(false);
            break;
        case ui::TouchEventType::ENDED:
            // The highlight is switched off before the text is sent, because sending may close the
            // window and destroy this row with it.
            if (highlight) highlight->setVisible(false);
            VAudio::PlayClickedEffect();
            OnClickChatTextSelect(row->getTag());  // may close the window
            break;
        case ui::TouchEventType::MOVED:
            break;
    }
}

void VChatSelectView::OnClickChatTextSelect(int index) {
    if (!Seated()) {
        VMessage::Show(VLocalize::Inst()->GetText("EmojiTips"), VMessage::kTipColor);
        return;
    }
    // Only the index is sent. Each receiving window finds the words in its own phrase list.
    M()->ChatText(index);
    Close();
}

void VChatSelectView::OnClickFaceSelect(const std::string& faceId) {
    if (!Seated()) {
        VMessage::Show(VLocalize::Inst()->GetText("EmojiTips"), VMessage::kTipColor);
        return;
    }
    M()->ChatFace(faceId);
    Close();
}

void VChatSelectView::OnClickTextConfirmBtn() {
    if (!Seated()) {
        VMessage::Show(VLocalize::Inst()->GetText("EmojiTips"), VMessage::kTipColor);
        return;
    }
    std::string text = mTextField->getString();
    // An empty field sends nothing and leaves the window open for typing. The seat is checked
    // earlier, so a player without one gets the tip even when the field is empty.
    if (text.empty()) return;
    M()->ChatText(VHelper::trim(text));
    Close();
}

// ---- recording ----

void VChatSelectView::RecordTouchEventCallBack(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN)
        StartRecord();
    else if (type == ui::TouchEventType::ENDED)
        StopRecord();  // closes the window
}

void VChatSelectView::StartRecord() {
    mRecordTicks = 0;
    // The timer drives only the clock and the tick count; it does not stop the recorder. The key
    // names this timer within the window.
    schedule([this](float dt) { RecordTime(dt); }, kRecordTickInterval, kRecordTickRepeats, kRecordTickDelay,
             kRecordTimerKey);
    const std::string path = CreateFilePath();
    VMediaRecorder::Start(path);
    mRecording = true;
}

// Draws a number and builds a name such as "Record_37". The recorder gets the full path that is
// returned, while the bare name stays in mRecordFileName, since that is what StopRecord hands to
// the game module.
std::string VChatSelectView::CreateFilePath() {
    const int n = randomInt(0, kRecordNameRange);
    char name[32];
    std::snprintf(name, sizeof name, "%s_%d", kRecordFilePrefix, n);
    mRecordFileName = name;
    return FileUtils::getInstance()->getWritablePath() + mRecordFileName;
}

// Shows the count first and raises it afterwards, so the count is one ahead of the clock. A button
// let go after 2.5 seconds has had three ticks: the clock reads "00:02" and mRecordTicks is 3,
// which is sent as the clip's length.
void VChatSelectView::RecordTime(float) {
    char clock[16];
    std::snprintf(clock, sizeof clock, "00:%02d", mRecordTicks);
    mVoiceTime->setString(clock);
    ++mRecordTicks;
}

// The recorder is stopped before the clip is announced, so that the module is not given a file
// still being written. mRecording is cleared before Close, as the destructor would otherwise stop
// the recorder a second time.
void VChatSelectView::StopRecord() {
    unscheduleAllCallbacks();
    VMediaRecorder::Stop();
    mRecording = false;
    M()->ChatVoice(mRecordFileName, mRecordTicks);
    Close();
}

// ---- history ----

void VChatSelectView::UpdateHistoryListView() {
    // Emptied first, so that a repeated call does not show entries twice. The stored entries then
    // go through the same methods as new messages.
    mHistoryList->removeAllItems();
    const std::vector<MessageData> history = M()->GetMessage();  // a copy: the rows may outlive it
    const std::string folder = FileUtils::getInstance()->getWritablePath();
    for (const MessageData& entry : history) {
        if (entry.Type == MessageData::TextEntry)
            OnChatText(entry.Slot, entry.Name, entry.TextIndex, entry.Text, entry.Sex);
        else if (entry.Type == MessageData::VoiceEntry)
            OnRecord(entry.Slot, folder + entry.VoiceFile, entry.VoiceSeconds);
    }
}

void VChatSelectView::AppendHistoryRow(ui::Widget* row) {
    // The window shows what the table module keeps: a flood of chat while it is open must not make
    // the list grow without end.
    while (mHistoryList->getItemCount() >= VGameModule::kMaxMessages) mHistoryList->removeItem(0);
    mHistoryList->pushBackCustomItem(row);
}

void VChatSelectView::OnChatText(int seat, const std::string& senderName, int quickTextIndex,
                                 const std::string& text, int) {
    // The constructor subscribes before init has found the list, so the pointer is still null
    // until then.
    if (!mHistoryList) return;
    ui::Widget* model = M()->GetSnapshot().IsLocalPlayer(seat) ? mOwnRowTemplate : mOtherRowTemplate;
    ui::Widget* row = model->clone();
    if (!row) return;
    std::string message = text;
    // An index of 0 or more stands for a quick text and replaces the given text with the words
    // from that phrase row; a negative one means a typed text. If the row or its label is not
    // found, the message is empty.
    if (quickTextIndex >= 0) {
        ui::Widget* quick = mPhrasesList->getItem(quickTextIndex);
        auto* label = Child<ui::Text>(quick, "Text_11");
        message = label ? label->getString() : std::string();
    }
    if (auto* name = Child<ui::Text>(row, "Text_26"))
        name->setStringLimitDisplayWidth(senderName, static_cast<int>(name->getContentSize().width));
    SetText(row, "Text_27", message);
    row->setVisible(true);
    AppendHistoryRow(row);
}

void VChatSelectView::OnRecord(int seat, const std::string& clipPath, int seconds) {
    if (!mHistoryList) return;
    ui::Widget* row = mVoiceRowTemplate->clone();
    if (!row) return;
    auto* name = Child<ui::Text>(row, "Text_26");
    if (name) name->setString(M()->GetPlayerName(seat) + ":");
    SetText(row, "Panel_2/Text_26_0", std::to_string(seconds) + "\"");
    // Read after the name was set, so the width is that of the new text. A name 80 wide puts the
    // length at x = 90; without a name label it goes to 10.
    if (Node* length = row->getChildByName("Panel_2"))
        length->setPositionX((name ? name->getContentSize().width : 0) + 10);
    // The path is copied into the listener, because the row can be clicked long after this call.
    row->addClickEventListener([clipPath](Ref*) { VAudio::PlayRecord(clipPath); });
    row->setVisible(true);
    AppendHistoryRow(row);
}
