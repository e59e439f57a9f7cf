// The procedural body of a person template: a small skeleton of bones
// (hips, spine, head, two-part arms and legs) under the node that carries
// this component, each a transform with its simple shapes below it and,
// for the ragdoll, a rigid body and a collider of its own. At start the
// bones' bodies are kinematic and their colliders off (the client's player
// turns them on for the ragdoll); on a client each bone is held to its
// parent's by a spring joint, and while the player's animator runs the
// animator's parameters pose the bones each frame: stance, walking,
// looking up and down, and the arms for the held item's grip. Main thread
// only.
#pragma once

#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace qw {

namespace engine {
class Animator;
class Transform;
}  // namespace engine

class Humanoid final : public engine::Component {
 public:
  enum BoneIndex {
    Hips,
    Spine,
    Head,
    UpperArmL,
    LowerArmL,
    UpperArmR,
    LowerArmR,
    UpperLegL,
    LowerLegL,
    UpperLegR,
    LowerLegR,
    kBoneCount
  };
  // Paths below the component's node; the hips are the node itself.
  static constexpr std::array<const char*, kBoneCount> kBonePaths = {"",
                                                                     "Spine",
                                                                     "Spine/Head",
                                                                     "Spine/UpperArmL",
                                                                     "Spine/UpperArmL/LowerArmL",
                                                                     "Spine/UpperArmR",
                                                                     "Spine/UpperArmR/LowerArmR",
                                                                     "UpperLegL",
                                                                     "UpperLegL/LowerLegL",
                                                                     "UpperLegR",
                                                                     "UpperLegR/LowerLegR"};
  static constexpr float kStepsPerMetre = 0.9f;  // full strides per metre
  static constexpr float kSpringJoint = 20000;   // N per m
  static constexpr float kSpringDamper = 200;    // N per m/s

  float legSwing = 35;  // degrees at a full stride
  float armSwing = 25;  // degrees

  template <class V>
  void VisitFields(V& v) {
    v("legSwing", legSwing);
    v("armSwing", armSwing);
  }

  engine::Transform* bone(BoneIndex i) const { return bones_[static_cast<size_t>(i)]; }
  // The rotation the pose gives a bone, relative to its rest.
  engine::Quaternion Posed(BoneIndex i) const { return posed_[static_cast<size_t>(i)]; }
  float Phase() const { return phase_; }
  // Poses the bones once from the animator's parameters (the frame's work).
  void Pose(const engine::Animator& animator, float deltaTime);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void FindBones();
  void HoldBones();
  void JoinBones();
  std::array<engine::Transform*, kBoneCount> bones_{};
  std::array<engine::Vector3, kBoneCount> restPosition_{};
  std::array<engine::Quaternion, kBoneCount> posed_{};
  float phase_ = 0;
  bool joined_ = false;
};

}  // namespace qw
