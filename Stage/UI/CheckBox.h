#pragma once
// A check box. A tap calls the click listener first, which sees the state from before the tap;
// then the tap toggles the box, unless the click listener set the state itself (its choice
// stands), and the selection listener hears SELECTED or UNSELECTED. setSelected never fires.
// Starts touch-enabled.
#include <functional>
#include <string>

#include "Stage/UI/Widget.h"

namespace stage::ui {

class CheckBox : public Widget {
public:
    enum class EventType { SELECTED = 0, UNSELECTED = 1 };
    using ccCheckBoxCallback = std::function<void(Ref* sender, EventType type)>;

    STAGE_CREATE_FUNC(CheckBox)
    static CheckBox* create(const std::string& background, const std::string& cross,
                            TextureResType type = TextureResType::LOCAL);
    bool init() override;
    bool init(const std::string& background, const std::string& cross, TextureResType type);
    const char* getDescription() const override { return "CheckBox"; }

    void loadTextures(const std::string& background, const std::string& cross,
                      TextureResType type = TextureResType::LOCAL);
    const std::string& getBackgroundFile() const { return mBackground; }
    const std::string& getCrossFile() const { return mCross; }

    void setSelected(bool selected);
    bool isSelected() const { return mSelected; }
    // Replaces the earlier selection listener.
    void addEventListener(ccCheckBoxCallback callback) { mSelectionCallback = std::move(callback); }

protected:
    Widget* createCloneInstance() const override { return CheckBox::create(); }
    void copySpecialProperties(const Widget* model) override;
    Size getAutoRenderSize() const override {
        return mBackground.empty() ? getCustomSize() : mBackgroundSize;
    }
    void releaseUpEvent() override;

private:
    std::string mBackground, mCross;
    Size mBackgroundSize;
    bool mSelected = false;
    int mSetCalls = 0;
    ccCheckBoxCallback mSelectionCallback;
};

}  // namespace stage::ui
