// Keyboard and mouse state for one frame. The window back end feeds it from
// the platform's events; tests and the headless back end set it directly.
// Key numbers are the stored-preference numbering of the input bindings, so
// they must never be renumbered. Main thread only.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"

namespace qw::engine {

enum class Key : int {
  None = 0,
  Space = 1,
  Enter = 2,
  Tab = 3,
  Backquote = 4,
  Quote = 5,
  Semicolon = 6,
  Comma = 7,
  Period = 8,
  Slash = 9,
  Backslash = 10,
  LeftBracket = 11,
  RightBracket = 12,
  Minus = 13,
  Equals = 14,
  A = 15,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,  // to 40
  Digit1 = 41,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Digit0,  // to 50
  LeftShift = 51,
  RightShift = 52,
  LeftAlt = 53,
  RightAlt = 54,
  LeftCtrl = 55,
  RightCtrl = 56,
  LeftMeta = 57,
  RightMeta = 58,
  ContextMenu = 59,
  Escape = 60,
  LeftArrow = 61,
  RightArrow = 62,
  UpArrow = 63,
  DownArrow = 64,
  Backspace = 65,
  PageDown = 66,
  PageUp = 67,
  Home = 68,
  End = 69,
  Insert = 70,
  Delete = 71,
  CapsLock = 72,
  NumLock = 73,
  PrintScreen = 74,
  ScrollLock = 75,
  Pause = 76,
  NumpadEnter = 77,
  NumpadDivide = 78,
  NumpadMultiply = 79,
  NumpadPlus = 80,
  NumpadMinus = 81,
  NumpadPeriod = 82,
  NumpadEquals = 83,
  Numpad0 = 84,
  Numpad1,
  Numpad2,
  Numpad3,
  Numpad4,
  Numpad5,
  Numpad6,
  Numpad7,
  Numpad8,
  Numpad9,
  F1 = 94,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,  // to 105
};

inline constexpr int kKeyCount = 106;
// Mouse buttons by number: 1 left, 2 right, 3 middle.
inline constexpr int kMouseButtonCount = 4;

// The key's name as the enumeration spells it ("W", "LeftShift",
// "Digit1"); "None" for 0 and for a number outside the enumeration.
std::string_view KeyName(int key);
// "Left", "Right", "Middle"; "None" for any other number.
std::string_view MouseButtonName(int button);

// One touch of a finger this frame: where (window pixels from the top left)
// and which finger (stable from its down to its up).
struct FingerEvent {
  enum class Phase { Down, Move, Up };
  Phase phase = Phase::Down;
  int64_t finger = 0;
  Vector2 position;
};

class InputState {
 public:
  // Forgets this frame's presses, releases, motion and text; held keys stay.
  void BeginFrame();

  void SetKey(Key key, bool down);
  void SetMouseButton(int button, bool down);
  void MoveMouse(Vector2 position, Vector2 delta);
  // The wheel's vertical turn (positive away from the user), summed over the frame.
  void Scroll(float amount) { scroll_ += amount; }
  void AddText(const std::string& utf8) { text_ += utf8; }
  void AddFinger(const FingerEvent& e) { fingers_.push_back(e); }
  void RequestQuit() { quitRequested_ = true; }
  // The window gained or lost the focus in this frame (the last change).
  void SetFocus(bool focused) { focusChange_ = focused ? 1 : 0; }
  // Releases every key and button without a release event and forgets this
  // frame's presses and motion, so nothing stays held (a lost focus hides
  // the releases).
  void ReleaseAll();

  bool GetKey(Key key) const { return Slot(held_, static_cast<int>(key)); }
  bool GetKeyDown(Key key) const { return Slot(pressed_, static_cast<int>(key)); }
  bool GetKeyUp(Key key) const { return Slot(released_, static_cast<int>(key)); }
  bool GetMouseButton(int b) const { return MouseSlot(mouseHeld_, b); }
  bool GetMouseButtonDown(int b) const { return MouseSlot(mousePressed_, b); }
  bool GetMouseButtonUp(int b) const { return MouseSlot(mouseReleased_, b); }
  bool anyKeyboard() const { return anyKeyboard_; }
  Vector2 mousePosition() const { return mousePosition_; }
  Vector2 mouseDelta() const { return mouseDelta_; }
  float mouseScroll() const { return scroll_; }
  const std::string& text() const { return text_; }
  // This frame's touches in the order they came.
  const std::vector<FingerEvent>& fingers() const { return fingers_; }
  bool quitRequested() const { return quitRequested_; }
  // -1: no focus change this frame, else 1 gained, 0 lost.
  int focusChange() const { return focusChange_; }

 private:
  static bool Slot(const std::array<bool, kKeyCount>& a, int k) {
    return k > 0 && k < kKeyCount && a[k];
  }
  static bool MouseSlot(const std::array<bool, kMouseButtonCount>& a, int b) {
    return b > 0 && b < kMouseButtonCount && a[b];
  }

  std::array<bool, kKeyCount> held_{}, pressed_{}, released_{};
  std::array<bool, kMouseButtonCount> mouseHeld_{}, mousePressed_{}, mouseReleased_{};
  Vector2 mousePosition_, mouseDelta_;
  float scroll_ = 0;
  std::string text_;
  std::vector<FingerEvent> fingers_;
  bool quitRequested_ = false;
  bool anyKeyboard_ = false;
  int focusChange_ = -1;
};

}  // namespace qw::engine
