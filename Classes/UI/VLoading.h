#pragma once
// The modal waiting overlay shown while a request is answered. It is found again by its name
// ("VLoading") on the running scene, so it is never doubled, and one Hide ends it however many
// Show calls came before.
class VLoading {
public:
    static constexpr const char* kName = "VLoading";

    static void Show();
    static void Hide();
};
