// Renderer settings for content made static at run time (skinned meshes
// turned into plain ones): cheap to draw, no shadows, probes or motion
// vectors. Main thread only.
#pragma once

#include "engine/render/Renderer.h"

namespace qw {

class ExportUtil {
 public:
  static void FixRenderer(engine::Renderer* renderer);
};

}  // namespace qw
