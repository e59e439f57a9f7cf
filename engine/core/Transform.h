// Position, rotation and scale of a GameObject, and its place in the
// hierarchy. Children are ordered: the sibling index is part of the data
// (places and map records are addressed by it), so every move keeps it
// exact. The world pose is cached and recomputed only after a change to
// this transform or one above it, so reading positions is cheap.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace qw::engine {

// Keeps something made from a transform's world pose (a renderer's world
// box): told when the pose changes, once until the pose is read again.
class PoseWatcher {
 public:
  virtual void PoseChanged() = 0;

 protected:
  ~PoseWatcher() = default;
};

class Transform final : public Component {
 public:
  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  void SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirty();
  }
  void SetLocalRotation(Quaternion r) {
    localRotation_ = r;
    MarkDirty();
  }
  void SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
  }

  Vector3 position() const {
    if (dirty_) Refresh();
    return worldPosition_;
  }
  Quaternion rotation() const {
    if (dirty_) Refresh();
    return worldRotation_;
  }
  Vector3 lossyScale() const {
    if (dirty_) Refresh();
    return worldScale_;
  }
  void SetPosition(Vector3 world);
  void SetRotation(Quaternion world);
  void SetPositionAndRotation(Vector3 p, Quaternion r) {
    SetPosition(p);
    SetRotation(r);
  }
  Vector3 forward() const { return rotation() * Vector3::Forward(); }
  Vector3 right() const { return rotation() * Vector3::Right(); }
  Vector3 up() const { return rotation() * Vector3::Up(); }
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }

  // Fetches ahead the memory a pose read will touch, for loops over many
  // transforms spread over memory.
  void PrefetchPose() const {
    __builtin_prefetch(&dirty_);
    __builtin_prefetch(reinterpret_cast<const char*>(&dirty_) + 64);
  }

  // Whether the pose changed since the physics world last took it, and a
  // count that moves with every pose change anywhere (so the world can skip
  // its scan when nothing moved).
  bool movedForPhysics() const { return physicsMoved_; }
  void TakenByPhysics() {
    if (dirty_) Refresh();  // while dirty, later changes would not mark it again
    physicsMoved_ = false;
  }
  static uint64_t poseEpoch() { return poseEpoch_; }

  void AddPoseWatcher(PoseWatcher* w) { watchers_.push_back(w); }
  void RemovePoseWatcher(PoseWatcher* w) {
    for (size_t i = 0; i < watchers_.size(); ++i)
      if (watchers_[i] == w) {
        watchers_.erase(watchers_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }

  Transform* parent() const { return parent_; }
  Transform* root();
  // Moves under a new parent (null: the scene root) as its last child.
  // With worldPositionStays the world pose is kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const { return siblingIndex_; }
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // Direct child by name, or a path "a/b/c".
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* other) const;

 private:
  friend class GameObject;
  friend class Scene;
  std::vector<Transform*>& Siblings();
  void Detach();
  void AttachAt(Transform* parent, int index);
  static void Renumber(std::vector<Transform*>& list, int from);
  // A dirty transform's descendants are all dirty too, so marking stops
  // at the first one already marked.
  void MarkDirty() {
    ++poseEpoch_;
    physicsMoved_ = true;
    if (dirty_) return;
    dirty_ = true;
    for (PoseWatcher* w : watchers_) w->PoseChanged();
    for (Transform* c : children_) c->MarkDirty();
  }
  void Refresh() const;

  // What a pose read touches comes first, on a line of its own: a clean
  // read needs the first line, a refresh the first two.
  alignas(64) mutable bool dirty_ = true;
  mutable Vector3 worldPosition_;
  mutable Quaternion worldRotation_;
  Transform* parent_ = nullptr;
  Vector3 localPosition_;
  Quaternion localRotation_;
  mutable Vector3 worldScale_{1, 1, 1};
  Vector3 localScale_{1, 1, 1};
  std::vector<Transform*> children_;
  int siblingIndex_ = 0;
  bool physicsMoved_ = true;
  std::vector<PoseWatcher*> watchers_;
  static inline uint64_t poseEpoch_ = 0;
};

}  // namespace qw::engine
