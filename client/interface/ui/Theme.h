// The interface's one look: the colours of the widgets, the text sizes the
// menus use and the fonts that hold the ten languages' letters. The canvas
// owns one Theme; menus ask it for sizes and colours instead of choosing
// their own. Main thread only.
#pragma once

#include <vector>

#include "client/interface/ui/Element.h"
#include "engine/gfx/Gui.h"

namespace qw::ui {

struct Theme {
  Color text{1, 1, 1, 1};
  Color textDisabled{0.55f, 0.57f, 0.6f, 1};
  Color button{0.26f, 0.59f, 0.98f, 0.4f};
  Color buttonHovered{0.26f, 0.59f, 0.98f, 1};
  Color buttonPressed{0.06f, 0.53f, 0.98f, 1};
  Color selectedFrame{1, 1, 1, 0.55f};
  Color field{0.16f, 0.29f, 0.48f, 0.54f};
  Color check{0.26f, 0.59f, 0.98f, 1};
  Color scrollbar{1, 1, 1, 0.28f};
  Color outline{0, 0, 0, 0.85f};
  float rounding = 4;
  float framePadding = 6;
  // Text sizes in pixels.
  float smallSize = 13;
  float bodySize = 16;
  float titleSize = 22;
  // The scale of the window's resolution against the 720-line reference,
  // for menus that size themselves to the window.
  float scale = 1;
  void ScaleFor(float windowHeight) { scale = windowHeight > 0 ? windowHeight / 720 : 1; }

  std::vector<float> FontSizes() const { return {smallSize, bodySize, titleSize}; }
  // DejaVu Sans for Latin (EN, PL, ES, BR, TR, FR, DE, CZ), Greek and
  // Cyrillic (RU); Loma for Thai, sized to the same em square and a little
  // larger, since Thai letters sit low in their em.
  static std::vector<engine::FontFace> FontFaces();
};

}  // namespace qw::ui
