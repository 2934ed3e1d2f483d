/*
 * Helpers for UI tests: they put the engine into a known state, load scenes, act on widgets and
 * print a node tree as text. A test usually resets, chooses its resources, runs a scene and loads
 * nodes into it, then clicks, types or steps time and compares the dump. Clicks and slider moves
 * go through the touch functions of the test driver, while text goes straight to the field.
 */
#include "Stage/Testing/UITesting.h"

#include <cstdio>

#include "Stage/AssetManifest.h"
#include "Stage/ClippingNode.h"
#include "Stage/Director.h"
#include "Stage/Files.h"
#include "Stage/ProgressTimer.h"
#include "Stage/Scene.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/Sprite.h"
#include "Stage/WebView.h"

namespace stage::test {

void resetUi() {
    // The field with input focus is detached first, while the scene that may own it still exists.
    if (ui::TextField* field = ui::TextField::getAttachedField()) field->detachWithIME();
    resetEngine();
    // Drained after the engine reset, so objects waiting in the pool are released before the
    // caches are emptied.
    AutoreleasePool::getInstance().drain();
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    AnimationCache::getInstance()->removeAll();
    TextureCache::getInstance()->removeAllTextures();
    AssetManifest::getInstance()->reset();
    SceneReader::purgeCache();
    ui::setWidthLimiter(nullptr);
}

void useResources(const std::string& assetsRoot, const std::vector<std::string>& overlays) {
    FileUtils* files = FileUtils::getInstance();
    files->setAssetsRoot(assetsRoot);
    std::vector<std::string> paths = overlays;
    // The overlays come before the base folder in the search list. With overlays A and B the order
    // is A, B, assets/.
    paths.push_back("assets/");
    files->setSearchPaths(paths);
    // The manifest, scene and texture caches are emptied because their content may come from the
    // previous root or search paths.
    AssetManifest::getInstance()->reset();
    SceneReader::purgeCache();
    TextureCache::getInstance()->removeAllTextures();
}

Scene* runEmptyScene() {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    return scene;
}

Node* loadScene(const std::string& path, Node* parent) {
    if (!parent) parent = Director::getInstance()->getRunningScene();
    Node* root = SceneReader::createNode(path);
    // With no parent given and no running scene, the loaded node is returned without being
    // attached to anything.
    if (root && parent) parent->addChild(root);
    return root;
}

bool click(Node* node) {
    return node && tap(node);
}

bool click(Node* root, const std::string& path) {
    return click(find(root, path));
}

bool typeInto(ui::TextField* field, const std::string& text) {
    if (!field) return false;
    // The field gets the input focus before the text is inserted, and keeps it afterwards.
    field->attachWithIME();
    return field->insertText(text);
}

// Stops at the first deletion the field refuses, so the result can be less than count.
int eraseChars(ui::TextField* field, int count) {
    if (!field) return 0;
    field->attachWithIME();
    int done = 0;
    while (done < count && field->deleteBackward()) ++done;
    return done;
}

bool moveSlider(ui::Slider* slider, int percent) {
    if (!slider) return false;
    // The slider is touched once at the point for the wanted percent, with no drag. The result
    // also requires that the slider really ended on that percent, so a claimed touch that lands on
    // another value gives false.
    Vec2 at = slider->worldPointForPercent(percent);
    bool claimed = touchBegan(at);
    touchEnded();
    return claimed && slider->getPercent() == percent;
}

void step(double seconds) {
    Director::getInstance()->advance(seconds);
}
void stepFrames(int frames) {
    Director::getInstance()->stepFrames(frames);
}

namespace {
std::string num(float v) {
    char buf[32];
    // %g drops trailing zeros and keeps six significant digits: 100 prints as 100, 12.5 as 12.5
    // and 1234567 as 1.23457e+06.
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Builds one line: type, name, tag if set, position, size, hidden if so, then the details gathered
// in extra. A hidden sprite hero at (10, 20), 32 by 32, with picture hero.png gives: Sprite "hero"
// pos=(10,20) size=(32,32) hidden image="hero.png".
std::string describe(const Node* n) {
    std::string type = "Node", extra;
    // The first matching type wins, so a widget is named by its own description. A sprite prints
    // its frame name, and its picture only if it has no frame.
    if (auto* w = dynamic_cast<const ui::Widget*>(n)) {
        type = w->getDescription();
        if (!w->isEnabled()) extra += " disabled";
        if (w->isTouchEnabled()) extra += " touch";
    } else if (auto* s = dynamic_cast<const Sprite*>(n)) {
        type = "Sprite";
        if (!s->getSpriteFrameName().empty())
            extra += " frame=" + quoted(s->getSpriteFrameName());
        else if (!s->getTextureName().empty())
            extra += " image=" + quoted(s->getTextureName());
    } else if (dynamic_cast<const ClippingNode*>(n)) {
        type = "ClippingNode";
    } else if (auto* p = dynamic_cast<const ProgressTimer*>(n)) {
        type = "ProgressTimer";
        extra += " percent=" + num(p->getPercentage());
    } else if (dynamic_cast<const WebView*>(n)) {
        type = "WebView";
    } else if (dynamic_cast<const Scene*>(n)) {
        type = "Scene";
    } else if (dynamic_cast<const Layer*>(n)) {
        type = "Layer";
    }
    // These checks stand apart from the chain above, so a widget gets its text, title, image or
    // percent in addition to its state.
    if (auto* t = dynamic_cast<const ui::Text*>(n)) extra += " text=" + quoted(t->getString());
    if (auto* t = dynamic_cast<const ui::TextBMFont*>(n)) extra += " text=" + quoted(t->getString());
    if (auto* t = dynamic_cast<const ui::TextField*>(n)) extra += " text=" + quoted(t->getString());
    if (auto* b = dynamic_cast<const ui::Button*>(n); b && !b->getTitleText().empty())
        extra += " title=" + quoted(b->getTitleText());
    if (auto* i = dynamic_cast<const ui::ImageView*>(n); i && !i->getRenderFile().empty())
        extra += " image=" + quoted(i->getRenderFile());
    if (auto* c = dynamic_cast<const ui::CheckBox*>(n); c && c->isSelected()) extra += " selected";
    if (auto* s = dynamic_cast<const ui::Slider*>(n))
        extra += " percent=" + std::to_string(s->getPercent()) + "/" + std::to_string(s->getMaxPercent());
    if (auto* l = dynamic_cast<const ui::LoadingBar*>(n)) extra += " percent=" + num(l->getPercent());

    std::string line = type + " " + quoted(n->getName());
    if (n->getTag() != Node::INVALID_TAG) line += " tag=" + std::to_string(n->getTag());
    line += " pos=(" + num(n->getPositionX()) + "," + num(n->getPositionY()) + ")";
    line += " size=(" + num(n->getContentSize().width) + "," + num(n->getContentSize().height) + ")";
    if (!n->isVisible()) line += " hidden";
    return line + extra;
}

// Writes the node before its children, two spaces deeper per level, so a grandchild of the root is
// indented by four. Children appear in the order getChildren gives, which makes a change of order
// visible in the dump.
void dump(const Node* n, int depth, std::string& out) {
    out.append(size_t(depth) * 2, ' ');
    out += describe(n);
    out += '\n';
    for (const Node* child : n->getChildren()) dump(child, depth + 1, out);
}
}  // namespace

// A null root gives an empty string; otherwise each line, the last included, ends with a newline.
std::string dumpTree(const Node* root) {
    std::string out;
    if (root) dump(root, 0, out);
    return out;
}

}  // namespace stage::test
