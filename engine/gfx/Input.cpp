/*
 * Turns raw key, button and motion reports into per-frame input state, and key and button numbers
 * into names. The setters compare each report with the held state to record presses and releases,
 * which last until BeginFrame clears them. BeginFrame therefore has to run before a new frame's
 * events are fed in.
 */
#include "engine/gfx/Input.h"

namespace qw::engine {

namespace {

// By key number (Key).
constexpr std::string_view kKeyNames[kKeyCount] = {
    "None",
    "Space",
    "Enter",
    "Tab",
    "Backquote",
    "Quote",
    "Semicolon",
    "Comma",
    "Period",
    "Slash",
    "Backslash",
    "LeftBracket",
    "RightBracket",
    "Minus",
    "Equals",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "Digit1",
    "Digit2",
    "Digit3",
    "Digit4",
    "Digit5",
    "Digit6",
    "Digit7",
    "Digit8",
    "Digit9",
    "Digit0",
    "LeftShift",
    "RightShift",
    "LeftAlt",
    "RightAlt",
    "LeftCtrl",
    "RightCtrl",
    "LeftMeta",
    "RightMeta",
    "ContextMenu",
    "Escape",
    "LeftArrow",
    "RightArrow",
    "UpArrow",
    "DownArrow",
    "Backspace",
    "PageDown",
    "PageUp",
    "Home",
    "End",
    "Insert",
    "Delete",
    "CapsLock",
    "NumLock",
    "PrintScreen",
    "ScrollLock",
    "Pause",
    "NumpadEnter",
    "NumpadDivide",
    "NumpadMultiply",
    "NumpadPlus",
    "NumpadMinus",
    "NumpadPeriod",
    "NumpadEquals",
    "Numpad0",
    "Numpad1",
    "Numpad2",
    "Numpad3",
    "Numpad4",
    "Numpad5",
    "Numpad6",
    "Numpad7",
    "Numpad8",
    "Numpad9",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "F11",
    "F12",
};

}  // namespace

std::string_view KeyName(int key) {
  // Number 0 and numbers outside the table share the first entry, so the index stays in range.
  return key > 0 && key < kKeyCount ? kKeyNames[key] : kKeyNames[0];
}

std::string_view MouseButtonName(int button) {
  switch (button) {
    case 1:
      return "Left";
    case 2:
      return "Right";
    case 3:
      return "Middle";
    default:
      return "None";
  }
}

// Held keys and buttons, the pointer position, the quit request and anyKeyboard_ carry over.
void InputState::BeginFrame() {
  pressed_.fill(false);
  released_.fill(false);
  mousePressed_.fill(false);
  mouseReleased_.fill(false);
  mouseDelta_ = {};
  scroll_ = 0;
  text_.clear();
  fingers_.clear();
  focusChange_ = -1;
}

void InputState::ReleaseAll() {
  // BeginFrame would reset the focus change and the touches, so both are set aside and put back.
  const int focus = focusChange_;
  // A lifted finger must still reach the touch controls, or a held button
  // would stay on.
  std::vector<FingerEvent> fingers = std::move(fingers_);
  BeginFrame();
  focusChange_ = focus;
  fingers_ = std::move(fingers);
  // Clearing the held state directly records no release, and a late key-up then finds nothing held
  // and records none either.
  held_.fill(false);
  mouseHeld_.fill(false);
}

void InputState::SetKey(Key key, bool down) {
  int k = static_cast<int>(key);
  if (k <= 0 || k >= kKeyCount) return;
  anyKeyboard_ = true;
  // Only a change counts, so key repeats add no press. Down and up within one frame leave both
  // pressed_ and released_ set while held_ is false.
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
  // Motions add up while the position keeps the last report: deltas (3, 0) and (2, 1) make (5, 1).
  mouseDelta_ += delta;
}

}  // namespace qw::engine
