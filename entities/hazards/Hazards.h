// Entities that hurt players by where they stand: the death zone, a
// shrinking circle outside which players are hurt every 3 s; the damage
// area, which hurts players inside its radius every second; and the fire,
// a damage area that also spreads new fires around it, more slowly the
// more fires burn. All damage goes through the players' damage operation,
// whose event the plugins handle; the amounts are template values.
// Main thread only.
#pragma once

#include <vector>

#include "engine/render/LineRenderer.h"
#include "engine/time/Routine.h"
#include "entities/core/ClEntity.h"
#include "entities/core/ClPhysical.h"
#include "entities/core/ShDestroyable.h"
#include "entities/core/ShEntity.h"
#include "entities/core/SvDestroyable.h"
#include "entities/core/SvEntity.h"

namespace qw {

class ShDeathZone : public ShEntity {
 public:
  float radius = 0;     // m
  float deltaRate = 0;  // m/s; negative shrinks

  template <class V>
  void VisitFields(V& v) {
    ShEntity::VisitFields(v);
    v("deltaRate", deltaRate);
  }
  // One frame of the radius rule, as server and clients run it.
  void Shrink(float deltaTime);

 protected:
  void Update() override;
};

class SvDeathZone : public SvEntity {
 public:
  static constexpr float kPeriod = 3;  // s between outside-damage ticks

  ShDeathZone* deathZone = nullptr;
  float damageAmount = 0;

  template <class V>
  void VisitFields(V& v) {
    SvEntity::VisitFields(v);
    v("damageAmount", damageAmount);
  }
  // The entity's arguments, then the current radius (element 3).
  void InitializeParameters(MyWriter& record, bool isPlayer) override;

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Routine OutsideDamage();
};

// Draws the zone's edge as a ring at its radius, which it received with
// the add-entity record and shrinks by the shared rule; at 0 the ring goes.
class ClDeathZone : public ClEntity {
 public:
  static constexpr int kRingPoints = 128;
  static constexpr float kRingHeight = 1;  // m above the ground, so it shows

  ShDeathZone* deathZone = nullptr;
  // The ring's line, on a child object.
  engine::Handle<engine::LineRenderer> particles;

  void Initialize() override;
  bool ClEntityData(MyReader& reader) override;

 protected:
  void LateUpdate() override;

 private:
  float drawnRadius_ = -1;
};

class ShDamage : public ShDestroyable {};

class SvDamage : public SvDestroyable {
 public:
  static constexpr float kPeriod = 1;  // s between inside-damage ticks

  float radius = 0;  // m
  float damageAmount = 0;

  template <class V>
  void VisitFields(V& v) {
    SvDestroyable::VisitFields(v);
    v("radius", radius);
    v("damageAmount", damageAmount);
  }
  virtual void OnActivated();

 protected:
  void OnEnable() override { OnActivated(); }

 private:
  engine::Routine InsideDamage();
};

class ClDamage : public ClDestroyable {};

class ShFire : public ShDamage {};

class SvFire : public SvDamage {
 public:
  // The period is the number of fires burning at activation (this one
  // included) plus this many seconds.
  static constexpr float kBasePeriod = 5;
  static constexpr float kRayHeight = 6;
  static constexpr float kRayLength = 12;

  // This fire's spreading period, fixed at activation.
  float period = 0;

  void OnActivated() override;
  void Destroy() override;

 private:
  engine::Routine Spread();
};

class ClFire : public ClDamage {};

void RegisterHazardClasses();

}  // namespace qw
