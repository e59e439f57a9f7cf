// The player's body: the stance table and the colliders per stance and
// mounting state, the walking and climbing force of every physics step,
// the spring that holds a standing body on moving ground, jumping, the
// alignment of body and view, and taking and leaving seats.
#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/time/Time.h"
#include "entities/core/ClientPlayerService.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPlayer.h"
#include "foundation/UtilMath.h"
#include "world/ShManager.h"

namespace qw {

namespace {

// Scales the whole walking force when there is no ground contact, braking included, so a body in
// the air steers weakly and also keeps its sideways speed longer.
constexpr float kAirControl = 0.15f;
constexpr float kGroundPress = 0.75f;  // share of gravity that presses a walking body down
constexpr float kClimbPress = 0.75f;
constexpr float kClimbGain = 8;
constexpr float kClimbSpeed = 10;
constexpr float kClimbNormalShare = 0.25f;
constexpr float kLegsSlowdown = 0.005f;  // per point of legs injury
constexpr float kAnchorSpeedSqr = 2;     // m²/s²
constexpr float kAnchorStrength = 140;   // × mass, for spring and break force
constexpr float kAnchorDamper = 0.5f;
constexpr float kViewFollowRate = 10;
constexpr float kGroundContactShare = 0.8f;  // × capsule radius × vertical scale
constexpr float kJumpVelocityShare = 0.25f;

constexpr float kSameAngle = 0.01f;  // degrees

void SetIfChanged(engine::Transform& t, engine::Quaternion rotation) {
  if (engine::Quaternion::Angle(t.rotation(), rotation) > kSameAngle) t.SetRotation(rotation);
}

// The normal must have unit length, because the dot product is not divided by its squared length.
engine::Vector3 Flatten(engine::Vector3 v, engine::Vector3 normal) {
  return v - normal * engine::Vector3::Dot(v, normal);
}

}  // namespace

// ---- stance table ------------------------------------------------------------

std::array<StanceType, ShPlayer::kStanceCount> ShPlayer::BuildStances(CharacterType type,
                                                                      engine::Vector3 s, float h,
                                                                      float radius) {
  engine::Vector3 c, p;
  // What a case below leaves unset stays zero. A Mob keeps crouchInput at 0, for example, and as
  // WalkSpeedLimit multiplies by the stance's input, its speed limit while crouched is 0.
  float hc = 0, hp = 0, hd = 0, crouchInput = 0;
  switch (type) {
    case CharacterType::Human:
      c = {0, 2.695f, 0};
      hc = 3;
      p = {0, 1.8f, 0};
      hp = 2.4f;
      hd = 2 * radius;
      crouchInput = 0.6f;
      break;
    case CharacterType::Mob:
      c = {0, 1, 0.63f};
      hc = 0.5f;
      p = s;
      hp = h;
      hd = 0.5f;
      break;
    default:
      h = 0;
      break;
  }
  const engine::Vector3 zero{};
  using S = StanceIndex;
  // SetStanceColliders uses the numeric StanceIndex as the array position, so the rows have to
  // stand in the order of that enum. A row added or moved here must be matched there.
  return {{
      {S::Stand, s, h, 1, true, false, false},
      {S::Crouch, c, hc, crouchInput, true, false, false},
      {S::SitMovable, p, hp, 1, false, false, false},
      {S::SitFixed, p, hp, 1, false, false, true},
      {S::SitMotorcycle, p, hp, 1, false, false, true},
      {S::SitKart, p, hp, 1, false, false, true},
      {S::Parachute, s, h, 1, false, false, true},
      {S::Gunner, s, h, 1, false, false, true},
      {S::Sleep, s, h, 1, false, false, true},
      {S::KnockedDown, zero, hd, 0, false, true, false},
      {S::Recovering, s, h, 0, false, false, false},
      {S::KnockedOut, zero, hd, 0, false, true, false},
      {S::Dead, zero, hd, 0, false, true, false},
      {S::StandStill, s, h, 1, false, false, false},
      {S::CrouchStill, c, hc, 1, false, false, false},
      {S::StandFixed, s, h, 1, false, false, true},
      {S::CrouchFixed, c, hc, 1, false, false, true},
  }};
}

// The colliders come first because they also replace the current stance, and the IsDown test has
// to see the new one. An index out of range changes no stance.
void ShPlayer::SetStance(StanceIndex index) {
  SetStanceColliders(index);
  if (IsDown(stance)) ResetInputs();
}

void ShPlayer::SetStanceColliders(StanceIndex index) {
  const int i = static_cast<int>(index);
  if (i < 0 || i >= kStanceCount) return;
  stance = stances[static_cast<size_t>(i)];
  if (headCollider) headCollider->SetEnabled(!stance.ragdoll);
  if (shieldCollider) shieldCollider->SetEnabled(stance.setable);
  if (rotationT) rotationT->SetLocalPosition(stance.offset);
  SetCapsuleHeight(stance.capsuleHeight);
  SetNullMaterial(IsDown(stance));
}

// The size means two things. With direction 1 it is the full height, so 3 puts the centre at 1.5.
// Otherwise it is the radius, so 0.5 puts the centre at 0.5. Either way the lowest point rests on
// the local origin, where the feet are.
void ShPlayer::SetCapsuleHeight(float size) {
  if (!capsule) return;
  if (capsule->direction == 1) {
    capsule->height = size;
    capsule->center = {0, size / 2, 0};
  } else {
    capsule->radius = size;
    capsule->center = {0, size, 0};
  }
  capsule->ShapeChanged();
}

void ShPlayer::SetNullMaterial(bool down) {
  // Up: frictionless against walls and floors; fallen: the default friction.
  const float friction = down ? engine::Collider::kDefaultFriction : 0.0f;
  for (engine::Collider* c : colliders) {
    // Colliders that already have the wanted friction are skipped, so a change between two upright
    // stances causes no rebuild.
    if (!c || c->friction == friction) continue;
    c->friction = friction;
    c->ShapeChanged();  // the body takes it when it is built again
  }
}

// Mount and Dismount call this after they have changed curMount, since layer and kinematic state
// follow from being mounted. A hidden interior wins over the first-person layers, which apply only
// to the client's own view.
void ShPlayer::UpdateColliderLayer() {
  layerChanged = kLayerChangeSteps;
  const bool mounted = IsMounted();
  int layer = mounted ? kBodyMountedLayer : kBodyLayer;
  if (IsHiddenInterior()) {
    layer = kHiddenRiderLayer;
  } else if (!ShManager::isServer && clPlayer && clPlayer->SpecMain() && clPlayer->FirstPerson()) {
    layer = mounted ? kFirstPersonMountedLayer : kFirstPersonLayer;
  }
  for (engine::Collider* c : colliders)
    if (c) c->gameObject()->SetLayer(layer);
  // A kinematic body is not pushed by forces, so the seat alone decides where a mounted player is.
  // The ground anchor goes too, as it would pull against that.
  if (positionRB) positionRB->SetKinematic(mounted);
  DestroyJoint(false);
}

// ---- inputs and modes ----------------------------------------------------------

void ShPlayer::ResetInputs() {
  input = {};
  if (!ShManager::isServer && clPlayer) clPlayer->ResetLastInput();
  CancelZoom();
}

// SetStance clears the input on falling and this refuses new input while down, so a fallen
// player's input stays zero until it is up again.
void ShPlayer::TrySetInput(float x, float y, float z) {
  if (IsDown(stance)) return;
  input = {x, y, z};
}

// Returns whether the mode really changed after the correction. A slow player already in Negative
// who asks for Normal gets Negative again and false, and the crosshairs are left alone. Modes
// other than Normal and Positive pass uncorrected.
bool ShPlayer::TryUpdateMode(uint8_t newMode) {
  if ((newMode == MoveMode::Normal || newMode == MoveMode::Positive) && IsSlow())
    newMode = MoveMode::Negative;
  const bool changed = mode != newMode;
  mode = newMode;
  if (changed && IsClientMain() && clPlayer) clPlayer->SetCrosshairs();
  return changed;
}

// CheckEquipment calls this after each weight change. It only lowers the mode: when the load gets
// lighter, Negative stays until something sets another mode.
void ShPlayer::CorrectMoveMode() {
  if ((mode == MoveMode::Normal || mode == MoveMode::Positive) && IsSlow())
    mode = MoveMode::Negative;
}

// The present mode is not tested, so any mode is replaced, by Normal or, for a slow player, by
// Negative. A server-run character that is not human then returns to the mode its state asks for.
void ShPlayer::CancelZoom() {
  TryUpdateMode(MoveMode::Normal);
  if (!ShManager::isServer) {
    if (clPlayer) clPlayer->SetLastMode(mode);
  } else if (!isHuman && svPlayer) {
    svPlayer->SvUpdateMode(svPlayer->StateMoveMode());
  }
}

void ShPlayer::Orient(float deltaX, float deltaY) {
  engine::Transform* view = ViewT();
  const float limit = GetMount()->viewAngleLimit;
  if (!stance.fixedForward) {
    Util::DeltaRotate(*view, deltaX, deltaY, limit);
    return;
  }
  // With a fixed body the view turns relative to the seat, and both deltas are applied to the
  // local rotation before the limit is checked.
  engine::Quaternion local = view->localRotation() *
                             engine::Quaternion::AngleAxis(deltaY, engine::Vector3::Left()) *
                             engine::Quaternion::AngleAxis(deltaX, engine::Vector3::Up());
  const float angle = engine::Quaternion::Angle(engine::Quaternion::Identity(), local);
  // The limit is a cone around straight ahead, not one range per axis. At a limit of 60 and an
  // angle of 90, the blend from identity takes 60/90 of the turn and ends on the edge of the cone.
  // The test for zero keeps the division valid.
  if (angle > limit && angle > 0)
    local = engine::Quaternion::Slerp(engine::Quaternion::Identity(), local, limit / angle);
  // Repeated quaternion products drift from unit length, so the result is normalized before it
  // becomes the start of the next turn.
  view->SetLocalRotation(local.Normalized());
}

void ShPlayer::Jump() {
  // The anchor has to go before the push, or its spring would pull the body back to the ground.
  DestroyJoint(true);
  if (!positionRB) return;
  const float vy = positionRB->velocity().y;
  // A quarter of the present vertical speed is taken off the push. With jumpVelocity 8, rising at
  // 4 adds 7 and ends at 11, while falling at 4 adds 9 and ends at 5.
  positionRB->AddForce({0, jumpVelocity - kJumpVelocityShare * vy, 0},
                       engine::ForceMode::VelocityChange);
}

void ShPlayer::SetBody() {
  engine::Transform* body = MainT();
  engine::Transform* view = ViewT();
  // Read before the body turns, because turning the body can carry the view along. The local pitch
  // below is worked out from this saved rotation.
  const engine::Quaternion viewWorld = view->rotation();
  engine::Quaternion bodyRotation;
  if (curMount.Get() && curMountT) {
    body->SetPosition(curMountT->position());
    if (stance.fixedForward) {
      SetIfChanged(*body, curMountT->rotation());
      if (rotationT) {
        const engine::Vector3 right = body->right();
        // Taking out the part of the view's up that lies along the body's right leaves a view that
        // looks the same way but does not lean sideways against the seat.
        const engine::Vector3 up = view->up() - right * engine::Vector3::Dot(view->up(), right);
        const engine::Quaternion rebuilt = Util::SafeLookRotation(view->forward(), up);
        if (engine::Quaternion::Angle(rebuilt, viewWorld) > kSameAngle) view->SetRotation(rebuilt);
      }
      return;
    }
    // In a seat that lets the body turn, the body faces where the view looks, but only around the
    // seat's own up axis, so it tilts with the vehicle.
    const engine::Vector3 seatUp = curMountT->up();
    bodyRotation =
        Util::SafeLookRotation(Flatten(viewWorld * engine::Vector3::Forward(), seatUp), seatUp);
    SetIfChanged(*body, bodyRotation);
  } else {
    engine::Quaternion look = viewWorld;
    if (OutsideController() && rotationT) {
      // Each call covers a share of the remaining angle: at a delta of 0.02 s it is 0.2. The cap
      // at 1 stops a long frame, above 0.1 s, from turning past the controller's rotation.
      const float t = static_cast<float>(engine::Time::Get().deltaTime()) * kViewFollowRate;
      look = engine::Quaternion::Slerp(viewWorld, controller->GetRotation(), std::min(t, 1.0f));
    }
    const engine::Vector3 f = look * engine::Vector3::Forward();
    bodyRotation = Util::SafeLookRotation({f.x, 0, f.z});
    // The server, or a body without a rigidbody, is turned at once. On a client the turn is handed
    // to the physics body instead of being written to the transform.
    if (ShManager::isServer || !positionRB)
      SetIfChanged(*body, bodyRotation);
    else if (engine::Quaternion::Angle(body->rotation(), bodyRotation) > kSameAngle)
      positionRB->MoveRotation(bodyRotation);
    if (!rotationT) return;
    // Only the pitch stays local; the yaw is the body's. The view holds the
    // head collider, so it is written only when it changes (a moved
    // collider rebuilds the body).
    const engine::Vector3 e = (engine::Quaternion::Inverse(bodyRotation) * look).EulerAngles();
    const engine::Quaternion local = engine::Quaternion::Euler(e.x, 0, 0);
    if (engine::Quaternion::Angle(view->localRotation(), local) > kSameAngle)
      view->SetLocalRotation(local);
    return;
  }
  if (rotationT) {
    const engine::Vector3 e = (engine::Quaternion::Inverse(bodyRotation) * viewWorld).EulerAngles();
    const engine::Quaternion local = engine::Quaternion::Euler(e.x, 0, 0);
    if (engine::Quaternion::Angle(view->localRotation(), local) > kSameAngle)
      view->SetLocalRotation(local);
  }
}

// ---- physics step --------------------------------------------------------------

void ShPlayer::Move() {
  // Counts down the steps that UpdateColliderLayer set after a layer change and stops at zero.
  layerChanged = std::max(0, layerChanged - 1);
  const engine::Vector3 own = positionRB ? positionRB->velocity() : engine::Vector3{};
  if (ShMountable* m = curMount.Get()) {
    relativeVelocity = m->Velocity();
  } else if (!ground) {
    relativeVelocity = own;
  } else if (engine::Rigidbody* under = ground.Get()->attachedRigidbody()) {
    // Speed is measured against the ground's own body. Walking at 5 on a platform that moves at 3
    // the same way counts as 2, so a player standing on it counts as still and can be anchored.
    relativeVelocity = own - under->velocity();
  } else {
    relativeVelocity = own;
  }
  if (ShManager::isServer && IsUp()) SetBody();
  ShMovable::Move();
  // The contacts of the coming step must set both again through OnCollisionStay. Without this
  // reset a player who walked off an edge would keep full ground control. They are cleared last,
  // so the step's own work still sees them.
  ground = nullptr;
  climbing = false;
}

void ShPlayer::UpdateGrounded() {
  ShMountable* m = curMount.Get();
  if (!m) return;  // on foot the contact handler finds the ground
  // For a mounted player the first collider of the mount stands in for the ground; a mount without
  // colliders gives none.
  ground = m->colliders.empty() ? nullptr : m->colliders.front();
}

// The mode is that of whoever controls the player, while speed, held item, stance and injury are
// the player's own. With a base of 10, Positive gives 12.5 and modes above it 5; a legs injury of
// 40 then leaves 80 percent of that.
float ShPlayer::WalkSpeedLimit() const {
  const ShPlayer* c = controller ? controller.Get() : this;
  float limit = maxSpeed * HeldMoveSpeed() * stance.input;
  if (c->mode > MoveMode::Positive)
    limit *= 0.5f;
  else if (c->mode == MoveMode::Positive)
    limit *= 1.25f;
  return limit * (1 - kLegsSlowdown * injuryAmount[static_cast<size_t>(BodyPart::Legs)]);
}

// Drives the speed along each axis towards input times limit, with drag working against it. The
// balance lies below the limit: with limit 10, force 9 and drag 1, full input settles at 9.
engine::Vector3 ShPlayer::WalkForce(engine::Vector3 fwd, engine::Vector3 right,
                                    engine::Vector3 input, engine::Vector3 velocity, float limit) {
  engine::Vector3 i = input;
  const float sqr = i.SqrMagnitude();
  // Only input longer than 1 is shortened, so 1 and 1 on both axes become about 0.71 each and a
  // diagonal is no faster. Shorter input is kept and walks slower.
  if (sqr > 1) {
    const float length = std::sqrt(sqr);
    i.x /= length;
    i.z /= length;
  }
  const float fs = engine::Vector3::Dot(fwd, velocity);
  const float rs = engine::Vector3::Dot(right, velocity);
  return fwd * ((i.x * limit - fs) * force - fs * drag) +
         right * ((-i.z * limit - rs) * force - rs * drag);
}

void ShPlayer::MoveControlled() {
  // A seat or a fall takes over the body, so no walking force is applied and the anchor is
  // dropped.
  if (IsMounted() || IsDown(stance)) {
    DestroyJoint(false);
    return;
  }
  if (!positionRB) return;
  const ShPlayer* c = controller ? controller.Get() : this;
  const float limit = WalkSpeedLimit();
  speedLimit = limit;
  // Move has to compute this velocity before the forces are worked out.
  const engine::Vector3 v = relativeVelocity;
  engine::Vector3 f = WalkForce(MainT()->forward(), MainT()->right(), c->input, v, limit);
  if (!ground) f = f * kAirControl;
  const engine::Vector3 gravity = gameObject()->scene()->physics().gravity();
  if (climbing) {
    const engine::Vector3 viewForward = ViewT()->forward();
    // The view decides the climbing direction. With a normal facing the player and full forward
    // input, looking level at the wall gives 0.25, a target of 2.5 upwards; looking straight up
    // gives 10 and straight down minus 10.
    const float ci =
        c->input.x *
        (viewForward.y - kClimbNormalShare * engine::Vector3::Dot(climbableNormal, viewForward));
    const float vy = positionRB->velocity().y;
    // Gravity is cancelled so that the body hangs still without input, and a push against the
    // normal holds it to the surface. Without that push the contact, and with it the climbing,
    // would end.
    f = f - gravity - climbableNormal * (limit * kClimbPress * force);
    f.y += -kClimbGain * (vy - kClimbSpeed * ci);
    positionRB->AddForce(f, engine::ForceMode::Acceleration);
    DestroyJoint(false);
  } else if (ground) {
    f = f + gravity * -kGroundPress;
    if (c->input.SqrMagnitude() < 1e-10f) {
      // A body without input is anchored only when it is slow enough and has no joint. If
      // destroyedJoint is set, this step skips the anchor and clears the flag below, so the next
      // idle step can set one.
      if (!joint && !destroyedJoint &&
          engine::Vector3{v.x, 0, v.z}.SqrMagnitude() <= kAnchorSpeedSqr)
        AnchorToGround();
      positionRB->AddForce(f, engine::ForceMode::Acceleration);
      destroyedJoint = false;
    } else {
      positionRB->AddForce(f, engine::ForceMode::Acceleration);
      DestroyJoint(false);
    }
  } else {
    positionRB->AddForce(f, engine::ForceMode::Acceleration);
    DestroyJoint(false);
  }
}

// The caller has checked that positionRB exists. Spring and break force are equal and grow with
// mass: for a mass of 70 both are 9800, so under a linear spring law a stretch of about one unit
// breaks the anchor.
void ShPlayer::AnchorToGround() {
  auto* spring = Go()->AddComponent<engine::SpringJoint>();
  spring->connectedBody = ground ? ground->attachedRigidbody() : nullptr;
  const float strength = kAnchorStrength * positionRB->mass();
  spring->spring = strength;
  spring->breakForce = strength;
  spring->damper = kAnchorDamper;
  spring->Changed();
  joint = spring;
}

void ShPlayer::OnCollisionStay(const engine::Collision& collision) {
  if (!collision.collider || ShManager::IgnoreCollision(collision.collider->gameObject())) return;
  // The contacts go into a buffer of fixed size; those beyond it are ignored.
  const size_t n = std::min(collision.contacts.size(), contacts.size());
  std::copy_n(collision.contacts.begin(), n, contacts.begin());
  const float reach =
      capsule ? kGroundContactShare * capsule->radius * capsule->transform()->lossyScale().y : 0;
  for (size_t k = 0; k < n; ++k) {
    const engine::ContactPoint& contact = contacts[k];
    // Only the capsule decides about ground and climbing, so a wall that touches the head or
    // shield collider has no effect.
    if (!capsule || contact.thisCollider != capsule) continue;
    engine::Collider* other = contact.otherCollider ? contact.otherCollider : collision.collider;
    if (other->gameObject()->CompareTag(std::string(ObjectTag::climbableTag))) {
      climbing = true;
      climbableNormal = contact.normal;
    }
    // Height tells floor from wall. With radius 0.5 and scale 1 the reach is 0.4, so a contact 0.1
    // above the last position is ground and one at 0.9 is not. A climbable surface can be ground
    // as well.
    if (contact.point.y - lastPosition.y < reach) ground = collision.collider;
  }
}

// ---- mounting ------------------------------------------------------------------

bool ShPlayer::CanMount(const ShMountable& mount, bool checkOwner, bool checkRestrained,
                        int& outSeat) const {
  outSeat = 0;
  if (IsDown(stance)) return false;
  if (checkRestrained && IsRestrained()) return false;
  if (!mount.IsAccessible(this, checkOwner)) return false;
  const engine::Vector3 me = GetPosition();
  int best = -1;
  float bestSqr = 0;
  for (size_t i = 0; i < mount.seats.size(); ++i) {
    // Seats beyond the end of the occupant list count as free. On equal distance the lower index
    // wins, because a later seat must be strictly nearer.
    if (i < mount.occupants.size() && mount.occupants[i]) continue;
    engine::Transform* t = mount.seats[i].seatPositionT;
    const float d = ((t ? t->position() : mount.GetPosition()) - me).SqrMagnitude();
    if (best < 0 || d < bestSqr) {
      best = static_cast<int>(i);
      bestSqr = d;
    }
  }
  if (best < 0) return false;
  outSeat = best;
  return true;
}

void ShPlayer::Mount(ShMountable* mount, uint8_t seatIndex) {
  if (!mount || seatIndex >= mount->seats.size()) return;
  if (ShManager::isServer && GetParent() != mount->GetParent()) {
    if (svPlayer)
      svPlayer->SvSetParent(mount->GetParent());
    else
      SetParent(mount->GetParent());
  }
  // The seat, the mount and its transform are set before UpdateColliderLayer and Mounted, which
  // work on the new state. Whether the seat is free is not tested here; CanMount does that.
  seat = seatIndex;
  curMount = engine::Handle<ShMountable>(mount);
  engine::Transform* seatT = mount->seats[seatIndex].seatPositionT;
  curMountT = seatT ? seatT : mount->MainT();
  UpdateColliderLayer();
  if (seatIndex == 0) mount->controller = this;
  mount->Mounted(this, seatIndex);
  ResetInputs();
  MainT()->SetRotation(curMountT->rotation());
  SetTransform(curMountT->position(), curMountT->rotation(), true);
}

engine::Vector3 ShPlayer::DismountPoint() const {
  ShMountable* m = curMount.Get();
  if (!m) return GetPosition();
  engine::Transform* seatT = curMountT ? curMountT : m->MainT();
  if (m->exitTransform) return m->exitTransform->position();
  const engine::Vector3 at = seatT->position();
  if (!m->IsTransport()) return at;
  // Odd seats leave to the right and even ones to the left. If the ray meets the world within the
  // capsule radius plus the side step, the exit stays at the seat instead of ending inside a wall.
  const engine::Vector3 side = seat % 2 == 1 ? seatT->right() : seatT->right() * -1.0f;
  const float radius = capsule ? capsule->radius : 0;
  if (engine::Physics::Raycast(*gameObject()->scene(), at, side, radius + kDismountSide,
                               MaskIndex::world))
    return at;
  return at + side * kDismountSide;
}

void ShPlayer::Dismount() {
  ShMountable* m = curMount.Get();
  if (!m) return;
  // The exit point depends on curMount and the seat, so it has to be found before both are given
  // up.
  SetPositionSafe(DismountPoint());
  const bool drove = seat == 0;
  m->Dismounted(seat);
  if (drove) {
    // A carried player controls itself again.
    if (auto* carrier = dynamic_cast<ShPlayer*>(m)) carrier->controller = carrier;
    m->ResetInputs();
  }
  const engine::Vector3 mountVelocity = m->Velocity();
  curMount.Reset();
  curMountT = nullptr;
  UpdateColliderLayer();
  ResetInputs();
  // The player leaves with the speed of the mount. This comes after UpdateColliderLayer, which has
  // made the body non-kinematic again, so that the velocity takes effect.
  if (positionRB) positionRB->SetVelocity(mountVelocity);
  relativeVelocity = {};
}

void ShPlayer::Mounted(ShPlayer* occupant, int seatIndex) {
  if (!ShManager::isServer && clPlayer)
    clPlayer->ClSetStance(StanceIndex::Stand);
  else
    SetStance(StanceIndex::Stand);
  ShMovable::Mounted(occupant, seatIndex);
}

bool ShPlayer::IsAccessible(const ShPlayer* attempter, bool checkOwner) const {
  // A player can be carried only while restrained, upright and not seated. The last test refuses
  // someone who is riding on this very player, which would make each the mount of the other.
  return ShMovable::IsAccessible(attempter, checkOwner) && !IsMounted() && IsRestrained() &&
         IsUp() && attempter != this && attempter &&
         attempter->curMount.Get() != static_cast<const ShMountable*>(this);
}

}  // namespace qw
