// A placed sound source as the headless description holds it: its clip
// and play settings and its distances and volume. A sound back end plays
// it later; the server strips it like any display-only part.
// Main thread only.
#pragma once

#include <string>

#include "engine/core/PresentationComponent.h"

namespace qw::engine {

class AudioSource final : public PresentationComponent {
 public:
  std::string clip;
  bool loop = false;
  bool playOnAwake = true;
  float volume = 1;
  float minDistance = 1;    // full volume inside, m
  float maxDistance = 500;  // silent beyond, m

  // What a template may set.
  template <class V>
  void VisitFields(V& v) {
    v("clip", clip);
    v("loop", loop);
    v("playOnAwake", playOnAwake);
    v("volume", volume);
    v("minDistance", minDistance);
    v("maxDistance", maxDistance);
  }
};

}  // namespace qw::engine
