#pragma once
// Reference counting and the autorelease pool.
//
// Every engine object starts with one reference owned by its creator. autorelease() hands that
// reference to the pool, which releases it at the end of the current frame. An object is deleted
// synchronously by the release that drops its count to zero. Main thread only.
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace stage {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++mRefCount; }
    void release();
    Ref* autorelease();
    int getReferenceCount() const { return mRefCount; }

protected:
    Ref() = default;

private:
    int mRefCount = 1;
};

// The pool drained by the director at the end of each frame (and by tests at will).
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();
    void addObject(Ref* object) { mObjects.push_back(object); }
    // Releases every pooled reference, including ones added while draining.
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return mObjects.size(); }

private:
    std::vector<Ref*> mObjects;
    std::vector<Ref*> mDraining;
};

// Owning smart pointer over retain/release.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : mPtr(p) {  // NOLINT: implicit on purpose, it retains
        if (mPtr) mPtr->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.mPtr) {}
    RefPtr(RefPtr&& o) noexcept : mPtr(std::exchange(o.mPtr, nullptr)) {}
    ~RefPtr() {
        if (mPtr) mPtr->release();
    }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(mPtr, o.mPtr);
        return *this;
    }
    void reset(T* p = nullptr) { *this = RefPtr(p); }
    T* get() const { return mPtr; }
    T* operator->() const { return mPtr; }
    T& operator*() const { return *mPtr; }
    explicit operator bool() const { return mPtr != nullptr; }
    bool operator==(const RefPtr& o) const { return mPtr == o.mPtr; }
    bool operator!=(const RefPtr& o) const { return mPtr != o.mPtr; }

private:
    T* mPtr = nullptr;
};

// The create pattern: allocate without throwing, run init(), autorelease on success, delete on failure.
template <class T, class... Args>
T* createAndInit(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (object && object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

}  // namespace stage

// Declares `static T* create()` following the create pattern.
#define STAGE_CREATE_FUNC(T)                \
    static T* create() {                    \
        return ::stage::createAndInit<T>(); \
    }
