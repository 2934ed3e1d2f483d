#pragma once
// Finding a scene file's widget under its parent by name. A missing or mistyped widget is logged with
// the scene file, so a broken file shows in the log and not only as a screen that stays empty.
#include "Stage/Log.h"
#include "Stage/Node.h"

// Null, and nothing logged, for a null parent: the missing parent was logged when it was looked up.
template <class T = stage::Node>
T* VFindWidget(stage::Node* parent, const char* name, const char* sceneFile) {
    if (!parent) return nullptr;
    T* child = dynamic_cast<T*>(parent->getChildByName(name));
    if (!child) stage::log("%s: no widget \"%s\" under \"%s\"", sceneFile, name, parent->getName().c_str());
    return child;
}
