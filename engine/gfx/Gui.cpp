#include "engine/gfx/Gui.h"

#include <SDL2/SDL.h>
#include <imgui.h>

#include "backends/imgui_impl_opengl3.h"
#include "backends/imgui_impl_sdl.h"

namespace qw::engine {

Gui::Gui(Window& window) : window_(window) {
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
  window_.eventHook = nullptr;
  if (drawing_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
  }
  ImGui::DestroyContext();
}

void Gui::NewFrame(float seconds) {
  if (drawing_) {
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

}  // namespace qw::engine
