#pragma once
// A bundled HTML help page ("gdf/<page>.html", the page named by the help module) in a web view
// over the running scene. Opened and closed by the help module's signals.
#include <string>

#include "Core/VViewControl.h"
#include "Stage/Scene.h"
#include "Stage/WebView.h"

class VHelpPage : public stage::Layer {
public:
    static constexpr const char* kSceneFile = "csb/player_info_desc.csb";
    static constexpr const char* kName = "VHelpPage";
    static constexpr int kZOrder = 6;

    static VHelpPage* create();
    bool init() override;
    ~VHelpPage() override;

    // Adds a new page to the running scene at z 6; null when no scene runs or the set-up failed.
    static VHelpPage* Open();
    void Close();

    // "gdf/" + page + ".html".
    static std::string PageFile(const std::string& page);

    stage::WebView* GetWebView() const { return mWebView; }

    static VViewControl<VHelpPage> mControl;

private:
    VHelpPage() = default;

    stage::Vec2 mWebPosition;
    stage::Size mWebSize;
    stage::WebView* mWebView = nullptr;
};
