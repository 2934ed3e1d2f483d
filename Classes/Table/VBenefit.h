#pragma once
// The relief-chips offer to a player who has run out: the amount on offer, the reliefs taken of
// those allowed, a claim button and a close button, on the running scene (z 998). Each offer from
// the server makes a controller and its popup; a granted claim closes every popup still open, a
// refused one leaves them. While an offer with claims left is open the local player's broke-supply
// flag is set, so that losing the seat for lack of chips does not bring up the shop prompt.
//
// The app makes one for each offer the table module announces (its broke-supply notice signal).
namespace stage {
class Node;
}

class VBenefit {
public:
    static constexpr const char* kSceneFile = "csb/benefits.csb";
    static constexpr const char* kName = "VBenefit";
    static constexpr int kZOrder = 998;

    // A new controller, listening for the granted claim; null when it cannot be allocated.
    static VBenefit* create();
    virtual ~VBenefit();

    // Shows the offer on the running scene. Without a running scene (or without its scene file)
    // the controller deletes itself: the caller touches it no more after this call.
    void Show(const int& supplyGold, const int& takenCount, const int& maxCount);
    // The granted claim: the popup goes and the controller deletes itself.
    void OnBrokeSupplyResponse();

    // Controllers alive now (each is deleted when its popup closes).
    static int LiveCount();

private:
    VBenefit();
    VBenefit(const VBenefit&) = delete;
    VBenefit& operator=(const VBenefit&) = delete;
    // Takes the popup off the scene and deletes the controller.
    void Close();

    // The loaded scene's root, retained while the controller lives, so that a scene torn down
    // under it leaves no dangling pointer.
    stage::Node* mPopup = nullptr;
};
