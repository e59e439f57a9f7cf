// Dear ImGui for one window: with the SDL2 and OpenGL3 back ends when the
// window has a context, else with no back end at all (the widgets are laid
// out each frame and nothing is drawn), so interface logic runs in tests.
// One Gui at a time; main thread only.
#pragma once

#include "engine/gfx/Window.h"

namespace qw::engine {

class Gui {
 public:
  explicit Gui(Window& window);
  ~Gui();
  Gui(const Gui&) = delete;
  Gui& operator=(const Gui&) = delete;

  // Starts a frame of widgets; seconds is the time since the last one.
  void NewFrame(float seconds);
  // Ends the frame and draws it over what the renderer drew.
  void Render();
  bool drawing() const { return drawing_; }

 private:
  Window& window_;
  bool drawing_ = false;
};

}  // namespace qw::engine
