/*
 * Shows a chat face as a sprite whose animation is laid out from its table row. Init builds the
 * map that ShowFace searches; ShowFace has BuildAnimation assemble the frames and runs them on a
 * new sprite that then removes itself. Frames are held or repeated by standing in the list several
 * times, since one delay applies to them all.
 */
#include "Table/VFace.h"

#include <limits>
#include <vector>

#include "Core/VDataTable.h"
#include "Stage/Actions.h"
#include "Stage/Log.h"
#include "Stage/Sprite.h"

V_SINGLETON_IMPL(VFace)

bool VFace::Init() {
    mFaces = std::make_unique<FaceMap>();
    FaceMap& faces = *mFaces;
    // The pair copies the id into its key before the row is moved, so the key is intact.
    return VDataTable::ReadTable<VFaceData>(kFile,
                                            [&faces](VFaceData&& d) { faces.emplace(d.id, std::move(d)); });
}

// Frame numbers start at 1. With firstDelay 3, frameNum 5, a repeated part 2 to 3, loopNum 2 and
// lastDelay 2 the list is 1 1, then 1 2 3 4, then 2 3 2 3, then 3: 11 frames, or 1.1 s at a
// delayPerUnit of 10.
stage::Animation* VFace::BuildAnimation(const VFaceData& face) {
    auto* cache = stage::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("Face/plist/" + face.name + ".plist", "Face/plist/" + face.name + ".png");
    const std::string folder = "pdir/faces/" + face.name + "/";
    auto frameAt = [&](int32_t j) {
        return cache->getSpriteFrameByName(folder + VDataTable::FillPattern(face.frameName, j));
    };

    std::vector<stage::SpriteFrame*> frames, repeated;
    if (face.firstDelay > 0) {
        stage::SpriteFrame* first = frameAt(1);
        // One fewer than firstDelay, because the main run adds frame 1 once more.
        for (int32_t i = 0; i < face.firstDelay - 1; ++i) {
            if (first)
                frames.push_back(first);
            else
                stage::log("can't find animation key=%s when loading frame=%d ", face.id.c_str(), i);
        }
    }
    for (int32_t j = 1; j < face.frameNum; ++j) {
        stage::SpriteFrame* f = frameAt(j);
        if (!f) {
            stage::log("can't find animation key=%s when loading frame=%d ", face.frameName.c_str(), j);
            continue;
        }
        frames.push_back(f);
        if (face.loopFrameStart <= j && j <= face.loopFrameEnd) repeated.push_back(f);
    }
    // The main run has already shown the part once, so loopNum 2 shows it three times. A part that
    // starts at frame 1 is not appended; the whole list, held frames included, then plays loopNum
    // times through the animation's own loop count.
    if (face.loopNum >= 1 && face.loopFrameStart != 1)
        for (int32_t k = 0; k < face.loopNum; ++k)
            frames.insert(frames.end(), repeated.begin(), repeated.end());
    // Nothing to hold when no frame was found.
    if (face.lastDelay > 0 && !frames.empty()) {
        // This is the last frame appended, so after repeats it is the end of the repeated part,
        // not of the main run.
        stage::SpriteFrame* last = frames.back();
        for (int32_t k = 0; k < face.lastDelay - 1; ++k) frames.push_back(last);
    }

    const bool wholeLoops = face.loopFrameStart == 1 && face.loopNum > 0;
    // A face without frames ends at once; otherwise the rate is the table's (0 never ends).
    float delay = 0;
    if (!frames.empty())
        delay = face.delayPerUnit == 0 ? std::numeric_limits<float>::infinity() : 1.0f / face.delayPerUnit;
    return stage::Animation::createWithSpriteFrames(frames, delay,
                                                    wholeLoops ? static_cast<unsigned>(face.loopNum) : 1u);
}

bool VFace::ShowFace(const std::string& id, stage::Node* parent) const {
    if (!mFaces) return false;
    auto it = mFaces->find(id);
    if (it == mFaces->end()) return false;
    stage::Sprite* sprite = stage::Sprite::create();
    if (!sprite) return false;
    const VFaceData& face = it->second;
    stage::Animation* animation = BuildAnimation(face);
    sprite->runAction(
        stage::Sequence::create(stage::Animate::create(animation), stage::RemoveSelf::create()));
    if (parent) {
        parent->addChild(sprite);
        sprite->setAnchorPoint(stage::Vec2(0.5f, 0.5f));
        sprite->setPosition(static_cast<float>(face.offsetX), static_cast<float>(face.offsetY));
    }
    return true;
}
