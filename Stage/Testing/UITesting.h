#pragma once
// Helpers that keep screen tests short: resources, scene files, widgets by path, clicks, typing,
// slider moves, the frame clock and a text dump of a tree. Inputs go through the real dispatcher
// (Stage/TestDriver.h), so a covered widget is not reached.
#include <string>
#include <vector>

#include "Stage/Node.h"
#include "Stage/Testing/TestDriver.h"
#include "Stage/UI/UI.h"

namespace stage {
class Scene;
}

namespace stage::test {

// The engine reset (resetEngine) plus the picture, frame and animation caches, the asset
// manifest (read again on next use), the installed width limiter and the input method.
void resetUi();
// Packaged assets at `assetsRoot`; `overlays` are searched before them (for test fixtures).
void useResources(const std::string& assetsRoot, const std::vector<std::string>& overlays = {});
// A new empty scene, made the running one.
Scene* runEmptyScene();

// The scene file's tree, added to `parent` (the running scene when null); null on failure (the
// reader's message is in SceneReader::lastError()).
Node* loadScene(const std::string& path, Node* parent = nullptr);

// Direct-child lookups chained along "A/B/C"; null when a step is missing or the type differs.
template <class T = Node>
T* find(Node* root, const std::string& path) {
    return root ? dynamic_cast<T*>(root->getChildByPath(path)) : nullptr;
}

// A tap at the centre of the node (or of the node at `path`); false when nothing took the touch.
bool click(Node* node);
bool click(Node* root, const std::string& path);

// Attaches the field to the input method and types `text`; false when the field is missing or
// the input method went elsewhere.
bool typeInto(ui::TextField* field, const std::string& text);
// Deletes `count` characters backward; returns how many were deleted.
int eraseChars(ui::TextField* field, int count);

// A touch down and up on the slider where `percent` lies; false when the touch went elsewhere.
bool moveSlider(ui::Slider* slider, int percent);

// The frame clock.
void step(double seconds);
void stepFrames(int frames);

// One line a node, indented by depth: type, name, tag, position, size and state, e.g.
//   Layout "Panel_1" pos=(0,0) size=(100,50) touch
//     Button "btn_ok" tag=3 pos=(50,25) size=(80,30) title="OK"
std::string dumpTree(const Node* root);

}  // namespace stage::test
