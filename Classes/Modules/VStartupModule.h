#pragma once
// Opens and closes the login-method screen; starts store billing the first time it opens.
#include "VEvent.h"
#include "VSingleton.h"

class VStartupModule {
    V_SINGLETON(VStartupModule)

public:
    VEvent<void()> mOpenStartupViewEvent;
    VEvent<void()> mCloseStartupViewEvent;

    void OpenStartupView();
    void CloseStartupView();

private:
    VStartupModule() = default;
};
