/*
 * Overwrites a renderer's settings in place and keeps no copy of the old ones; null is ignored.
 */
#include "foundation/ExportUtil.h"

namespace qw {

void ExportUtil::FixRenderer(engine::Renderer* renderer) {
  if (!renderer) return;
  using engine::Renderer;
  renderer->shadowCasting = Renderer::ShadowCasting::Off;
  renderer->receiveShadows = false;
  renderer->allowOcclusionWhenDynamic = true;
  renderer->motionVectors = Renderer::MotionVectors::ForceNone;
  renderer->lightProbeUsage = Renderer::ProbeUsage::Off;
  renderer->reflectionProbeUsage = Renderer::ProbeUsage::Off;
  // Both probe usages are off by now, so their references are dropped.
  renderer->probeAnchor.Reset();
  renderer->lightProbeProxyVolume.Reset();
}

}  // namespace qw
