// Dear ImGui for one window: with the SDL2 and OpenGL3 back ends when the
// window has a context, else with no back end at all (the widgets are laid
// out each frame and nothing is drawn), so interface logic runs in tests.
// One Gui at a time; main thread only.
#pragma once

#include <memory>
#include <unordered_map>

#include "engine/gfx/Window.h"
#include "engine/render/Texture.h"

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

  // The picture as a texture the interface can draw (uploaded on first use,
  // dropped once the texture is gone); null when no Gui draws.
  static void* TextureId(const std::shared_ptr<const Texture>& texture);

 private:
  struct Uploaded {
    std::weak_ptr<const Texture> source;
    unsigned id = 0;
  };
  void Sweep();

  Window& window_;
  bool drawing_ = false;
  std::unordered_map<const Texture*, Uploaded> textures_;
};

}  // namespace qw::engine
