// Usables: equipables that do something when their holder fires them, one
// HitCheck per shot of a burst, then a use delay; and hitscan usables,
// which trace along the holder's aim. The player model calls Use after
// CanUse passed. The tools themselves (consumables, restraints, the
// extinguisher, detonator and phone) live in entities/items.
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "entities/core/ShEquipable.h"
#include "foundation/HitscanState.h"

namespace qw {

class ShUsable : public ShEquipable {
 public:
  uint8_t burstSize = 1;  // template setting: shots per use
  uint8_t currentBurst = 0;
  float useDelay = 1;         // template setting, s
  bool fireAnimation = true;  // template setting
  // Template: path of the object whose sound plays on clients at each use.
  std::string useSound;

  template <class V>
  void VisitFields(V& v) {
    ShEquipable::VisitFields(v);
    v("burstSize", burstSize);
    v("useDelay", useDelay);
    v("fireAnimation", fireAnimation);
    v("useSound", useSound);
  }

  // The holder removes one of the ammunition item, when there is one.
  void RemoveAmmo();

  // Slot introduced here: the effect of one shot; nothing here.
  virtual bool HitCheck(engine::Vector3& /*point*/, engine::Vector3& /*normal*/,
                        engine::Collider*& /*collider*/) {
    return false;
  }

  // A held copy: the server removes the ammunition and tells the client.
  bool ServersideAmmo() const override { return !isWorldEntity; }
  void Use() override;

 protected:
  // Client: the use sound (a fitted muzzle's shot sound instead, when it
  // has one) and the fire animation.
  virtual void PlayUseEffects();
};

class ShHitscan : public ShUsable {
 public:
  static constexpr float kRadius = 0.5f;  // of the sphere trace, m
  static constexpr size_t kHistory = 12;  // recorded shots per tool

  DamageIndex damageIndex = DamageIndex::Null;  // template setting
  float range = 128;                            // template setting, m
  FireEffect fireEffect = FireEffect::None;     // template setting
  std::string customFireEffect;                 // template setting: effect template
  float customFireEffectLifespan = 0;           // template setting, s
  bool checkHitscan = false;                    // the server re-checks a reported hit
  engine::Vector2 hitscanOffset;
  std::deque<HitscanState> hitscanBuffer;  // server: the shot history

  template <class V>
  void VisitFields(V& v) {
    ShUsable::VisitFields(v);
    v("damageIndex", damageIndex);
    v("range", range);
    v("fireEffect", fireEffect);
    v("customFireEffect", customFireEffect);
    v("customFireEffectLifespan", customFireEffectLifespan);
  }

  // The shared trace along the shot: true when it hit a destroyable other
  // than the holder (the shooter's own client reports it to the server).
  bool Hitscan(engine::Vector3& point, engine::Vector3& normal, engine::Collider*& collider);
  // The world direction of the current shot (server: recorded for a human).
  engine::Vector3 FireVector();
  // The holder's eye forward turned by Euler (offset.x, offset.y, 0) degrees.
  engine::Vector3 OffsetToVector(engine::Vector2 offset) const;
  // Server: records a shot of the holder; at most kHistory are kept.
  void PushHitscanUpdate(engine::Vector2 fireOffset);
  // Server: drops recorded shots from the oldest until the one of this fire
  // index and burst, whose offset becomes hitscanOffset; false (a zeroed
  // state) when none matches.
  bool GetValidHitscanState(uint8_t fireIndex, uint8_t burst, HitscanState& state);

  // Slots introduced here.
  virtual engine::Vector2 FireOffset() const { return {}; }
  virtual int HitscanMask() const;

  bool HitCheck(engine::Vector3& point, engine::Vector3& normal,
                engine::Collider*& collider) override {
    return Hitscan(point, normal, collider);
  }
  bool MustAim() const override { return true; }
  float Range() const override { return range; }
  DamageIndex DamageProperty() const override { return damageIndex; }

 protected:
  // Client: then the tool's own fire effects, or a fitted muzzle's instead.
  void PlayUseEffects() override;
};

}  // namespace qw
