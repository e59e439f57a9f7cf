// Dear ImGui for one window: with the SDL2 and OpenGL3 back ends when the
// window has a context, else with no back end at all (the widgets are laid
// out each frame and nothing is drawn), so interface logic runs in tests.
// The window's pointer, button, wheel, key and text events are queued and
// fed to ImGui in order, one transition of each key or button a frame, so a
// press and release inside one frame is still seen (Dear ImGui 1.86 keeps
// only the state). One Gui at a time; main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/gfx/Window.h"
#include "engine/render/Texture.h"

namespace qw::engine {

// A font file and the code-point ranges taken from it (pairs of first and
// last, inclusive). A merged face adds its glyphs to the first face's;
// matchEm sizes it by its em square instead of its line height (faces whose
// line height leaves room for stacked marks look small otherwise), times
// scale.
struct FontFace {
  std::string file;
  std::vector<uint32_t> ranges;
  bool matchEm = false;
  float scale = 1;
};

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

  // Builds the fonts: every face merged into one font at each size (pixels).
  // False, with ImGui's built-in font kept, when the first face is missing;
  // a missing later face is skipped. Loading the same set again does
  // nothing.
  static bool LoadFonts(const std::vector<FontFace>& faces, const std::vector<float>& sizes);
  // The loaded font nearest the size (an ImFont*), or null before LoadFonts.
  static void* Font(float size);

 private:
  struct Uploaded {
    std::weak_ptr<const Texture> source;
    unsigned id = 0;
  };
  void Sweep();
  void Queue(const void* event);
  void FeedQueued();

  Window& window_;
  bool drawing_ = false;
  std::unordered_map<const Texture*, Uploaded> textures_;
  struct Event;
  std::deque<std::unique_ptr<Event>> queue_;
  float mouseX_ = -1, mouseY_ = -1;
  bool havePointer_ = false;
  bool mouseDown_[3] = {};
  std::string fontKey_;
  std::vector<std::pair<float, void*>> fonts_;
  bool fontsDirty_ = false;
};

}  // namespace qw::engine
