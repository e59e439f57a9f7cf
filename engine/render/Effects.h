// The effect parts of the headless render description: a particle system
// (playing and emitting state, emission rate, the particles alive) and a
// light. Game code starts, stops and reads them; a window back end may draw
// them. Display-only, so a server strips them. Main thread only.
#pragma once

#include <algorithm>

#include "engine/core/PresentationComponent.h"
#include "engine/math/Color.h"
#include "engine/time/Time.h"

namespace qw::engine {

class ParticleSystem final : public PresentationComponent {
 public:
  float emissionRate = 10;  // particles a second while emitting
  float lifetime = 1;       // seconds a particle lives
  bool playOnAwake = true;

  void Play() {
    playing_ = true;
    emitting_ = true;
  }
  // Stops emitting; with clear, the particles alive go too and it stops.
  void Stop(bool clearParticles = false) {
    emitting_ = false;
    if (clearParticles) Clear();
    if (clearParticles || particleCount_ == 0) playing_ = false;
  }
  void Clear() { particleCount_ = 0; }
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return particleCount_; }
  // Advances by dt seconds: the emitted particles join, the old ones go; a
  // stopped system stops playing once its particles are gone.
  void Simulate(float dt) {
    if (!playing_) return;
    if (emitting_) carry_ += emissionRate * dt;
    int born = static_cast<int>(carry_);
    carry_ -= static_cast<float>(born);
    int cap = static_cast<int>(emissionRate * lifetime + 0.5f);
    particleCount_ = emitting_
                         ? std::min(particleCount_ + born, cap)
                         : std::max(0, particleCount_ - static_cast<int>(cap * dt / lifetime + 1));
    if (!emitting_ && particleCount_ == 0) playing_ = false;
  }

 protected:
  void Awake() override {
    if (playOnAwake) Play();
  }
  void Update() override { Simulate(Time::Get().deltaTime()); }

 private:
  bool playing_ = false, emitting_ = false;
  int particleCount_ = 0;
  float carry_ = 0;
};

class Light final : public PresentationComponent {
 public:
  Color color = Color::White();
  float intensity = 1;
  float range = 10;
};

}  // namespace qw::engine
