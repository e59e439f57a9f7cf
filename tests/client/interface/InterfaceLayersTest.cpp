// The interface model's layers, hit testing, pointer events and focus on a
// canvas without a window: the pointer is fed frame by frame as the window
// would feed it.
#include <gtest/gtest.h>

#include "client/interface/ui/Canvas.h"

namespace qw {
namespace {

using ui::PointerEvent;

// One frame of pointer input, then its events.
void Frame(ui::Canvas& c, engine::Vector2 at, bool left, float wheel = 0) {
  // Layout comes first so that the pointer is tested against this frame's places. Events run next,
  // and Collect comes last, so an element destroyed by a handler is still there while its events
  // finish.
  c.Layout();
  const bool down[3] = {left, false, false};
  c.Pointer(at, down, wheel);
  c.RunEvents();
  c.Collect();
}

// Hovers, presses and releases at one point. The canvas is told the button's state, not its
// changes, so the press and the release each need a frame of their own.
void Click(ui::Canvas& c, engine::Vector2 at) {
  Frame(c, at, false);
  Frame(c, at, true);
  Frame(c, at, false);
}

// A scrolling list of rows on the menu layer and an action menu over it.
struct ListAndActions {
  // The canvas owns the elements and the pointers below just look into it. The buttons' handlers
  // capture this, so a ListAndActions must stay where it was built and not be copied or moved.
  ui::Canvas canvas;
  ui::ScrollView* list = nullptr;
  std::vector<ui::Button*> rows;
  ui::Element* actions = nullptr;
  ui::Button* action = nullptr;
  std::vector<std::string> heard;
  ListAndActions() {
    canvas.SetSize(400, 300);
    auto* menu = canvas.root().Add<ui::Element>("Menu");
    menu->SetStretch();
    list = menu->Add<ui::ScrollView>("List");
    list->SetFixed(0, 0, 200, 200);
    // Without padding and spacing row i covers y from 40 * i to 40 * i + 40, which the points in
    // the tests rely on.
    list->layout.padding = 0;
    list->layout.spacing = 0;
    for (int i = 0; i < 10; ++i) {
      auto* row = list->Add<ui::Button>("Row", "Row " + std::to_string(i),
                                        [this, i] { heard.push_back("row " + std::to_string(i)); });
      row->sizeDelta = {0, 40};
      rows.push_back(row);
    }
    // Made first, but on a higher layer than the menu made after it.
    actions = canvas.root().Add<ui::Element>("ActionMenu");
    actions->layer = ui::layers::ActionMenu;
    actions->SetFixed(50, 50, 100, 40);
    action = actions->Add<ui::Button>("Act", "Act", [this] { heard.push_back("act"); });
    action->SetStretch();
    // Index 0 puts the action menu before the menu among the root's children, so sibling order
    // alone would leave it underneath and the layer has to decide.
    actions->SetSiblingIndex(0);
    canvas.Layout();
  }
};

TEST(InterfaceLayers, TheTopmostLayerUnderThePointerGetsIt) {
  ListAndActions t;
  EXPECT_EQ(t.canvas.HitAt(60, 60), t.action) << "the action menu over row 1";
  // The action menu ends at y 90, so y 100 falls through to the list, where 100 / 40 lands in row
  // 2.
  EXPECT_EQ(t.canvas.HitAt(60, 100), t.rows[2]);
  EXPECT_EQ(t.canvas.HitAt(300, 250), nullptr) << "nothing there";
  // Rows scrolled out of the view are clipped for the pointer too.
  EXPECT_EQ(t.canvas.HitAt(60, 230), nullptr);
  Click(t.canvas, {60, 60});
  EXPECT_EQ(t.heard, (std::vector<std::string>{"act"}));
  // A label lets the pointer through; a modal layer takes all below it.
  auto* label = t.actions->Add<ui::Label>("Note", "over the rows");
  // Positions count from the parent's corner: the label covers y 110 to 150, so the point (60,
  // 115) tested next lies inside both the label and row 2 (80 to 120).
  label->SetFixed(0, 60, 100, 40);  // below the menu, over row 2 and 3
  t.canvas.Layout();
  EXPECT_EQ(t.canvas.HitAt(60, 115), t.rows[2]);
  auto* modal = t.canvas.root().Add<ui::Element>("Modal");
  modal->layer = ui::layers::Modal;
  modal->modal = true;
  // The modal element's own area starts at x 300. It is still the answer for (60, 60), because it
  // takes the pointer for the whole canvas and not just for its rectangle.
  modal->SetFixed(300, 0, 100, 100);
  t.canvas.Layout();
  EXPECT_EQ(t.canvas.HitAt(60, 60), modal) << "blocked below the modal layer";
  Click(t.canvas, {60, 60});
  // Still the one "act" from before the modal layer came up.
  EXPECT_EQ(t.heard.size(), 1u);
}

TEST(InterfaceLayers, PointerEventsPassToAncestorsUntilUsed) {
  ui::Canvas c;
  c.SetSize(200, 200);
  std::vector<std::string> seen;
  auto* outer = c.root().Add<ui::Element>("Outer");
  outer->SetStretch();
  outer->background = {0, 0, 0, 1};
  auto* inner = outer->Add<ui::Image>("Inner");
  inner->SetFixed(20, 20, 50, 50);
  auto name = [](PointerEvent::Type t) {
    switch (t) {
      case PointerEvent::Type::Down:
        return "down";
      case PointerEvent::Type::Up:
        return "up";
      case PointerEvent::Type::Click:
        return "click";
      case PointerEvent::Type::BeginDrag:
        return "begin";
      case PointerEvent::Type::Drag:
        return "drag";
      case PointerEvent::Type::EndDrag:
        return "end";
      case PointerEvent::Type::Scroll:
        return "scroll";
      case PointerEvent::Type::Enter:
        return "enter";
      case PointerEvent::Type::Exit:
        return "exit";
    }
    return "";
  };
  // Using the click stops it here, so the outer element hears no click, while the unused down and
  // up go on to it.
  inner->onPointer = [&](PointerEvent& e) {
    seen.push_back(std::string("inner ") + name(e.type));
    e.used = e.type == PointerEvent::Type::Click;
  };
  // Taking BeginDrag is what makes the outer element the receiver of the Drag and EndDrag that
  // follow, although the press began on the inner one.
  outer->onPointer = [&](PointerEvent& e) {
    seen.push_back(std::string("outer ") + name(e.type));
    if (e.type == PointerEvent::Type::BeginDrag) e.used = true;
  };
  Frame(c, {30, 30}, false);
  Frame(c, {30, 30}, true);
  Frame(c, {30, 30}, false);
  // Enter runs from the outer element inwards, the button events from the inner one outwards.
  EXPECT_EQ(seen, (std::vector<std::string>{"outer enter", "inner enter", "inner down",
                                            "outer down", "inner up", "outer up", "inner click"}));
  seen.clear();
  // A drag begins past a few pixels; the outer element took it and gets it
  // to the end, wherever the pointer goes.
  Frame(c, {30, 30}, true);
  // 15 pixels from the press is far enough to begin the drag, and this frame reports the beginning
  // without a Drag of its own.
  Frame(c, {45, 30}, true);
  // The inner element ends at x 70, so this move leaves it and the exit comes ahead of the drag.
  Frame(c, {120, 30}, true);
  Frame(c, {120, 30}, false);
  // The release still goes to the pressed inner element first, though the pointer has left it, and
  // after a drag no click follows.
  EXPECT_EQ(seen, (std::vector<std::string>{"inner down", "outer down", "inner begin",
                                            "outer begin", "inner exit", "outer drag", "inner up",
                                            "outer up", "outer end"}));
  EXPECT_TRUE(c.PointerOverInterface());
  Frame(c, {500, 500}, false);
  EXPECT_FALSE(c.PointerOverInterface());
}

TEST(InterfaceLayers, AScrollViewScrollsByWheelAndDrag) {
  ListAndActions t;
  t.canvas.Layout();
  EXPECT_FLOAT_EQ(t.list->maxScroll(), 200);  // ten rows of 40 in 200
  // One wheel step of -1 scrolls 40 towards the end.
  Frame(t.canvas, {20, 150}, false, -1);
  EXPECT_FLOAT_EQ(t.list->scrollOffset(), 40);
  Frame(t.canvas, {20, 150}, true);
  Frame(t.canvas, {20, 100}, true);
  // The pointer has moved up 150 - 60 = 90 since the press, and all of it counts, including the
  // pixels that began the drag: 40 + 90 = 130.
  Frame(t.canvas, {20, 60}, true);
  Frame(t.canvas, {20, 60}, false);
  EXPECT_FLOAT_EQ(t.list->scrollOffset(), 130);
  t.canvas.Layout();
  EXPECT_FLOAT_EQ(t.rows[4]->rect().y, 160 - 130) << "the rows moved with it";
  // The press was at 150 + 40 = 190 in the list and the release at 60 + 130 = 190, both on row 4,
  // so it is the drag alone that holds back the click.
  EXPECT_TRUE(t.heard.empty()) << "a drag is no click";
  // Normalized position 0 is the end of the list and so equals maxScroll.
  t.list->SetVerticalNormalizedPosition(0);
  t.canvas.Layout();
  EXPECT_FLOAT_EQ(t.list->scrollOffset(), 200);
}

TEST(InterfaceLayers, TabWalksTheTopLayerAndEnterGoesToTheSelection) {
  ui::Canvas c;
  c.SetSize(400, 300);
  std::vector<std::string> heard;
  auto* form = c.root().Add<ui::Element>("Form");
  auto* name = form->Add<ui::TextField>("Name");
  auto* pass = form->Add<ui::TextField>("Password");
  auto* off = form->Add<ui::Button>("Off", "Off");
  off->interactable = false;
  auto* go = form->Add<ui::Button>("Go", "Go", [&] { heard.push_back("go"); });
  // The default button is what Submit clicks when a text field of the form is selected.
  form->defaultButton = go;
  auto* other = c.root().Add<ui::Element>("Other");
  other->Add<ui::Button>("Elsewhere", "Elsewhere", [&] { heard.push_back("elsewhere"); });
  c.AddSubmitListener([&] { heard.push_back("form menu"); }, form);
  // Bound to the other element, this listener must stay silent while the selection is inside the
  // form.
  c.AddSubmitListener([&] { heard.push_back("other menu"); }, other);

  c.SetSelected(name);
  c.MoveFocus();
  EXPECT_EQ(c.selected(), pass);
  c.MoveFocus();
  EXPECT_EQ(c.selected(), go) << "a button that cannot be used is passed over";
  c.MoveFocus();
  EXPECT_EQ(c.selected(), name) << "wrapping inside the selection's layer";
  // The argument walks backwards: from the first field it wraps to the last usable button.
  c.MoveFocus(true);
  EXPECT_EQ(c.selected(), go);
  // With a button selected, Submit clicks it and the form's listener is not called as well.
  c.Submit();
  EXPECT_EQ(heard, (std::vector<std::string>{"go"}));
  heard.clear();
  c.SetSelected(pass);
  // From a text field both run, the default button before the listener.
  c.Submit();
  EXPECT_EQ(heard, (std::vector<std::string>{"go", "form menu"}));
  // A modal layer keeps Tab to itself.
  auto* dialog = c.root().Add<ui::Element>("Dialog");
  dialog->layer = ui::layers::Modal;
  dialog->modal = true;
  auto* ok = dialog->Add<ui::Button>("Ok", "Ok");
  // The selection is still on the password field below; the modal layer pulls it to its own
  // button, and the next step wraps from that button to itself.
  c.MoveFocus();
  EXPECT_EQ(c.selected(), ok);
  c.MoveFocus();
  EXPECT_EQ(c.selected(), ok);
}

TEST(InterfaceLayers, APressOutsideReleasesTheFocus) {
  ui::Canvas c;
  c.SetSize(400, 300);
  auto* field = c.root().Add<ui::TextField>("Field");
  field->SetFixed(10, 10, 100, 30);
  int ended = 0;
  field->onEndEdit = [&](const std::string&) { ++ended; };
  Click(c, {20, 20});
  EXPECT_EQ(c.selected(), field);
  // Nothing lies under this point, so the press clears the selection, and losing the selection
  // ends the edit exactly once.
  Click(c, {300, 200});
  EXPECT_EQ(c.selected(), nullptr);
  EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace qw
