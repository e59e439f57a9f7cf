// The client's window: a platform window with an OpenGL 3.3 core context
// (SDL2 and libepoxy), or a headless stand-in of the same size that has no
// context, so client logic runs in tests without a display. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/gfx/Input.h"

namespace qw::engine {

struct WindowOptions {
  std::string title = "Quenwick";
  int width = 1280;
  int height = 720;
  bool hidden = false;
  bool vsync = false;
};

class Window {
 public:
  virtual ~Window() = default;

  virtual int width() const = 0;
  virtual int height() const = 0;
  // True when the window has a current OpenGL context to draw with.
  virtual bool hasGraphics() const = 0;
  // Starts the input's frame and feeds it every pending event.
  virtual void PollEvents(InputState& input) = 0;
  // Shows what was drawn.
  virtual void SwapBuffers() = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // Captured: the pointer is hidden and held in the window, and only its
  // motion counts (play); else it is shown and free (menus).
  virtual void SetPointerCaptured(bool captured) { pointerCaptured_ = captured; }
  bool pointerCaptured() const { return pointerCaptured_; }

  // Platform handles for the interface back end (null when headless).
  virtual void* nativeWindow() const { return nullptr; }
  virtual void* glContext() const { return nullptr; }
  // Called with every platform event before the input sees it.
  std::function<void(const void* event)> eventHook;

 protected:
  bool pointerCaptured_ = false;
};

// A real window, or null with the reason in error (no display, no OpenGL 3.3).
std::unique_ptr<Window> OpenWindow(const WindowOptions& options, std::string& error);

// A window without a display or context.
std::unique_ptr<Window> CreateHeadlessWindow(int width, int height);

}  // namespace qw::engine
