// A development tool for checking how held items are gripped: a preview
// scene of posed characters, one shown at a time, and two dropdowns that
// choose the character and the grip, whose switch the shown character's
// animator then plays. Nothing in the game, the server or the builder uses
// it; tools/grip_preview opens its scene. Main thread only.
#pragma once

#include <array>
#include <vector>

#include "client/interface/MenuHost.h"
#include "client/interface/ui/Element.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "foundation/Enums.h"

namespace qw::builder {

class EquipablePoser final : public engine::Component {
 public:
  // The names of the grips in value order.
  static constexpr std::array<const char*, 8> kGripNames = {
      "None", "Surrender", "Restrained", "Pistol", "Rifle", "Shotgun", "TwoHand", "Device"};
  static_assert(static_cast<int>(Grip::Device) + 1 == kGripNames.size());
  // The two dropdowns' names under the interface's root.
  static constexpr const char* kPoserDropdown = "Poser";
  static constexpr const char* kGripDropdown = "Grip";

  // One per posed character; entry i of the character dropdown.
  std::vector<engine::Handle<engine::Animator>> poserAnimators;
  // The interface holding the dropdowns (set in the preview scene).
  engine::Handle<InterfaceRoot> ui;

  ui::Dropdown* poserDropdown() const;
  ui::Dropdown* gripDropdown() const;
  // Only the chosen character's object stays active; then its grip.
  void UpdatePoser();
  // The chosen character's animator: "grip" = the chosen grip, then the
  // "startSwitch" trigger plays the switch to it.
  void UpdateGripAnimation();

 protected:
  // Fills the dropdowns: the characters' object names, the grips' names.
  void Start() override;

 private:
  engine::Animator* Chosen() const;
};

}  // namespace qw::builder
