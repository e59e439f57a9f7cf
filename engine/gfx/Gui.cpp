/*
 * Runs Dear ImGui's frame cycle for a window and keeps what it draws from: queued input, font data
 * and uploaded pictures. The constructor hooks Queue into the window, NewFrame drains that queue
 * through FeedQueued before ImGui starts its own frame, and Render issues the draw lists. The
 * static calls reach the live Gui through the file's current pointer and give null or false
 * without one. LoadFonts rebuilds the atlas in memory; the next NewFrame uploads it.
 */
#include "engine/gfx/Gui.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "backends/imgui_impl_opengl3.h"
#include "backends/imgui_impl_sdl.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace qw::engine {

// Defined here so that the header needs no SDL types.
struct Gui::Event {
  SDL_Event e;
};

namespace {
Gui* current = nullptr;  // one Gui at a time

// Font files and glyph ranges the atlas points at until it is rebuilt.
struct FontStore {
  std::vector<std::vector<unsigned char>> files;
  std::vector<std::vector<ImWchar>> ranges;
};
FontStore& Store() {
  static FontStore store;
  return store;
}

// A file that can't be opened gives an empty vector, which LoadFonts takes as a missing face.
std::vector<unsigned char> ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Line height over em square of a font file (1 when unreadable).
float LineOverEm(const std::vector<unsigned char>& data) {
  stbtt_fontinfo info;
  if (data.empty() ||
      !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)))
    return 1;
  // Both are scales to one pixel, so h is 1 / line height and em is 1 / em square in font units. A
  // line of 1200 units on an em of 1000 gives (1/1000) / (1/1200) = 1.2.
  const float h = stbtt_ScaleForPixelHeight(&info, 1),
              em = stbtt_ScaleForMappingEmToPixels(&info, 1);
  return h > 0 ? em / h : 1;
}

// SDL numbers the middle button before the right, ImGui the right before the middle. -1 marks
// buttons the interface ignores.
int ButtonIndex(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}
}  // namespace

Gui::Gui(Window& window) : window_(window) {
  current = this;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini beside the program
  io.LogFilename = nullptr;
  if (window.hasGraphics()) {
    drawing_ = ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window.nativeWindow()),
                                            window.glContext()) &&
               ImGui_ImplOpenGL3_Init("#version 330 core");
    if (drawing_) window.eventHook = [this](const void* e) { Queue(e); };
  }
  if (!drawing_) {
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Asking for the pixels builds the atlas, which ImGui::NewFrame needs and no back end does
    // here.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
}

Gui::~Gui() {
  // Leaves the pointer alone if a later Gui has taken it over.
  if (current == this) current = nullptr;
  window_.eventHook = nullptr;
  if (drawing_) {
    // The GL names and back ends must go while the GL and ImGui contexts still exist, so the
    // window has to outlive the Gui.
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
  }
  ImGui::DestroyContext();
}

void Gui::Queue(const void* event) {
  const auto* e = static_cast<const SDL_Event*>(event);
  switch (e->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_MOUSEMOTION:
      // Stores a copy, since the event is read only at the next NewFrame.
      queue_.push_back(std::make_unique<Event>(Event{*e}));
      break;
    default:
      ImGui_ImplSDL2_ProcessEvent(e);
  }
}

// Applies events in order until one would change a key or button a second time this frame; that
// event and those behind it stay queued. Must run after the SDL back end's NewFrame and before
// ImGui::NewFrame, so that the pointer and button values written here are the ones ImGui reads.
void Gui::FeedQueued() {
  ImGuiIO& io = ImGui::GetIO();
  bool keySeen[512] = {};
  bool buttonSeen[3] = {};
  while (!queue_.empty()) {
    const SDL_Event& e = queue_.front()->e;
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
      const int sc = e.key.keysym.scancode;
      const bool down = e.type == SDL_KEYDOWN;
      // A key repeat doesn't change the state, so it is dropped without using up the key's one
      // transition.
      if (sc >= 0 && sc < 512 && io.KeysDown[sc] != down) {
        if (keySeen[sc]) break;  // its next transition is the next frame's
        keySeen[sc] = true;
        io.KeysDown[sc] = down;
      }
    } else if (e.type == SDL_TEXTINPUT) {
      io.AddInputCharactersUTF8(e.text.text);
    } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
      const int b = ButtonIndex(e.button.button);
      if (b >= 0) {
        // Leaves before the position below is taken, so the waiting click keeps its own place.
        // Down and up in one frame: the down is applied now, the up next frame.
        if (buttonSeen[b]) break;
        buttonSeen[b] = true;
        mouseDown_[b] = e.type == SDL_MOUSEBUTTONDOWN;
      }
      mouseX_ = static_cast<float>(e.button.x);
      mouseY_ = static_cast<float>(e.button.y);
      havePointer_ = true;
    } else if (e.type == SDL_MOUSEWHEEL) {
      io.MouseWheel += static_cast<float>(e.wheel.y);
      io.MouseWheelH += static_cast<float>(e.wheel.x);
    } else if (e.type == SDL_MOUSEMOTION) {
      mouseX_ = static_cast<float>(e.motion.x);
      mouseY_ = static_cast<float>(e.motion.y);
      havePointer_ = true;
    }
    queue_.pop_front();
  }
  auto held = [&io](SDL_Scancode a, SDL_Scancode b) { return io.KeysDown[a] || io.KeysDown[b]; };
  io.KeyShift = held(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT);
  io.KeyCtrl = held(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL);
  io.KeyAlt = held(SDL_SCANCODE_LALT, SDL_SCANCODE_RALT);
  io.KeySuper = held(SDL_SCANCODE_LGUI, SDL_SCANCODE_RGUI);
  for (int b = 0; b < 3; ++b) io.MouseDown[b] = mouseDown_[b];
  // A captured pointer (play) is nowhere over the interface.
  if (window_.pointerCaptured())
    io.MousePos = {-FLT_MAX, -FLT_MAX};
  else if (havePointer_)
    io.MousePos = {mouseX_, mouseY_};
}

bool Gui::LoadFonts(const std::vector<FontFace>& faces, const std::vector<float>& sizes) {
  Gui* g = current;
  if (!g || faces.empty() || sizes.empty()) return false;
  std::string key;
  for (const FontFace& f : faces) key += f.file + "|" + std::to_string(f.scale) + "|";
  for (float s : sizes) key += std::to_string(s) + ",";
  if (key == g->fontKey_) return !g->fonts_.empty();
  FontStore fresh;
  for (const FontFace& f : faces) fresh.files.push_back(ReadAll(f.file));
  // Checked before the atlas is cleared, so a failed load leaves the present fonts usable.
  if (fresh.files.front().empty()) return false;
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  g->fonts_.clear();
  const float baseLine = LineOverEm(fresh.files.front());
  for (const FontFace& f : faces) {
    std::vector<ImWchar> r;
    // Limits code points to 16 bits: a range 0x20 to 0x1FFFF ends at 0xFFFF. The 0 added after the
    // loop ends the list for ImGui.
    for (uint32_t c : f.ranges) r.push_back(static_cast<ImWchar>(std::min<uint32_t>(c, 0xFFFF)));
    r.push_back(0);
    fresh.ranges.push_back(std::move(r));
  }
  for (float size : sizes) {
    ImFont* font = nullptr;
    for (size_t i = 0; i < faces.size(); ++i) {
      std::vector<unsigned char>& data = fresh.files[i];
      if (data.empty()) continue;
      ImFontConfig cfg;
      // The bytes belong to the FontStore; the atlas must not free them.
      cfg.FontDataOwnedByAtlas = false;
      // Faces after the first merge into the font just added, so the first must come first at each
      // size.
      cfg.MergeMode = i > 0;
      cfg.OversampleH = 2;
      // ImGui takes the line height in pixels. With matchEm, size / baseLine is the first face's
      // em: size 18 at 1.2 gives 15, and a face with ratio 1.6 then needs 15 * 1.6 = 24.
      float px = size * faces[i].scale;
      // Same em square as the first face: its line height is its own.
      if (faces[i].matchEm) px = size / baseLine * LineOverEm(data) * faces[i].scale;
      ImFont* made = io.Fonts->AddFontFromMemoryTTF(data.data(), static_cast<int>(data.size()), px,
                                                    &cfg, fresh.ranges[i].data());
      if (i == 0) font = made;
    }
    if (font) g->fonts_.emplace_back(size, font);
  }
  io.Fonts->Build();
  // Moving the vectors keeps their heap buffers, so the atlas's pointers stay valid. The previous
  // buffers are freed only here, after Clear has dropped the atlas's use of them.
  Store() = std::move(fresh);
  g->fontKey_ = key;
  g->fontsDirty_ = g->drawing_;
  // Clear destroyed the former fonts, so the default is set anew, to the loaded size nearest 16.
  if (void* f = Font(16)) io.FontDefault = static_cast<ImFont*>(f);
  return !g->fonts_.empty();
}

void* Gui::Font(float size) {
  Gui* g = current;
  if (!g || g->fonts_.empty()) return nullptr;
  auto best = g->fonts_.front();
  for (const auto& f : g->fonts_)
    if (std::abs(f.first - size) < std::abs(best.first - size)) best = f;
  return best.second;
}

void Gui::NewFrame(float seconds) {
  if (drawing_) {
    // Stale pictures go before this frame's widgets can put texture ids in the draw lists.
    Sweep();
    if (fontsDirty_) {
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
      fontsDirty_ = false;
    }
    ImGuiIO& io = ImGui::GetIO();
    // While the pointer is captured, the back end must leave the cursor as the window set it.
    if (window_.pointerCaptured())
      io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    else
      io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    FeedQueued();
  } else {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {static_cast<float>(window_.width()), static_cast<float>(window_.height())};
    // ImGui needs a positive time step. With a back end, seconds is unused because the back end
    // measures the time itself.
    io.DeltaTime = seconds > 0 ? seconds : 1.0f / 60;
  }
  ImGui::NewFrame();
}

void Gui::Render() {
  ImGui::Render();
  if (drawing_) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void* Gui::TextureId(const std::shared_ptr<const Texture>& texture) {
  Gui* g = current;
  if (!g || !g->drawing_ || !texture || texture->width() <= 0 || texture->height() <= 0)
    return nullptr;
  auto it = g->textures_.find(texture.get());
  // The map is keyed by address, which a new Texture may reuse after the old one is freed.
  // Comparing the locked source tells the two apart.
  if (it != g->textures_.end() && it->second.source.lock() == texture)
    return reinterpret_cast<void*>(static_cast<intptr_t>(it->second.id));
  if (it != g->textures_.end()) {
    glDeleteTextures(1, &it->second.id);
    g->textures_.erase(it);
  }
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, texture->picture().rgba.data());
  // No mipmaps are uploaded, and GL's default minifying filter would need them.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Holds the picture weakly, so the cache doesn't keep it alive and Sweep can see it expire.
  g->textures_.emplace(texture.get(), Uploaded{texture, id});
  return reinterpret_cast<void*>(static_cast<intptr_t>(id));
}

void Gui::Sweep() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.source.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace qw::engine
