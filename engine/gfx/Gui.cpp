#include "engine/gfx/Gui.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <cstdint>

#include "backends/imgui_impl_opengl3.h"
#include "backends/imgui_impl_sdl.h"

namespace qw::engine {

namespace {
Gui* current = nullptr;  // one Gui at a time
}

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
    if (drawing_)
      window.eventHook = [](const void* e) {
        ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(e));
      };
  }
  if (!drawing_) {
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
}

Gui::~Gui() {
  if (current == this) current = nullptr;
  window_.eventHook = nullptr;
  if (drawing_) {
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
  }
  ImGui::DestroyContext();
}

void Gui::NewFrame(float seconds) {
  if (drawing_) {
    Sweep();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
  } else {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {static_cast<float>(window_.width()), static_cast<float>(window_.height())};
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
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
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
