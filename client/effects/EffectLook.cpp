#include "client/effects/EffectLook.h"

#include <functional>
#include <map>

#include "client/ClManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/render/Effects.h"
#include "engine/render/Renderer.h"

namespace qw {

namespace {

struct Sound {
  bool tone;
  float hertz, seconds, volume;
};

// Every clip a template's sound source may name; any other name gets a
// short burst.
const std::map<std::string, Sound, std::less<>>& Sounds() {
  static const std::map<std::string, Sound, std::less<>> sounds = {
      {"Melee Hit", {false, 0, 0.1f, 0.4f}},
      {"Boom Big", {false, 0, 1.4f, 0.9f}},
      {"Boom Small", {false, 0, 0.7f, 0.7f}},
      {"Debris", {false, 0, 0.06f, 0.25f}},
      {"Shield Hit", {true, 1400, 0.12f, 0.3f}},
      {"Muzzle Flash", {false, 0, 0.18f, 0.6f}},
      // Items' and mounts' own sounds.
      {"Gunshot", {false, 0, 0.15f, 0.7f}},
      {"Suppressed Shot", {false, 0, 0.08f, 0.2f}},
      {"Reload", {true, 520, 0.25f, 0.3f}},
      {"Cannon Shot", {false, 0, 0.3f, 0.8f}},
      {"Horn", {true, 420, 0.6f, 0.6f}},
      // An emergency vehicle's siren, looped while its lights are on.
      {"Siren", {true, 880, 0.4f, 0.6f}},
      // A placed fountain's murmur.
      {"Fountain", {false, 0, 1.2f, 0.2f}},
      // A vehicle's engine: a low tone that fades each loop, so it pulses
      // like firing cylinders, faster as the pitch rises.
      {"Engine", {true, 70, 0.1f, 0.5f}},
      // Vehicles' skids, by the ground's tag.
      {"Skid", {false, 0, 0.6f, 0.3f}},
      {"GrassSkid", {false, 0, 0.6f, 0.2f}},
      // Bodies' collision sounds.
      {"Crash", {false, 0, 0.4f, 0.8f}},
      {"Crash Heavy", {false, 0, 0.7f, 0.9f}},
      {"Thud", {true, 90, 0.15f, 0.7f}},
  };
  return sounds;
}

}  // namespace

std::shared_ptr<const engine::AudioClip> EffectLook::Clip(const std::string& name) {
  static std::map<std::string, std::shared_ptr<const engine::AudioClip>, std::less<>> made;
  if (auto it = made.find(name); it != made.end()) return it->second;
  Sound s{false, 0, 0.1f, 0.3f};
  if (auto it = Sounds().find(name); it != Sounds().end()) s = it->second;
  auto seed = static_cast<uint32_t>(std::hash<std::string>{}(name) | 1u);
  auto clip = s.tone ? engine::AudioClip::Tone(name, s.hertz, s.seconds, s.volume)
                     : engine::AudioClip::Noise(name, s.seconds, s.volume, seed);
  made.emplace(name, clip);
  return clip;
}

void EffectLook::Update() {
  engine::GameObject* o = gameObject();
  if (auto* particles = o->GetComponent<engine::ParticleSystem>())
    if (auto* shape = o->GetComponent<engine::MeshRenderer>();
        shape && shape->enabled() != particles->isPlaying())
      shape->SetEnabled(particles->isPlaying());
  auto* source = o->GetComponent<engine::AudioSource>();
  if (!source) return;
  if (!source->enabled()) {
    played_ = false;
    return;
  }
  if (played_) return;
  played_ = true;
  voice_ = PlayThrough(*source, source->clip, source->volume, source->loop);
}

int EffectLook::PlayThrough(const engine::AudioSource& source, const std::string& clip,
                            float volume, bool loop) {
  engine::AudioOutput* out = ClManager::platform().audio;
  if (!out || clip.empty()) return 0;
  const int voice = out->Play(Clip(clip), source.transform()->position(), true, volume, loop);
  out->SetDistances(voice, source.minDistance, source.maxDistance);
  return voice;
}

}  // namespace qw
