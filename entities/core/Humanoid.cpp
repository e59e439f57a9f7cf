/*
 * Drives a person's skeleton by code. Awake looks up the bones and makes their bodies passive; a
 * server then destroys those bodies and colliders and disables the component. On a client Start
 * links the bones with springs, and Update feeds the parent animator's parameters to Pose, which
 * builds a rotation for each bone and writes them all at the end. The bone table filled in Awake
 * is what the later steps work on, and a bone that was not found stays null and is skipped.
 */
#include "entities/core/Humanoid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "entities/core/ShEntity.h"
#include "foundation/Enums.h"
#include "world/ShManager.h"

namespace qw {

using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr float kTau = 6.2831853f;

// A parameter that is missing or has another type reads as 0, so the pose falls back to neutral
// instead of failing.
float FloatOf(const engine::Animator& a, const char* name) {
  for (const auto& p : a.parameters())
    if (p.type == engine::AnimatorParameterType::Float && p.name == name) return p.floatValue;
  return 0;
}
int IntOf(const engine::Animator& a, const char* name) {
  for (const auto& p : a.parameters())
    if (p.type == engine::AnimatorParameterType::Int && p.name == name) return p.intValue;
  return 0;
}
bool BoolOf(const engine::Animator& a, const char* name) {
  for (const auto& p : a.parameters())
    if (p.type == engine::AnimatorParameterType::Bool && p.name == name) return p.boolValue;
  return false;
}

// About x: a hanging limb swings forward for a negative angle.
Quaternion Pitch(float degrees) { return Quaternion::AngleAxis(degrees, Vector3::Right()); }
Quaternion Roll(float degrees) { return Quaternion::AngleAxis(degrees, Vector3::Forward()); }

}  // namespace

void Humanoid::FindBones() {
  engine::Transform* root = transform();
  for (size_t i = 0; i < kBoneCount; ++i) {
    bones_[i] = *kBonePaths[i] ? root->Find(kBonePaths[i]) : root;
    // Taken before any pose has lowered the hips; finding the bones again after a crouch would
    // record the sunken position as the rest.
    restPosition_[i] = bones_[i] ? bones_[i]->localPosition() : Vector3{};
    posed_[i] = Quaternion::Identity();
  }
}

void Humanoid::Awake() {
  FindBones();
  HoldBones();
  if (!ShManager::isServer) return;
  // A server neither draws nor drops the body: its bones' bodies would only
  // cost every physics step.
  std::vector<engine::Collider*> colliders;
  gameObject()->GetComponentsInChildren(colliders, true);
  for (engine::Collider* c : colliders) gameObject()->scene()->Destroy(c);
  std::vector<engine::Rigidbody*> bodies;
  gameObject()->GetComponentsInChildren(bodies, true);
  for (engine::Rigidbody* b : bodies) gameObject()->scene()->Destroy(b);
  // With the component off, a server spends no frame time on posing.
  SetEnabled(false);
}

void Humanoid::HoldBones() {
  // Until a client's player lets the body fall, the bones move with the
  // pose and touch nothing.
  std::vector<engine::Rigidbody*> bodies;
  gameObject()->GetComponentsInChildren(bodies, true);
  for (engine::Rigidbody* b : bodies) {
    b->SetKinematic(true);
    b->SetFreezeRotation(true);
  }
  std::vector<engine::Collider*> own;
  gameObject()->GetComponentsInChildren(own, true);
  for (engine::Collider* c : own) c->SetEnabled(false);
  // The limbs never collide with each other nor with the rest of the
  // person (its capsule and head): the entity the bones belong to, not the
  // place it stands in, whose colliders are everyone else's.
  engine::Transform* person = transform();
  // Without a ShEntity above, the climb ends at the topmost node.
  while (person->parent() && !person->gameObject()->GetComponent<ShEntity>())
    person = person->parent();
  std::vector<engine::Collider*> all;
  person->gameObject()->GetComponentsInChildren(all, true);
  // The second list includes the limbs too, so one pass covers limb against limb and limb against
  // the rest. With 11 limb colliders among 13 in all, that is 11 x 12 = 132 calls.
  for (engine::Collider* c : own)
    for (engine::Collider* other : all)
      if (other != c) engine::Physics::IgnoreCollision(c, other);
}

void Humanoid::Start() {
  if (!ShManager::isServer) JoinBones();
}

void Humanoid::JoinBones() {
  // A second run would add another spring to every bone.
  if (joined_) return;
  joined_ = true;
  // Each bone's body hangs at its origin from the nearest body above it.
  for (size_t i = 1; i < kBoneCount; ++i) {
    engine::Transform* t = bones_[i];
    auto* body = t ? t->gameObject()->GetComponent<engine::Rigidbody>() : nullptr;
    if (!body) continue;
    engine::Rigidbody* above = nullptr;
    // Bones without a body are passed over: if the upper arm has none, the lower arm hangs from
    // the spine.
    for (engine::Transform* p = t->parent(); p && !above; p = p->parent()) {
      above = p->gameObject()->GetComponent<engine::Rigidbody>();
      // Stops after the component's own node has been tried, so a bone is never tied to a body
      // higher up, such as the player's own.
      if (p == transform()) break;
    }
    if (!above) continue;
    auto* joint = t->gameObject()->AddComponent<engine::SpringJoint>();
    joint->connectedBody = engine::Handle<engine::Rigidbody>(above);
    joint->spring = kSpringJoint;
    joint->damper = kSpringDamper;
  }
}

void Humanoid::Update() {
  auto* animator = gameObject()->GetComponentInParent<engine::Animator>();
  // A stopped animator (the ragdoll, or a plugin's choice) leaves the bones.
  if (!animator || !animator->enabled()) return;
  Pose(*animator, engine::Time::Get().deltaTime());
}

// Works in layers where later writes win: walking, then stance, then swimming, then grip.
// Rotations start from identity on each call, so nothing carries over between frames but the
// phase.
void Humanoid::Pose(const engine::Animator& a, float dt) {
  const float forward = FloatOf(a, "velocityForward");
  const float right = FloatOf(a, "velocityRight");
  const float look = std::clamp(FloatOf(a, "viewVertical"), -1.0f, 1.0f);
  const auto stance = static_cast<StanceIndex>(IntOf(a, "stance"));
  const auto grip = static_cast<Grip>(IntOf(a, "grip"));
  const bool sprint = BoolOf(a, "sprint");
  const bool swimming = BoolOf(a, "swimming");

  // Caps diagonal movement: 1 forward and 1 right give 1.41, which counts as 1.
  const float stride = std::clamp(std::sqrt(forward * forward + right * right), 0.0f, 1.0f);
  const float rate = kStepsPerMetre * (sprint ? 1.6f : 1.0f) * 2.2f;
  // At full stride the rate is 0.9 x 2.2 = 1.98 cycles a second, or about 3.17 sprinting. Standing
  // still holds the phase, and the wrap keeps the float small enough to stay precise.
  phase_ = std::fmod(phase_ + dt * rate * stride * kTau, kTau);
  const float swing = std::sin(phase_) * stride * (sprint ? 1.4f : 1.0f);
  // Reverses the thighs when walking backwards; the margin of 0.1 keeps slight drift from flipping
  // them.
  const float back = forward < -0.1f ? -1.0f : 1.0f;

  std::array<Quaternion, kBoneCount> r;
  r.fill(Quaternion::Identity());
  float drop = 0;  // how far the hips sink, m
  // With swing at 1 and the default legSwing the left thigh goes to -35 degrees, forward, and the
  // right to 35.
  r[UpperLegL] = Pitch(-legSwing * swing * back);
  r[UpperLegR] = Pitch(legSwing * swing * back);
  // The clamp at zero lets a knee bend one way only. At swing 1 the left knee bends 42 degrees and
  // the right stays straight.
  r[LowerLegL] = Pitch(std::max(0.0f, swing) * legSwing * 1.2f);
  r[LowerLegR] = Pitch(std::max(0.0f, -swing) * legSwing * 1.2f);
  // Each arm swings against the leg of its own side.
  r[UpperArmL] = Pitch(armSwing * swing) * Roll(-6);
  r[UpperArmR] = Pitch(-armSwing * swing) * Roll(6);
  r[LowerArmL] = r[LowerArmR] = Pitch(-15);
  // Looking up or down: the head takes most of it, the spine the rest.
  r[Head] = Pitch(look * 50);
  // The head hangs below the spine, so the angles add: a look of 1 turns it 50 + 15 = 65 degrees,
  // and sprinting leans 10 more.
  r[Spine] = Pitch(look * 15 + (sprint ? 10 : 0));

  switch (stance) {
    case StanceIndex::Crouch:
    case StanceIndex::CrouchStill:
    case StanceIndex::CrouchFixed:
      drop = 0.35f;
      // Keeps 40 percent of the walking swing around the bent thigh: at swing 1 the left one is at
      // -75 - 14 = -89 degrees.
      r[UpperLegL] = Pitch(-75 - legSwing * 0.4f * swing);
      r[UpperLegR] = Pitch(-75 + legSwing * 0.4f * swing);
      r[LowerLegL] = r[LowerLegR] = Pitch(105);
      r[Spine] = Pitch(20 + look * 15);
      break;
    case StanceIndex::SitMovable:
    case StanceIndex::SitFixed:
    case StanceIndex::SitKart:
    case StanceIndex::Gunner:
      drop = 0.45f;
      r[UpperLegL] = r[UpperLegR] = Pitch(-90);
      r[LowerLegL] = r[LowerLegR] = Pitch(90);
      r[UpperArmL] = r[UpperArmR] = Pitch(-50);
      break;
    case StanceIndex::SitMotorcycle:
      drop = 0.4f;
      r[UpperLegL] = Pitch(-70) * Roll(-15);
      r[UpperLegR] = Pitch(-70) * Roll(15);
      r[LowerLegL] = r[LowerLegR] = Pitch(80);
      r[Spine] = Pitch(25);
      r[UpperArmL] = r[UpperArmR] = Pitch(-70);
      break;
    case StanceIndex::Parachute:
      r[UpperArmL] = Roll(-160);
      r[UpperArmR] = Roll(160);
      r[UpperLegL] = r[UpperLegR] = Pitch(-10);
      break;
    case StanceIndex::Sleep:
      // The hips carry the whole skeleton, so this one turn lays the body down.
      r[Hips] = Pitch(-90);
      r[UpperLegL] = r[UpperLegR] = r[LowerLegL] = r[LowerLegR] = Quaternion::Identity();
      drop = 0.8f;
      break;
    default:
      break;
  }
  // Comes after the stance so that it overrides the hips and arms set there.
  if (swimming) {
    r[Hips] = Pitch(70);
    r[UpperArmL] = Pitch(-160 + 40 * swing);
    r[UpperArmR] = Pitch(-160 - 40 * swing);
  }

  // The held item's grip takes the arms (unless sitting at a wheel).
  const bool seated = drop >= 0.4f && stance != StanceIndex::Sleep;
  // Seated is read from the hip drop: the sitting stances (0.45) and the motorcycle (0.4) ignore
  // the grip, while crouching (0.35) keeps it. Sleep sinks 0.8 and is therefore excluded by name.
  // Changing a drop across 0.4 also changes who can show a held item.
  switch (seated ? Grip::None : grip) {
    case Grip::Surrender:
      r[UpperArmL] = Roll(-150);
      r[UpperArmR] = Roll(150);
      r[LowerArmL] = r[LowerArmR] = Quaternion::Identity();
      break;
    case Grip::Restrained:
      r[UpperArmL] = Pitch(25) * Roll(10);
      r[UpperArmR] = Pitch(25) * Roll(-10);
      r[LowerArmL] = Pitch(-10) * Roll(-30);
      r[LowerArmR] = Pitch(-10) * Roll(30);
      break;
    case Grip::Pistol:
      r[UpperArmR] = Pitch(-85 - look * 70);
      r[LowerArmR] = Quaternion::Identity();
      r[UpperArmL] = Pitch(-80 - look * 70) * Roll(-25);
      r[LowerArmL] = Pitch(-20);
      break;
    case Grip::Rifle:
    case Grip::Shotgun:
    case Grip::TwoHand:
      r[UpperArmR] = Pitch(-60 - look * 60) * Roll(20);
      r[LowerArmR] = Pitch(-50);
      r[UpperArmL] = Pitch(-80 - look * 60) * Roll(-15);
      r[LowerArmL] = Pitch(-20);
      break;
    case Grip::Device:
      r[UpperArmR] = Pitch(-40) * Roll(10);
      r[LowerArmR] = Pitch(-70);
      break;
    case Grip::None:
      break;
  }

  for (size_t i = 0; i < kBoneCount; ++i) {
    engine::Transform* t = bones_[i];
    if (!t) continue;
    // Stored just for bones that exist; Posed gives identity for the others.
    posed_[i] = r[i];
    t->SetLocalRotation(r[i]);
  }
  // Measured from the rest position, not the current one, so the drop does not build up frame
  // after frame.
  if (engine::Transform* hips = bones_[Hips])
    hips->SetLocalPosition(restPosition_[Hips] - Vector3{0, drop, 0});
}

}  // namespace qw
