/*
 * Writes decoded voice into a ring and starts or stops its playback. Append advances finalSample,
 * the end of the received sound, which PlaybackStep compares with the playhead.
 */
#include "client/VoiceRing.h"

#include "client/VoiceCapture.h"

namespace qw {

void VoiceRing::ClVoiceChat(engine::VoiceDecoder* decoder, std::span<const uint8_t> data) {
  if (!decoder) return;
  int n = decoder->Decode(data, VoiceCapture::sampleBuffer);
  if (n < 0) return;
  Append(std::span<const float>(VoiceCapture::sampleBuffer.data(), static_cast<size_t>(n)));
}

void VoiceRing::Append(std::span<const float> samples) {
  finalSample += static_cast<int>(samples.size());
  if (dataIndex >= kSamples) dataIndex = 0;
  for (float s : samples) {
    voiceData[static_cast<size_t>(dataIndex)] = s;
    dataIndex = (dataIndex + 1) % kSamples;
  }
  if (voice) voice->SetData(voiceData);
}

void VoiceRing::PlaybackStep() {
  if (!voice) return;
  if (voice->isPlaying()) {
    float t = voice->time();
    // A playhead that moved backwards has looped, so the end moves back one ring too: 16960
    // becomes 960, comparable with the new time.
    if (lastTime > t) finalSample -= kSamples;
    if (static_cast<float>(finalSample) < t * kRate) {
      voice->Stop();
      voice->SetTime(0);
      finalSample = dataIndex = 0;
      lastTime = 0;
    } else {
      lastTime = t;
    }
  } else if (finalSample > 0) {
    voice->Play();
  }
}

}  // namespace qw
