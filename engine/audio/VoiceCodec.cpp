/*
 * Create asks libopus for a codec state and either wraps it in an owning object or returns null
 * with libopus's error text; the destructor frees that state. Encode and Decode pass whole spans
 * to libopus and turn its various negative error codes into -1. Opus carries state from one frame
 * to the next, so a codec object should see the frames of a single stream, in order.
 */
#include "engine/audio/VoiceCodec.h"

#include <opus/opus.h>

namespace qw::engine {

std::unique_ptr<VoiceEncoder> VoiceEncoder::Create(int sampleRate, int channels, int application,
                                                   std::string& error) {
  int status = OPUS_OK;
  OpusEncoder* e = opus_encoder_create(sampleRate, channels, application, &status);
  if (status != OPUS_OK || !e) {
    error = opus_strerror(status);
    return nullptr;
  }
  // The constructor is private, so make_unique could not reach it.
  return std::unique_ptr<VoiceEncoder>(new VoiceEncoder(e));
}

VoiceEncoder::~VoiceEncoder() { opus_encoder_destroy(encoder_); }

int VoiceEncoder::Encode(std::span<const float> samples, std::span<uint8_t> out) {
  int n = opus_encode_float(encoder_, samples.data(), static_cast<int>(samples.size()), out.data(),
                            static_cast<opus_int32>(out.size()));
  return n < 0 ? -1 : n;
}

std::unique_ptr<VoiceDecoder> VoiceDecoder::Create(int sampleRate, int channels,
                                                   std::string& error) {
  int status = OPUS_OK;
  OpusDecoder* d = opus_decoder_create(sampleRate, channels, &status);
  if (status != OPUS_OK || !d) {
    error = opus_strerror(status);
    return nullptr;
  }
  return std::unique_ptr<VoiceDecoder>(new VoiceDecoder(d));
}

VoiceDecoder::~VoiceDecoder() { opus_decoder_destroy(decoder_); }

int VoiceDecoder::Decode(std::span<const uint8_t> frame, std::span<float> out) {
  // The final 0 asks for no in-band error correction.
  int n = opus_decode_float(decoder_, frame.data(), static_cast<opus_int32>(frame.size()),
                            out.data(), static_cast<int>(out.size()), 0);
  return n < 0 ? -1 : n;
}

}  // namespace qw::engine
