// What the builder's components read of the frame: the window's keys and
// pointer (a test's state without a window), the screen size, and whether
// the builder's interface is under the pointer. The builder's scene view
// fills it each frame. Main thread only.
#pragma once

#include "engine/gfx/Input.h"
#include "engine/math/Vector.h"
#include "engine/state/ProcessState.h"

namespace qw::builder {

// The layer of the handles, outlines, icons and debug lines: drawn by the
// overlay camera after the scene.
inline constexpr int kHandleLayer = 30;

struct BuilderFrame {
  static inline const engine::InputState*& input =
      engine::ProcessWide<const engine::InputState*>("BuilderFrame::input");
  static inline float width = 1280, height = 720;
  static inline bool& pointerOverInterface =
      engine::ProcessWide<bool>("BuilderFrame::pointerOverInterface");
  // A text field of the builder's interface has the keyboard.
  static inline bool& typing = engine::ProcessWide<bool>("BuilderFrame::typing");

  static bool Key(engine::Key k) { return input && input->GetKey(k); }
  static bool KeyDown(engine::Key k) { return input && input->GetKeyDown(k); }
  static bool Button(int b) { return input && input->GetMouseButton(b); }
  static bool ButtonDown(int b) { return input && input->GetMouseButtonDown(b); }
  static bool ButtonUp(int b) { return input && input->GetMouseButtonUp(b); }
  static bool Shift() { return Key(engine::Key::LeftShift) || Key(engine::Key::RightShift); }
  static bool Ctrl() { return Key(engine::Key::LeftCtrl) || Key(engine::Key::RightCtrl); }
  static bool Alt() { return Key(engine::Key::LeftAlt) || Key(engine::Key::RightAlt); }
  // The pointer in pixels from the bottom-left corner.
  static engine::Vector2 Pointer() {
    if (!input) return {};
    return {input->mousePosition().x, height - input->mousePosition().y};
  }
  // This frame's pointer motion, y up.
  static engine::Vector2 PointerDelta() {
    if (!input) return {};
    return {input->mouseDelta().x, -input->mouseDelta().y};
  }
  static float Wheel() { return input ? input->mouseScroll() : 0; }
};

}  // namespace qw::builder
