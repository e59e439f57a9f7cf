/*
 * Each component here owns a box on the canvas that it builds in Build and removes in OnDestroy,
 * since the box hangs under the canvas and not under the component's object. Build must run before
 * Initialize or UpdateCounter, which lead to writes through the element pointers. Times come from
 * the unscaled clock.
 */
#include "client/interface/Indicators.h"

#include <algorithm>
#include <cmath>

#include "client/ClManager.h"
#include "engine/core/Scene.h"
#include "engine/time/Time.h"
#include "foundation/Util.h"

namespace qw {

namespace {

// With heights of 34 at y 12, 54 and 96 the three boxes stack with gaps of 8.
ui::Element* Box(ui::Element& parent, const char* name, float y, float width) {
  auto* e = parent.Add<ui::Element>(name);
  e->layer = ui::layers::Hud;
  e->anchorMin = e->anchorMax = {0.5f, 0};
  e->pivot = {0.5f, 0};
  e->anchoredPosition = {0, y};
  e->sizeDelta = {width, 34};
  e->background = {0.05f, 0.06f, 0.08f, 0.8f};
  return e;
}

double Now() { return engine::Time::Get().unscaledTime(); }

}  // namespace

void TimerDisplay::Build(ui::Element& parent) {
  root = Box(parent, "Timer", 12, 110);
  timerText = root->Add<ui::Label>("Text");
  timerText->SetStretch(6);
  timerText->centered = true;
}

void TimerDisplay::Initialize(float seconds) {
  timeOut = Now() + seconds;
  StartRoutine(Run());
}

engine::Routine TimerDisplay::Run() {
  while (true) {
    const double t = Now();
    if (t >= timeOut) {
      gameObject()->scene()->Destroy(gameObject());
      co_return;
    }
    // Rounded up, so 2.3 s left reads as 3 and zero is not shown before the end.
    timerText->SetText(Util::TimeStringFromSeconds(std::ceil(timeOut - t)));
    // Waits in real time to match Now(); a scaled wait would drift from the deadline.
    co_await engine::WaitRealtime{1};
  }
}

void TimerDisplay::OnDestroy() {
  if (root) root->Destroy();
  root = nullptr;
}

void ProgressBar::Build(ui::Element& parent) {
  root = Box(parent, "ProgressBar", 54, 300);
  auto* track = root->Add<ui::Image>("Track", ui::Color{0.2f, 0.22f, 0.26f, 1});
  track->SetStretch(8);
  bar = track->Add<ui::Image>("Bar", ui::Color{0.95f, 0.75f, 0.2f, 1});
  bar->SetStretch();
  bar->scale = {0, 1};
}

void ProgressBar::Initialize(float seconds) {
  duration = seconds;
  startTime = Now();
}

// Started at 10 with a duration of 4, a now of 11 gives 0.25; times outside the span clamp to 0 or
// 1.
float ProgressBar::Fraction(double now) const {
  if (duration <= 0) return 1;  // no span to divide by: done
  return static_cast<float>(std::clamp((now - startTime) / duration, 0.0, 1.0));
}

void ProgressBar::Update() {
  if (bar) bar->scale = {Fraction(Now()), 1};
}

void ProgressBar::OnDestroy() {
  if (root) root->Destroy();
  root = nullptr;
}

void CounterDisplay::Build(ui::Element& parent) {
  root = Box(parent, "Counter", 96, 80);
  counterText = root->Add<ui::Label>("Text");
  counterText->SetStretch(6);
  counterText->centered = true;
  sound = engine::AudioClip::Tone("Counter", 880, 0.08f);
}

// A count of 0 or less blanks the text but still plays the sound.
void CounterDisplay::UpdateCounter(int count) {
  counterText->SetText(count > 0 ? std::to_string(count) : "");
  ++plays;
  if (engine::AudioOutput* audio = ClManager::platform().audio)
    audio->Play(sound, {}, false, 1, false);
}

void CounterDisplay::OnDestroy() {
  if (root) root->Destroy();
  root = nullptr;
}

}  // namespace qw
