#pragma once
// The mail box: one row per mail (the newest of the list first) with its first attachment, its
// unread mark and a claim button while the attachments wait; a row opens the mail's text and marks
// it read. The lobby adds it and raises or asks for the list; the screen never handles packets.
#include <vector>

#include "Stage/Scene.h"
#include "VLobbyRecords.h"

namespace stage::ui {
class ListView;
class Text;
class Widget;
}  // namespace stage::ui

class VMailView : public stage::Layer {
public:
    static constexpr const char* kSceneFile = "csb/mail.csb";
    static constexpr const char* kName = "VMailView";
    static constexpr const char* kItemPicture = "Images/item_%d.png";

    static VMailView* create();
    bool init() override;
    ~VMailView() override;

    // Rebuilds the rows; a row's tag is its mail's index in the lobby module's list.
    void OnMailList(const std::vector<VMail>& mails);
    void OnMailRead(int index);
    void OnMailItem(int index);

private:
    VMailView();

    stage::ui::Widget* mCellTemplate = nullptr;
    stage::ui::ListView* mList = nullptr;
    stage::ui::Widget* mDetail = nullptr;
    stage::ui::Text* mDetailTitle = nullptr;
    stage::ui::Text* mDetailContent = nullptr;
    stage::ui::Text* mEmptyLabel = nullptr;
};
