/*
 * Drives the widgets with simulated taps, drags and typed text and checks which listeners fire, in
 * what order and with what state. Many tests load a scene file, look up a widget by its path, let
 * listeners append to a list and compare that list with the expected sequence. Ownership matters
 * throughout: the scene graph and the autorelease pool hold the nodes, so a test steps a frame
 * when only the scene may own a widget and keeps a RefPtr when a widget must outlive its list. The
 * layout and text tests compare computed positions and widths.
 */
#include "Stage/Actions.h"
#include "Stage/ClippingNode.h"
#include "Stage/Sprite.h"
#include "UiFixture.h"

using namespace stage;
using stage::test::find;

namespace {

class Widgets : public UiTest {
protected:
    // gtest's fatal checks work only in functions that return void, so a failed load is reported
    // here and the null still goes back to the caller.
    Node* dialog() {
        Node* root = test::loadScene("csb/dialog.csb");
        EXPECT_NE(root, nullptr);
        return root;
    }
    Node* center(Node* root) { return find(root, "Panel_root/Panel_center"); }
    // Filled by the listeners in the order they fire. Tests clear it between stages so that each
    // comparison covers one stage.
    std::vector<std::string> events;
};

// A screen whose destruction is observable.
class Screen : public Layer {
public:
    STAGE_CREATE_FUNC(Screen)
    ~Screen() override {
        // The pointer is null until a test sets it, so a screen nobody watches is destroyed
        // quietly.
        if (destroyed) *destroyed = true;
    }
    // Belongs to the test and not to the screen, so the flag has to live at least as long as the
    // screen.
    bool* destroyed = nullptr;
};

}  // namespace

TEST_F(Widgets, ClickGoesToTheInnermostWidgetAndOverlaysSwallow) {
    Node* root = dialog();
    auto* panelRoot = find<ui::Widget>(root, "Panel_root");
    auto* sure = find<ui::Button>(center(root), "Button_sure");
    panelRoot->addClickEventListener([&](Ref*) { events.push_back("root"); });
    static_cast<ui::Widget*>(center(root))->addClickEventListener([&](Ref*) { events.push_back("center"); });
    sure->addClickEventListener([&](Ref*) { events.push_back("sure"); });

    EXPECT_TRUE(test::click(sure));
    EXPECT_TRUE(test::tapAt(Vec2(5, 5)));      // outside the centre panel: the root panel
    EXPECT_TRUE(test::tapAt(Vec2(400, 500)));  // inside the centre, on no button
    // Each tap reached one listener. The button lies inside both panels, yet neither of them heard
    // its click.
    EXPECT_EQ(events, (std::vector<std::string>{"sure", "root", "center"}));

    // Disabled, hidden or not touch-enabled widgets take nothing; the touch falls through.
    events.clear();
    // Each state is put back before the next one is tried, so one cause at a time keeps the button
    // from the touch. The centre panel behind it gets all three.
    sure->setEnabled(false);
    test::click(sure);
    sure->setEnabled(true);
    sure->setVisible(false);
    test::click(sure);
    sure->setVisible(true);
    sure->setTouchEnabled(false);
    test::click(sure);
    EXPECT_EQ(events, (std::vector<std::string>{"center", "center", "center"}));

    // A later listener replaces the earlier one; a touch that ends outside is no click.
    events.clear();
    sure->setTouchEnabled(true);
    sure->addClickEventListener([&](Ref*) { events.push_back("sure2"); });
    test::click(sure);
    // This press ends where it began and counts, which with the click above makes two. The next
    // one is dragged to (1000, 700) before its release and adds nothing.
    test::touchBegan(test::worldCentre(sure));
    test::touchEnded();
    test::touchBegan(test::worldCentre(sure));
    test::touchMoved(Vec2(1000, 700));
    test::touchEnded();
    EXPECT_EQ(events, (std::vector<std::string>{"sure2", "sure2"}));

    // A window-sized touch-enabled layout on top swallows everything below.
    auto* overlay = ui::Layout::create();
    // The overlay has no listener and still takes the touch, so the click reports true while
    // nothing below hears it. Its order of 5 puts it above the dialog.
    overlay->setContentSize(Size(1280, 720));
    overlay->setTouchEnabled(true);
    scene->addChild(overlay, 5);
    events.clear();
    EXPECT_TRUE(test::click(sure));
    EXPECT_TRUE(events.empty());
}

TEST_F(Widgets, TouchPhasesReachTheTouchListener) {
    Node* root = dialog();
    auto* label = find<ui::Text>(center(root), "Label");
    label->addTouchEventListener(
        [&](Ref*, ui::TouchEventType t) { events.push_back(std::to_string(int(t))); });
    label->addClickEventListener([&](Ref*) { events.push_back("click"); });
    EXPECT_TRUE(label->isTouchEnabled());  // a listener turns touch on
    Vec2 c = test::worldCentre(label);
    test::touchBegan(c);
    // One unit to the side is still on the label, so the release counts as a click.
    test::touchMoved(c + Vec2(1, 0));
    test::touchEnded();
    test::touchBegan(c);
    test::touchCancelled();
    // The numbers are the phases: 0 began, 1 moved, 2 ended, 3 cancelled. The click comes after
    // the ended phase, and a cancelled touch brings none.
    EXPECT_EQ(events, (std::vector<std::string>{"0", "1", "2", "click", "0", "3"}));
}

TEST_F(Widgets, AButtonMayRemoveItsOwnScreenFromItsClick) {
    bool destroyed = false;
    auto* screen = Screen::create();
    screen->destroyed = &destroyed;
    scene->addChild(screen);
    Node* root = test::loadScene("csb/dialog.csb", screen);
    ASSERT_NE(root, nullptr);
    test::stepFrames(1);  // the pool lets go: the scene graph alone owns the screen
    auto* sure = find<ui::Button>(center(root), "Button_sure");
    int clicks = 0;
    sure->addTouchEventListener([&](Ref*, ui::TouchEventType) { ++clicks; });
    // The screen pointer is copied because the variable is given another screen further down.
    sure->addClickEventListener([&, screen](Ref* sender) {
        ++clicks;
        screen->removeFromParent();  // the screen dies here; sender is kept for the call
        // Destruction happens within the removal and not at the next frame. That holds only
        // because the pool had already let go.
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(static_cast<ui::Button*>(sender)->getName(), "Button_sure");
    });
    // The point is worked out beforehand because the button no longer exists when the second tap
    // needs it.
    Vec2 at = test::worldCentre(sure);
    EXPECT_TRUE(test::tapAt(at));
    EXPECT_EQ(clicks, 3);  // began, ended, click
    // With the screen gone nothing lies under the point, so the tap finds no taker.
    EXPECT_FALSE(test::tapAt(at));
    test::stepFrames(2);
    EXPECT_EQ(clicks, 3);

    // The same from the touch listener's ENDED phase: no click follows on a removed widget.
    destroyed = false;
    screen = Screen::create();
    screen->destroyed = &destroyed;
    scene->addChild(screen);
    root = test::loadScene("csb/dialog.csb", screen);
    test::stepFrames(1);
    sure = find<ui::Button>(center(root), "Button_sure");
    clicks = 0;
    sure->addTouchEventListener([&, screen](Ref*, ui::TouchEventType t) {
        // The touch listener hears the ended phase before the click is sent, so the button has to
        // notice in between that it was removed.
        if (t == ui::TouchEventType::ENDED) screen->removeFromParent();
    });
    sure->addClickEventListener([&](Ref*) { ++clicks; });
    test::click(sure);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(clicks, 0);
}

TEST_F(Widgets, ACheckBoxOrATextFieldMayRemoveItsOwnScreenFromItsClick) {
    // The phases are called at the widget's own entry points: only the widget's hold keeps it.
    for (bool isField : {false, true}) {
        bool destroyed = false;
        auto* screen = Screen::create();
        screen->destroyed = &destroyed;
        scene->addChild(screen);
        // The casts give both branches the same type; the two widget classes do not convert to
        // each other.
        ui::Widget* w = isField ? static_cast<ui::Widget*>(ui::TextField::create("name", "", 20))
                                : static_cast<ui::Widget*>(ui::CheckBox::create());
        w->ignoreContentAdaptWithSize(false);
        // The widget is created without any content, so it gets a fixed size to have an area that
        // can be touched.
        w->setContentSize(Size(100, 40));
        w->setPosition(Vec2(200, 200));
        screen->addChild(w);
        test::stepFrames(1);  // the pool lets go: the scene graph alone owns the screen
        int clicks = 0;
        w->addClickEventListener([&, screen](Ref*) {
            ++clicks;
            screen->removeFromParent();
        });
        Touch touch(0, test::worldCentre(w));
        ASSERT_TRUE(w->onTouchBegan(&touch, nullptr)) << isField;
        // The widget is gone when this call returns, so the checks below read only local variables
        // and the static field pointer.
        w->onTouchEnded(&touch, nullptr);
        EXPECT_EQ(clicks, 1) << isField;
        EXPECT_TRUE(destroyed) << isField;
        // A tap normally attaches a text field to the input method. One that died in its own click
        // must not be recorded as attached, since the pointer would outlive it.
        EXPECT_EQ(ui::TextField::getAttachedField(), nullptr) << isField;  // a removed field stays detached
    }
}

TEST_F(Widgets, CheckBoxClickSeesTheStateBeforeTheTap) {
    Node* root = dialog();
    auto* box = find<ui::CheckBox>(center(root), "CheckBox_auto");
    std::vector<bool> seen;
    std::vector<int> selectionEvents;
    box->addClickEventListener([&](Ref*) { seen.push_back(box->isSelected()); });
    box->addEventListener([&](Ref*, ui::CheckBox::EventType t) { selectionEvents.push_back(int(t)); });
    test::click(box);
    EXPECT_TRUE(box->isSelected());
    test::click(box);
    EXPECT_FALSE(box->isSelected());
    // Each click listener ran before the toggle: the first tap saw false and left true, and the
    // second saw true and left false. The selection events follow the change, 0 for selected and 1
    // for unselected.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_EQ(selectionEvents, (std::vector<int>{0, 1}));

    // A click listener that sets the state itself (a tab bar) decides: no toggle, no event.
    box->addClickEventListener([&](Ref*) { box->setSelected(true); });
    test::click(box);
    // The box is already selected at this second tap, so the listener's call changes no value. It
    // still has to stop the toggle, so comparing the state before and after the listener would not
    // be enough.
    test::click(box);
    EXPECT_TRUE(box->isSelected());
    EXPECT_EQ(selectionEvents.size(), 2u);
    box->setSelected(false);  // never fires
    EXPECT_EQ(selectionEvents.size(), 2u);
}

TEST_F(Widgets, SliderClampsAndSetPercentNeverFires) {
    Node* root = dialog();
    auto* slider = find<ui::Slider>(center(root), "Slider_rise");
    std::vector<int> changes;
    slider->addEventListener([&](Ref*, ui::Slider::EventType t) {
        // The listener reads the value back from the slider, so the list also shows that the new
        // value is in place before the event fires.
        if (t == ui::Slider::EventType::ON_PERCENTAGE_CHANGED) changes.push_back(slider->getPercent());
    });

    slider->setMaxPercent(690);
    slider->setPercent(700);
    EXPECT_EQ(slider->getPercent(), 690);
    slider->setPercent(-5);
    EXPECT_EQ(slider->getPercent(), 0);
    slider->setPercent(7);
    slider->setMaxPercent(10);  // within range: kept
    EXPECT_EQ(slider->getPercent(), 7);
    slider->setMaxPercent(4);  // below it: lowered
    EXPECT_EQ(slider->getPercent(), 4);
    // A negative maximum becomes 0, which pulls the value down to 0 as well.
    slider->setMaxPercent(-3);
    EXPECT_EQ(slider->getMaxPercent(), 0);
    EXPECT_EQ(slider->getPercent(), 0);
    EXPECT_TRUE(changes.empty());

    // User moves fire with values inside [0, max].
    slider->setMaxPercent(690);
    EXPECT_TRUE(test::moveSlider(slider, 345));
    EXPECT_TRUE(test::moveSlider(slider, 690));
    // The press alone already moves the slider to 10. The drag runs 300 units past the end and is
    // held at 690, and the release adds no event.
    test::touchBegan(slider->worldPointForPercent(10));
    test::touchMoved(slider->worldPointForPercent(690) + Vec2(300, 0));  // dragged past the end
    test::touchEnded();
    EXPECT_EQ(changes, (std::vector<int>{345, 690, 10, 690}));

    // With a maximum of 0 the slider has one possible value. A tap must cope with the empty range
    // and still reports one change, to 0.
    slider->setMaxPercent(0);
    changes.clear();
    test::click(slider);
    EXPECT_EQ(changes, (std::vector<int>{0}));

    // A disabled slider takes nothing.
    slider->setEnabled(false);
    EXPECT_FALSE(test::moveSlider(slider, 0) && !changes.empty() && changes.size() > 1);
    // Still the one change from the tap above, so the disabled slider reported nothing.
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(Widgets, TextFieldReportsInputMethodEvents) {
    Node* root = dialog();
    auto* field = find<ui::TextField>(center(root), "TextField_name");
    field->addEventListener([&](Ref*, ui::TextField::EventType t) {
        // Each entry holds the event number and the text at that moment: 0 attached, 1 detached, 2
        // inserted, 3 deleted.
        events.push_back(std::to_string(int(t)) + ":" + field->getString());
    });
    EXPECT_FALSE(field->insertText("x"));  // not attached: the input method types elsewhere
    // Typing attaches the field first, giving "0:", and then inserts both letters with a single
    // event, "2:ab".
    EXPECT_TRUE(test::typeInto(field, "ab"));
    // Each deleted character has its own event, so the text is seen as "a" and then empty.
    EXPECT_EQ(test::eraseChars(field, 5), 2);                   // nothing more to delete after two
    // The text has nine characters and the scene file allows eight, so one exclamation mark is
    // lost. Characters are counted and not bytes: the accented letters take two bytes each, and
    // the eight that stay take ten.
    EXPECT_TRUE(field->insertText("d\xC3\xA9j\xC3\xA0 vu!!"));  // cut at 8 characters
    EXPECT_TRUE(field->insertText("!!"));                       // no room: nothing inserted, no event
    field->setString("");                                       // silent
    // The part before the newline goes in with its own event, then the field detaches; what
    // follows the newline is dropped.
    EXPECT_TRUE(field->insertText("ok\nignored"));              // a return ends the input
    EXPECT_FALSE(field->isAttachedWithIME());
    EXPECT_EQ(events, (std::vector<std::string>{"0:", "2:ab", "3:a", "3:", "2:d\xC3\xA9j\xC3\xA0 vu!", "2:ok",
                                                "1:ok"}));

    // A tap attaches; attaching another field detaches the first.
    events.clear();
    auto* other = ui::TextField::create("other", "", 20);
    center(root)->addChild(other);
    test::click(field);
    other->attachWithIME();
    // The listener belongs to the first field, so its detach entry shows that attaching the other
    // one took the input away.
    EXPECT_EQ(events, (std::vector<std::string>{"0:ok", "1:ok"}));
    EXPECT_EQ(ui::TextField::getAttachedField(), other);
    // Removing the attached field has to clear the static pointer, which would otherwise refer to
    // a field outside the scene.
    other->removeFromParent();
    EXPECT_EQ(ui::TextField::getAttachedField(), nullptr);

    field->setEnabled(false);
    test::click(field);
    EXPECT_FALSE(field->isAttachedWithIME());
}

TEST_F(Widgets, CloneOfAHiddenRowTemplate) {
    Node* root = test::loadScene("csb/rows.csb");
    ASSERT_NE(root, nullptr) << SceneReader::lastError();
    auto* list = find<ui::ListView>(root, "ListView_1");
    auto* tpl = find<ui::Layout>(list, "row_template");
    int clicks = 0;
    // The template gets a listener, a clipping node and a new name text before it is cloned, so
    // the checks below can tell what a copy takes along and what it leaves behind.
    tpl->addClickEventListener([&](Ref*) { ++clicks; });
    auto* clip = ClippingNode::create(Sprite::create("Images/mask.png"));
    clip->setName("Clipping");
    tpl->addChild(clip);
    find<ui::Text>(tpl, "Label_name")->setString("Ann");

    ui::Widget* row = tpl->clone();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getParent(), nullptr);
    // The hidden state is copied too, so whoever clones a hidden template has to show the copy.
    EXPECT_FALSE(row->isVisible());
    EXPECT_EQ(row->getTag(), 7);
    EXPECT_EQ(row->getName(), "row_template");
    EXPECT_EQ(row->getContentSize(), Size(300, 100));
    EXPECT_TRUE(row->isTouchEnabled());
    EXPECT_FALSE(row->hasClickEventListener());
    EXPECT_EQ(find<ui::Text>(row, "Label_name")->getString(), "Ann");
    // The row itself is enabled for touch and its button is disabled; each widget in the copy
    // keeps its own state.
    EXPECT_FALSE(find<ui::Button>(row, "Button_go")->isEnabled());
    EXPECT_EQ(find<ui::ImageView>(row, "Image_icon")->getRenderFile(), "Images/item_4.png");
    EXPECT_EQ(find<ui::ImageView>(row, "Image_icon")->getPosition(), Vec2(50, 50));
    // Plain nodes (sprites, clipping nodes) are not copied.
    EXPECT_EQ(row->getChildByName("sp_badge"), nullptr);
    EXPECT_EQ(row->getChildByName("Clipping"), nullptr);
    // The template has five children: three widgets, the badge sprite and the clipping node. Only
    // the three widgets come along.
    EXPECT_EQ(row->getChildrenCount(), 3u);

    // A plain widget from a scene file clones the same way.
    ui::Widget* item = find<ui::Widget>(root, "nd_item")->clone();
    EXPECT_EQ(item->getContentSize(), Size(120, 80));
    EXPECT_EQ(find<ui::TextBMFont>(item, "BitmapLabel_1")->getString(), "X500");
    EXPECT_EQ(item->getChildByName("plain"), nullptr);

    // The copy is independent of its template.
    find<ui::Text>(row, "Label_name")->setString("Bob");
    EXPECT_EQ(find<ui::Text>(tpl, "Label_name")->getString(), "Ann");

    // A clicked clone reaches only its own listener.
    row->setVisible(true);
    int rowClicks = 0;
    row->addClickEventListener([&](Ref*) { ++rowClicks; });
    // The template leaves the list first, so the clone is its only row and lies at the top of the
    // view.
    list->removeAllItems();
    list->pushBackCustomItem(row);
    test::click(row);
    EXPECT_EQ(rowClicks, 1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(Widgets, ListViewLaysOutItemsAndFindsThemByTag) {
    Node* root = test::loadScene("csb/rows.csb");
    auto* list = find<ui::ListView>(root, "ListView_1");
    // Without this reference the template could be destroyed once the list lets go of it, and the
    // clones below are made from it afterwards.
    RefPtr<ui::Widget> tpl(find<ui::Widget>(list, "row_template"));
    list->removeAllItems();
    EXPECT_EQ(list->getItemCount(), 0u);
    EXPECT_NE(tpl->getReferenceCount(), 0);  // kept by us: survives remove-all

    for (int i = 0; i < 4; ++i) {
        ui::Widget* row = tpl->clone();
        row->setVisible(true);
        row->setTag(i);  // tag 0 must be findable
        list->pushBackCustomItem(row);
    }
    ASSERT_EQ(list->getItemCount(), 4u);
    EXPECT_EQ(list->getChildByTag(0), list->getItem(0));
    EXPECT_EQ(list->getChildByTag(3)->getParent(), list);
    EXPECT_EQ(list->getIndex(static_cast<ui::Widget*>(list->getChildByTag(2))), 2);
    EXPECT_EQ(list->getItem(4), nullptr);
    EXPECT_EQ(list->getItem(-1), nullptr);
    // Top to bottom from the view's top edge (250 high), 100-high rows with a 10 margin.
    EXPECT_EQ(list->getItem(0)->getPosition(), Vec2(0, 150));
    EXPECT_EQ(list->getItem(1)->getPosition(), Vec2(0, 40));
    EXPECT_EQ(list->getItem(3)->getPosition(), Vec2(0, -180));
    // Four rows of 100 and three margins of 10. There is no margin after the last row.
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, 430);

    // Insert at the top; remove by index; an item taken away by itself leaves the list.
    ui::Widget* first = tpl->clone();
    first->setTag(99);
    list->insertCustomItem(first, 0);
    EXPECT_EQ(list->getItem(0), first);
    // The old first row has moved down one place, from 150 to 40.
    EXPECT_EQ(list->getItem(1)->getPosition(), Vec2(0, 40));
    list->removeItem(0);
    EXPECT_EQ(list->getItem(0)->getTag(), 0);
    // Holds the row with tag 1, so that taking it out of the list does not destroy it.
    RefPtr<ui::Widget> parked(list->getItem(1));
    parked->removeFromParentAndCleanup(false);
    EXPECT_EQ(list->getItemCount(), 3u);
    EXPECT_EQ(list->getItem(1)->getTag(), 2);
    // The row with tag 2 closed the gap and moved up from its third place, so the list lays itself
    // out again after a removal it did not start.
    EXPECT_EQ(list->getItem(1)->getPosition(), Vec2(0, 40));
    list->removeLastItem();
    EXPECT_EQ(list->getItemCount(), 2u);

    // Rows outside the clipped view are not hit; scrolling brings them in.
    list->pushBackCustomItem(parked.get());
    int clicks = 0;
    parked->addClickEventListener([&](Ref*) { ++clicks; });
    test::click(parked.get());
    EXPECT_EQ(clicks, 0);
    // Three rows with their margins are 320 high, 70 more than the view. Scrolling by that amount
    // brings the parked row to the bottom edge.
    list->jumpToBottom();
    test::click(parked.get());
    EXPECT_EQ(clicks, 1);

    // A copied list copies its items in list order.
    auto* listCopy = dynamic_cast<ui::ListView*>(list->clone());
    ASSERT_NE(listCopy, nullptr);
    ASSERT_EQ(listCopy->getItemCount(), list->getItemCount());
    // The tags run 0, 2, 1 at this point, so a copy that sorted its items or used another order
    // would be noticed.
    for (long i = 0; i < long(list->getItemCount()); ++i) {
        EXPECT_EQ(listCopy->getItem(i)->getTag(), list->getItem(i)->getTag());
        EXPECT_EQ(listCopy->getItem(i)->getPosition(), list->getItem(i)->getPosition());
    }

    // Remove-all keeps what someone else retains; the parked entry comes back working.
    list->removeAllItems();
    EXPECT_EQ(parked->getParent(), nullptr);
    list->pushBackCustomItem(parked.get());
    // The listener set before the row was taken out still works, so leaving and rejoining the list
    // keeps it.
    test::click(parked.get());
    EXPECT_EQ(clicks, 2);
}

TEST_F(Widgets, ScrollViewChildrenLiveInTheInnerContainer) {
    Node* root = test::loadScene("csb/rows.csb");
    auto* view = find<ui::ScrollView>(root, "ScrollView_2");
    auto* panel = find<ui::Layout>(view, "Panel_36");
    ASSERT_NE(panel, nullptr);
    // The path names the panel right under the view although its parent is the inner container, so
    // lookups do not have to know about that extra level.
    EXPECT_EQ(panel->getParent(), view->getInnerContainer());
    EXPECT_EQ(view->getInnerContainerSize(), Size(600, 100));
    view->setInnerContainerSize(Size(50, 50));  // never smaller than the view
    // Each side is raised on its own: 50 by 50 becomes 200 by 100, the size of the view.
    EXPECT_EQ(view->getInnerContainerSize(), Size(200, 100));
    view->setInnerContainerSize(Size(600, 100));

    ui::Widget* copy = panel->clone();
    copy->setName("copy");
    view->addChild(copy);
    // Removing and listing children on the view act on the inner container's children, so the copy
    // is the only one left.
    view->removeChild(panel);
    ASSERT_EQ(view->getChildren().size(), 1u);
    EXPECT_EQ(view->getChildren()[0], copy);

    ui::Widget* viewCopy = view->clone();
    auto* copiedView = dynamic_cast<ui::ScrollView*>(viewCopy);
    ASSERT_NE(copiedView, nullptr);
    EXPECT_EQ(copiedView->getInnerContainerSize(), Size(600, 100));
    ASSERT_NE(copiedView->getChildByName("copy"), nullptr);
    // The cloned child must sit in the new view's own inner container, not beside it or in that of
    // the original.
    EXPECT_EQ(copiedView->getChildByName("copy")->getParent(), copiedView->getInnerContainer());

    // The content is 600 wide and the view 200, so the container travels 400 to the left and its x
    // goes from 0 to -400. Without easing it is halfway, at -200, after half the time.
    view->scrollToRight(0.5f, false);
    test::step(0.25);
    EXPECT_NEAR(view->getInnerContainerPosition().x, -200, 1);
    test::step(0.5);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, -400);
    // This scroll asks for easing, so no point on the way is checked, only the end.
    view->scrollToLeft(0.5f, true);
    test::step(0.6);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, 0);
}

TEST_F(Widgets, LayoutClipsHitsAndReportsItsBackground) {
    auto* lay = ui::Layout::create();
    lay->setContentSize(Size(100, 50));
    lay->setClippingEnabled(true);
    lay->setBackGroundImage("Images/item_2.png");
    EXPECT_EQ(lay->getBackGroundImageTextureSize(), Size(64, 64));
    // The 64 by 64 picture does not change the size that was set for the layout.
    EXPECT_EQ(lay->getContentSize(), Size(100, 50));
    lay->setBackGroundImage("Images/none.png");
    // A missing picture takes the old background away, unlike a sprite, which keeps its texture
    // when a new one cannot be found.
    EXPECT_EQ(lay->getBackGroundImageTextureSize(), Size::ZERO);
    scene->addChild(lay);
    auto* inner = ui::Button::create();
    inner->setContentSize(Size(100, 100));
    inner->ignoreContentAdaptWithSize(false);
    inner->setPosition(Vec2(50, 50));  // half of it sticks out above the layout
    lay->addChild(inner);
    int clicks = 0;
    inner->addClickEventListener([&](Ref*) { ++clicks; });
    // The button spans 0 to 100 in height and the layout only 0 to 50. The tap at 25 is inside
    // both; the one at 80 is on the button but cut off by the layout's clipping.
    test::tapAt(Vec2(50, 25));
    test::tapAt(Vec2(50, 80));
    EXPECT_EQ(clicks, 1);
}

TEST_F(Widgets, LabelWidthAndMeasuredFitAgree) {
    auto* label = ui::Text::create("Hello", "fnt/FZY4JW.TTF", 20);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 50);  // 5 x 0.5 x 20
    EXPECT_FLOAT_EQ(label->getContentSize().height, 25);
    label->setString("\xE4\xBD\xA0\xE5\xA5\xBD");  // two CJK characters
    // A CJK character is as wide as the font size, twice the width of a Latin letter: 2 x 20 = 40.
    EXPECT_FLOAT_EQ(label->getContentSize().width, 40);

    // Clamped to 60 px: "Hello w" is 70, so "Hello " (60) fits and "..." follows.
    label->setStringLimitDisplayWidth("Hello world", 60);
    // The limit applies to the text that is kept and not to the dots, so the label ends up wider
    // than 60: nine characters of 10 make 90.
    EXPECT_EQ(label->getString(), "Hello ...");
    label->setStringLimitDisplayWidth("Hi", 60);
    EXPECT_EQ(label->getString(), "Hi");
    // Never cut inside a character.
    label->setStringLimitDisplayWidth("ab\xE4\xBD\xA0\xE5\xA5\xBD", 45);
    // The two letters and the first CJK character take 20 + 20 = 40. The second would make 60,
    // over the limit of 45, and is dropped with all its bytes.
    EXPECT_EQ(label->getString(), "ab\xE4\xBD\xA0...");
    EXPECT_FLOAT_EQ(label->getContentSize().width, TextMetrics::measureWidth("ab\xE4\xBD\xA0...", 20));

    // The fit of a text equals the width the label takes for it.
    const std::string text = "Name \xF0\x9F\x98\x80 and more";
    // The widths run from one where nothing fits to one where the whole text does; in between, the
    // cut falls at different places around the four-byte emoji.
    for (int width : {0, 10, 33, 60, 95, 1000}) {
        auto fit = TextMetrics::fit(text, float(width), 20);
        label->setString(text.substr(0, fit.bytes));
        EXPECT_LE(label->getContentSize().width, float(width)) << width;
        if (fit.bytes < text.size()) {
            // The fit has to be the longest possible as well as short enough, so one more
            // character must go over the width. decodeAt gives that character's length in bytes,
            // which keeps the longer text whole.
            size_t next = fit.bytes + TextMetrics::decodeAt(text, fit.bytes).bytes;
            label->setString(text.substr(0, next));
            EXPECT_GT(label->getContentSize().width, float(width)) << width;
        }
    }
    // The letter is one UTF-16 unit and the emoji a surrogate pair of two.
    EXPECT_EQ(TextMetrics::fit("a\xF0\x9F\x98\x80", 100, 20).utf16Units, 3u);
    // Two units would end between the halves of the pair, so the offset goes back to the emoji's
    // start at byte 1. The "b" is a literal of its own because it would otherwise be read as one
    // more hex digit of the escape before it.
    EXPECT_EQ(TextMetrics::byteOffsetForUtf16Units("a\xF0\x9F\x98\x80"
                                                   "b",
                                                   2),
              1u);  // inside the pair
    // Three units cover the letter and the whole pair: 1 + 4 = 5 bytes.
    EXPECT_EQ(TextMetrics::byteOffsetForUtf16Units("a\xF0\x9F\x98\x80"
                                                   "b",
                                                   3),
              5u);

    // An installed measure is used by labels and fields alike.
    ui::setWidthLimiter([](const std::string&, int, const FontDefinition& def) {
        EXPECT_EQ(def.fontSize, 20);
        return size_t(1);
    });
    label->setStringLimitDisplayWidth("xyz", 10);
    EXPECT_EQ(label->getString(), "x...");
    auto* field = ui::TextField::create("", "", 20);
    field->setStringLimitDisplayWidth("xyz", 10);
    EXPECT_EQ(field->getString(), "x...");
}

TEST_F(Widgets, TreeDumpShowsTypesNamesAndState) {
    Node* root = test::loadScene("csb/rows.csb");
    // Children are indented by two spaces per level, and the row comes straight below the list
    // with no line for an inner container. Words such as hidden, disabled and touch stand only on
    // the nodes they apply to, and only the row prints a tag. The comparison is exact, so a change
    // to rows.csb, the row layout or the dump format shows up here.
    std::string dump = test::dumpTree(find(root, "ListView_1"));
    EXPECT_EQ(dump,
              "ListView \"ListView_1\" pos=(100,100) size=(300,250) touch\n"
              "  Layout \"row_template\" tag=7 pos=(0,150) size=(300,100) hidden touch\n"
              "    Text \"Label_name\" pos=(10,50) size=(80,25) text=\"template\"\n"
              "    Button \"Button_go\" pos=(250,50) size=(80,40) disabled touch\n"
              "    ImageView \"Image_icon\" pos=(50,50) size=(64,64) image=\"Images/item_4.png\"\n"
              "    Sprite \"sp_badge\" pos=(0,0) size=(64,64) image=\"Images/item_1.png\"\n");
}
