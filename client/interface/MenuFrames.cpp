/*
 * Builds the shared pieces of a list menu's screen from plain elements placed by anchors, pivots
 * and pixel offsets. Frame makes the centred panel under the menu's root, and List and BottomField
 * divide the space below its title. Row and Column then fill the list, with labels lying over one
 * button that covers the whole row.
 */
#include "client/interface/MenuFrames.h"

namespace qw::frames {

ui::Element* Frame(Menu& menu, const std::string& titleText, float width, float height,
                   ui::Label*& title) {
  auto* rect = menu.root->Add<ui::Element>("Rect");
  rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
  rect->sizeDelta = {width, height};
  rect->background = kPanel;
  title = rect->Add<ui::Label>("Title", titleText);
  title->anchorMin = {0, 0};
  title->anchorMax = {1, 0};
  title->pivot = {0, 0};
  title->anchoredPosition = {12, 10};
  title->sizeDelta = {-60, 24};
  // Counts as the player's own close, because the overload without arguments passes manual as
  // true.
  auto* close = rect->Add<ui::Button>("Close", "X", [&menu] { menu.CloseMenu(); });
  close->anchorMin = close->anchorMax = {1, 0};
  close->pivot = {1, 0};
  close->anchoredPosition = {-8, 8};
  close->sizeDelta = {28, 26};
  return rect;
}

ui::ScrollView* List(ui::Element& frame, float bottom) {
  auto* scroll = frame.Add<ui::ScrollView>("Scroll");
  scroll->SetStretch(12);
  scroll->anchoredPosition = {12, 44};
  // The 56 is 44 above plus 12 below: in a panel 400 high with bottom 40, the list is 304 high.
  scroll->sizeDelta = {-24, -56 - bottom};
  return scroll;
}

ui::Element* Row(ui::Element& parent, const char* name, float height, ui::Button*& button) {
  auto* row = parent.Add<ui::Element>(name);
  row->sizeDelta = {0, height};
  button = row->Add<ui::Button>("Button");
  button->SetStretch();
  return row;
}

ui::Label* Column(ui::Element& row, const char* name, float from, float to) {
  auto* l = row.Add<ui::Label>(name);
  l->anchorMin = {from, 0};
  l->anchorMax = {to, 1};
  l->pivot = {0, 0};
  l->anchoredPosition = {8, 4};
  l->sizeDelta = {-12, -8};
  l->wrap = false;
  // Lets a click on the text reach the row's button behind it.
  l->raycastTarget = false;
  return l;
}

ui::TextField* BottomField(ui::Element& frame, float right) {
  auto* field = frame.Add<ui::TextField>("Input");
  field->anchorMin = {0, 1};
  field->anchorMax = {1, 1};
  field->pivot = {0, 1};
  field->anchoredPosition = {12, -12};
  // The field covers 12 to 42 pixels above the panel's edge, so a List above it needs a bottom of
  // at least 30.
  field->sizeDelta = {-24 - right, 30};
  return field;
}

}  // namespace qw::frames
