/*
 * Records while the voice input is held and sends the sound in encoded frames. The first held Step
 * starts the microphone and returns; later ones poll it and call ReadSample for each complete
 * frame, which resamples, encodes and sends. Releasing the input drops the recording, including
 * any incomplete frame.
 */
#include "client/VoiceCapture.h"

#include <algorithm>

#include "engine/log/Log.h"

namespace qw {

std::array<float, VoiceCapture::sampleSize> VoiceCapture::sampleBuffer{};
std::array<uint8_t, VoiceCapture::sampleSize> VoiceCapture::encodedBuffer{};

VoiceCapture::VoiceCapture(engine::VoiceEncoder* encoder, Sender send)
    : startMicrophone([](int rate) {
        std::string error;
        return engine::Microphone::Start(rate, 1, error);
      }),
      rateRange(&engine::Microphone::DefaultRateRange),
      encoder_(encoder),
      send_(std::move(send)) {}

// A maximum below 1 is taken as no stated limit and gives 16000. A range of 44100 to 48000 gives
// 44100, and 8000 to 8000 gives 8000.
int VoiceCapture::ChooseRate(int minRate, int maxRate) {
  if (maxRate < 1) return sampleRate;
  return minRate > sampleRate ? minRate : std::min(maxRate, sampleRate);
}

void VoiceCapture::Resample(std::span<const float> r, std::span<float, sampleSize> out) {
  const size_t n = r.size();
  if (n == 0) {
    std::fill(out.begin(), out.end(), 0.0f);
    return;
  }
  if (n == static_cast<size_t>(sampleSize)) {
    std::copy(r.begin(), r.end(), out.begin());
    return;
  }
  // Linear interpolation: with 480 recorded samples, output 1 lies at 0.5, halfway between the
  // first two. The last output is set to the last input below.
  for (int i = 0; i < sampleSize - 1; ++i) {
    float t = static_cast<float>(n) * static_cast<float>(i) / sampleSize;
    auto k = std::min(static_cast<size_t>(t), n - 1);
    float f = std::clamp(t - static_cast<float>(k), 0.0f, 1.0f);
    float next = k + 1 < n ? r[k + 1] : r[n - 1];
    out[static_cast<size_t>(i)] = r[k] + f * (next - r[k]);
  }
  out[sampleSize - 1] = r[n - 1];
}

void VoiceCapture::CleanupMic() { microphoneClip.reset(); }

void VoiceCapture::Step(bool held) {
  if (!encoder_) return;
  if (!held) {
    CleanupMic();
    return;
  }
  if (!microphoneClip) {
    if (recordData.empty()) {
      if (recordRate == 0) {
        int lo = 0, hi = 0;
        if (rateRange) rateRange(lo, hi);
        recordRate = ChooseRate(lo, hi);
      }
      // The same 60 ms at the recording rate: 44100 Hz needs 2646 samples.
      recordSampleSize = recordRate * sampleSize / sampleRate;
      recordData.assign(static_cast<size_t>(recordSampleSize), 0.0f);
    }
    microphoneClip = startMicrophone ? startMicrophone(recordRate) : nullptr;
    if (!microphoneClip) {
      // A failed start is tried again on the next held step, but logged only once.
      if (!warned_) engine::Log::Info("[CLIENT] No microphone: voice chat does not record");
      warned_ = true;
      return;
    }
    previousPosition = 0;
    recordIndex = 0;
    return;
  }
  microphoneClip->Poll();
  const int p = microphoneClip->Position();
  if (p < previousPosition) {
    // The recording wrapped: read what is complete across its end, then
    // count on from the new pass (the overshoot is kept, so no sample is
    // read twice and none before it was written).
    while (p + recordRate >= recordIndex + recordSampleSize) ReadSample();
    // At 16000 Hz, index 15360 and position 400: one frame is read up to 16320, leaving 320. At
    // position 100 the frame is incomplete and the index becomes -640.
    recordIndex -= recordRate;
  }
  previousPosition = p;
  while (p >= recordIndex + recordSampleSize) ReadSample();
}

void VoiceCapture::ReadSample() {
  const std::vector<float>& clip = microphoneClip->clip();
  const int size = static_cast<int>(clip.size());
  for (int i = 0; i < recordSampleSize; ++i) {
    // The second modulo handles a negative index: -640 reads from 15360 in a 16000-sample clip.
    int at = ((recordIndex + i) % size + size) % size;
    recordData[static_cast<size_t>(i)] = clip[static_cast<size_t>(at)];
  }
  Resample(recordData, sampleBuffer);
  recordIndex += recordSampleSize;
  int n = encoder_->Encode(sampleBuffer, encodedBuffer);
  // The index has already moved on, so a frame that yields fewer than two bytes is dropped, not
  // retried.
  if (n < 2) return;
  if (send_) send_(std::span<const uint8_t>(encodedBuffer.data(), static_cast<size_t>(n)));
}

}  // namespace qw
