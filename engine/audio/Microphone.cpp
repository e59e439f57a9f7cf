/*
 * Samples go from the OpenAL capture device into the base class's ring: Start opens the device,
 * OpenAlMicrophone captures from construction to destruction, and Poll drains what has arrived, in
 * chunks of up to 1024 samples, through Write.
 */
#include "engine/audio/Microphone.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace qw::engine {

// Wraps and overwrites the oldest samples: in a ring of 4 at position 3, two samples land in slots
// 3 and 0 and leave the position at 1. An empty ring returns early, as the modulo would divide by
// zero.
void Microphone::Write(const float* samples, int count) {
  const int size = static_cast<int>(clip_.size());
  if (size == 0) return;
  for (int i = 0; i < count; ++i) {
    clip_[static_cast<size_t>(position_)] = samples[i];
    position_ = (position_ + 1) % size;
  }
}

void Microphone::DefaultRateRange(int& minRate, int& maxRate) {
  // OpenAL's capture resamples to whatever rate is asked for.
  minRate = 0;
  maxRate = 0;
}

namespace {

class OpenAlMicrophone final : public Microphone {
 public:
  OpenAlMicrophone(ALCdevice* device, int rate, int seconds)
      : Microphone(rate, seconds), device_(device) {
    alcCaptureStart(device_);
  }
  ~OpenAlMicrophone() override {
    alcCaptureStop(device_);
    alcCaptureCloseDevice(device_);
  }
  void Poll() override {
    ALCint available = 0;
    // OpenAL refuses a request for more samples than it has captured, so the count is read first
    // and bounds the loop.
    alcGetIntegerv(device_, ALC_CAPTURE_SAMPLES, 1, &available);
    while (available > 0) {
      int n = std::min<int>(available, static_cast<int>(chunk_.size()));
      alcCaptureSamples(device_, chunk_.data(), n);
      std::array<float, 1024> f;
      for (int i = 0; i < n; ++i)
        f[static_cast<size_t>(i)] = static_cast<float>(chunk_[static_cast<size_t>(i)]) / 32768.0f;
      Write(f.data(), n);
      available -= n;
    }
  }

 private:
  ALCdevice* device_;
  std::array<int16_t, 1024> chunk_{};
};

}  // namespace

std::unique_ptr<Microphone> Microphone::Start(int rate, int seconds, std::string& error) {
  ALCdevice* d = alcCaptureOpenDevice(nullptr, static_cast<ALCuint>(rate), AL_FORMAT_MONO16,
                                      static_cast<ALCsizei>(rate * seconds));
  if (!d) {
    error = "no microphone";
    return nullptr;
  }
  return std::make_unique<OpenAlMicrophone>(d, rate, seconds);
}

}  // namespace qw::engine
