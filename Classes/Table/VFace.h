#pragma once
// The animated chat faces players send at the table, described by the data table "gdf/Face.xml".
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

struct VFaceData {
    std::string id;              // as sent in chat
    std::string name;            // names the atlas, the frame folder and the picker's icon
    std::string frameName;       // pattern with one integer conversion: frame j
    int32_t frameNum = 0;        // frames 1 .. frameNum - 1 make the main run
    float delayPerUnit = 0;      // frames per second
    int32_t firstDelay = 0;      // the first frame shows this many times (0 or 1: once)
    int32_t lastDelay = 0;       // the last frame shows this many times (0 or 1: once)
    int32_t loopFrameStart = 0;  // first index of the repeated part
    int32_t loopFrameEnd = 0;    // last index of the repeated part
    int32_t loopNum = 0;         // repeats of the repeated part, or of the whole face from frame 1
    int32_t offsetX = 0;
    int32_t offsetY = 0;

    static auto Columns() {
        using VDataTable::Column;
        return std::make_tuple(
            Column("id", &VFaceData::id), Column("Name", &VFaceData::name),
            Column("FrameName", &VFaceData::frameName), Column("FrameNum", &VFaceData::frameNum),
            Column("DelayPerUnit", &VFaceData::delayPerUnit), Column("firstDelay", &VFaceData::firstDelay),
            Column("lastDelay", &VFaceData::lastDelay), Column("loopframeStart", &VFaceData::loopFrameStart),
            Column("loopframeEnd", &VFaceData::loopFrameEnd), Column("loopNum", &VFaceData::loopNum),
            Column("offsetX", &VFaceData::offsetX), Column("offsetY", &VFaceData::offsetY));
    }
};

class VFace {
    V_SINGLETON(VFace)

public:
    static constexpr const char* kFile = "gdf/Face.xml";
    using FaceMap = std::map<std::string, VFaceData>;

    // Builds a new face map from the table (of two rows with one id the first stays). False for a
    // missing or empty file, a parse error or no root element; true for an empty table.
    bool Init();

    // Plays the face once on the parent; the sprite then removes itself. False for an unknown id.
    bool ShowFace(const std::string& id, stage::Node* parent) const;

    // Null until Init has run; ordered by id, the order the chat picker shows.
    const FaceMap* GetFaceData() const { return mFaces.get(); }

    // The face's animation: held first frames, the main run, the repeated part, held last frame.
    static stage::Animation* BuildAnimation(const VFaceData& face);

private:
    VFace() = default;
    std::unique_ptr<FaceMap> mFaces;
};
