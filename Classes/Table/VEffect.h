#pragma once
// Named decorative frame animations (a seat's win, all-in and VIP effects, the lobby's button
// effects), described by the data table "gdf/effect.xml".
#include <cstdint>
#include <map>
#include <string>

#include "Core/VDataTable.h"
#include "Stage/Types.h"
#include "VSingleton.h"

namespace stage {
class Animation;
class Node;
class Sprite;
}  // namespace stage

struct VEffectData {
    std::string key;         // the effect's name; also names its atlas
    std::string frameName;   // pattern with one integer conversion: the frame name of index i
    int32_t frame = 0;       // frames 0 .. frame - 1
    float delayPerUnit = 0;  // seconds per frame

    static auto Columns() {
        using VDataTable::Column;
        return std::make_tuple(
            Column("key", &VEffectData::key), Column("frame_name", &VEffectData::frameName),
            Column("frame", &VEffectData::frame), Column("delay_per_unit", &VEffectData::delayPerUnit));
    }
};

class VEffect {
    V_SINGLETON(VEffect)

public:
    static constexpr const char* kFile = "gdf/effect.xml";

    // Adds the table's rows (a later row replaces an earlier one of the same key). False for a
    // missing or empty file, a parse error or no root element; true for an empty table.
    bool Init();

    // Plays the effect once; the sprite then removes itself. False for an unknown key. Without a
    // parent the animation still runs, on a sprite nobody sees.
    bool ShowEffect(const std::string& key, stage::Node* parent, const stage::Vec2& position,
                    float scale) const;
    // Plays the effect for ever; the caller removes the sprite. Null for an unknown key.
    stage::Sprite* CreateLoopEffect(const std::string& key, stage::Node* parent, const stage::Vec2& position,
                                    float scale) const;
    // Plays the effect once and leaves the last frame shown; the caller removes the sprite. Null for
    // an unknown key.
    stage::Sprite* CreateEffectShowEnd(const std::string& key, stage::Node* parent,
                                       const stage::Vec2& position, float scale) const;

    const std::map<std::string, VEffectData>& GetEffectData() const { return mEffects; }
    void Clear() { mEffects.clear(); }

private:
    VEffect() = default;
    // The effect's frames from its atlas; missing frames are logged and skipped.
    static stage::Animation* BuildAnimation(const VEffectData& data);
    // A new sprite and the animation of the key's effect; null for an unknown key.
    stage::Sprite* NewEffectSprite(const std::string& key, stage::Animation*& animation) const;
    static void PlaceCentred(stage::Sprite* sprite, stage::Node* parent, const stage::Vec2& position,
                             float scale);

    std::map<std::string, VEffectData> mEffects;
};
