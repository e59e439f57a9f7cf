// Placeables (usables that put an entity into the world where the holder
// aims) and deployables, the placeables whose carrier deploys a transport
// in free fall (the player model's GetDeployable answers the carried
// one's transport). The server decides and performs every placement from
// its own copy of the holder's aim; clients show the preview and the
// refusal. Furniture, processors, security and seeds build on them
// (entities/items). Main thread only.
#pragma once

#include <optional>
#include <string>

#include "engine/physics/PhysicsWorld.h"
#include "entities/core/ShUsable.h"

namespace qw {

class ClPlaceable;

class ShPlaceable : public ShUsable {
 public:
  static constexpr float kAimRange = 10;      // m
  static constexpr float kFreeSpace = 0.45f;  // of the bounds size: 90 % of the half-size
  static constexpr float kWallNormal = 0.5f;  // steeper surfaces count as walls

  ClPlaceable* clPlaceable = nullptr;
  std::optional<engine::RaycastHit> hit;  // the latest aim hit
  // Template setting: the entity template placed; empty: the item places
  // its own template (and is hidden in the hand).
  std::string placeableEntity;
  float spawnDelay = 0;  // template setting, s
  engine::Vector3 colliderCenter;
  engine::Vector3 colliderExtents;
  bool hideInHand = false;

  template <class V>
  void VisitFields(V& v) {
    ShUsable::VisitFields(v);
    v("placeableEntity", placeableEntity);
    v("spawnDelay", spawnDelay);
  }

  // A 10 m ray from the holder's eyes against world geometry, into hit.
  bool UpdateHitPoint();
  // Slot introduced here: the aimed spot takes the entity (free space, and
  // a floor or ceiling that matches its bounds).
  virtual bool CanPlace();
  // The placement (every side that runs the use): the outputs get the aim
  // hit; false where it does not fit. The server places when the holder
  // may (placed() tells whether it did).
  bool PlaceOnGround(engine::Vector3& point, engine::Vector3& normal, engine::Collider*& collider);
  // The last PlaceOnGround of the server made (or scheduled) the entity.
  bool placed() const { return placed_; }

  bool MustAim() const override { return true; }
  void InitializeOnPlayer(ShPlayer* player) override;
  bool HitCheck(engine::Vector3& point, engine::Vector3& normal,
                engine::Collider*& collider) override {
    return PlaceOnGround(point, normal, collider);
  }

 protected:
  // The rotation that faces the holder.
  engine::Quaternion FacingHolder() const;
  // A game message on the holder's own client.
  void TellHolder(const std::string& text) const;

 private:
  bool placed_ = false;
};

class ShDeployable : public ShPlaceable {
 public:
  std::string transport;  // template setting: the transport template deployed

  template <class V>
  void VisitFields(V& v) {
    ShPlaceable::VisitFields(v);
    v("transport", transport);
  }
};

}  // namespace qw
