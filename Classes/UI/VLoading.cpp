/*
 * Builds a dimmed full-window layer holding a box, a chip image, two turning lights and a
 * localized tip, and hangs it on the running scene. Show and Hide share no variable: the name
 * given to the layer is the only link between them.
 */
#include "UI/VLoading.h"

#include "Core/VLocalize.h"
#include "Stage/Director.h"
#include "Stage/Log.h"
#include "Stage/Scene.h"
#include "Stage/Sprite.h"
#include "Stage/UI/UI.h"
#include "UI/VOverlay.h"

using namespace stage;

void VLoading::Show() {
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    // A layer of this name already on the scene ends the call, so repeated requests keep the first
    // overlay and its running spins.
    if (!scene || scene->getChildByName(kName)) return;

    ui::Layout* layer = VOverlay::CreateModalLayer(kName);
    ui::ImageView* box = ui::ImageView::create("Images/loading-black.png");
    ui::ImageView* chip = ui::ImageView::create("Images/loading_chip.png");
    Sprite* light1 = Sprite::create("Images/loading_light_1.png");
    Sprite* light2 = Sprite::create("Images/loading_light_2.png");
    ui::Text* tips = ui::Text::create();
    // The pieces are checked together before any is attached, so a failed load leaves the scene as
    // it was.
    if (!layer || !box || !chip || !light1 || !light2 || !tips) {
        log("VLoading: cannot build the overlay");
        return;
    }
    const Size win = director->getWinSize();
    box->setAnchorPoint(Vec2(0.5f, 0.5f));
    box->setPosition(win.width / 2, win.height / 2);
    layer->addChild(box);

    const Size size = box->getContentSize();
    const Vec2 spot(size.width / 2, size.height / 3);
    chip->setAnchorPoint(Vec2(0.5f, 0.5f));
    chip->setPosition(spot);
    box->addChild(chip);

    light1->setPosition(spot);
    // The lights turn opposite ways at different speeds, 360 / 0.8 = 450 degrees a second against
    // 360 / 2 = 180.
    VOverlay::Spin(light1, 0.8f, 360);
    box->addChild(light1);

    light2->setPosition(spot);
    VOverlay::Spin(light2, 2.0f, -360);
    box->addChild(light2);

    tips->setAnchorPoint(Vec2(0.5f, 0.5f));
    tips->setPosition(size.width / 2, size.height / 4);
    tips->setFontSize(30);
    tips->setTextHorizontalAlignment(TextHAlignment::CENTER);
    tips->setString(VLocalize::Inst()->GetText("loading_tips"));
    box->addChild(tips);

    scene->addChild(layer);
}

void VLoading::Hide() {
    // Looks in the scene running now, which need not be the one Show used; without an overlay
    // there, nothing happens.
    if (Scene* scene = Director::getInstance()->getRunningScene()) scene->removeChildByName(kName, true);
}
