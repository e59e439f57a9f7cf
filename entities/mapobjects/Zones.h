// Fixed map volumes that act on what enters, leaves or rests in them: the
// jail (a prisoner leaving it breaks out), restricted areas (trespassing),
// throwing targets (pay the thrower by distance), speed-boost strips and
// the transport zones that rearm or repair the vehicle inside. None is an
// entity: each is a map-stored component on a template object whose
// trigger volume the template gives, and the physics world calls it with
// the other collider. The jail, restricted areas and targets live on the
// server only; strips and transport zones also on clients. Main thread
// only.
#pragma once

#include <memory>

#include "engine/math/Color.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/time/Routine.h"
#include "world/Serialized.h"

namespace qw::engine {
class Collider;
}

namespace qw {

class ShPlayer;
class ShTransport;

// The controller of the movable on the collider's own object when it is a
// living human whose colliders have settled; null otherwise, and while
// the shared manager ignores the collider.
ShPlayer* LivingHumanController(engine::Collider* collider);

class Jail : public Serialized, public engine::ContactListener {
 public:
  bool SendInitial() const override { return false; }
  std::unique_ptr<qw::Parameters> Parameters() const override;
  // A prisoner leaving (also driving out: the car's controller counts)
  // breaks out: charged, put back on its spawn job, its countdown removed.
  void OnZoneExited(engine::Collider* collider);
  void OnTriggerExit(engine::Collider* other, engine::Collider*) override { OnZoneExited(other); }
};

class RestrictedArea : public Serialized, public engine::ContactListener {
 public:
  bool SendInitial() const override { return false; }
  std::unique_ptr<qw::Parameters> Parameters() const override;
  // Anyone but law enforcement trespasses, on every entry.
  void OnZoneEntered(engine::Collider* collider);
  void OnTriggerEnter(engine::Collider* other, engine::Collider*) override { OnZoneEntered(other); }
};

class ThrowableTarget : public Serialized, public engine::ContactListener {
 public:
  static constexpr int kMinPayout = 10;
  static constexpr int kMaxPayout = 1000;

  // What a hit pays for a thrower that far (squared, m^2) from the target.
  static int Payout(float distanceSqr);

  bool SendInitial() const override { return false; }
  std::unique_ptr<qw::Parameters> Parameters() const override;
  // Pays the thrower of a thrown object, if it has one, then destroys it.
  void OnZoneEntered(engine::Collider* collider);
  void OnTriggerEnter(engine::Collider* other, engine::Collider*) override { OnZoneEntered(other); }
};

class SpeedBoostZone : public Serialized, public engine::ContactListener {
 public:
  static constexpr double kBoostInterval = 1;  // s before a vehicle's next boost

  float boost = 0;  // m/s; template value, overridden by the map record

  template <class V>
  void VisitFields(V& v) {
    v("boost", boost);
  }
  std::unique_ptr<qw::Parameters> Parameters() const override;
  void ApplyParameters(const qw::Parameters& record, MapScene& scene) override;
  // Pushes a wheeled transport forward, at most once a second per vehicle.
  void OnZoneEntered(engine::Collider* collider);
  void OnTriggerEnter(engine::Collider* other, engine::Collider*) override { OnZoneEntered(other); }
};

// A text of the client's heads-up display whose colour a zone can change.
class HudText {
 public:
  virtual ~HudText() = default;
  virtual engine::Color Color() const = 0;
  virtual void SetColor(engine::Color color) = 0;
};

// What transport zones need of the client's heads-up display (the client
// manager's interface offers it; without it nothing is highlighted).
class ZoneClientService {
 public:
  virtual ~ZoneClientService() = default;
  // The mount's ammunition and health lines (painted even while hidden);
  // null without an interface.
  virtual HudText* MountAmmoText() = 0;
  virtual HudText* MountHealthText() = 0;
};

class TransportZone : public Serialized, public engine::ContactListener {
 public:
  static constexpr float delay = 2;  // s between acted-on stay events
  static constexpr engine::Color kHighlight{0, 1, 0, 1};

  double finishTime = 0;  // scene time the highlight ends
  double nextTime = 0;    // scene time before which stays are ignored
  bool highlighted = false;

  std::unique_ptr<qw::Parameters> Parameters() const override;
  // The zone's effect on a transport inside it, on the server.
  virtual void ServerEffect(ShTransport& transport) = 0;
  // The text the zone highlights on the driver's client.
  virtual HudText* GetText(ZoneClientService& hud) const = 0;

  // One timer for the whole zone: at most one stay every 2 s is acted on,
  // whichever collider it comes from.
  void OnZoneStay(engine::Collider* collider);
  void OnTriggerStay(engine::Collider* other, engine::Collider*) override { OnZoneStay(other); }
  // Paints the text green until finishTime, then gives its colour back.
  engine::Routine HighlightHUD(HudText* text);
};

class RearmZone : public TransportZone {
 public:
  static constexpr float kRearmFraction = 0.1f;
  void ServerEffect(ShTransport& transport) override;
  HudText* GetText(ZoneClientService& hud) const override { return hud.MountAmmoText(); }
};

class RepairZone : public TransportZone {
 public:
  static constexpr float kRepairFraction = 0.1f;
  void ServerEffect(ShTransport& transport) override;
  HudText* GetText(ZoneClientService& hud) const override { return hud.MountHealthText(); }
};

// Registers the zone classes (also part of RegisterMapObjectClasses).
void RegisterZoneClasses();

}  // namespace qw
