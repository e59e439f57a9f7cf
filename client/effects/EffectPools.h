// The process's effect pools, reached through Util's fields: made once per
// client manager creation (the tracer pool in every role, the rest only in
// a client), in the table's order, each from its entry of the effect
// template list. The templates are built in code: no art ships with the
// game. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "client/effects/BaseBuffer.h"

namespace qw {

namespace Util {
inline TracerBuffer* tracerBuffer = nullptr;
inline FollowBuffer* smokeTrailBuffer = nullptr;
inline FollowBuffer* fireEffectBuffer = nullptr;
inline TimedBuffer* debrisBuffer = nullptr;
inline TrailBuffer* hitscanTrailBuffer = nullptr;
inline LaserBuffer* laserBuffer = nullptr;
inline BaseBuffer* skidMarkBuffer = nullptr;
inline CanvasBuffer* damageMarkerBuffer = nullptr;
inline std::array<TimedBuffer*, 3> hitEffects{};
// Indexed by FireEffect, DestroyEffect and ThrownEffect; entry 0 (None) is empty.
inline std::array<FollowBuffer*, 6> fireEffects{};
inline std::array<TimedBuffer*, 4> destroyEffects{};
inline std::array<FollowBuffer*, 4> thrownEffects{};
}  // namespace Util

class EffectPools {
 public:
  static constexpr int kTemplateCount = 24;
  // The effect template of that list entry (0 and 8 are unused, and empty).
  static EffectTemplate TemplateOf(int index);

  // Makes the pools and points Util's fields at them; client false makes
  // the tracer pool only.
  void Create(bool client);
  // Forgets Util's fields and drops the pools.
  void Clear();
  ~EffectPools() { Clear(); }
  const std::vector<std::unique_ptr<BaseBuffer>>& pools() const { return pools_; }

 private:
  template <class B, class... A>
  B* Make(int templateIndex, A... args);
  std::vector<std::unique_ptr<BaseBuffer>> pools_;
};

}  // namespace qw
