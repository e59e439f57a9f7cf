// The client half of an equipable: the bind, equip and unbind actions of
// its inventory button, the aiming camera point and zoom (the fitted
// sight's when it has one), and the short blackout of a newly held copy.
// Main thread only, on a client.
#pragma once

#include <optional>
#include <string>

#include "engine/time/Routine.h"
#include "entities/core/ClItem.h"
#include "entities/core/ShEquipable.h"

namespace qw {

class ClEquipable : public ClItem {
 public:
  static constexpr float kDelayRender = 0.1f;  // s

  ShEquipable* equipable = nullptr;
  float zoomFactor = 1;  // template setting
  std::string zoom;      // template: path of zoomT
  engine::Transform* zoomT = nullptr;

  template <class V>
  void VisitFields(V& v) {
    ClItem::VisitFields(v);
    v("zoomFactor", zoomFactor);
    v("zoomT", zoom);
  }

  // The camera point and zoom factor while aiming.
  engine::Transform* ZoomT() const;
  float ZoomFactor() const;
  // The held copy's renderers go dark and come back 0.1 s later, unless the
  // holder is hidden in a vehicle interior.
  void StartDelayRender();

  void BindPrimaryAction() { Request(msg::sv::Bind{IndexOrZero(), 0}); }
  void BindSecondaryAction() { Request(msg::sv::Bind{IndexOrZero(), 1}); }
  void EquipAction();
  void UnbindAction();

  // The binding slot an equipment-menu button's name carries: a decimal
  // number 0 to 255; none for anything else.
  static std::optional<uint8_t> SlotFromName(const std::string& name);

  void RefreshActions() override;
  bool EquipTest() const override;
  bool UnequipTest() const override;
  void DestroyHeldExtras() override;

 protected:
  void Awake() override;
  int32_t IndexOrZero() const { return item ? item->index : 0; }

 private:
  engine::Routine DelayRender();
};

}  // namespace qw
