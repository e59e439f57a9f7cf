#include "engine/gfx/Input.h"

namespace qw::engine {

void InputState::BeginFrame() {
  pressed_.fill(false);
  released_.fill(false);
  mousePressed_.fill(false);
  mouseReleased_.fill(false);
  mouseDelta_ = {};
  scroll_ = 0;
  text_.clear();
  focusChange_ = -1;
}

void InputState::ReleaseAll() {
  const int focus = focusChange_;
  BeginFrame();
  focusChange_ = focus;
  held_.fill(false);
  mouseHeld_.fill(false);
}

void InputState::SetKey(Key key, bool down) {
  int k = static_cast<int>(key);
  if (k <= 0 || k >= kKeyCount) return;
  anyKeyboard_ = true;
  if (down && !held_[k]) pressed_[k] = true;
  if (!down && held_[k]) released_[k] = true;
  held_[k] = down;
}

void InputState::SetMouseButton(int b, bool down) {
  if (b <= 0 || b >= kMouseButtonCount) return;
  if (down && !mouseHeld_[b]) mousePressed_[b] = true;
  if (!down && mouseHeld_[b]) mouseReleased_[b] = true;
  mouseHeld_[b] = down;
}

void InputState::MoveMouse(Vector2 position, Vector2 delta) {
  mousePosition_ = position;
  mouseDelta_ += delta;
}

}  // namespace qw::engine
