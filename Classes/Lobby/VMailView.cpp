/*
 * Shows the hall module's mails as rows cloned from a hidden template, with a detail panel for the
 * opened mail. Clicks only send requests to the module; the marks on a row change when the module
 * raises the matching event. The mail's index in the list links the two directions: it is stored
 * as the row's tag, sent with each request and used to find the row again when the event arrives.
 */
#include "Lobby/VMailView.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "Core/VAudio.h"
#include "Core/VHelper.h"
#include "Modules/VHallModule.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/UI/UI.h"
#include "UI/VWidget.h"

using namespace stage;

VMailView* VMailView::create() {
    auto* view = new (std::nothrow) VMailView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

// Each handler is registered with this as its key, which the destructor uses to remove it. The
// handlers use mList without a null test, so no event may reach the view before init() has bound
// it; create() runs init() straight after construction.
VMailView::VMailView() {
    VHallModule* hall = VHallModule::Inst();
    hall->mMailListEvent.Add([this](const std::vector<VMail>& mails) { OnMailList(mails); }, this);
    hall->mMailReadEvent.Add([this](int index) { OnMailRead(index); }, this);
    hall->mMailItemEvent.Add([this](int index) { OnMailItem(index); }, this);
}

// Also runs when create() deletes a view whose init() failed, so the module is not left with
// handlers that capture a dead view.
VMailView::~VMailView() {
    VHallModule* hall = VHallModule::Inst();
    hall->mMailListEvent.Remove(this);
    hall->mMailReadEvent.Remove(this);
    hall->mMailItemEvent.Remove(this);
}

bool VMailView::init() {
    if (!Layer::init()) return false;
    setName(kName);
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return false;
    addChild(root);

    auto* panelRoot = VFindWidget<ui::Widget>(root, "Panel_root", kSceneFile);
    Node* center = VFindWidget(panelRoot, "Panel_center_0", kSceneFile);
    auto* closeButton = VFindWidget<ui::Button>(center, "Button_19", kSceneFile);
    mEmptyLabel = VFindWidget<ui::Text>(center, "Text_21", kSceneFile);
    mCellTemplate = VFindWidget<ui::Widget>(center, "Panel_cell", kSceneFile);
    mList = VFindWidget<ui::ListView>(center, "ListView_1", kSceneFile);
    mDetail = VFindWidget<ui::Widget>(panelRoot, "Panel_77", kSceneFile);
    Node* detailImage = VFindWidget(mDetail, "Image_2", kSceneFile);
    mDetailTitle = VFindWidget<ui::Text>(detailImage, "Text_0", kSceneFile);
    mDetailContent = VFindWidget<ui::Text>(detailImage, "Text_1", kSceneFile);
    if (!closeButton || !mEmptyLabel || !mCellTemplate || !mList || !mDetailTitle || !mDetailContent)
        return false;

    // The template's children are checked once here, so a scene that lacks one fails at set-up
    // instead of producing incomplete rows later.
    Node* icon = VFindWidget(mCellTemplate, "Image_icon_bg", kSceneFile);
    if (!VFindWidget<ui::ImageView>(icon, "Image_5", kSceneFile) ||
        !VFindWidget<ui::TextBMFont>(icon, "BitmapFontLabel_2", kSceneFile))
        return false;
    const char* rowTexts[] = {"Label_title", "Label_content", "Text_2", "Text_4"};
    for (const char* name : rowTexts)
        if (!VFindWidget<ui::Text>(mCellTemplate, name, kSceneFile)) return false;
    if (!VFindWidget(mCellTemplate, "Image_1", kSceneFile) ||
        !VFindWidget<ui::Button>(mCellTemplate, "Button_check", kSceneFile))
        return false;

    auto close = [this](Ref*) {
        VAudio::PlayClickedEffect();
        removeFromParent();
    };
    panelRoot->addClickEventListener(close);
    closeButton->addClickEventListener(close);
    // The template stays in the scene only as a source for clone(), so it is hidden here and each
    // clone is made visible again.
    mCellTemplate->setVisible(false);
    mList->setScrollBarEnabled(false);
    mDetail->setVisible(false);
    // The detail panel must accept touches, because a click on it is what hides it.
    mDetail->setEnabled(true);
    mDetail->addClickEventListener([this](Ref*) { mDetail->setVisible(false); });
    return true;
}

void VMailView::OnMailList(const std::vector<VMail>& mails) {
    mList->removeAllItems();
    mEmptyLabel->setVisible(mails.empty());
    // Every row's detail reads the list as it was when the rows were made.
    auto shown = std::make_shared<const std::vector<VMail>>(mails);
    // The test runs before the decrement, so the unsigned counter stops cleanly: three mails give
    // the indexes 2, 1, 0, and an empty list gives none.
    for (size_t i = mails.size(); i-- > 0;) {
        const VMail& mail = mails[i];
        const int index = static_cast<int>(i);
        ui::Widget* row = mCellTemplate->clone();
        if (!row) return;
        row->setVisible(true);
        row->setTag(index);
        row->addClickEventListener([this, shown](Ref* sender) {
            // The tag is read at click time and checked against the shared copy before it is used
            // as an index.
            const int at = static_cast<ui::Widget*>(sender)->getTag();
            if (at < 0 || static_cast<size_t>(at) >= shown->size()) return;
            const VMail& opened = (*shown)[static_cast<size_t>(at)];
            mDetail->setVisible(true);
            mDetailTitle->setString(opened.Title);
            mDetailContent->setString(opened.Content);
            // Opening a row leaves its unread mark alone; OnMailRead() hides it when the module
            // reports this index.
            VHallModule::Inst()->RequestMailRead(at);
        });

        auto* icon = dynamic_cast<ui::ImageView*>(row->getChildByName("Image_icon_bg"));
        if (icon) {
            if (mail.Items.empty()) {
                icon->setVisible(false);
            } else {
                char picture[64];
                // Only the first attachment is pictured: a Kind of 7 gives "Images/item_7.png".
                std::snprintf(picture, sizeof(picture), kItemPicture, static_cast<int>(mail.Items[0].Kind));
                if (auto* image = dynamic_cast<ui::ImageView*>(icon->getChildByName("Image_5")))
                    image->loadTexture(picture);
                if (auto* count = dynamic_cast<ui::TextBMFont*>(icon->getChildByName("BitmapFontLabel_2")))
                    count->setString(std::to_string(static_cast<long long>(mail.Items[0].Count)));
            }
        }
        if (auto* title = dynamic_cast<ui::Text*>(row->getChildByName("Label_title")))
            title->setString(mail.Title);
        if (auto* content = dynamic_cast<ui::Text*>(row->getChildByName("Label_content")))
            content->setString(mail.Content);
        if (auto* time = dynamic_cast<ui::Text*>(row->getChildByName("Text_2")))
            time->setString(VHelper::DateTime2(mail.Time));
        if (Node* unread = row->getChildByName("Image_1")) unread->setVisible(!mail.Read);

        auto* claim = dynamic_cast<ui::Button*>(row->getChildByName("Button_check"));
        Node* claimed = row->getChildByName("Text_4");
        // The claim button and Text_4 exclude each other: a mail with untaken items shows the
        // button, and once Taken is set it shows the text.
        const bool waiting = !mail.Items.empty() && !mail.Taken;
        if (claim) {
            claim->setVisible(waiting);
            // The button is the sender of its own click, so it needs the index as well as the row.
            claim->setTag(index);
            claim->addClickEventListener([](Ref* sender) {
                VHallModule::Inst()->RequestMailItem(static_cast<ui::Widget*>(sender)->getTag());
            });
        }
        if (claimed) claimed->setVisible(!waiting);
        mList->pushBackCustomItem(row);
    }
}

void VMailView::OnMailRead(int index) {
    // The lookup goes by tag because rows are added in reverse: of three mails, index 0 sits in
    // the last row. An index without a row is ignored.
    if (Node* row = mList->getChildByTag(index))
        if (Node* unread = row->getChildByName("Image_1")) unread->setVisible(false);
}

void VMailView::OnMailItem(int index) {
    Node* row = mList->getChildByTag(index);
    if (!row) return;
    // Leaves the row as a rebuild would show it for a taken mail, and clears the unread mark too,
    // since no separate read event is needed for that.
    if (Node* claim = row->getChildByName("Button_check")) claim->setVisible(false);
    if (Node* claimed = row->getChildByName("Text_4")) claimed->setVisible(true);
    if (Node* unread = row->getChildByName("Image_1")) unread->setVisible(false);
}
