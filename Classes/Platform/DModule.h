#pragma once
// Holder of a module that lives from its first use to the end of the process. The one module held
// this way is the store-billing manager; it is created when the start-up screen first opens.
#include <new>

template <class T>
class DModule {
public:
    virtual ~DModule() {}
    virtual void OnInitModule() {}
    virtual void OnShutdownModule() {}

    // Creates the module, keeps it, then lets it set itself up. A second call keeps the first one.
    static void Initialize() {
        T*& ptr = *_ptr();
        if (ptr) return;
        ptr = new (std::nothrow) T();
        if (ptr) ptr->OnInitModule();
    }
    // Null until Initialize.
    static T* Instance() { return *_ptr(); }

protected:
    static T** _ptr() {
        static T* ptr = nullptr;
        return &ptr;
    }
};
