#pragma once
// Inputs for tests (and a host's scripted input): touches at points or on nodes found by path,
// keys, custom events, and a fresh engine with a temporary writable folder.
//
// Touches go through the real dispatcher, so they hit what is front-most at the point: tapping a
// node covered by another node taps the cover. Paths are chains of direct-child names, "A/B/C".
#include <string>

#include "Stage/Events.h"
#include "Stage/Types.h"

namespace stage {
class Node;
}

namespace stage::test {

// The node at `path` under root (the running scene when root is null); null when missing.
Node* findByPath(const std::string& path, Node* root = nullptr);
// The centre of the node's content rectangle in world coordinates.
Vec2 worldCentre(const Node* node);

// Explicit phases for touch `id`; began returns whether a listener claimed the touch.
bool touchBegan(const Vec2& world, int id = 0);
void touchMoved(const Vec2& world, int id = 0);
void touchEnded(int id = 0);
void touchCancelled(int id = 0);

// Began and ended at one point; returns whether the touch was claimed.
bool tapAt(const Vec2& world, int id = 0);
// A tap at the node's centre; false when the node is null or the touch was not claimed.
bool tap(const Node* node);
// A tap at the centre of the node at `path`; false when it is missing or nothing claimed the touch.
bool tap(const std::string& path, Node* root = nullptr);

void pressKey(KeyCode code);
void releaseKey(KeyCode code);
// Press and release of the back key.
void pressBack();
void dispatchCustomEvent(const std::string& name, void* userData = nullptr);

// The director reset, the audio record, the log record and open touches cleared, the settings
// store re-read, the random source back to default. The writable folder is kept.
void resetEngine();

// A fresh temporary folder set as the writable folder for its lifetime; removed afterwards.
class TempWritableFolder {
public:
    TempWritableFolder();
    ~TempWritableFolder();
    TempWritableFolder(const TempWritableFolder&) = delete;
    TempWritableFolder& operator=(const TempWritableFolder&) = delete;
    const std::string& path() const { return mPath; }  // ends with '/'

private:
    std::string mPath;
};

}  // namespace stage::test
