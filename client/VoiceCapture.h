// Push-to-talk capture: while the voice input is held the microphone
// records into a looping one-second recording; each 60 ms frame is read,
// brought to 960 samples at 16000 Hz, encoded with Opus and handed to the
// sender (the client manager sends it as VoiceChat, unreliable). Runs in
// the input step. Without a microphone it logs once and records nothing.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/Microphone.h"
#include "engine/audio/VoiceCodec.h"

namespace qw {

class VoiceCapture {
 public:
  static constexpr int sampleRate = 16000;
  static constexpr int sampleSize = 960;  // 60 ms
  // Shared by capture and playback; each uses it inside one call only.
  static std::array<float, sampleSize> sampleBuffer;
  static std::array<uint8_t, sampleSize> encodedBuffer;

  using Sender = std::function<void(std::span<const uint8_t> frame)>;
  // Starts a microphone at a rate (tests give a fake one).
  using MicrophoneFactory = std::function<std::unique_ptr<engine::Microphone>(int rate)>;
  using RateRange = std::function<void(int& minRate, int& maxRate)>;

  VoiceCapture(engine::VoiceEncoder* encoder, Sender send);
  MicrophoneFactory startMicrophone;
  RateRange rateRange;

  int recordRate = 0;
  int recordSampleSize = 0;
  std::vector<float> recordData;
  std::unique_ptr<engine::Microphone> microphoneClip;
  int previousPosition = 0;
  int recordIndex = 0;

  // One run of the input step; held: the voice input is held.
  void Step(bool held);
  void ReadSample();
  void CleanupMic();
  // The recording rate for a microphone's supported range.
  static int ChooseRate(int minRate, int maxRate);
  // One recorded frame brought to 960 samples.
  static void Resample(std::span<const float> recorded, std::span<float, sampleSize> out);

 private:
  engine::VoiceEncoder* encoder_;
  Sender send_;
  bool warned_ = false;
};

}  // namespace qw
