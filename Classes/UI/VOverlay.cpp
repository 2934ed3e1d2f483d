/*
 * Supplies the dimmed, named backdrop that the waiting overlays build on and the endless turning
 * of their images.
 */
#include "UI/VOverlay.h"

#include "Stage/Actions.h"
#include "Stage/Director.h"

using namespace stage;

namespace VOverlay {

ui::Layout* CreateModalLayer(const char* name) {
    ui::Layout* layer = ui::Layout::create();
    if (!layer) return nullptr;
    layer->setContentSize(Director::getInstance()->getWinSize());
    layer->setTouchEnabled(true);
    layer->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
    layer->setBackGroundColor(Color3B(0, 0, 0));
    layer->setBackGroundColorOpacity(128);
    layer->setName(name);
    return layer;
}

void Spin(Node* node, float seconds, float degrees) {
    // RotateBy is relative, so each repeat continues from the angle reached; negative degrees turn
    // the other way.
    node->runAction(RepeatForever::create(RotateBy::create(seconds, degrees)));
}

}  // namespace VOverlay
