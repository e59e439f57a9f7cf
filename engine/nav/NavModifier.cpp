/*
 * Turns modifier boxes into cuts, reading each object's transform at the time of the call.
 */
#include "engine/nav/NavModifier.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace qw::engine {

NavCut NavModifier::Cut() const {
  const Transform* t = transform();
  return NavCut::OfBox(t->TransformPoint(center), Vector3::Scale(size, t->lossyScale()),
                       t->rotation());
}

std::vector<NavCut> NavModifier::EnabledCuts(const Scene& scene) {
  std::vector<NavCut> cuts;
  // An enabled modifier whose outline comes out empty adds nothing to the list.
  for (const NavModifier* m : scene.FindObjectsOfType<NavModifier>())
    if (m->enabled())
      if (NavCut cut = m->Cut(); !cut.outline.empty()) cuts.push_back(std::move(cut));
  return cuts;
}

}  // namespace qw::engine
