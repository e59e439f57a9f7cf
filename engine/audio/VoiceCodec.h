// The voice codec: Opus encoding of microphone samples and decoding of
// received voice frames (libopus). Created by the client when it connects;
// a creation that fails gives none and the reason. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct OpusEncoder;
struct OpusDecoder;

namespace qw::engine {

class VoiceEncoder {
 public:
  // application: 2048 voice over IP, 2049 audio, 2051 low delay.
  static std::unique_ptr<VoiceEncoder> Create(int sampleRate, int channels, int application,
                                              std::string& error);
  ~VoiceEncoder();
  // Encodes one frame of samples (2.5 to 60 ms); the bytes written, or -1.
  int Encode(std::span<const float> samples, std::span<uint8_t> out);

 private:
  explicit VoiceEncoder(OpusEncoder* e) : encoder_(e) {}
  OpusEncoder* encoder_;
};

class VoiceDecoder {
 public:
  static std::unique_ptr<VoiceDecoder> Create(int sampleRate, int channels, std::string& error);
  ~VoiceDecoder();
  // Decodes one received frame; the samples per channel written, or -1.
  int Decode(std::span<const uint8_t> frame, std::span<float> out);

 private:
  explicit VoiceDecoder(OpusDecoder* d) : decoder_(d) {}
  OpusDecoder* decoder_;
};

}  // namespace qw::engine
