#pragma once
// Which help page to show, and the help page's open and close signals.
#include <string>

#include "VEvent.h"
#include "VSingleton.h"

class VExtraModule {
    V_SINGLETON(VExtraModule)

public:
    VEvent<void()> mOpenHelpViewEvent;
    VEvent<void()> mCloseHelpViewEvent;

    void SetHelpPageName(std::string name) { mHelpPageName = std::move(name); }
    std::string GetHelpPageName() const { return mHelpPageName; }
    void OpenHelpView() { mOpenHelpViewEvent(); }
    void CloseHelpView() { mCloseHelpViewEvent(); }

private:
    VExtraModule() = default;
    std::string mHelpPageName;
};
