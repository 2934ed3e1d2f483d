// The chat picker over the table screen: its tabs, what each pick sends (read back from the session
// as it left) and when the window closes, the faces grid, the record clock, the recorder stopped on
// every way out, the history rows, and what closing leaves behind.
#include <algorithm>
#include <string>
#include <vector>

#include "ChatFixture.h"

using namespace stage;

namespace {

using ChatPicker = ChatFixture;

// The voice setting has to be in place before the picker opens, since the starting tab is chosen
// from it. Both cases run in one test, so each sets the flag afresh.
TEST_F(ChatPicker, OpensOnTheVoiceTabWhenVoiceIsAllowedAndOnThePhrasesOtherwise) {
    struct Case {
        bool voice;
        int tab;
    };
    for (const Case& c : {Case{true, VChatSelectView::TabVoice}, Case{false, VChatSelectView::TabPhrases}}) {
        SCOPED_TRACE(c.voice ? "voice allowed" : "no voice");
        Voice(c.voice);
        AtTable();
        // The click count runs on through the test, so each check compares with a count taken just
        // before the step.
        const int clicks = Clicks();
        VChatSelectView* picker = OpenPicker();
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(Clicks(), clicks + 1);  // the starting tab's, not the chat button's
        ExpectTab(picker, c.tab);
        EXPECT_EQ(Tab(picker, "voice")->isVisible(), c.voice);
        EXPECT_FALSE(Content(picker, "emoji")->isVisible());
        EXPECT_FALSE(Content(picker, "history_details")->isVisible());
        EXPECT_EQ(VoiceClock(picker), "00:00");
        EXPECT_EQ(Part<ui::TextField>(picker, "Panel_3/Panel_1/Image_24/TextField_2")->getPlaceHolder(),
                  VLocalize::Inst()->GetText("ChatInput"));
        EXPECT_FALSE(picker->GetHistoryList()->isScrollBarEnabled());
        EXPECT_TRUE(picker->GetHistoryList()->isBounceEnabled());
        EXPECT_EQ(picker->GetHistoryList()->getItemsMargin(), 0);
        // Picker() looks the window up by name under the table screen, so this one has to go
        // before the next case opens its own.
        picker->removeFromParent();
    }
}

TEST_F(ChatPicker, EachTabShowsItsContentAndTheVoiceTabNeedsVoice) {
    Voice(true);
    AtTable();
    VChatSelectView* picker = OpenPicker();
    ASSERT_NE(picker, nullptr);
    // The picker opens on the voice tab, whose button is then disabled. Voice therefore comes
    // last, so that each click in the list lands on an enabled button and really changes the tab.
    const struct {
        const char* button;
        int tab;
    } order[] = {{"history", VChatSelectView::TabHistory},
                 {"Button_3", VChatSelectView::TabFaces},
                 {"phrase", VChatSelectView::TabPhrases},
                 {"voice", VChatSelectView::TabVoice}};
    for (const auto& step : order) {
        SCOPED_TRACE(step.button);
        const int clicks = Clicks();
        ASSERT_TRUE(test::click(Tab(picker, step.button)));
        EXPECT_EQ(Clicks(), clicks + 1);
        ExpectTab(picker, step.tab);
    }
    // A tap on the chosen tab's disabled button does nothing.
    const int clicks = Clicks();
    // The result of the click is not looked at; the unchanged sound count is what shows that no
    // handler ran.
    test::click(Tab(picker, "voice"));
    EXPECT_EQ(Clicks(), clicks);

    // Voice taken away while open: the voice tab's handler only plays the click sound.
    ASSERT_TRUE(test::click(Tab(picker, "phrase")));
    Voice(false);
    // Calling the handler directly reaches its own test of the voice setting, whatever state the
    // tab button is in.
    picker->OnClickRecordBtn();
    // One sound comes from the phrase tab's click above and one from the handler, hence two more
    // than the count taken before them.
    EXPECT_EQ(Clicks(), clicks + 2);
    ExpectTab(picker, VChatSelectView::TabPhrases);
}

TEST_F(ChatPicker, ListsTheEightQuickTextsAndSendsThePickedOneAndCloses) {
    AtTable();
    VChatSelectView* picker = OpenPicker();
    ASSERT_NE(picker, nullptr);
    std::vector<ui::Widget*> rows = picker->GetPhrasesList()->getItems();
    ASSERT_EQ(rows.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Tags count from zero and the printed numbers from one: row 3 has tag 3, shows ChatText_3
        // and is labelled 4.
        EXPECT_EQ(rows[i]->getTag(), i);
        EXPECT_TRUE(rows[i]->isVisible());
        EXPECT_EQ(Text(rows[i], "Text_11"), VLocalize::Inst()->GetChatText("ChatText_" + std::to_string(i)));
        // The comparison above would also hold if both texts were empty, so an empty phrase is
        // ruled out separately.
        EXPECT_NE(Text(rows[i], "Text_11"), "");
        EXPECT_EQ(test::find<ui::TextBMFont>(rows[i], "BitmapFontLabel_1")->getString(),
                  std::to_string(i + 1));
    }
    EXPECT_FALSE(Content(picker, "phrase_details")->isVisible());

    // The press highlight: shown while the finger is down, gone when the touch is taken away.
    Node* highlight = rows[3]->getChildByName("Image_10");
    ASSERT_TRUE(test::touchBegan(test::worldCentre(rows[3])));
    EXPECT_TRUE(highlight->isVisible());
    test::touchCancelled();
    EXPECT_FALSE(highlight->isVisible());
    // A touch taken away is not a pick: no packet leaves and the same window stays open.
    EXPECT_TRUE(peer->NothingSentBeforeFence());
    ASSERT_EQ(Picker(), picker);

    const int clicks = Clicks();
    // The tap closes the picker that owns these rows, so neither the rows nor the highlight may be
    // used after it.
    TapRow(rows[3]);
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_EQ(Picker(), nullptr);  // closed
    CSPChatText sent;
    ASSERT_TRUE(peer->Next(sent));
    // A quick text travels as its index alone with an empty text. The receiving side looks the
    // words up, as the history test shows with index 3.
    EXPECT_EQ(sent.TextIndex, 3);
    EXPECT_EQ(sent.Text, "");
    // Next() has taken the one expected packet, so the fence now shows that the tap did not send a
    // second.
    EXPECT_TRUE(peer->NothingSentBeforeFence());
}

TEST_F(ChatPicker, SendsThePickedFaceAndCloses) {
    AtTable();
    VChatSelectView* picker = OpenPicker();
    ASSERT_NE(picker, nullptr);
    // The picker does not open on the faces tab, so it has to be chosen first for an icon to be in
    // view and take the click.
    ASSERT_TRUE(test::click(Tab(picker, "Button_3")));
    ui::Widget* firstRow = picker->GetFacesList()->getItem(0);
    ASSERT_NE(firstRow, nullptr);
    const int clicks = Clicks();
    ASSERT_TRUE(test::click(firstRow->getChildren()[1]));  // the second face of the first row
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_EQ(Picker(), nullptr);
    CSPChatFace sent;
    ASSERT_TRUE(peer->Next(sent));
    // The face goes out as its id in string form, not as its place in the row: the icon at
    // position 1 has id "2".
    EXPECT_EQ(sent.FaceId, "2");
}

TEST_F(ChatPicker, AWatcherGetsTheSeatTipAndNothingIsSent) {
    AtTable(-1);
    ASSERT_EQ(M()->GetPlayerState(), Table_PlayerState_None);
    VChatSelectView* picker = OpenPicker();
    ASSERT_NE(picker, nullptr);
    const std::string tip = VLocalize::Inst()->GetText("EmojiTips");
    // If the lookup gave only "unknown", three matching toasts below would prove nothing about the
    // tip.
    ASSERT_NE(tip, "unknown");

    // A phrase, a face and a typed text are tried in turn through the same window. Each is refused
    // with one tip, which gives the three toasts, and this works only because a refusal does not
    // close the picker.
    TapRow(picker->GetPhrasesList()->getItem(0));
    ASSERT_TRUE(test::click(Tab(picker, "Button_3")));
    ASSERT_TRUE(test::click(picker->GetFacesList()->getItem(0)->getChildren()[0]));
    ASSERT_TRUE(test::typeInto(Part<ui::TextField>(picker, "Panel_3/Panel_1/Image_24/TextField_2"), "hello"));
    ASSERT_TRUE(test::click(Content(picker, "Enter")));

    EXPECT_EQ(toasts, std::vector<std::string>(3, tip));
    EXPECT_EQ(Picker(), picker);  // the window stays
    EXPECT_TRUE(peer->NothingSentBeforeFence());
}

TEST_F(ChatPicker, TheRateLimitRefusesASecondTextWithinThreeSeconds) {
    AtTable();
    TapRow(OpenPicker()->GetPhrasesList()->getItem(0));
    CSPChatText first;
    ASSERT_TRUE(peer->Next(first));
    EXPECT_EQ(first.TextIndex, 0);

    VClock::AdvanceSeconds(2);
    // The first pick closed its window, so each attempt opens a new one. The limit must therefore
    // be kept outside the picker.
    TapRow(OpenPicker()->GetPhrasesList()->getItem(1));
    // The whole list is compared, so this also shows that the first text raised no toast.
    EXPECT_EQ(toasts, std::vector<std::string>{VLocalize::Inst()->GetText("ChatInverval")});
    EXPECT_EQ(Picker(), nullptr);  // the picker's part is done; the module refused it
    EXPECT_TRUE(peer->NothingSentBeforeFence());

    // The refused attempt does not restart the wait: counted from it, only one second would have
    // passed here. Exactly three seconds after the accepted text is already enough.
    VClock::AdvanceSeconds(1);  // three seconds after the first
    TapRow(OpenPicker()->GetPhrasesList()->getItem(2));
    CSPChatText third;
    ASSERT_TRUE(peer->Next(third));
    EXPECT_EQ(third.TextIndex, 2);
}

TEST_F(ChatPicker, ATypedTextIsSentTrimmedAndAnEmptyFieldSendsNothing) {
    AtTable();
    struct Case {
        const char* typed;
        const char* sent;
    };
    // Emptiness is judged before trimming. Three spaces count as typed, so they pass and go out as
    // an empty text, while a field never typed into sends nothing. Inner spaces are kept, as in
    // "nice one".
    for (const Case& c : {Case{"  nice one\t ", "nice one"}, Case{"   ", ""}, Case{"ok", "ok"}}) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        VClock::AdvanceSeconds(10);  // past the rate limit
        VChatSelectView* picker = OpenPicker();
        ASSERT_NE(picker, nullptr);
        auto* field = Part<ui::TextField>(picker, "Panel_3/Panel_1/Image_24/TextField_2");

        // Nothing typed yet: nothing happens.
        const int clicks = Clicks();
        ASSERT_TRUE(test::click(Content(picker, "Enter")));
        EXPECT_EQ(Clicks(), clicks + 1);
        EXPECT_EQ(Picker(), picker);
        EXPECT_TRUE(peer->NothingSentBeforeFence());

        ASSERT_TRUE(test::typeInto(field, c.typed));
        ASSERT_TRUE(test::click(Content(picker, "Enter")));
        EXPECT_EQ(Picker(), nullptr);
        CSPChatText sent;
        ASSERT_TRUE(peer->Next(sent));
        // An index of -1 marks free text; the quick texts use 0 to 7.
        EXPECT_EQ(sent.TextIndex, -1);
        EXPECT_EQ(sent.Text, c.sent);
    }
    // No toast in any case means that neither the seat test nor the rate limit stepped in, so the
    // texts above were judged on their content alone.
    EXPECT_TRUE(toasts.empty());
}

TEST_F(ChatPicker, LaysTheFacesOutFourToARow) {
    struct Case {
        const char* overlay;  // "" for the packaged table
        std::vector<int> rows;
    };
    const std::string fixtures = std::string(CHAT_FIXTURES) + "/";
    // Nine faces fill rows of 4, 4 and 1. An empty table still gives one row, with no icons in it.
    // The packaged table has five faces, so 4 and 1; it comes last, which leaves the shared face
    // table holding the packaged set when the loop has run through.
    for (const Case& c : {Case{"nine_faces", {4, 4, 1}}, Case{"no_faces", {0}}, Case{"", {4, 1}}}) {
        SCOPED_TRACE(*c.overlay ? c.overlay : "packaged faces");
        if (*c.overlay)
            test::useResources(APP_RESOURCES, {fixtures + c.overlay});
        else
            test::useResources(APP_RESOURCES);
        // The face table is shared and was filled from the earlier resources, so it is loaded
        // again before the picker builds its rows from it.
        ASSERT_TRUE(VFace::Inst()->Init());
        AtTable();
        VChatSelectView* picker = OpenPicker();
        ASSERT_NE(picker, nullptr);
        const std::vector<ui::Widget*> rows = picker->GetFacesList()->getItems();
        ASSERT_EQ(rows.size(), c.rows.size());
        // One iterator runs on across the rows, which checks that the icons follow the table's
        // order from row to row. With no faces the inner loop never runs, so the end iterator is
        // not read.
        auto face = VFace::Inst()->GetFaceData()->begin();
        for (size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r]->getContentSize().width, 360);
            EXPECT_EQ(rows[r]->getContentSize().height, 90);
            const auto& icons = rows[r]->getChildren();
            ASSERT_EQ(static_cast<int>(icons.size()), c.rows[r]) << "row " << r;
            for (size_t k = 0; k < icons.size(); ++k, ++face) {
                auto* icon = dynamic_cast<ui::ImageView*>(icons[k]);
                ASSERT_NE(icon, nullptr);
                EXPECT_EQ(icon->getRenderFile(), "Face/" + face->second.name + ".png");
                EXPECT_EQ(icon->getContentSize().width, 90);
                EXPECT_EQ(icon->getContentSize().height, 90);
                // The centres lie 90 apart starting from 40: 40, 130, 220 and 310 within the row's
                // width of 360.
                EXPECT_EQ(icon->getPositionX(), k * 90 + 40.0f);
                EXPECT_EQ(icon->getPositionY(), 45);
                EXPECT_TRUE(icon->isTouchEnabled());
            }
        }
        picker->removeFromParent();
        // The table screen goes as well, so the next case changes the resources with neither
        // window standing.
        VGameView::mControl.CloseView();
    }
}

TEST_F(ChatPicker, TheRecordClockCountsTheSecondsSentWithTheClip) {
    struct Case {
        double held;
        int seconds;
        const char* clock;
        int localSlot;
    };
    const std::string path = FileUtils::getInstance()->getWritablePath() + "Record_37";
    // The seconds sent run one ahead of the clock, because second zero is counted too: after 3.5 s
    // the seconds 0, 1, 2 and 3 make 4 while the clock reads 00:03. Counting stops at 11 with the
    // clock on 00:10, so a hold of 12 s still sends 11. The last case records as a watcher.
    for (const Case& c : {Case{3.5, 4, "00:03", 2}, Case{12, 11, "00:10", 2}, Case{1.5, 2, "00:01", -1}}) {
        SCOPED_TRACE("held " + std::to_string(c.held) + " s at seat " + std::to_string(c.localSlot));
        VClock::AdvanceSeconds(10);
        Voice(true);
        AtTable(c.localSlot);
        // The recorder's calls are compared as a whole list below, so those of the previous case
        // have to go first.
        recorder.clear();
        VChatSelectView* picker = OpenPicker();
        ASSERT_NE(picker, nullptr);
        // Press and release are sent separately, because the recording lasts exactly as long as
        // the finger is down.
        ASSERT_TRUE(test::touchBegan(test::worldCentre(RecordButton(picker))));
        EXPECT_TRUE(picker->IsRecording());
        EXPECT_EQ(picker->GetRecordFileName(), "Record_37");
        EXPECT_EQ(recorder, std::vector<std::string>{"start " + path});
        Seconds(c.held);
        EXPECT_EQ(VoiceClock(picker), c.clock);
        EXPECT_EQ(picker->GetRecordTicks(), c.seconds);

        // Lifting the finger on the button does three things at once: it stops the recorder, sends
        // the clip and closes the window.
        test::touchEnded();
        EXPECT_EQ(recorder, (std::vector<std::string>{"start " + path, "stop"}));
        EXPECT_EQ(Picker(), nullptr);
        // Sent without the seat test: the server decides.
        CSPChatVoice sent;
        ASSERT_TRUE(peer->Next(sent));
        EXPECT_EQ(sent.FileName, "Record_37");
        EXPECT_EQ(sent.Seconds, c.seconds);
        EXPECT_EQ(std::string(sent.Content.begin(), sent.Content.end()), kClip);
        VGameView::mControl.CloseView();
    }
}

TEST_F(ChatPicker, TheRecorderStopsWhenTheBackgroundClosesThePicker) {
    Voice(true);
    AtTable();
    VChatSelectView* picker = OpenPicker();
    ASSERT_NE(picker, nullptr);
    // A touch on the record button that is taken away: the recording and the clock go on.
    ASSERT_TRUE(test::touchBegan(test::worldCentre(RecordButton(picker))));
    // Only a release on the button ends a recording. A cancelled touch leaves it running, which is
    // how the picker can be closed here with a recording still under way.
    test::touchCancelled();
    Seconds(2.5);
    EXPECT_TRUE(picker->IsRecording());
    EXPECT_EQ(VoiceClock(picker), "00:02");
    ASSERT_EQ(recorder.size(), 1u);

    const int clicks = Clicks();
    ASSERT_TRUE(test::tapAt(Vec2(20, 20)));  // the dimmed background
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_EQ(Picker(), nullptr);
    EXPECT_EQ(recorder.back(), "stop");
    // Closing by the background stops the recorder but drops the clip, unlike lifting the finger
    // from the button.
    EXPECT_TRUE(peer->NothingSentBeforeFence());
}

TEST_F(ChatPicker, TheRecorderStopsWhenTheTableScreenGoesWhileTheButtonIsHeld) {
    Voice(true);
    AtTable();
    VChatSelectView* picker = OpenPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(test::touchBegan(test::worldCentre(RecordButton(picker))));
    Seconds(1.5);
    // From here on the picker pointer is dead; only the fixture's own records and the peer are
    // looked at.
    M()->CloseGameView();  // the table screen goes, and the picker with it
    ASSERT_EQ(View(), nullptr);
    EXPECT_EQ(recorder.back(), "stop");
    test::touchEnded();  // the finger lifts on nothing
    // Two more seconds give a timer left behind the chance to fire and show itself in the checks
    // below.
    Seconds(2);
    EXPECT_TRUE(peer->NothingSentBeforeFence());
    // Exactly one start and one stop: the late release must not stop the recorder a second time.
    EXPECT_EQ(recorder.size(), 2u);
}

TEST_F(ChatPicker, ClosingWithoutARecordingLeavesTheRecorderAlone) {
    AtTable();
    ASSERT_NE(OpenPicker(), nullptr);
    ASSERT_TRUE(test::tapAt(Vec2(20, 20)));
    EXPECT_EQ(Picker(), nullptr);
    // The stop on closing depends on a recording being under way; without one, no recorder call is
    // made at all.
    EXPECT_TRUE(recorder.empty());
}

TEST_F(ChatPicker, ClosingLeavesNoListenerTimerOrNodeBehind) {
    Voice(true);
    AtTable();
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    // These counts are taken with the table screen up but before the picker opens, so they include
    // the screen's own listeners and nodes, and the picker's share is just the difference.
    const size_t texts = M()->mChatTextEvent.Size(), voices = M()->mChatVoiceEvent.Size();
    const size_t listeners = events->getListenerCount();
    const size_t children = View()->getChildrenCount();

    VChatSelectView* picker = OpenPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(M()->mChatTextEvent.Size(), texts + 1);
    EXPECT_EQ(M()->mChatVoiceEvent.Size(), voices + 1);
    ASSERT_TRUE(test::touchBegan(test::worldCentre(RecordButton(picker))));
    // Cancelling the touch keeps the recording and its timer alive, so the close below has a
    // running timer to take down.
    test::touchCancelled();
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // The timer is registered under the picker's address. The address is kept apart because it is
    // asked about again after the picker is gone, and it is only compared, never followed.
    const void* key = picker;
    EXPECT_TRUE(scheduler->isScheduled(VChatSelectView::kRecordTimerKey, key));

    ASSERT_TRUE(test::tapAt(Vec2(20, 20)));
    Frames(1);  // the pool drains
    EXPECT_EQ(M()->mChatTextEvent.Size(), texts);
    EXPECT_EQ(M()->mChatVoiceEvent.Size(), voices);
    EXPECT_EQ(events->getListenerCount(), listeners);
    EXPECT_FALSE(scheduler->isScheduled(VChatSelectView::kRecordTimerKey, key));
    EXPECT_EQ(View()->getChildrenCount(), children);
    // Chat after the close reaches nobody's rows.
    ChatFromServer(5, -1, "after");
    Frames(1);
}

TEST_F(ChatPicker, HistoryRowsShowOwnTextsOthersTextsAndVoiceClips) {
    AtTable(2);
    ChatFromServer(2, -1, "mine");
    ChatFromServer(5, 3, "");
    ChatFromServer(0, 9, "");  // no such quick text
    VoiceFromServer(0, "their clip", 4);
    // The path is taken from the module's newest message, so it has to be read before any other
    // chat arrives.
    const std::string clip = FileUtils::getInstance()->getWritablePath() + M()->GetMessage().back().VoiceFile;
    ASSERT_TRUE(FileUtils::getInstance()->isFileExist(clip));

    VChatSelectView* picker = OpenPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(test::click(Tab(picker, "history")));
    // The module's history, oldest first (in one process it may also hold earlier tests' chat).
    const std::vector<ui::Widget*> all = picker->GetHistoryList()->getItems();
    ASSERT_EQ(all.size(), M()->GetMessage().size());
    ASSERT_GE(all.size(), 4u);
    // The four messages sent above are the newest, so they are the last four rows however much
    // older history stands before them.
    const std::vector<ui::Widget*> rows(all.end() - 4, all.end());

    // The row's name tells its kind: "Panel_4" for the local player's text, "vip" for another
    // player's text and "common" for a voice clip.
    EXPECT_EQ(rows[0]->getName(), "Panel_4");
    EXPECT_EQ(Text(rows[0], "Text_26"), "Me");
    EXPECT_EQ(Text(rows[0], "Text_27"), "mine");

    EXPECT_EQ(rows[1]->getName(), "vip");
    EXPECT_EQ(Text(rows[1], "Text_26"), "P5");
    EXPECT_EQ(Text(rows[1], "Text_27"), VLocalize::Inst()->GetChatText("ChatText_3"));

    EXPECT_EQ(rows[2]->getName(), "vip");
    // Index 9 is beyond the eight quick texts. The message still gets its row, only with nothing
    // written in it.
    EXPECT_EQ(Text(rows[2], "Text_27"), "");

    EXPECT_EQ(rows[3]->getName(), "common");
    auto* name = test::find<ui::Text>(rows[3], "Text_26");
    EXPECT_EQ(name->getString(), "P0:");
    EXPECT_EQ(Text(rows[3], "Panel_2/Text_26_0"), "4\"");
    // The clip's panel follows the sender's name, starting 10 past the end of the label, so its
    // place changes with the length of the name.
    EXPECT_EQ(rows[3]->getChildByName("Panel_2")->getPositionX(), name->getContentSize().width + 10);

    const int plays = Played(clip);
    // A click lands only on what is in view, and the newest row may lie below the visible part of
    // the list.
    picker->GetHistoryList()->jumpToBottom();
    ASSERT_TRUE(test::click(rows[3]));
    EXPECT_EQ(Played(clip), plays + 1);
    EXPECT_EQ(Picker(), picker);
}

TEST_F(ChatPicker, ChatArrivingWhileOpenIsAddedToTheHistory) {
    AtTable(2);
    VChatSelectView* picker = OpenPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(test::click(Tab(picker, "history")));
    const size_t before = picker->GetHistoryList()->getItemCount();
    ASSERT_EQ(before, M()->GetMessage().size());  // empty, unless earlier tests ran in this process

    ChatFromServer(5, -1, "late");
    VoiceFromServer(5, "a clip", 2);
    const std::string clip = FileUtils::getInstance()->getWritablePath() + M()->GetMessage().back().VoiceFile;
    std::vector<ui::Widget*> rows = picker->GetHistoryList()->getItems();
    // The list is capped like the module's history, so two arrivals do not always add two rows:
    // from an empty history there are 2, but from a full one the count stays at the cap and the
    // oldest rows go.
    ASSERT_EQ(rows.size(), std::min(before + 2, VGameModule::kMaxMessages));
    EXPECT_EQ(rows[rows.size() - 2]->getName(), "vip");
    EXPECT_EQ(Text(rows[rows.size() - 2], "Text_27"), "late");
    EXPECT_EQ(rows.back()->getName(), "common");
    EXPECT_EQ(Text(rows.back(), "Text_26"), "P5:");
    const int plays = Played(clip);
    picker->GetHistoryList()->jumpToBottom();  // the newest row in view
    ASSERT_TRUE(test::click(rows.back()));
    EXPECT_EQ(Played(clip), plays + 1);

    // A flood while open keeps the rows the table module keeps.
    for (int i = 0; i < 30; ++i) ChatFromServer(0, -1, "text " + std::to_string(i));
    // The flood pushes old rows out of the list, so the pointers gathered earlier are stale and
    // the rows are fetched again.
    rows = picker->GetHistoryList()->getItems();
    ASSERT_EQ(rows.size(), VGameModule::kMaxMessages);
    EXPECT_EQ(Text(rows.back(), "Text_27"), "text 29");
    // Thirty texts, numbered 0 to 29, leave only the newest ten: 20 at the front and 29 at the
    // back.
    EXPECT_EQ(Text(rows.front(), "Text_27"), "text 20");

    // Reopened, it shows the same history.
    picker->removeFromParent();
    picker = OpenPicker();
    ASSERT_NE(picker, nullptr);
    // The new window builds its rows from the module's history, so nothing is lost with the old
    // window and the cap still holds.
    EXPECT_EQ(picker->GetHistoryList()->getItemCount(), VGameModule::kMaxMessages);
    EXPECT_EQ(Text(picker->GetHistoryList()->getItems().back(), "Text_27"), "text 29");
}

TEST_F(ChatPicker, ALongSenderNameIsCutToItsLabel) {
    AtTable(2);
    // Seat 7 is free in this table. The player sits down before chatting, so that the message can
    // carry the long name.
    SitDown(7, 107, "A player with a very long name indeed, longer than the label", 1000);
    ChatFromServer(7, -1, "hi");
    VChatSelectView* picker = OpenPicker();
    ASSERT_NE(picker, nullptr);
    // The history rows are filled as the picker opens, so they can be read without choosing the
    // history tab.
    auto* name = test::find<ui::Text>(picker->GetHistoryList()->getItems().back(), "Text_26");
    ASSERT_NE(name, nullptr);
    const std::string shown = name->getString();
    // More than three characters are needed for the substring below, and this also rules out a
    // name cut down to the dots alone.
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_EQ(shown.rfind("A player", 0), 0u);
    // The limit of 240 applies to the text as shown, with the three dots included.
    EXPECT_LE(name->getContentSize().width, 240);
}

}  // namespace
