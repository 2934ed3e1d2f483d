#pragma once
// The modal overlay shown while the connection is being rebuilt; found by its name ("VReconnect")
// on the running scene.
#include <string>

class VReconnect {
public:
    static constexpr const char* kName = "VReconnect";

    static void Show(const std::string& text);
    static void Hide();
};
