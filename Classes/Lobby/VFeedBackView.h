#pragma once
// The feedback form: a text field and a send button. A text that is not empty goes to the server
// and the form closes; the lobby module shows the server's answer.
#include "Stage/Scene.h"
#include "Stage/UI/TextField.h"

class VFeedBackView : public stage::Layer {
public:
    static constexpr const char* kSceneFile = "csb/FeedBack.csb";
    static constexpr const char* kName = "VFeedBackView";

    static VFeedBackView* create();
    bool init() override;
    ~VFeedBackView() override;

    void OnFeedBackButtonCallback();

private:
    VFeedBackView() = default;

    stage::ui::TextField* mText = nullptr;
};
