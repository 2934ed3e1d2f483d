#pragma once
// The common question box and the quit prompt, both built from "csb/prompt.csb" on the running
// scene. Nothing is kept between calls: each call adds its own prompt, which removes itself.
#include <functional>
#include <string>

#include "VEvent.h"

class VMessageBox {
public:
    enum EMessageBoxType {
        Both = 0,    // "sure" and "cancel"
        Single = 1,  // one button
    };

    // Adds a box above everything on the running scene. A wired button plays the click sound,
    // removes the box, then calls `callback` (when set) with true for sure, false for cancel.
    // A type other than Both or Single wires no button, so that box stays.
    static void Show(const std::string& text, EMessageBoxType type,
                     const std::function<void(bool)>& callback);

    // Raised with the text of every box and quit prompt once it is on the scene (a host's log
    // shows what the player sees).
    static VEvent<void(const std::string&)> mShownEvent;
};

class VExitConfirm {
public:
    // The quit prompt, once at a time (named "VExitConfirm" on the running scene). The back key or
    // "cancel" closes it; "sure" closes it and ends the engine. `callback` (when set) runs after
    // the prompt is gone, in every case.
    static void Show(const std::string& text, const std::function<void()>& callback);
};
