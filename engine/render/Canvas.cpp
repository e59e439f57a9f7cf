/*
 * Resolves a graphic's canvas by walking up the parents afresh on each call, with nothing cached.
 */
#include "engine/render/Canvas.h"

#include "engine/core/GameObject.h"

namespace qw::engine {

Canvas* Graphic::canvas() const {
  for (const Transform* t = transform(); t; t = t->parent())
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>(); c && c->enabled()) return c;
  return nullptr;
}

}  // namespace qw::engine
