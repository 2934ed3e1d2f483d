/*
 * Shows a popup over the running scene: the layout is loaded from the scene file, its widgets are
 * checked before anything is attached, and then the picture and the count are filled in.
 */
#include "UI/VRewardNotice.h"

#include <cstdio>

#include "Stage/Director.h"
#include "Stage/Log.h"
#include "Stage/Scene.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/UI/UI.h"

using namespace stage;

namespace {
constexpr const char* kSceneFile = "csb/congratulations.csb";
// Above the screens, the boxes and the notice banner.
constexpr int kPopupZ = 7;
constexpr const char* kPictures[] = {"item_big_1", "item_big_2", "item_big_3", "item_big_4"};
}  // namespace

std::string VRewardNotice::PictureName(int type) {
    // The kind comes from the server.
    if (type < 1 || type > 4) return std::string();
    // Kinds start at 1 and the table at 0, so kind 1 gives "item_big_1".
    return kPictures[type - 1];
}

void VRewardNotice::Show(const int& count, EItemType type) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return;
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return;
    auto* panel = dynamic_cast<ui::Layout*>(root->getChildByName("Panel_1"));
    auto* image = panel ? dynamic_cast<ui::ImageView*>(panel->getChildByName("Image_6")) : nullptr;
    auto* amount =
        panel ? dynamic_cast<ui::TextBMFont*>(panel->getChildByName("BitmapFontLabel_1")) : nullptr;
    if (!image || !amount) {
        log("%s: \"Panel_1\", \"Image_6\" or \"BitmapFontLabel_1\" is missing", kSceneFile);
        return;
    }
    // Attached only once the widgets are known to exist, so an incomplete layout never reaches the
    // screen.
    scene->addChild(root, kPopupZ);

    char file[64];
    // Kind 2 gives "Images/item_big_2.png".
    snprintf(file, sizeof file, "%s%s.png", "Images/", PictureName(type).c_str());
    image->loadTexture(file);
    amount->setString("X" + std::to_string(count));
    // The tap is taken by the panel, but the root is removed, so the whole layout goes with it.
    panel->addClickEventListener([root](Ref*) { root->removeFromParent(); });
}
