#pragma once
// A toast: fades in, stays two seconds, fades out and removes itself. Toasts are not queued; two in
// a row lie on top of each other.
#include <string>

#include "Stage/Types.h"
#include "VEvent.h"

class VMessage {
public:
    // The colour of tips across the app.
    static constexpr stage::Color4B kTipColor{240, 220, 15, 255};

    static void Show(const std::string& text, const stage::Color4B& colour);

    // Raised with the text of every toast once it is on the scene.
    static VEvent<void(const std::string&)> mShownEvent;
};
