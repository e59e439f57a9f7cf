/*
 * Makes short synthetic clips and plays sound through OpenAL, or through silent classes with the
 * same interfaces when no device or context can be had. OpenAudio makes that choice, and the
 * output it returns then creates voices and streams of its own kind. Play uploads a clip once,
 * shares the buffer between sources and returns an id by which later calls find the source. Update
 * has to run regularly, as it frees the sources that have played out and the buffers of dropped
 * clips. OpenAL objects live in the output's context, so voices and streams should be destroyed
 * before the output.
 */
#include "engine/audio/Audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <numbers>

#include "engine/log/Log.h"

namespace qw::engine {

// A sine wave under a straight fade, so it ends near zero without a click: with four samples the
// fade runs 1, 0.75, 0.5, 0.25. A negative length gives an empty clip, for which Play makes no
// source.
std::shared_ptr<const AudioClip> AudioClip::Tone(std::string name, float hertz, float seconds,
                                                 float volume) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  auto n = static_cast<size_t>(std::max(0.0f, seconds) * static_cast<float>(clip->sampleRate));
  clip->samples.resize(n);
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(clip->sampleRate);
    float fade = 1.0f - static_cast<float>(i) / static_cast<float>(n);
    float s = std::sin(2 * std::numbers::pi_v<float> * hertz * t) * volume * fade;
    // Clamped before the conversion, so a volume above 1 flattens the peaks instead of overflowing
    // 16 bits.
    clip->samples[i] = static_cast<int16_t>(std::clamp(s, -1.0f, 1.0f) * 32767);
  }
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Noise(std::string name, float seconds, float volume,
                                                  uint32_t seed) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  auto n = static_cast<size_t>(std::max(0.0f, seconds) * static_cast<float>(clip->sampleRate));
  clip->samples.resize(n);
  // Xorshift never leaves zero, so seed 0 is replaced; seeds 0 and 1 give the same burst.
  uint32_t x = seed ? seed : 1;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;  // xorshift: the same burst on every run
    x ^= x >> 17;
    x ^= x << 5;
    // Spreads the 32-bit value over -1 to 1: 0 would give -1, and 2147483648 gives about 0.
    float r = static_cast<float>(x) / 4294967295.0f * 2 - 1;
    float fade = 1.0f - static_cast<float>(i) / static_cast<float>(n);
    clip->samples[i] = static_cast<int16_t>(r * volume * fade * 32767);
  }
  return clip;
}

namespace {

// Keeps just the playing flag, so a caller that polls isPlaying sees its own Play and Stop take
// effect, while the time stays at 0.
class SilentVoice final : public VoiceSource {
 public:
  bool isPlaying() const override { return playing_; }
  float time() const override { return 0; }
  void SetTime(float) override {}
  void Play() override { playing_ = true; }
  void Stop() override { playing_ = false; }
  void SetVolume(float) override {}
  void SetData(std::span<const float>) override {}

 private:
  bool playing_ = false;
};

// A looping buffer of fixed length that the caller rewrites through SetData while the playhead
// runs round it. The source is relative to the listener and never given a position, so it is heard
// without direction.
class OpenAlVoice final : public VoiceSource {
 public:
  OpenAlVoice(int rate, int samples) : rate_(rate), pcm_(static_cast<size_t>(samples)) {
    alGenSources(1, &source_);
    alGenBuffers(1, &buffer_);
    alSourcei(source_, AL_LOOPING, AL_TRUE);
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    // Attaches the zeroed samples, so Play before the first SetData loops silence.
    Upload();
  }
  ~OpenAlVoice() override {
    // The source goes before its buffer, because OpenAL refuses to delete a buffer that is still
    // attached to a source.
    alSourceStop(source_);
    alDeleteSources(1, &source_);
    alDeleteBuffers(1, &buffer_);
  }
  bool isPlaying() const override {
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }
  float time() const override {
    ALfloat t = 0;
    alGetSourcef(source_, AL_SEC_OFFSET, &t);
    return t;
  }
  void SetTime(float seconds) override { alSourcef(source_, AL_SEC_OFFSET, seconds); }
  void Play() override { alSourcePlay(source_); }
  void Stop() override { alSourceStop(source_); }
  void SetVolume(float volume) override {
    alSourcef(source_, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
  }
  // Short input is padded with silence and long input is cut, so the length never changes and the
  // old playhead stays in range. With four samples, the input 1, -2 becomes 32767, -32767, 0, 0.
  void SetData(std::span<const float> samples) override {
    for (size_t i = 0; i < pcm_.size(); ++i)
      pcm_[i] = i < samples.size()
                    ? static_cast<int16_t>(std::clamp(samples[i], -1.0f, 1.0f) * 32767)
                    : int16_t{0};
    // A buffer in use cannot change: swap it under the playhead.
    bool playing = isPlaying();
    ALint offset = 0;
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    // Stopping loses the playhead, so the state and the offset have to be read before this.
    alSourceStop(source_);
    Upload();
    // An offset set on a stopped source takes effect at the next alSourcePlay, so it belongs
    // between the upload and the restart.
    alSourcei(source_, AL_SAMPLE_OFFSET, offset);
    if (playing) alSourcePlay(source_);
  }

 private:
  // Detaches the buffer first, since OpenAL does not refill one that is attached. A source's
  // buffer can be changed only while it is not playing or paused, so a caller must stop the source
  // first; in the constructor it has not started yet.
  void Upload() {
    alSourcei(source_, AL_BUFFER, 0);
    alBufferData(buffer_, AL_FORMAT_MONO16, pcm_.data(),
                 static_cast<ALsizei>(pcm_.size() * sizeof(int16_t)), rate_);
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_));
  }
  int rate_;
  std::vector<int16_t> pcm_;
  ALuint source_ = 0, buffer_ = 0;
};

// A source's range: full volume within lo, silent beyond hi. Map records
// are not checked: anything odd is a point source.
void ApplyDistances(ALuint source, float minDistance, float maxDistance, bool sourceModels) {
  // Keeps hi from falling below lo: 5 and 3 become 5 and 5, while a NaN minimum with a maximum of
  // 20 becomes 0 and 20.
  const float lo = std::isfinite(minDistance) && minDistance > 0 ? minDistance : 0;
  const float hi = std::isfinite(maxDistance) && maxDistance > lo ? maxDistance : lo;
  // A model set on a source counts only while AL_SOURCE_DISTANCE_MODEL is enabled, which the
  // OpenAlAudio constructor does under the same flag.
  if (sourceModels) alSourcei(source, AL_DISTANCE_MODEL, AL_LINEAR_DISTANCE_CLAMPED);
  alSourcef(source, AL_REFERENCE_DISTANCE, lo);
  alSourcef(source, AL_MAX_DISTANCE, hi);
}

// Plays nothing but keeps the time its pieces would take, so a feeder
// paces itself as with a device.
class SilentStream final : public AudioStream {
 public:
  // A rate below 1 becomes 1, since Queue divides by it.
  explicit SilentStream(int rate) : rate_(rate > 0 ? rate : 1) {}
  void Queue(std::span<const int16_t> samples) override {
    const double now = Now();
    // New samples follow what is still queued, or start now if that has run out. At rate 48000,
    // 24000 samples queued at second 10 last until 10.5; 24000 more at 10.2 move the end to 11,
    // and queuedSeconds then gives 0.8.
    playedUntil_ = std::max(playedUntil_, now) + static_cast<double>(samples.size()) / rate_;
  }
  float queuedSeconds() const override {
    return static_cast<float>(std::max(0.0, playedUntil_ - Now()));
  }
  void Clear() override { playedUntil_ = 0; }
  void SetPosition(Vector3) override {}
  void SetDistances(float, float) override {}
  void SetVolume(float) override {}

 private:
  static double Now() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is changed, which would stretch or empty
    // the queue.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
  int rate_;
  double playedUntil_ = 0;
};

// One source with a queue of buffers; played ones are filled again.
class OpenAlStream final : public AudioStream {
 public:
  OpenAlStream(int rate, bool sourceModels)
      : rate_(rate > 0 ? rate : 1), sourceModels_(sourceModels) {
    alGenSources(1, &source_);
    // Unlike OpenAlVoice, a stream stands in the world, so its position and distances take effect.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_FALSE);
  }
  ~OpenAlStream() override {
    alSourceStop(source_);
    // Setting no buffer on a stopped source releases its whole queue, without which the queued
    // buffers could not be deleted. Each buffer is in either queued_ or free_, so the two loops
    // delete each one once.
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    for (const Piece& p : queued_) alDeleteBuffers(1, &p.buffer);
    for (ALuint b : free_) alDeleteBuffers(1, &b);
  }
  void Queue(std::span<const int16_t> samples) override {
    if (samples.empty()) return;
    // Played buffers come off before the restart below, because alSourcePlay on a stopped source
    // begins at the front of its queue and would repeat them. It also lets this call refill one
    // instead of making another.
    Reclaim();
    ALuint b = 0;
    if (!free_.empty()) {
      b = free_.back();
      free_.pop_back();
    } else {
      alGenBuffers(1, &b);
    }
    alBufferData(b, AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(int16_t)), rate_);
    alSourceQueueBuffers(source_, 1, &b);
    // queued_ mirrors the source's own queue in the same order, and Reclaim relies on that.
    queued_.push_back({b, static_cast<int64_t>(samples.size())});
    // A source that ran dry stops: start it again.
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) alSourcePlay(source_);
  }
  float queuedSeconds() const override {
    int64_t left = 0;
    for (const Piece& p : queued_) left += p.samples;
    ALint processed = 0, offset = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    for (int i = 0; i < processed && i < static_cast<int>(queued_.size()); ++i)
      left -= queued_[static_cast<size_t>(i)].samples;
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    left -= offset;
    return static_cast<float>(std::max<int64_t>(0, left)) / static_cast<float>(rate_);
  }
  void Clear() override {
    // OpenAL counts all buffers of a stopped source as processed, so the Reclaim that follows
    // empties the queue and keeps the buffers for reuse.
    alSourceStop(source_);
    Reclaim();
  }
  // The z sign must match that in SetListenerPose, or sounds in front would be heard from behind.
  void SetPosition(Vector3 p) override { alSource3f(source_, AL_POSITION, p.x, p.y, -p.z); }
  void SetDistances(float minDistance, float maxDistance) override {
    ApplyDistances(source_, minDistance, maxDistance, sourceModels_);
  }
  void SetVolume(float volume) override {
    alSourcef(source_, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
  }

 private:
  struct Piece {
    ALuint buffer;
    int64_t samples;
  };
  // Takes the played buffers off the source for reuse.
  void Reclaim() {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !queued_.empty()) {
      ALuint b = 0;
      alSourceUnqueueBuffers(source_, 1, &b);
      // OpenAL hands back the oldest buffer first, so its record is the one at the front.
      queued_.pop_front();
      free_.push_back(b);
    }
  }
  int rate_;
  bool sourceModels_ = false;
  ALuint source_ = 0;
  std::deque<Piece> queued_;
  std::vector<ALuint> free_;
};

// Play still gives out distinct ids, but IsPlaying is false for all of them, so a caller waiting
// for a sound to end goes on at once.
class SilentAudio final : public AudioOutput {
 public:
  const char* backendName() const override { return "silent"; }
  void SetListenerVolume(float v) override { listenerVolume_ = std::clamp(v, 0.0f, 1.0f); }
  void SetListenerPose(Vector3, Vector3, Vector3) override {}
  int Play(const std::shared_ptr<const AudioClip>&, Vector3, bool, float, bool) override {
    return ++next_;
  }
  void Stop(int) override {}
  void SetVolume(int, float) override {}
  void SetPosition(int, Vector3) override {}
  void SetPitch(int, float) override {}
  void SetDistances(int, float, float) override {}
  std::unique_ptr<VoiceSource> CreateVoice(int, int) override {
    return std::make_unique<SilentVoice>();
  }
  std::unique_ptr<AudioStream> CreateStream(int rate) override {
    return std::make_unique<SilentStream>(rate);
  }
  bool IsPlaying(int) const override { return false; }
  void Update() override {}

 private:
  int next_ = 0;
};

class OpenAlAudio final : public AudioOutput {
 public:
  // Takes over the device and the context, which the destructor closes. The context must already
  // be current, as the constructor makes OpenAL calls.
  OpenAlAudio(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
    // A linear fade per source where the device allows it; elsewhere the
    // default falloff between the same two distances.
    sourceModels_ = alIsExtensionPresent("AL_EXT_source_distance_model") == AL_TRUE;
    if (sourceModels_) alEnable(AL_SOURCE_DISTANCE_MODEL);
  }
  ~OpenAlAudio() override {
    // Sources go before the buffers they use, and the context before its device, as OpenAL does
    // not close a device that still has a context.
    for (auto& [id, v] : voices_) alDeleteSources(1, &v.source);
    for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  const char* backendName() const override { return "OpenAL"; }
  void SetListenerVolume(float v) override {
    listenerVolume_ = std::clamp(v, 0.0f, 1.0f);
    // The listener's gain scales every source in the context, so voices and streams follow it too.
    alListenerf(AL_GAIN, listenerVolume_);
  }
  void SetListenerPose(Vector3 p, Vector3 f, Vector3 u) override {
    // OpenAL's space is right-handed: z turns round.
    alListener3f(AL_POSITION, p.x, p.y, -p.z);
    const ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
    alListenerfv(AL_ORIENTATION, orientation);
  }

  int Play(const std::shared_ptr<const AudioClip>& clip, Vector3 p, bool spatial, float volume,
           bool loop) override {
    // An empty clip, or a source that cannot be made, still uses up an id. That id is not in
    // voices_, so later calls with it do nothing and IsPlaying gives false.
    if (!clip || clip->samples.empty()) return ++next_;
    ALuint buffer = BufferFor(clip);
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return ++next_;
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // A sound that is not spatial sits at the origin relative to the listener and so moves along
    // with it.
    alSourcei(source, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
    if (spatial)
      alSource3f(source, AL_POSITION, p.x, p.y, -p.z);
    else
      alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcePlay(source);
    int id = ++next_;
    // Holding the clip here keeps Update from deleting a buffer that is still being played.
    voices_[id] = {source, clip};
    return id;
  }

  void Stop(int voice) override {
    auto it = voices_.find(voice);
    // An id that Update has already dropped ends here, so stopping a finished sound is harmless.
    if (it == voices_.end()) return;
    alSourceStop(it->second.source);
    alDeleteSources(1, &it->second.source);
    voices_.erase(it);
  }

  std::unique_ptr<VoiceSource> CreateVoice(int rate, int samples) override {
    return std::make_unique<OpenAlVoice>(rate, samples);
  }
  std::unique_ptr<AudioStream> CreateStream(int rate) override {
    return std::make_unique<OpenAlStream>(rate, sourceModels_);
  }

  void SetVolume(int voice, float volume) override {
    auto it = voices_.find(voice);
    if (it != voices_.end()) alSourcef(it->second.source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
  }

  void SetPosition(int voice, Vector3 p) override {
    auto it = voices_.find(voice);
    if (it != voices_.end()) alSource3f(it->second.source, AL_POSITION, p.x, p.y, -p.z);
  }

  void SetPitch(int voice, float pitch) override {
    auto it = voices_.find(voice);
    // NaN has to be caught here, because std::clamp would pass it through.
    if (it == voices_.end() || !std::isfinite(pitch)) return;
    alSourcef(it->second.source, AL_PITCH, std::clamp(pitch, kMinPitch, kMaxPitch));
  }

  void SetDistances(int voice, float minDistance, float maxDistance) override {
    auto it = voices_.find(voice);
    if (it != voices_.end())
      ApplyDistances(it->second.source, minDistance, maxDistance, sourceModels_);
  }

  bool IsPlaying(int voice) const override {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    ALint state = 0;
    alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }

  void Update() override {
    for (auto it = voices_.begin(); it != voices_.end();) {
      ALint state = 0;
      alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
      // A looping source does not stop by itself and stays until Stop. A dropped id does not come
      // to mean another sound, as next_ only counts up.
      if (state == AL_STOPPED) {
        alDeleteSources(1, &it->second.source);
        it = voices_.erase(it);
      } else {
        ++it;
      }
    }
    // Buffers of clips nobody holds any more go too.
    for (auto it = buffers_.begin(); it != buffers_.end();) {
      bool used = std::any_of(voices_.begin(), voices_.end(),
                              [&](const auto& v) { return v.second.clip.get() == it->first; });
      // Ended voices were dropped above, so a clip that only they held has expired by now and its
      // buffer goes in the same call.
      if (!used && it->second.clip.expired()) {
        alDeleteBuffers(1, &it->second.buffer);
        it = buffers_.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  struct Voice {
    ALuint source = 0;
    std::shared_ptr<const AudioClip> clip;
  };
  struct Buffer {
    // Weak, so that the cache does not keep a clip alive after its users let go.
    std::weak_ptr<const AudioClip> clip;
    ALuint buffer = 0;
  };

  ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers_.find(clip.get());
    // The key is a bare address, which a new clip may get after an old one is freed. Comparing the
    // locked pointer tells the two apart, so the new clip does not play the old one's samples.
    if (it != buffers_.end() && it->second.clip.lock() == clip) return it->second.buffer;
    if (it != buffers_.end()) {
      // No voice can still be using this buffer, since it would have kept the old clip alive and
      // its address taken.
      alDeleteBuffers(1, &it->second.buffer);
      buffers_.erase(it);
    }
    ALuint b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, AL_FORMAT_MONO16, clip->samples.data(),
                 static_cast<ALsizei>(clip->samples.size() * sizeof(int16_t)), clip->sampleRate);
    buffers_[clip.get()] = {clip, b};
    return b;
  }

  ALCdevice* device_;
  ALCcontext* context_;
  bool sourceModels_ = false;
  int next_ = 0;
  std::map<int, Voice> voices_;
  std::map<const AudioClip*, Buffer> buffers_;
};

}  // namespace

std::unique_ptr<AudioOutput> CreateSilentAudio() { return std::make_unique<SilentAudio>(); }

// Opens the default device and never returns null: each failure ends in the silent output, so
// callers need no check of their own.
std::unique_ptr<AudioOutput> OpenAudio() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    Log::Info("[AUDIO] No sound device; sounds are silent");
    return CreateSilentAudio();
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    // A context may exist and still fail to become current; it is then destroyed before its device
    // is closed.
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    Log::Info("[AUDIO] The sound device does not open; sounds are silent");
    return CreateSilentAudio();
  }
  return std::make_unique<OpenAlAudio>(device, context);
}

}  // namespace qw::engine
