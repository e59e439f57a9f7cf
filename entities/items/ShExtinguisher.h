// The fire extinguisher: a hitscan tool whose spray, on the server, damages
// the fire (a destroyable on the fire layer) straight ahead of the holder's
// eyes; clients only show the use effects. Main thread only.
#pragma once

#include "entities/core/ShUsable.h"

namespace qw {

class ShExtinguisher : public ShHitscan {
 public:
  float effectiveness = 0;  // template setting: damage of each spray

  template <class V>
  void VisitFields(V& v) {
    ShHitscan::VisitFields(v);
    v("effectiveness", effectiveness);
  }

  bool HitCheck(engine::Vector3& point, engine::Vector3& normal,
                engine::Collider*& collider) override;
  int HitscanMask() const override;
};

}  // namespace qw
