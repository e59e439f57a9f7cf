/*
 * Turns local poses into cached world poses and keeps the ordered child lists. World values are
 * worked out on demand: a read of a dirty transform refreshes its dirty ancestors first. World
 * setters store the matching local value and mark the subtree dirty. Moves go through Detach and
 * AttachAt, which keep the lists, sibling indexes and activity flags in step.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace qw::engine {

// The parent's getters refresh the parent first, so a clean transform never has a dirty one above
// it. With an unrotated parent at x 10 and scale 2, a local x of 1 gives 10 + 2 * 1 = 12.
void Transform::Refresh() const {
  if (parent_) {
    const Vector3 pp = parent_->position();
    const Quaternion pr = parent_->rotation();
    const Vector3 ps = parent_->lossyScale();
    worldPosition_ = pp + pr * Vector3::Scale(ps, localPosition_);
    worldRotation_ = pr * localRotation_;
    worldScale_ = Vector3::Scale(ps, localScale_);
  } else {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  dirty_ = false;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  return position() + rotation() * Vector3::Scale(lossyScale(), local);
}

// Undoes TransformPoint in reverse order: offset, rotation, scale. An axis with zero scale has no
// inverse and gives 0 rather than a division by zero.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 s = lossyScale();
  Vector3 d = Quaternion::Inverse(rotation()) * (world - position());
  return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

void Transform::SetPosition(Vector3 world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
  MarkDirty();
}

void Transform::SetRotation(Quaternion world) {
  localRotation_ = parent_ ? Quaternion::Inverse(parent_->rotation()) * world : world;
  MarkDirty();
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

std::vector<Transform*>& Transform::Siblings() {
  return parent_ ? parent_->children_ : gameObject()->scene()->roots_;
}

void Transform::Renumber(std::vector<Transform*>& list, int from) {
  for (int i = from; i < static_cast<int>(list.size()); ++i) list[i]->siblingIndex_ = i;
}

void Transform::Detach() {
  // Taken before parent_ is cleared, since Siblings chooses the list by it.
  auto& list = Siblings();
  int i = siblingIndex_;
  if (i < static_cast<int>(list.size()) && list[i] == this) {
    list.erase(list.begin() + i);
    Renumber(list, i);
  }
  parent_ = nullptr;
  MarkDirty();
  gameObject()->RefreshActive();
}

void Transform::AttachAt(Transform* parent, int index) {
  // Set first, so Siblings returns the new parent's list, or the scene's roots for null.
  parent_ = parent;
  MarkDirty();
  auto& list = Siblings();
  if (index < 0 || index > static_cast<int>(list.size())) index = static_cast<int>(list.size());
  list.insert(list.begin() + index, this);
  Renumber(list, index);
  gameObject()->RefreshActive();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  // Same parent: only the order changes, and the transform goes last.
  if (parent == parent_) {
    SetAsLastSibling();
    return;
  }
  if (parent && (parent == this || parent->IsChildOf(this))) return;  // no cycles
  GameObject* o = gameObject();
  bool wasActive = o->activeInHierarchy();
  // The world pose must be read before Detach changes the parent. Only position and rotation are
  // restored below; the local scale stays, so the world scale may change.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Detach();
  AttachAt(parent, -1);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
  }
  bool nowActive = o->activeInHierarchy();
  // One moved out from under an object while that object was being
  // activated, before the activation reached it, is active but its
  // components have had no Awake or OnEnable: they get them now.
  if ((wasActive != nowActive || nowActive != o->activated()) && !o->destroyed())
    o->PropagateActive(nowActive, true);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
  return children_[index];
}

void Transform::SetSiblingIndex(int index) {
  auto& list = Siblings();
  int n = static_cast<int>(list.size());
  if (index < 0) index = 0;
  if (index >= n) index = n - 1;
  int from = siblingIndex_;
  if (from == index) return;
  list.erase(list.begin() + from);
  list.insert(list.begin() + index, this);
  // Only places from the lower of the two indexes on can have changed: a move from 4 to 1
  // renumbers from 1.
  Renumber(list, std::min(from, index));
}

void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(Siblings().size()) - 1); }

// Takes the first child that matches each part and does not go back: if two children are named
// "a", "a/b" looks only under the first. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : current->children_)
      if (c->gameObject()->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    current = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(current);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

}  // namespace qw::engine
