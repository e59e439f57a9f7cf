// The frames the list menus of the player list, the administrators' menus
// and the phone share: a panel in the middle of the screen with its title
// and close control, a scrolling list, and the columns of a list row. Main
// thread only.
#pragma once

#include <string>

#include "client/interface/Menu.h"

namespace qw::frames {

inline constexpr ui::Color kPanel{0.07f, 0.09f, 0.12f, 0.94f};
inline constexpr ui::Color kGreen{0, 1, 0, 1};
inline constexpr ui::Color kRed{1, 0, 0, 1};

// The panel (width by height pixels) with the title along its top and the
// close control at its right.
ui::Element* Frame(Menu& menu, const std::string& titleText, float width, float height,
                   ui::Label*& title);
// A list filling the panel below its title, leaving `bottom` pixels free
// under it for the menu's own controls.
ui::ScrollView* List(ui::Element& frame, float bottom = 0);
// A row of the list: height pixels, a button behind it all that opens its
// actions (or does the row's own click).
ui::Element* Row(ui::Element& parent, const char* name, float height, ui::Button*& button);
// A label across the row from `from` to `to` (fractions of its width).
ui::Label* Column(ui::Element& row, const char* name, float from, float to);
// A text field and a button beside it along the panel's bottom.
ui::TextField* BottomField(ui::Element& frame, float right = 0);

}  // namespace qw::frames
