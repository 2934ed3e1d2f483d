// Voice clips: a recording sent from the writable folder, received clips saved under names the
// client makes, the history's cap and the deletion of saved clips.
#include <sys/stat.h>

#include "Stage/Audio.h"
#include "Stage/Files.h"
#include "TableFixture.h"
#include "VClock.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Recordings are written to and clips received in the test's own folder. The history these tests
// count in is filled through Receive() and Text(), one entry per call.
class VoiceClips : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        EnterTable();
    }
    static stage::FileUtils* Files() { return stage::FileUtils::getInstance(); }
    // The name is relative to the test's folder, and ChatVoice() is later given the same bare
    // name.
    void WriteFile(const std::string& name, const Bytes& bytes) {
        ASSERT_TRUE(Files()->writeDataToFile(bytes, folder.path() + name));
    }
    // True for folders as well as files, which the check for a created "sub" folder relies on.
    static bool Exists(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0;
    }
    static Bytes Read(const std::string& path) {
        std::vector<uint8_t> data = stage::FileUtils::getInstance()->getDataFromFile(path);
        return Bytes(data.begin(), data.end());
    }

    // A clip from a seat under the peer's file name; returns the path the client announced.
    std::string Receive(const std::string& peerName, const Bytes& clip, int slot = 0, int seconds = 4) {
        SCPChatVoice packet;
        packet.SetContent(clip.data(), static_cast<int>(clip.size()));
        packet.FileName = peerName;
        packet.Slot = slot;
        packet.Seconds = seconds;
        // The event read below has to be the one this clip caused.
        events.clear();
        // An empty string stands for failure: the packet wasn't delivered, or it caused no event
        // or more than one. Callers compare the path or assert that it isn't empty.
        if (!peer.Deliver(packet) || events.size() != 1) return "";
        // "ChatVoice(slot,path,seconds)"
        const std::string& e = events[0];
        // The path lies between the first and the last comma, so a comma inside it does no harm.
        // In "ChatVoice(0,/d/f,4)" the commas are at 11 and 16, which gives a = 12 and a length of
        // 4: "/d/f".
        const size_t a = e.find(',') + 1;
        return e.substr(a, e.rfind(',') - a);
    }
    void Text(int slot = 0) {
        SCPChatText packet;
        packet.Slot = slot;
        packet.TextIndex = 1;
        ASSERT_TRUE(peer.Deliver(packet));
    }
};

TEST_F(VoiceClips, ARecordingIsSentWithItsBytesItsNameAndItsLength) {
    // The client limits how soon one message may follow another, so the test drives the clock
    // itself instead of waiting.
    VFakeClockScope clock(FreshClockStart());
    WriteFile("r", {1, 2, 3});
    M()->ChatVoice("r", 2);
    // 4 + 4 + 3 + 5 + 4 bytes: head, count, clip, one-letter name, seconds.
    EXPECT_EQ(NextRequest(), (Bytes{20, 0x00, 0x0A, 0x48, 3, 0, 0, 0, 1, 2, 3, 1, 0, 0, 0, 'r', 2, 0, 0, 0}));
    EXPECT_EQ(Logs("Send=========="), std::vector<std::string>{"Send========== CSPChatVoice"});

    // Lets the send interval run out; otherwise the second clip could be held back.
    VClock::AdvanceSeconds(3);
    // An empty recording is still a recording: it is sent with a size of 0, unlike a missing file,
    // which sends nothing.
    WriteFile("Record_7", {});
    M()->ChatVoice("Record_7", 11);
    CSPChatVoice empty;
    ASSERT_TRUE(peer.Next(empty));
    EXPECT_EQ(empty.GetContentSize(), 0);
    EXPECT_EQ(empty.FileName, "Record_7");
    EXPECT_EQ(empty.Seconds, 11);
}

TEST_F(VoiceClips, AMissingRecordingSendsNothingAndLeavesTheIntervalUnused) {
    VFakeClockScope clock(FreshClockStart());
    M()->ChatVoice("Record_9", 3);
    EXPECT_TRUE(peer.NothingSentBeforeFence());
    // The line is logged though no packet leaves, so it records the attempt and not the sending.
    EXPECT_EQ(Logs("Send=========="), std::vector<std::string>{"Send========== CSPChatVoice"});
    EXPECT_TRUE(Toasts().empty());
    // The clock hasn't moved since the failed clip. Text and voice share the interval, so this
    // text gets through just because the failure didn't start it.
    M()->ChatText(1);
    EXPECT_FALSE(NextRequest().empty());
}

TEST_F(VoiceClips, ARecordingTooLargeForTheServerToRelayIsNotSent) {
    VFakeClockScope clock(FreshClockStart());
    const std::string name = "Record_1";
    // The limit covers clip and name together. "Record_1" takes 8 bytes of it, and the clip may
    // have the rest.
    const size_t limit = kVoiceClipAndNameLimit - name.size();
    WriteFile(name, Bytes(limit + 1, 0x55));
    M()->ChatVoice(name, 10);
    EXPECT_TRUE(peer.NothingSentBeforeFence());
    EXPECT_EQ(Logs("Send=========="), std::vector<std::string>{"Send========== CSPChatVoice"});
    EXPECT_TRUE(Toasts().empty());

    // The largest clip the server relays still leaves, whole.
    WriteFile(name, Bytes(limit, 0x55));
    // One byte less than before, and sent without advancing the clock: a refused clip leaves the
    // interval unused too.
    M()->ChatVoice(name, 10);
    CSPChatVoice sent;
    ASSERT_TRUE(peer.Next(sent));
    EXPECT_EQ(static_cast<size_t>(sent.GetContentSize()), limit);
    EXPECT_EQ(sent.FileName, name);
}

TEST_F(VoiceClips, AReceivedClipIsSavedUnderANameTheClientMakesNeverThePeers) {
    // The app's folder is one level inside the test's, so that names reaching out of it stay inside
    // the test's folder even if they were obeyed.
    const std::string outer = folder.path();
    const std::string inner = outer + "app/";
    ASSERT_TRUE(Files()->createDirectory(inner));
    // The folder is switched before the settings are reloaded, so the settings file lands next to
    // the clips, where a peer's name could hit it.
    Files()->setWritablePath(inner);
    stage::Settings::getInstance()->reload();
    // Storing a value gives the settings file some content, so that an overwrite would be visible
    // in the comparison after the loop.
    stage::Settings::getInstance()->setBoolForKey("Effect", true);
    const std::string settingsFile = stage::Settings::getInstance()->getFilePath();
    ASSERT_EQ(settingsFile.rfind(inner, 0), 0u);
    const Bytes settingsBefore = Read(settingsFile);
    ASSERT_FALSE(settingsBefore.empty());

    // Names of existing files, paths leading out of the folder, an absolute path, the folder
    // itself, an empty name and a nested path. Each must end up as an ordinary new file.
    const std::string names[] = {"settings.txt", "../escape", outer + "absolute", ".",
                                 "..",           "",          "sub/dir/x",        "VoiceRecv_1"};
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = Receive(name, {'a', 'b', 'c'});
        ASSERT_FALSE(path.empty());
        const std::string saved = M()->GetMessage().back().VoiceFile;
        // The history keeps the bare file name, while the event carries the full path in the
        // current writable folder.
        EXPECT_EQ(path, inner + saved);
        EXPECT_EQ(saved.rfind(VGameModule::kVoiceFilePrefix, 0), 0u) << saved;
        EXPECT_EQ(saved.find('/'), std::string::npos);
        EXPECT_EQ(Read(path), (Bytes{'a', 'b', 'c'}));
        EXPECT_EQ(stage::AudioEngine::getInstance()->playedEffects().back(), path);
        // Compared with all the earlier paths and not just the last one, so no clip may reuse a
        // name while the others are still held.
        for (const std::string& earlier : paths) EXPECT_NE(earlier, path);
        paths.push_back(path);
    }
    EXPECT_EQ(Read(settingsFile), settingsBefore);
    EXPECT_FALSE(Exists(outer + "escape"));
    EXPECT_FALSE(Exists(outer + "absolute"));
    // Not even the folder part of "sub/dir/x" is created.
    EXPECT_FALSE(Exists(inner + "sub"));

    const MessageData& entry = M()->GetMessage().back();
    EXPECT_EQ(entry.Type, MessageData::VoiceEntry);
    EXPECT_EQ(entry.Slot, 0);
    EXPECT_EQ(entry.VoiceSeconds, 4);
    EXPECT_TRUE(entry.Text.empty());
    // Received clips are logged under the same "Send" prefix as outgoing requests.
    EXPECT_EQ(Logs("Send==========").back(), "Send========== SCPChatVoice");
}

TEST_F(VoiceClips, TwoClipsUnderOnePeerNameKeepTheirOwnFiles) {
    const std::string first = Receive("a", {1});
    const std::string second = Receive("a", {2, 2});
    // The files are told apart by the client's own naming, so the second clip can't replace the
    // first, which is still in the history.
    ASSERT_NE(first, second);
    EXPECT_EQ(Read(first), Bytes{1});
    EXPECT_EQ(Read(second), (Bytes{2, 2}));
}

TEST_F(VoiceClips, TheEleventhEntryDropsTheOldestAndTheDroppedClipsFile) {
    const std::string clip = Receive("a", {9});
    // One clip and nine texts fill the history to exactly ten, at which point nothing has been
    // dropped yet.
    for (int i = 0; i < 9; ++i) Text(i % 3);
    ASSERT_EQ(M()->GetMessage().size(), 10u);
    EXPECT_TRUE(Exists(clip));
    // This is the eleventh entry: it pushes out the first clip, whose file goes with it.
    const std::string kept = Receive("b", {8});

    Text();
    ASSERT_EQ(M()->GetMessage().size(), 10u);
    EXPECT_FALSE(Exists(clip));
    EXPECT_TRUE(Exists(kept));
    EXPECT_EQ(M()->GetMessage().front().Type, MessageData::TextEntry);
    EXPECT_EQ(M()->GetMessage().back().Type, MessageData::TextEntry);

    // Dropping text entries deletes nothing.
    for (int i = 0; i < 8; ++i) Text();
    EXPECT_TRUE(Exists(kept));
    Text();
    EXPECT_FALSE(Exists(kept));
    EXPECT_EQ(M()->GetMessage().size(), 10u);
}

TEST_F(VoiceClips, ClosingTheTableDeletesEveryClipAndKeepsTheEntries) {
    const std::string a = Receive("a", {1});
    const std::string b = Receive("b", {2});
    Text();
    const size_t entries = M()->GetMessage().size();
    events.clear();
    M()->CloseGameView();
    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(Exists(b));
    ASSERT_EQ(M()->GetMessage().size(), entries);
    // The last three entries are clip a, clip b and the text, so a is at entries - 3. Its entry
    // still names the file, though the file is gone; code that replays history has to expect that.
    EXPECT_EQ(M()->GetMessage()[entries - 3].VoiceFile, a.substr(folder.path().size()));
    EXPECT_EQ(events, std::vector<std::string>{"CloseGameView()"});
    // The history survives the next table too.
    EnterTable();
    EXPECT_EQ(M()->GetMessage().size(), entries);
}

TEST_F(VoiceClips, AClipThatCannotBeSavedIsStillPlayedAndAnnounced) {
    const std::string first = Receive("a", {1});
    const std::string saved = M()->GetMessage().back().VoiceFile;
    // The names end in a number that goes up by one per clip, so the next name can be worked out
    // from the last.
    const int n = std::stoi(saved.substr(std::string(VGameModule::kVoiceFilePrefix).size()));
    const std::string blocked = folder.path() + VGameModule::kVoiceFilePrefix + std::to_string(n + 1);
    // A folder already standing under the next name makes the write fail, without needing special
    // file permissions.
    ASSERT_TRUE(Files()->createDirectory(blocked));

    stage::LogRecorder::clear();
    const std::string path = Receive("b", {2}, 4, 6);
    // The path is announced as if the save had worked, so listeners can't take an announced clip
    // as proof that its file exists.
    EXPECT_EQ(path, blocked);
    EXPECT_TRUE(stage::LogRecorder::contains("save file error."));
    EXPECT_EQ(stage::AudioEngine::getInstance()->playedEffects().back(), blocked);
    EXPECT_EQ(M()->GetMessage().back().Slot, 4);
    EXPECT_EQ(M()->GetMessage().back().VoiceSeconds, 6);
}

}  // namespace
