// The table's messages on the seats: quick and typed chat texts with their sounds, faces, thrown
// emoji and voice clips, each on the sender's seat view and dropped for a seat without one; the
// sit-and-go result added over the table.
#include "MenuFixture.h"
#include "Packets/VTablePackets.h"
#include "Stage/ActionManager.h"
#include "Stage/Files.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Table/VSNGResult.h"

using namespace stage;

namespace {

// Feeds hand-filled chat, face, emoji, voice and result packets straight to the table's handlers
// and reads the outcome back from the scene: the chat panel's labels, the emoji nodes, their
// running actions and the list of played effects. A snapshot is laid down before the tests'
// packets, since a message has to find its sender's seat view to show anything. The checks follow
// the handler calls without a frame in between, so what they look for must be in place when the
// handler returns.
class Messages : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        Snapshot(Table(5, 3, {0, 1}));  // five seats: seats 5 and above have no view
        ASSERT_NE(View(), nullptr);
    }
    // A quick text is sent as its index with an empty text, a typed one as index -1 with the words
    // themselves.
    static void ChatText(int slot, int index, const std::string& text, int sex) {
        SCPChatText p;
        p.Slot = slot;
        p.TextIndex = index;
        p.Text = text;
        p.Sex = sex;
        M()->HandleChatText(&p);
    }
    static Node* ChatPanel(int seat) {
        return SeatView(seat)->GetSeatRoot()->findDescendantByName("Panel_chat");
    }
    // A missing panel, a hidden panel and a hidden label give "" just as an empty label does, so
    // comparing with "" means that no words can be seen on the seat.
    static std::string Bubble(int seat) {
        Node* panel = ChatPanel(seat);
        auto* label = dynamic_cast<ui::Text*>(panel ? panel->findDescendantByName("Label_text") : nullptr);
        return panel && panel->isVisible() && label && label->isVisible() ? label->getString() : "";
    }
    // Counts by folder, so both voices are included: rfind with position 0 matches only paths that
    // begin with "Sound/chat/".
    static int ChatSounds() {
        int n = 0;
        for (const std::string& path : AudioEngine::getInstance()->playedEffects())
            n += path.rfind("Sound/chat/", 0) == 0;
        return n;
    }
    // Counts the actions that target this very node; those on its children are not included.
    static size_t Running(Node* node) {
        return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(node);
    }
};

TEST_F(Messages, AQuickTextShowsOnTheSendersSeatWithTheVoiceOfTheSendersSex) {
    // Index 3 becomes "ChatText_3" for the words and a two-digit "03" in the sound's name. Sex 2
    // takes the file with "g_" in front, sex 1 the plain one.
    ChatText(1, 3, "", 2);
    EXPECT_EQ(Bubble(1), VLocalize::Inst()->GetText("ChatText_3"));
    EXPECT_EQ(Played("Sound/chat/g_chat_03.ogg"), 1);
    // Checked before seat 0 sends its own message; afterwards a text wrongly shown on both seats
    // could not be told apart.
    EXPECT_EQ(Bubble(0), "");
    ChatText(0, 3, "", 1);
    EXPECT_EQ(Bubble(0), VLocalize::Inst()->GetText("ChatText_3"));
    EXPECT_EQ(Played("Sound/chat/chat_03.ogg"), 1);
}

TEST_F(Messages, ATypedTextShowsAsTypedWithoutASound) {
    ChatText(0, -1, "well played", 2);
    EXPECT_EQ(Bubble(0), "well played");
    EXPECT_EQ(ChatSounds(), 0);
}

TEST_F(Messages, MessagesForSeatsWithoutAViewAreDropped) {
    // Seats 7 and -1 lie on either side of the seats 0 to 4. The quick text would be heard if its
    // sound were played before the seat is looked up.
    ChatText(7, 2, "", 2);
    ChatText(-1, -1, "ghost", 1);
    EXPECT_EQ(ChatSounds(), 0);
    SCPChatFace face;
    face.Slot = 8;
    face.FaceId = "1";
    M()->HandleChatFace(&face);
    SCPEmoji emoji;
    emoji.Slot = 0;
    // The sender is valid here, so the flight must be given up because of the target alone,
    // without leaving a half-started action on seat 0.
    emoji.TargetSlot = 6;  // a target without a view
    emoji.EmojiId = 1;
    M()->HandleEmoji(&emoji);
    emoji.Slot = 9;  // a sender without a view
    emoji.TargetSlot = 1;
    M()->HandleEmoji(&emoji);
    for (int seat = 0; seat < 5; ++seat) {
        EXPECT_EQ(Running(SeatView(seat)->GetEmojiNode()), 0u) << seat;
        EXPECT_TRUE(SeatView(seat)->GetEmojiNode()->getChildren().empty()) << seat;
        EXPECT_EQ(Bubble(seat), "") << seat;
    }
    // Gives anything wrongly scheduled by the dropped messages a chance to run before the test
    // ends.
    Frames(2);
}

TEST_F(Messages, AFacePlaysOnTheSendersSeat) {
    SCPChatFace face;
    face.Slot = 1;
    face.FaceId = "1";
    M()->HandleChatFace(&face);
    // The face is one child of the emoji node, added as soon as the packet is handled.
    EXPECT_EQ(SeatView(1)->GetEmojiNode()->getChildren().size(), 1u);
    EXPECT_TRUE(SeatView(0)->GetEmojiNode()->getChildren().empty());
}

TEST_F(Messages, AnEmojiFliesFromTheSenderToTheTarget) {
    SCPEmoji emoji;
    emoji.Slot = 0;
    emoji.TargetSlot = 1;
    emoji.EmojiId = 1;
    M()->HandleEmoji(&emoji);
    EXPECT_GT(Running(SeatView(0)->GetEmojiNode()), 0u);
    EXPECT_GT(Running(SeatView(1)->GetEmojiNode()), 0u);
    // Seat 3 has a view but is neither end of the flight, so it must stay still.
    EXPECT_EQ(Running(SeatView(3)->GetEmojiNode()), 0u);
}

TEST_F(Messages, AVoiceClipShowsItsLengthOnTheSendersSeat) {
    SCPChatVoice voice;
    voice.Slot = 1;
    voice.Seconds = 4;
    voice.FileName = "clip";
    voice.Content = {1, 2, 3};
    M()->HandleChatVoice(&voice);
    Node* panel = ChatPanel(1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->getChildByName("Image_voice")->isVisible());
    // The length is shown as the bare number of seconds, 4 as "4", without a unit.
    EXPECT_EQ(dynamic_cast<ui::Text*>(panel->getChildByName("Label_time"))->getString(), "4");
    EXPECT_FALSE(ChatPanel(0)->isVisible());
    voice.Slot = 6;  // no view: nothing shown, nothing broken
    M()->HandleChatVoice(&voice);
}

TEST_F(Messages, TheSitAndGoResultIsAddedOverTheTable) {
    SCPSNGResult result;
    result.Rank = 2;
    result.GoldAward = 5000;
    M()->HandleSNGResult(&result);
    // The popup is a child of the table's view and is found by name; the cast also proves its
    // type.
    auto* popup = dynamic_cast<VSNGResult*>(View()->getChildByName(VSNGResult::kName));
    ASSERT_NE(popup, nullptr);
    // "exit" only closes it.
    test::click(test::find<ui::Button>(popup, "clearing/Panel_1/Image_1/exit"));
    // The name is looked up again because the popup may be gone after the click, so the old
    // pointer must not be used.
    EXPECT_EQ(View()->getChildByName(VSNGResult::kName), nullptr);
    EXPECT_NE(View(), nullptr);
}

TEST_F(Messages, TheResultsAgainButtonLeavesTheTable) {
    // The button sends a request to the server, so the peer must be connected before the click for
    // Sent to find it.
    ConnectPeer();
    SCPSNGResult result;
    result.Rank = 1;
    M()->HandleSNGResult(&result);
    Node* popup = View()->getChildByName(VSNGResult::kName);
    ASSERT_NE(popup, nullptr);
    test::click(test::find<ui::Button>(popup, "clearing/Panel_1/Image_1/again"));
    EXPECT_EQ(View()->getChildByName(VSNGResult::kName), nullptr);
    EXPECT_TRUE(Sent<CSPPlayerGameLeave>());
}

TEST_F(Messages, AResultWithoutItsSceneFileShowsNothing) {
    // A broken scene file found before the packaged one: no "Panel_1".
    FileUtils* files = FileUtils::getInstance();
    const std::string dir = folder->path() + "broken/";
    ASSERT_TRUE(files->createDirectory(dir + "csb"));
    ASSERT_TRUE(
        files->writeStringToFile("<scene><Node name=\"clearing\"/></scene>", dir + "csb/clearing.csb"));
    files->addSearchPath(dir, true);
    // Without this a scene parsed earlier could be served from the cache and the broken file would
    // not be read.
    SceneReader::purgeCache();
    SCPSNGResult result;
    result.Rank = 1;
    M()->HandleSNGResult(&result);
    // The file does parse and holds "clearing"; the missing child must be enough to keep a
    // half-built popup off the table.
    EXPECT_EQ(View()->getChildByName(VSNGResult::kName), nullptr);
}

}  // namespace
