/*
 * Shows a short text on a background image in the middle of the running scene. One action sequence
 * carries the toast through to its removal, so no pointer to it is kept. Without a scene, or when
 * a piece cannot be created, no toast appears and the event is not raised.
 */
#include "UI/VMessage.h"

#include "Stage/Actions.h"
#include "Stage/Director.h"
#include "Stage/Log.h"
#include "Stage/Scene.h"
#include "Stage/Sprite.h"
#include "Stage/UI/Text.h"

using namespace stage;

VEvent<void(const std::string&)> VMessage::mShownEvent;

void VMessage::Show(const std::string& text, const Color4B& colour) {
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    if (!scene) return;
    Sprite* bg = Sprite::create("Images/bkg_01.png");
    ui::Text* label = ui::Text::create(text, "fnt/FZY4JW.TTF", 28);
    if (!bg || !label) {
        log("VMessage: cannot build the toast");
        return;
    }
    const Size win = director->getWinSize();
    bg->setPosition(win.width / 2, win.height / 2);

    const Size size = bg->getContentSize();
    label->setTextColor(colour);
    label->setTextHorizontalAlignment(TextHAlignment::CENTER);
    label->setTextVerticalAlignment(TextVAlignment::CENTER);
    label->setPosition(size.width / 2, size.height * 0.45f);
    bg->addChild(label);

    // FadeIn raises the opacity from here; a fully opaque start would show before the fade.
    bg->setOpacity(0);
    scene->addChild(bg);
    // The toast lasts 0.3 + 2.0 + 0.3 = 2.6 seconds; RemoveSelf must come last, since it takes the
    // node off the scene.
    bg->runAction(Sequence::create(FadeIn::create(0.3f), DelayTime::create(2.0f), FadeOut::create(0.3f),
                                   RemoveSelf::create()));
    mShownEvent(text);
}
