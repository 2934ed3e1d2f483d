/*
 * Exercises how the voice packets own their clip bytes: copying in, replacing, clearing, copying
 * and moving the packet, and the size limit for relaying. Clip makes a predictable byte pattern
 * and ContentOf copies a packet's clip out, so contents can be compared by value and not by
 * pointer. The last two tests go through encoding, because the limit concerns the whole message
 * and a long clip must survive the trip.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "VPacketTestSupport.h"

namespace {

Bytes Clip(size_t size) {
    Bytes clip(size);
    // The pattern starts 1, 8, 15, 22 and repeats only after 256 bytes, so clips cut from nearby
    // offsets differ.
    for (size_t i = 0; i < size; ++i) clip[i] = static_cast<unsigned char>(i * 7 + 1);
    return clip;
}

Bytes ContentOf(const SCPChatVoice& v) {
    // GetContent() is null for an empty clip, and that case is turned into an empty vector.
    return v.GetContent() ? Bytes(v.GetContent(), v.GetContent() + v.GetContentSize()) : Bytes();
}

TEST(VoiceClip, SetContentCopiesAndReplaces) {
    SCPChatVoice voice;
    Bytes clip = Clip(5);
    voice.SetContent(clip.data(), 5);
    clip[0] = 0;  // the packet holds its own copy
    EXPECT_EQ(ContentOf(voice), Clip(5));
    voice.SetContent(Clip(2).data(), 2);
    EXPECT_EQ(voice.GetContentSize(), 2);

    // Each round first stores three bytes, so the zero or negative size has something to clear.
    for (int size : {0, -1}) {
        SCOPED_TRACE(size);
        voice.SetContent(clip.data(), 3);
        voice.SetContent(clip.data(), size);
        EXPECT_EQ(voice.GetContentSize(), 0);
        EXPECT_EQ(voice.GetContent(), nullptr);
    }
    voice.SetContent(nullptr, 4);
    EXPECT_EQ(voice.GetContentSize(), 0);
}

// Handing the packet its own clip (or a part of it) keeps the bytes instead of reading freed memory.
TEST(VoiceClip, SetContentFromItsOwnClip) {
    CSPChatVoice voice;
    voice.SetContent(Clip(64).data(), 64);
    voice.SetContent(voice.GetContent(), voice.GetContentSize());
    EXPECT_EQ(Bytes(voice.GetContent(), voice.GetContent() + 64), Clip(64));
    // The source lies inside the clip being replaced: bytes 60 to 63, with the values 165, 172,
    // 179 and 186.
    voice.SetContent(voice.GetContent() + 60, 4);
    const Bytes whole = Clip(64);
    EXPECT_EQ(Bytes(voice.GetContent(), voice.GetContent() + 4), Bytes(whole.begin() + 60, whole.end()));
}

TEST(VoiceClip, CopiesAndMovesOwnTheirClip) {
    SCPChatVoice original;
    original.SetContent(Clip(10).data(), 10);
    original.FileName = "a.amr";
    original.Slot = 2;

    SCPChatVoice copy(original);
    EXPECT_NE(copy.GetContent(), original.GetContent());
    EXPECT_EQ(ContentOf(copy), Clip(10));

    SCPChatVoice assigned;
    assigned.SetContent(Clip(3).data(), 3);
    assigned = original;
    // Clearing the source shows that neither copy shares its buffer.
    original.SetContent(nullptr, 0);
    EXPECT_EQ(ContentOf(assigned), Clip(10));
    EXPECT_EQ(ContentOf(copy), Clip(10));

    SCPChatVoice moved(std::move(copy));
    EXPECT_EQ(ContentOf(moved), Clip(10));
    EXPECT_EQ(moved.FileName, "a.amr");
    EXPECT_EQ(moved.Slot, 2);
    assigned = std::move(moved);
    EXPECT_EQ(ContentOf(assigned), Clip(10));
}

// A clip and file name of 40940 bytes make a relayed SCPChatVoice of exactly 40960 bytes, the largest
// message the receiver takes; one byte more is not worth sending.
TEST(VoiceClip, RelayLimit) {
    CSPChatVoice send;
    send.FileName = "Record_7";
    // The name has 8 characters, leaving 40932 bytes for the clip. Encoding adds 20: a 4-byte
    // header, two 4-byte lengths, Slot and Seconds.
    const size_t clip = kVoiceClipAndNameLimit - send.FileName.size();
    send.SetContent(Clip(clip).data(), static_cast<int>(clip));
    EXPECT_TRUE(send.FitsRelay());

    SCPChatVoice relayed;
    relayed.SetContent(send.GetContent(), send.GetContentSize());
    relayed.FileName = send.FileName;
    EXPECT_EQ(Encode(relayed).size(), 40960u);

    // The name counts towards the limit as well, so one more character is enough to exceed it.
    send.FileName += "x";
    EXPECT_FALSE(send.FitsRelay());
}

TEST(VoiceClip, RoundTripOfALargeClip) {
    SCPChatVoice sent;
    sent.SetContent(Clip(30000).data(), 30000);
    sent.FileName = "Record_3";
    sent.Slot = 8;
    sent.Seconds = 12;
    SCPChatVoice received;
    ASSERT_TRUE(DecodeInto(Encode(sent), received));
    EXPECT_EQ(ContentOf(received), Clip(30000));
    EXPECT_EQ(received.FileName, "Record_3");
    EXPECT_EQ(received.Slot, 8);
    EXPECT_EQ(received.Seconds, 12);
}

}  // namespace
