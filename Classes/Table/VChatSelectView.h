#pragma once
// The table's chat window, opened by the table screen's chat button: four tabs (eight quick texts,
// the chat faces, voice recording and the table's chat history) and a field for a typed text.
// Picking a quick text, a face or a typed text sends it through the table module and closes the
// window; holding the record button records a clip that is sent when the button is let go. Sending
// a text or a face needs a seat at the table. While the window is open, the table's new chat texts
// and clips are added to its history.
//
// The table screen adds it as a child and then calls UpdateHistoryListView(). It closes by removing
// itself from its parent (a send, a clip sent, a click on the dimmed background) or goes with the
// table screen; a recording still under way is stopped then.
#include <array>
#include <string>

#include "Stage/Scene.h"
#include "Stage/UI/Widget.h"

namespace stage::ui {
class ListView;
class Text;
class TextField;
}  // namespace stage::ui

class VChatSelectView : public stage::Layer {
public:
    static constexpr const char* kSceneFile = "csb/chitchat.csb";
    static constexpr const char* kName = "VChatSelectView";
    static constexpr int kQuickTextCount = 8;
    static constexpr int kFacesPerRow = 4;
    static constexpr float kFaceSize = 90;
    // The record clock: a first tick at once, then one a second, 11 in all (it stops at "00:10").
    static constexpr float kRecordTickDelay = 0.01f;
    static constexpr float kRecordTickInterval = 1.0f;
    static constexpr unsigned kRecordTickRepeats = 10;
    static constexpr const char* kRecordTimerKey = "RecordTime";
    static constexpr const char* kRecordFilePrefix = "Record";
    // Recorded clips are named "Record_<n>", n drawn from 0 to this, both included.
    static constexpr int kRecordNameRange = 100;

    // The tabs, in the order of the data they show.
    enum ETab { TabPhrases = 0, TabHistory = 1, TabVoice = 2, TabFaces = 3, TabCount = 4 };

    // The engine's create pattern; null when the set-up fails (a scene file or widget is missing).
    static VChatSelectView* create();
    bool init() override;
    ~VChatSelectView() override;

    // Refills the history list from the table module's chat history, oldest first.
    void UpdateHistoryListView();
    // A text row (the sender's sex is not shown).
    void OnChatText(int seat, const std::string& senderName, int quickTextIndex, const std::string& text,
                    int senderSex);
    // A voice row; a click on it plays the clip.
    void OnRecord(int seat, const std::string& clipPath, int seconds);

    // The tabs.
    void OnClickTextBtn();
    void OnClickFaceBtn();
    void OnClickRecordBtn();
    void OnClickHistoryBtn();

    // Sending: each needs a seat at the table (else a tip, and nothing is sent) and closes the
    // window when something was sent, which may destroy it: touch nothing of it afterwards.
    void OnClickChatTextSelect(int index);
    void OnClickFaceSelect(const std::string& faceId);
    void OnClickTextConfirmBtn();

    // Touches on a quick-text row and on the record button.
    void SelectedItemEvent(stage::Ref* sender, stage::ui::TouchEventType type);
    void RecordTouchEventCallBack(stage::Ref* sender, stage::ui::TouchEventType type);

    // Recording.
    void StartRecord();
    void RecordTime(float dt);
    // Sends the clip and closes the window.
    void StopRecord();
    // A new clip path in the writable folder; the clip's name is kept as the record file name.
    std::string CreateFilePath();

    // State, for tests.
    ETab GetTab() const { return mTab; }
    bool IsRecording() const { return mRecording; }
    const std::string& GetRecordFileName() const { return mRecordFileName; }
    int GetRecordTicks() const { return mRecordTicks; }
    stage::ui::ListView* GetHistoryList() const { return mHistoryList; }
    stage::ui::ListView* GetPhrasesList() const { return mPhrasesList; }
    stage::ui::ListView* GetFacesList() const { return mFacesList; }

private:
    VChatSelectView();
    bool FindWidgets(stage::Node* root);
    void FillQuickTexts();
    void FillFaces();
    void ShowTab(ETab tab);
    // Closes the window (it may be destroyed at once).
    void Close();
    // Adds a history row, dropping the oldest beyond what the table module keeps.
    void AppendHistoryRow(stage::ui::Widget* row);
    static bool VoiceEnabled();
    static bool Seated();

    stage::ui::Widget* mMenuPanel = nullptr;
    stage::ui::Widget* mContentPanel = nullptr;
    std::array<stage::ui::Widget*, TabCount> mTabButtons{};
    std::array<stage::Node*, TabCount> mTabHighlights{};
    std::array<stage::Node*, TabCount> mTabContents{};
    stage::ui::ListView* mPhrasesList = nullptr;
    stage::ui::ListView* mHistoryList = nullptr;
    stage::ui::ListView* mFacesList = nullptr;
    stage::ui::Widget* mVoicePanel = nullptr;
    stage::ui::Widget* mVoiceRowTemplate = nullptr;  // "common"
    stage::ui::Widget* mOtherRowTemplate = nullptr;  // "vip"
    stage::ui::Widget* mOwnRowTemplate = nullptr;    // "Panel_4"
    stage::ui::Widget* mPhraseTemplate = nullptr;    // "phrase_details"
    stage::ui::TextField* mTextField = nullptr;
    stage::ui::Text* mVoiceTime = nullptr;
    std::string mRecordFileName;
    int mRecordTicks = 0;
    bool mRecording = false;  // the recorder runs for this window
    ETab mTab = TabPhrases;
};
