// One player's received voice: each decoded frame is appended to a
// 16000-sample ring that is copied whole into the player's looping voice
// clip, which plays while data is ahead of the playhead. The playback rule
// runs first in every frame of the player's client half. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <span>

#include "engine/audio/Audio.h"
#include "engine/audio/VoiceCodec.h"

namespace qw {

class VoiceRing {
 public:
  static constexpr int kSamples = 16000;
  static constexpr int kRate = 16000;

  explicit VoiceRing(std::unique_ptr<engine::VoiceSource> voice) : voice(std::move(voice)) {}

  std::unique_ptr<engine::VoiceSource> voice;
  std::array<float, kSamples> voiceData{};
  int dataIndex = 0;
  int finalSample = 0;
  float lastTime = 0;

  // Appends one received frame; a frame that does not decode is ignored.
  void ClVoiceChat(engine::VoiceDecoder* decoder, std::span<const uint8_t> data);
  // Appends decoded samples.
  void Append(std::span<const float> samples);
  void PlaybackStep();
};

}  // namespace qw
