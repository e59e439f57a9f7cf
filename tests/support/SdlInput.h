// Real input for a test's window: SDL events pushed into the queue the
// program's frame reads, in window pixels (y runs down from the top).
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/math/Vector.h"

namespace qw::test::sdl {

inline void Push(SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

inline void MoveTo(engine::Vector2 at, engine::Vector2 rel = {}) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = static_cast<int>(at.x);
  e.motion.y = static_cast<int>(at.y);
  e.motion.xrel = static_cast<int>(rel.x);
  e.motion.yrel = static_cast<int>(rel.y);
  Push(e);
}

inline void Button(engine::Vector2 at, bool down, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = static_cast<int>(at.x);
  e.button.y = static_cast<int>(at.y);
  Push(e);
}

inline void Key(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  Push(e);
}

}  // namespace qw::test::sdl
