/*
 * Builds a dimmed layer with a message and a turning spinner on the running scene, and removes it
 * again by name. The name is the only link between Show and Hide.
 */
#include "UI/VReconnect.h"

#include "Stage/Director.h"
#include "Stage/Log.h"
#include "Stage/Scene.h"
#include "Stage/Sprite.h"
#include "Stage/UI/UI.h"
#include "UI/VOverlay.h"

using namespace stage;

void VReconnect::Show(const std::string& text) {
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    // While the overlay is up a further Show returns here, so the text first shown stays.
    if (!scene || scene->getChildByName(kName)) return;

    ui::Layout* layer = VOverlay::CreateModalLayer(kName);
    Sprite* bg = Sprite::create("Images/bkg_01.png");
    Sprite* spinner = Sprite::create("Images/loading_small.png");
    ui::Text* label = ui::Text::create(text, "fnt/FZY4JW.TTF", 28);
    if (!layer || !bg || !spinner || !label) {
        log("VReconnect: cannot build the overlay");
        return;
    }
    const Size win = director->getWinSize();
    bg->setPosition(win.width / 2, win.height / 2);
    layer->addChild(bg);

    const Size size = bg->getContentSize();
    spinner->setPosition(size.width * 0.1f, size.height * 0.5f);
    VOverlay::Spin(spinner, 0.8f, 360);
    bg->addChild(spinner);

    label->setTextColor(Color4B(240, 220, 15, 255));
    // Anchored at its left edge, the text grows away from the spinner: on a 600-wide background
    // the spinner is centred at 60 and the text starts at 90.
    label->setAnchorPoint(Vec2(0, 0.5f));
    label->setPosition(size.width * 0.15f, size.height * 0.5f);
    bg->addChild(label);

    scene->addChild(layer);
}

void VReconnect::Hide() {
    if (Scene* scene = Director::getInstance()->getRunningScene()) scene->removeChildByName(kName, true);
}
