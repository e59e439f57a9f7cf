// The look and sound of one pooled effect instance: its particle shapes are
// drawn only while its particle system plays (a pooled instance that is not
// switched off stays in the scene after its use), and its sound source
// plays once per use, at the instance's place, through the client's audio
// (ClManager::platform().audio; none: silent).
// The sounds are made by code, one per clip name. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace qw {

class EffectLook : public engine::Component {
 public:
  // The clip of a sound source's clip name (made once, then shared).
  static std::shared_ptr<const engine::AudioClip> Clip(const std::string& name);
  // That clip played at a source's place over the source's range, through
  // the client's audio; its voice, 0 when nothing plays.
  static int PlayThrough(const engine::AudioSource& source, const std::string& clip, float volume,
                         bool loop);

  int voice() const { return voice_; }

 protected:
  void Update() override;

 private:
  bool played_ = false;
  int voice_ = 0;
};

}  // namespace qw
