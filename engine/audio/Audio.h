// Sound output: OpenAL on the default device, or a silent back end with the
// same calls when there is no device (a server, a test machine, a desktop
// without sound), so game code never checks. Clips are 16-bit mono PCM,
// made at start-up by code (tones, noise bursts). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Vector.h"

namespace qw::engine {

struct AudioClip {
  std::string name;
  int sampleRate = 22050;
  std::vector<int16_t> samples;

  float seconds() const {
    return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0;
  }
  // A sine tone that fades out, and a burst of noise that fades out.
  static std::shared_ptr<const AudioClip> Tone(std::string name, float hertz, float seconds,
                                               float volume = 0.5f);
  static std::shared_ptr<const AudioClip> Noise(std::string name, float seconds,
                                                float volume = 0.5f, uint32_t seed = 1);
};

// A looping voice clip whose samples are replaced while it plays (the
// received voice of one player).
class VoiceSource {
 public:
  virtual ~VoiceSource() = default;
  virtual bool isPlaying() const = 0;
  // The playhead, seconds into the clip.
  virtual float time() const = 0;
  virtual void SetTime(float seconds) = 0;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual void SetVolume(float volume) = 0;
  // Replaces the clip's samples from its first one on.
  virtual void SetData(std::span<const float> samples) = 0;
};

// A spatial sound fed in pieces as it is decoded (a video's sound track):
// the pieces play back to back, and it goes quiet when they run out.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // Appends 16-bit mono samples at the stream's rate.
  virtual void Queue(std::span<const int16_t> samples) = 0;
  // Seconds queued and not played yet.
  virtual float queuedSeconds() const = 0;
  // Drops what is queued (the video moved).
  virtual void Clear() = 0;
  virtual void SetPosition(Vector3 position) = 0;
  // As AudioOutput::SetDistances.
  virtual void SetDistances(float minDistance, float maxDistance) = 0;
  virtual void SetVolume(float volume) = 0;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // "OpenAL" or "silent".
  virtual const char* backendName() const = 0;
  // The listener's volume, 0 to 1, applied to every sound.
  virtual void SetListenerVolume(float volume) = 0;
  float listenerVolume() const { return listenerVolume_; }
  virtual void SetListenerPose(Vector3 position, Vector3 forward, Vector3 up) = 0;

  // Starts a sound at a world position (spatial) or at the listener (flat);
  // returns its voice number, never 0.
  virtual int Play(const std::shared_ptr<const AudioClip>& clip, Vector3 position, bool spatial,
                   float volume, bool loop) = 0;
  virtual void Stop(int voice) = 0;
  // Changes a playing sound's volume, 0 to 1.
  virtual void SetVolume(int voice, float volume) = 0;
  // Moves a playing spatial sound.
  virtual void SetPosition(int voice, Vector3 position) = 0;
  // A playing sound's speed and pitch, 1 as recorded; kept within
  // kMinPitch..kMaxPitch, a value that is not finite ignored.
  static constexpr float kMinPitch = 0.1f;
  static constexpr float kMaxPitch = 8;
  virtual void SetPitch(int voice, float pitch) = 0;
  // A spatial sound's range: full volume within minDistance of the
  // listener, fading to silence at maxDistance.
  virtual void SetDistances(int voice, float minDistance, float maxDistance) = 0;
  virtual bool IsPlaying(int voice) const = 0;
  // A looping clip of that many samples for a player's voice.
  virtual std::unique_ptr<VoiceSource> CreateVoice(int sampleRate, int samples) = 0;
  // A spatial stream of that many samples a second.
  virtual std::unique_ptr<AudioStream> CreateStream(int sampleRate) = 0;
  // Frees the voices that have finished; call once a frame.
  virtual void Update() = 0;

 protected:
  float listenerVolume_ = 1;
};

// OpenAL when a device opens, else the silent back end (with a log line).
std::unique_ptr<AudioOutput> OpenAudio();
std::unique_ptr<AudioOutput> CreateSilentAudio();

}  // namespace qw::engine
