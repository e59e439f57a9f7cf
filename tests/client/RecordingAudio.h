// A sound back end that records what it is asked to play, for client tests.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/Audio.h"

namespace qw::test {

// Sounds started, by clip name and place, with their settings.
struct RecordingAudio final : engine::AudioOutput {
  struct Played {
    std::string clip;
    engine::Vector3 position;
    float volume = 0;
    bool loop = false;
  };
  // Voice n is played[n - 1] (numbers restart when a test clears the list).
  std::vector<Played> played;
  // Voices still sounding (all of them, until a test lets one end).
  std::set<int> sounding;
  std::vector<int> stopped;
  std::map<int, float> volumes;
  std::map<int, engine::Vector3> positions;
  std::map<int, float> pitches;
  std::map<int, std::pair<float, float>> distances;  // min, max

  const char* backendName() const override { return "recording"; }
  void SetListenerVolume(float v) override { listenerVolume_ = v; }
  void SetListenerPose(engine::Vector3, engine::Vector3, engine::Vector3) override {}
  int Play(const std::shared_ptr<const engine::AudioClip>& clip, engine::Vector3 at, bool,
           float volume, bool loop) override {
    played.push_back({clip ? clip->name : "", at, volume, loop});
    sounding.insert(static_cast<int>(played.size()));
    return static_cast<int>(played.size());
  }
  void Stop(int voice) override {
    stopped.push_back(voice);
    sounding.erase(voice);
  }
  void SetVolume(int voice, float v) override { volumes[voice] = v; }
  void SetPosition(int voice, engine::Vector3 at) override { positions[voice] = at; }
  void SetPitch(int voice, float pitch) override { pitches[voice] = pitch; }
  void SetDistances(int voice, float min, float max) override { distances[voice] = {min, max}; }
  bool IsPlaying(int voice) const override { return sounding.count(voice) > 0; }
  // Where each sound of that clip played.
  std::vector<engine::Vector3> Of(const std::string& clip) const {
    std::vector<engine::Vector3> out;
    for (const Played& p : played)
      if (p.clip == clip) out.push_back(p.position);
    return out;
  }
  // Every clip played, in order, for a failure's message.
  std::string Clips() const {
    std::string out;
    for (const Played& p : played) out += p.clip + "; ";
    return out;
  }
  std::unique_ptr<engine::VoiceSource> CreateVoice(int, int) override { return nullptr; }
  // What each stream made here was fed and set to; it outlives the stream.
  struct StreamRecord {
    int rate = 0;
    int64_t samples = 0;
    engine::Vector3 position;
    float volume = 1, minDistance = 0, maxDistance = 0;
    bool open = true;
  };
  std::vector<std::shared_ptr<StreamRecord>> streams;
  std::unique_ptr<engine::AudioStream> CreateStream(int rate) override {
    struct Stream final : engine::AudioStream {
      std::shared_ptr<StreamRecord> r;
      ~Stream() override { r->open = false; }
      void Queue(std::span<const int16_t> s) override {
        r->samples += static_cast<int64_t>(s.size());
      }
      float queuedSeconds() const override { return 0; }
      void Clear() override {}
      void SetPosition(engine::Vector3 p) override { r->position = p; }
      void SetDistances(float lo, float hi) override {
        r->minDistance = lo;
        r->maxDistance = hi;
      }
      void SetVolume(float v) override { r->volume = v; }
    };
    auto s = std::make_unique<Stream>();
    s->r = std::make_shared<StreamRecord>();
    s->r->rate = rate;
    streams.push_back(s->r);
    return s;
  }
  void Update() override {}
};

}  // namespace qw::test
