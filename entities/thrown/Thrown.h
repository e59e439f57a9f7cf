// Thrown objects: physical bodies a player or a mounted weapon spawns with
// a velocity, its thrower recorded on the server half. Physical bullets
// damage what they strike; effect grenades injure the players around them
// when they end; explosives deal explosion damage when they end while
// armed: timed ones when their destroy delay runs out, contact ones at
// their first contact after the priming time, mines when a person (or a
// vehicle) enters their trigger volume. Players disarm explosives lying
// in the world. Clients show the flight and the end effects.
// Main thread only (collision and trigger callbacks come from the step).
#pragma once

#include <string>
#include <vector>

#include "engine/physics/PhysicsEvents.h"
#include "entities/core/ClPhysical.h"
#include "entities/core/ShPhysical.h"
#include "entities/core/SvPhysical.h"

namespace qw {

class ShThrown : public ShPhysical {
 public:
  ShThrown() { maxStat = 20; }
};

// Flies on each side from its spawn velocity; its pose is not replicated.
class ShBullet : public ShThrown {
 public:
  bool SyncTransform() const override { return false; }
};

class ShEffect : public ShThrown {};

class ShExplosion : public ShThrown {
 public:
  bool armed = true;

  // Clears armed; the server also tells the other local players.
  void Disarm();
};

class ShContact : public ShExplosion {
 public:
  bool SyncTransform() const override { return false; }
};

class ShMineAP : public ShExplosion {};
class ShMineAT : public ShExplosion {};

class SvThrown : public SvPhysical {};

class SvBullet : public SvThrown, public engine::ContactListener {
 public:
  float damage = 0;  // template setting

  template <class V>
  void VisitFields(V& v) {
    SvThrown::VisitFields(v);
    v("damage", damage);
  }
  // The destroyable struck takes Gun damage; the bullet goes in every case.
  void OnContact(const engine::Collision& collision);
  void OnCollisionEnter(const engine::Collision& collision) override { OnContact(collision); }
};

class SvEffect : public SvThrown {
 public:
  static constexpr uint8_t kInjury = 100;

  float radius = 0;  // template setting, m

  template <class V>
  void VisitFields(V& v) {
    SvThrown::VisitFields(v);
    v("radius", radius);
  }
  // Every player within the radius, the thrower too, gets a temporary
  // injury of the head and one of the arms.
  void EffectRadius(float r);
  void Destroy() override;
};

class SvExplosion : public SvThrown {
 public:
  ShExplosion* explosion = nullptr;
  float damage = 0;     // template setting
  float range = 0;      // template setting, m
  float primeTime = 0;  // template setting, s
  // Game time from which the contact and trigger fuses work.
  double activateTime = 0;

  template <class V>
  void VisitFields(V& v) {
    SvThrown::VisitFields(v);
    v("damage", damage);
    v("range", range);
    v("primeTime", primeTime);
  }

  // The entity exists, is armed and its priming time is over.
  bool Primed() const;
  // The physical body's arguments, then armed (element 10).
  void RefreshActivateArgs(MyWriter& record) override;
  void Initialize() override;
  // Armed: explosion damage around it first.
  void Destroy() override;

 protected:
  void Awake() override;
  // A contact or trigger fuse: destroys the explosive (which explodes it).
  void Detonate();

 private:
  bool exploded_ = false;
};

class SvContact : public SvExplosion, public engine::ContactListener {
 public:
  bool spawnFire = false;  // template setting

  template <class V>
  void VisitFields(V& v) {
    SvExplosion::VisitFields(v);
    v("spawnFire", spawnFire);
  }
  void OnContact(const engine::Collision& collision);
  void OnCollisionEnter(const engine::Collision& collision) override { OnContact(collision); }
};

// Explodes when a player (anti-personnel) or a transport (anti-tank)
// enters its trigger volume.
class SvMineAP : public SvExplosion, public engine::ContactListener {
 public:
  void OnZoneEntered(engine::Collider* collider);
  void OnTriggerEnter(engine::Collider* other, engine::Collider*) override { OnZoneEntered(other); }
};

class SvMineAT : public SvExplosion, public engine::ContactListener {
 public:
  void OnZoneEntered(engine::Collider* collider);
  void OnTriggerEnter(engine::Collider* other, engine::Collider*) override { OnZoneEntered(other); }
};

class ClThrown : public ClPhysical {
 public:
  std::string customDestroyEffect;        // template: an object template shown at the end
  float customDestroyEffectLifespan = 0;  // template setting, s
  DestroyEffect destroyEffect = DestroyEffect::None;  // template setting
  ThrownEffect thrownEffect = ThrownEffect::None;     // template setting
  std::string effectParent;  // template: path of the node the flight effect follows

  template <class V>
  void VisitFields(V& v) {
    ClPhysical::VisitFields(v);
    v("customDestroyEffect", customDestroyEffect);
    v("customDestroyEffectLifespan", customDestroyEffectLifespan);
    v("destroyEffect", destroyEffect);
    v("thrownEffect", thrownEffect);
    v("effectParent", effectParent);
  }

  // Slot introduced here: whether the end effects show.
  virtual bool ShowEffect() const;
  void Initialize() override;
  void Destroy() override;
};

class ClBullet : public ClThrown {
 public:
  // The impact at the final position the server reported.
  void ClCollision(engine::Vector3 position) override;
};

class ClEffect : public ClThrown {};

class ClExplosion : public ClThrown {
 public:
  ShExplosion* explosion = nullptr;

  bool DisarmTest() const;
  void DisarmAction();

  // Disarm, then the mountable's actions.
  void RefreshActions() override;
  // The physical record, then armed.
  bool ClActivateEntity(MyReader& reader, engine::Transform* place) override;
  bool ShowEffect() const override;

 protected:
  void Awake() override;
};

class ClContact : public ClExplosion {};
class ClMineAP : public ClExplosion {};
class ClMineAT : public ClExplosion {};

// Registers the thrown classes under their type names.
void RegisterThrownClasses();

}  // namespace qw
