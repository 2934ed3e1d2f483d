/*
 * Loads one bundled HTML file into a web view laid over the running scene, placed and sized from a
 * label in the scene file. mControl ties the page to the help module's open and close events, and
 * both closing taps go back through that module instead of removing the page directly. The page
 * name is read from the module during init(), so it has to be set before the page is opened.
 */
#include "Lobby/VHelpPage.h"

#include <new>

#include "Modules/VExtraModule.h"
#include "Stage/Director.h"
#include "Stage/Files.h"
#include "Stage/Log.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/UI/UI.h"
#include "UI/VWidget.h"

using namespace stage;

VViewControl<VHelpPage> VHelpPage::mControl(VExtraModule::Inst()->mOpenHelpViewEvent,
                                            VExtraModule::Inst()->mCloseHelpViewEvent);

VHelpPage::~VHelpPage() = default;

VHelpPage* VHelpPage::create() {
    auto* page = new (std::nothrow) VHelpPage();
    // autorelease() comes only after init() has succeeded, so the delete below never frees a page
    // that a pool still holds.
    if (page && page->init()) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

std::string VHelpPage::PageFile(const std::string& page) {
    return "gdf/" + page + ".html";
}

bool VHelpPage::init() {
    if (!Layer::init()) return false;
    setName(kName);
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return false;
    addChild(root);
    auto* panelRoot = VFindWidget<ui::Layout>(root, "Panel_root", kSceneFile);
    Node* background =
        VFindWidget(VFindWidget(panelRoot, "Panel_center", kSceneFile), "Image_bg", kSceneFile);
    Node* label = VFindWidget(background, "Label", kSceneFile);
    auto* sure = VFindWidget<ui::Button>(background, "Button_sure", kSceneFile);
    if (!panelRoot || !label || !sure) return false;

    // The web view takes the label's place.
    mWebPosition = label->getPosition();
    mWebSize = label->getContentSize();
    // Removal can destroy the label, so its position and size are copied before this step.
    label->removeFromParent();
    auto closePage = [](Ref*) { VExtraModule::Inst()->CloseHelpView(); };
    sure->addClickEventListener(closePage);
    panelRoot->addClickEventListener(closePage);

    mWebView = WebView::create();
    if (!mWebView) return false;
    // For the page name "bank_help" the file looked up is "gdf/bank_help.html".
    const std::string file = PageFile(VExtraModule::Inst()->GetHelpPageName());
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    // A page that is not bundled leaves the view empty.
    if (path.empty())
        log("help page %s is missing", file.c_str());
    else
        mWebView->loadFile(path);
    mWebView->setOnShouldStartLoading([](WebView*, const std::string&) { return true; });
    mWebView->setOnDidFinishLoading([](WebView*, const std::string&) {});
    mWebView->setOnDidFailLoading([](WebView*, const std::string&) {});
    background->addChild(mWebView);
    mWebView->setPosition(mWebPosition);
    mWebView->setContentSize(mWebSize);
    mWebView->setScalesPageToFit(true);
    return true;
}

VHelpPage* VHelpPage::Open() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    VHelpPage* page = create();
    // The scene's reference keeps the autoreleased page alive from here on.
    if (page) scene->addChild(page, kZOrder);
    return page;
}

void VHelpPage::Close() {
    removeFromParent();
}
