/*
 * Supplies a map object's default behaviour: it captures a base record from the object, takes
 * nothing back from one, and tells where the object stands by sibling indices.
 */
#include "world/Serialized.h"

#include <fmt/format.h>

#include "engine/core/Scene.h"
#include "foundation/SceneObjectUtil.h"
#include "world/Parameters.h"

namespace qw {

std::unique_ptr<qw::Parameters> Serialized::Parameters() const {
  return std::make_unique<qw::Parameters>(*Go());
}

void Serialized::ApplyParameters(const qw::Parameters&, MapScene&) {}

void Serialized::AssociateGizmos() { Util::AddGizmos(Go()); }

void Serialized::BoundsHighlightAdd() {
  highlight = Util::BoundsHighlightAdd(Go(), engine::Bounds{});
}

void Serialized::BoundsHighlightRemove() {
  Util::BoundsHighlightRemove(Go());
  highlight.Reset();
}

ChildIndex Serialized::GetChildIndex() const {
  const engine::Transform* t = MainT();
  const engine::Transform* place = t->parent();
  // Both indices count from 0: the second child of the fourth place gives (3, 1), and an object
  // without a parent gets place -1.
  return {place ? place->GetSiblingIndex() : -1, t->GetSiblingIndex()};
}

std::string Serialized::LogPosition() const {
  const engine::Transform* t = MainT();
  engine::Vector3 p = t->position();
  int place = t->parent() ? t->parent()->GetSiblingIndex() : -1;
  return fmt::format("Pos: ({}, {}, {}) Int: {}", p.x, p.y, p.z, place);
}

}  // namespace qw
