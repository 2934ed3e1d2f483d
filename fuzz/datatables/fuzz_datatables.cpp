// Arbitrary bytes as each start-up data table: every loader must accept or refuse them without
// crashing or leaking, and what a loader accepted must play (within bounds on the counts).
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "Core/VLocalize.h"
#include "Stage/AssetManifest.h"
#include "Stage/Director.h"
#include "Stage/Files.h"
#include "Stage/Log.h"
#include "Stage/Ref.h"
#include "Stage/Scene.h"
#include "Stage/Testing/UITesting.h"
#include "Table/VEffect.h"
#include "Table/VEmoji.h"
#include "Table/VFace.h"

namespace {

const char* kManifest =
    "atlas effect/fx.plist effect/fx.png\nframe fx_00.png 8 8\nframe fx_01.png 8 8\n"
    "atlas Face/plist/f.plist Face/plist/f.png\nframe pdir/faces/f/1.png 8 8\nframe pdir/faces/f/2.png 8 8\n"
    "atlas par/u.plist par/u.png\nframe pdir/face/u/0.png 8 8\nframe pdir/face/u/1.png 8 8\n"
    "image Emoji/Image/p.png 8 8\n";
const char* kUnits =
    "<e><u id='1' etype='2' FrameName='p.png' time='0.1'/><u id='2' etype='6' name='u' "
    "FrameName='%d.png' FrameNum='2' DelayPerUnit='0.05' time='0.2'/></e>";
// Refers only to units 1 and 2, which kUnits defines. An input used as one of the two emoji tables
// is thus paired with a well-formed other one.
const char* kActions = "<a><r id='1' sendBeg='2' fly='1' hitBeg='2' hitfly='1'/></a>";

// Ends with a slash, since names are appended directly. It is set on the first input, before Fresh
// or Write uses it.
std::string gFolder;

void Write(const std::string& name, const std::string& bytes) {
    stage::FileUtils::getInstance()->writeStringToFile(bytes, gFolder + "gdf/" + name);
}

// Compares against both bounds instead of taking an absolute value, which would overflow for the
// lowest int32_t. Negative counts within the limit pass on purpose, so they reach the players too.
bool Small(int32_t n, int32_t limit) {
    return n >= -limit && n <= limit;
}

// Needs a running scene, which Fresh provides, and tables that Init has accepted.
void PlayEmoji() {
    stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
    stage::Node* layer = stage::Node::create();
    stage::Node* a = stage::Node::create();
    stage::Node* b = stage::Node::create();
    scene->addChild(layer);
    scene->addChild(a);
    scene->addChild(b);
    b->setPosition(300, 200);
    VEmoji::Inst()->SetEmojiLayer(layer);
    // One counter serves both loops, so the actions use up part of the 24. One action leaves room
    // for 23 units; with more than 8 actions the first loop stops at played = 9, leaving room for
    // 15. Units skipped for their size count as well, which bounds the walk through a huge table.
    int played = 0;
    for (const auto& entry : *VEmoji::Inst()->GetActionData()) {
        if (++played > 8) break;
        VEmoji::Inst()->PlayEmoji(a, b, entry.first);
    }
    for (const auto& entry : *VEmoji::Inst()->GetEmojiData()) {
        const VEmojiData& u = entry.second;
        if (++played > 24) break;
        if (!Small(u.frameNum, 32) || !Small(u.bloop, 8)) continue;
        VEmoji::Inst()->PlayAnimate(a, b, u.id);
    }
    stage::Director::getInstance()->stepFrames(8);
    // The layer belongs to the current scene, so the singleton must let go of it before a reset
    // discards that scene.
    VEmoji::Inst()->SetEmojiLayer(nullptr);
}

// Checks the whole table, because an action plays units by their ids and PlayEmoji does not check
// those units' counts in its first loop.
bool EmojiPlayable() {
    for (const auto& entry : *VEmoji::Inst()->GetEmojiData())
        if (!Small(entry.second.frameNum, 32) || !Small(entry.second.bloop, 8)) return false;
    return true;
}

// Runs once per input, so the effect, face and emoji parts all add their nodes to the same scene.
// The reset comes first, ahead of the settings and the scene it would otherwise undo.
void Fresh() {
    stage::test::resetUi();
    stage::FileUtils::getInstance()->setSearchPaths({gFolder});
    stage::AssetManifest::getInstance()->loadFromString(kManifest, "fuzz");
    stage::Director::getInstance()->setAnimationInterval(0.025);
    stage::test::runEmptyScene();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initialiser runs on the first input only; later inputs reuse the folder and
    // overwrite its files.
    static const bool once = [] {
        stage::LogRecorder::setCapacity(8);
        stage::LogRecorder::setEcho(false);
        // Each input is written five times: in memory (/dev/shm) that costs no disk flushes.
        std::string tmpl = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/fuzz_datatables_XXXXXX"
                                                                       : "/tmp/fuzz_datatables_XXXXXX";
        // mkdtemp writes the chosen name over the X characters in place, so it needs a writable
        // buffer rather than a literal.
        const char* dir = mkdtemp(tmpl.data());
        if (!dir) abort();
        gFolder = std::string(dir) + "/";
        stage::FileUtils::getInstance()->createDirectory(gFolder + "gdf");
        // Registered after gFolder was constructed, so it runs before that string is destroyed.
        // The error_code overload keeps a failed removal from throwing during exit.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(gFolder, ignored);
        });
        return true;
    }();
    (void)once;
    // Built with an explicit length, so zero bytes inside the input are kept.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Fresh();

    Write("localize.xml", bytes);
    VLocalize::Inst()->Clear();
    if (VLocalize::Inst()->Init()) {
        (void)VLocalize::Inst()->GetText("loading_tips");
        (void)VLocalize::Inst()->GetChatText("ChatText_0");
    }

    Write("effect.xml", bytes);
    VEffect::Inst()->Clear();
    if (VEffect::Inst()->Init()) {
        stage::Node* parent = stage::Node::create();
        stage::Director::getInstance()->getRunningScene()->addChild(parent);
        int played = 0;
        for (const auto& entry : VEffect::Inst()->GetEffectData()) {
            // Counts before the size check, so at most 8 entries are looked at, even if all of
            // them are skipped.
            if (++played > 8) break;
            if (!Small(entry.second.frame, 64)) continue;
            VEffect::Inst()->ShowEffect(entry.first, parent, stage::Vec2(1, 2), 1.5f);
            VEffect::Inst()->CreateLoopEffect(entry.first, parent, stage::Vec2(0, 0), 1);
            // The null parent covers creating an effect that is not attached to a node.
            VEffect::Inst()->CreateEffectShowEnd(entry.first, nullptr, stage::Vec2(0, 0), 1);
        }
        stage::Director::getInstance()->stepFrames(8);
    }

    Write("Face.xml", bytes);
    if (VFace::Inst()->Init()) {
        stage::Node* parent = stage::Node::create();
        stage::Director::getInstance()->getRunningScene()->addChild(parent);
        int played = 0;
        for (const auto& entry : *VFace::Inst()->GetFaceData()) {
            const VFaceData& f = entry.second;
            if (++played > 8) break;
            if (!Small(f.frameNum, 64) || !Small(f.firstDelay, 16) || !Small(f.lastDelay, 16) ||
                !Small(f.loopNum, 8))
                continue;
            VFace::Inst()->ShowFace(entry.first, parent);
        }
        stage::Director::getInstance()->stepFrames(8);
    }

    Write("Emoji.xml", bytes);
    Write("EmojiAction.xml", kActions);
    // Here the units are the arbitrary part and the actions are fixed, so the units' counts are
    // checked before anything plays.
    if (VEmoji::Inst()->Init() && EmojiPlayable()) PlayEmoji();
    Write("Emoji.xml", kUnits);
    Write("EmojiAction.xml", bytes);
    // Now the roles are swapped: the units come from kUnits with small counts, so EmojiPlayable is
    // not needed and only the actions are arbitrary.
    if (VEmoji::Inst()->Init()) PlayEmoji();

    stage::test::resetUi();
    return 0;
}
