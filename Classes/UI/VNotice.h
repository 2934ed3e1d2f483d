#pragma once
// The notice banner at the top of the screen: queued texts scroll through it from right to left,
// one after the other, each crossing the strip in 8 s. The banner ("VNotice" on the running scene)
// goes away when the queue is drained.
#include <queue>
#include <string>

class VNotice {
public:
    static constexpr const char* kName = "VNotice";

    static void Show(const std::string& text);
    // Scrolls the next waiting text; nothing when none waits or the banner is not complete.
    static void DoShowNotice();

    // Waiting texts, oldest first; the one scrolling has already left.
    static std::queue<std::string> mNotices;
};
