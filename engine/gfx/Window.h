// The client's window: a platform window with an OpenGL 3.3 core context
// (SDL2 and libepoxy), or a headless stand-in of the same size that has no
// context, so client logic runs in tests without a display. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Input.h"

namespace qw::engine {

struct WindowOptions {
  std::string title = "Quenwick";
  int width = 1280;
  int height = 720;
  bool hidden = false;
  bool vsync = false;
};

// One mode the display offers: pixels and refresh rate (Hz).
struct DisplayMode {
  int width = 0, height = 0, refreshRate = 0;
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

  // The modes the display offers, in the platform's order.
  virtual std::vector<DisplayMode> DisplayModes() const { return {}; }
  // The current mode's refresh rate (Hz; 0 unknown) and full-screen state.
  virtual int refreshRate() const { return 0; }
  virtual bool fullscreen() const { return false; }
  // Asks for that size and state; the platform may apply it a frame later.
  virtual void SetResolution(int width, int height, bool fullscreen) {
    (void)width, (void)height, (void)fullscreen;
  }

  // A touch screen is attached (its fingers come as the input's fingers).
  virtual bool HasTouchDevice() const { return false; }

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

// A window without a display or context; it offers the given modes (none
// by default), and a resolution change takes effect at once.
std::unique_ptr<Window> CreateHeadlessWindow(int width, int height,
                                             std::vector<DisplayMode> modes = {},
                                             int refreshRate = 60);

}  // namespace qw::engine
