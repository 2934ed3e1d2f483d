#include "Stage/Ref.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace stage {

Ref::~Ref() = default;

void Ref::release() {
    if (mRefCount <= 0) {
        // Over-release is a programming error that would otherwise corrupt the heap later.
        std::fprintf(stderr, "stage: release of an object whose count is already %d\n", mRefCount);
        std::abort();
    }
    if (--mRefCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    // Destructors may autorelease more objects; keep going until the pool is empty.
    while (!mObjects.empty()) {
        mDraining.swap(mObjects);
        for (Ref* object : mDraining) object->release();
        mDraining.clear();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(mObjects.begin(), mObjects.end(), object) != mObjects.end();
}

}  // namespace stage
