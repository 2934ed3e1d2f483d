#pragma once
// The singleton pattern of modules and services. Inside the class body:
//     V_SINGLETON(VFoo)
// and in exactly one source file:
//     V_SINGLETON_IMPL(VFoo)
// Inst() builds the one instance on first use (thread-safe function-local static). The static
// InstCreator member calls Inst() during static initialisation of that source file, so every
// singleton exists before the engine's first hook, whatever the order between files.
#define V_SINGLETON(X)                                                       \
public:                                                                      \
    static X* Inst() {                                                       \
        static X _Inst;                                                      \
        mInstCreator.DoNothing();                                            \
        return &_Inst;                                                       \
    }                                                                        \
    class InstCreator {                                                      \
    public:                                                                  \
        InstCreator() { X::Inst(); }                                         \
        void DoNothing() const {}                                            \
    };                                                                       \
                                                                             \
private:                                                                     \
    static InstCreator mInstCreator;

#define V_SINGLETON_IMPL(X) X::InstCreator X::mInstCreator;
