// The on-screen indicators a server drives: a countdown timer, the local
// player's progress bar and a counter. Each is one object under the
// interface's; the interface manager holds at most one of each. Main
// thread only.
#pragma once

#include "client/interface/ui/Canvas.h"
#include "engine/audio/Audio.h"
#include "engine/core/Component.h"

namespace qw {

class TimerDisplay : public engine::Component {
 public:
  ui::Element* root = nullptr;
  ui::Label* timerText = nullptr;
  double timeOut = 0;  // engine time at which it ends
  void Build(ui::Element& parent);
  void Initialize(float seconds);

 protected:
  void OnDestroy() override;
  engine::Routine Run();
};

class ProgressBar : public engine::Component {
 public:
  ui::Element* root = nullptr;
  ui::Image* bar = nullptr;
  double startTime = 0;
  float duration = 0;
  void Build(ui::Element& parent);
  void Initialize(float seconds);
  // The bar's horizontal scale; a duration of 0 or less is a full bar.
  float Fraction(double now) const;

 protected:
  void Update() override;
  void OnDestroy() override;
};

class CounterDisplay : public engine::Component {
 public:
  ui::Element* root = nullptr;
  ui::Label* counterText = nullptr;
  std::shared_ptr<const engine::AudioClip> sound;
  int plays = 0;  // how often the sound played
  void Build(ui::Element& parent);
  void UpdateCounter(int count);

 protected:
  void OnDestroy() override;
};

}  // namespace qw
