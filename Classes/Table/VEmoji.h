#pragma once
// Thrown emoji: something leaves the sender's seat, flies across the table and hits the target
// seat. "gdf/Emoji.xml" describes the single animation units, "gdf/EmojiAction.xml" each thrown
// emoji as a timed script of units in three phases (send, fly, hit).
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Core/VDataTable.h"
#include "VSingleton.h"

namespace stage {
class Animation;
class Node;
}  // namespace stage

// One animation unit.
struct VEmojiData {
    int32_t id = 0;
    std::string name;       // names the unit's atlas and frame folder
    std::string frameName;  // frame pattern (frame units) or picture file (picture units)
    int32_t etype = 0;      // kind 1 .. 7
    float scale = 0;        // kinds 2 and 6
    float offsetX = 0;      // start position in the start node (kinds 1, 2, 6, 7)
    float offsetY = 0;
    int32_t bloop = 0;       // animation repeats (kind 6); 0 means once
    float delay = 0;         // seconds before the unit starts (kinds 1, 2, 3, 5, 7)
    float time = 0;          // seconds of the movement (kinds 2, 3, 4, 6)
    int32_t frameNum = 0;    // frames 0 .. frameNum - 1
    float delayPerUnit = 0;  // seconds per frame

    static auto Columns() {
        using VDataTable::Column;
        return std::make_tuple(
            Column("id", &VEmojiData::id), Column("name", &VEmojiData::name),
            Column("FrameName", &VEmojiData::frameName), Column("etype", &VEmojiData::etype),
            Column("Scale", &VEmojiData::scale), Column("offsetx", &VEmojiData::offsetX),
            Column("offsety", &VEmojiData::offsetY), Column("bloop", &VEmojiData::bloop),
            Column("delay", &VEmojiData::delay), Column("time", &VEmojiData::time),
            Column("FrameNum", &VEmojiData::frameNum), Column("DelayPerUnit", &VEmojiData::delayPerUnit));
    }
};

// One thrown emoji; the unit fields are ids of the unit table (an unknown id plays nothing).
struct VActionEmojiData {
    int32_t id = 0;
    int32_t sendBeg = 0;
    float sendBegDelay = 0;
    int32_t sendfly = 0;
    float sendflyDelay = 0;
    int32_t sendEnd = 0;
    int32_t flyBeg = 0;  // not played
    float flyBegDelay = 0;
    int32_t fly = 0;
    float flyDelay = 0;  // not used
    int32_t flyEnd = 0;  // not played
    int32_t hitBeg = 0;
    float hitBegDelay = 0;
    int32_t hitfly = 0;
    float hitflyDelay = 0;
    int32_t hitEnd = 0;
    std::string icon;  // the picker shows "Emoji/" + icon + ".png"

    static auto Columns() {
        using VDataTable::Column;
        return std::make_tuple(
            Column("id", &VActionEmojiData::id), Column("sendBeg", &VActionEmojiData::sendBeg),
            Column("sendBegDelay", &VActionEmojiData::sendBegDelay),
            Column("sendfly", &VActionEmojiData::sendfly),
            Column("sendflyDelay", &VActionEmojiData::sendflyDelay),
            Column("sendEnd", &VActionEmojiData::sendEnd), Column("flyBeg", &VActionEmojiData::flyBeg),
            Column("flyBegDelay", &VActionEmojiData::flyBegDelay), Column("fly", &VActionEmojiData::fly),
            Column("flyDelay", &VActionEmojiData::flyDelay), Column("flyEnd", &VActionEmojiData::flyEnd),
            Column("hitBeg", &VActionEmojiData::hitBeg),
            Column("hitBegDelay", &VActionEmojiData::hitBegDelay),
            Column("hitfly", &VActionEmojiData::hitfly),
            Column("hitflyDelay", &VActionEmojiData::hitflyDelay),
            Column("hitEnd", &VActionEmojiData::hitEnd), Column("icon", &VActionEmojiData::icon));
    }
};

class VEmoji {
    V_SINGLETON(VEmoji)

public:
    static constexpr const char* kUnitFile = "gdf/Emoji.xml";
    static constexpr const char* kActionFile = "gdf/EmojiAction.xml";
    using UnitMap = std::map<int32_t, VEmojiData>;
    using ActionMap = std::map<int32_t, VActionEmojiData>;

    // Builds both tables anew (of two rows with one id the first stays). False when either file is
    // missing or empty, does not parse or has no root element.
    bool Init();

    // The node on which flying sprites move (not owned; the table screen sets it when it builds
    // itself).
    void SetEmojiLayer(stage::Node* layer) { mEmojiLayer = layer; }
    stage::Node* GetEmojiLayer() const { return mEmojiLayer; }

    // Plays a thrown emoji from the start node to the target node; nothing for an unknown id.
    int PlayEmoji(stage::Node* start, stage::Node* target, int emojiId);
    // Plays one unit.
    void PlayAnimate(stage::Node* start, stage::Node* target, int unitId);

    // A unit's frame animation, `loops` times (0: once).
    static stage::Animation* CreateAnimate(const std::string& name, const std::string& frameName,
                                           int frameNum, float delayPerUnit, unsigned loops);
    // The same from the unit's two atlases, once.
    static stage::Animation* CreateAnimate1(const std::string& name, const std::string& frameName,
                                            int frameNum, float delayPerUnit);

    const UnitMap* GetEmojiData() const { return mEmojis.get(); }
    const ActionMap* GetActionData() const { return mActions.get(); }

private:
    VEmoji() = default;

    stage::Node* mEmojiLayer = nullptr;
    std::unique_ptr<UnitMap> mEmojis;
    std::unique_ptr<ActionMap> mActions;
};
