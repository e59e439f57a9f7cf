// The two lines of the mount the local player uses: its health ("57 HP")
// and its ammunition ("12 Ammo"), one above the other at the bottom right
// of the interface, each hidden while blank. A transport zone paints one
// of them green for a while through its HudText and gives the colour back.
// Main thread only.
#pragma once

#include <string>

#include "client/interface/ui/Canvas.h"
#include "engine/core/Component.h"
#include "entities/mapobjects/Zones.h"

namespace qw {

class ShPlayer;

class MountLines : public engine::Component {
 public:
  static constexpr engine::Color kTextColor{0.92f, 0.92f, 0.92f, 1};

  // One line as a zone sees it.
  class Line final : public HudText {
   public:
    ui::Label* label = nullptr;
    engine::Color Color() const override;
    void SetColor(engine::Color color) override;
    // Shows the text; a blank one hides the line.
    void Show(const std::string& text);
    bool shown() const { return label && label->active; }
  };

  ui::Element* root = nullptr;
  Line health, ammo;

  // The health line's text for the local player: the ceiling of its
  // mount's health and " HP" when the mount is a movable (on foot the
  // player is its own mount), else blank.
  static std::string HealthText(const ShPlayer* local);

  void Build(ui::Element& parent);

 protected:
  void OnDestroy() override;
};

}  // namespace qw
