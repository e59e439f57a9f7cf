// The SDL2 window with its OpenGL 3.3 core context; functions come through
// libepoxy, which resolves them from the context that is current.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "engine/gfx/Window.h"
#include "engine/io/Clipboard.h"

namespace qw::engine {

namespace {

// Maps by physical position, not by the letter printed on the key, so bindings keep their place on
// other keyboard layouts. The range branches add an offset to the first key of a run and therefore
// need Key to list those runs unbroken and in SDL's order. Keys without a match become Key::None.
Key KeyFromScancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
  // SDL puts 0 after 9, so the run is 1 to 9 and then 0: the 0 key is offset 9 from Digit1, and
  // Key must order its digits the same way.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0)
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
  // Keypad 0 is left to the switch below, so Key need not place it next to Numpad9.
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9)
    return static_cast<Key>(static_cast<int>(Key::Numpad1) + (s - SDL_SCANCODE_KP_1));
  switch (s) {
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_RETURN:
      return Key::Enter;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_GRAVE:
      return Key::Backquote;
    case SDL_SCANCODE_APOSTROPHE:
      return Key::Quote;
    case SDL_SCANCODE_SEMICOLON:
      return Key::Semicolon;
    case SDL_SCANCODE_COMMA:
      return Key::Comma;
    case SDL_SCANCODE_PERIOD:
      return Key::Period;
    case SDL_SCANCODE_SLASH:
      return Key::Slash;
    case SDL_SCANCODE_BACKSLASH:
      return Key::Backslash;
    case SDL_SCANCODE_LEFTBRACKET:
      return Key::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET:
      return Key::RightBracket;
    case SDL_SCANCODE_MINUS:
      return Key::Minus;
    case SDL_SCANCODE_EQUALS:
      return Key::Equals;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RightShift;
    case SDL_SCANCODE_LALT:
      return Key::LeftAlt;
    case SDL_SCANCODE_RALT:
      return Key::RightAlt;
    case SDL_SCANCODE_LCTRL:
      return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL:
      return Key::RightCtrl;
    case SDL_SCANCODE_LGUI:
      return Key::LeftMeta;
    case SDL_SCANCODE_RGUI:
      return Key::RightMeta;
    case SDL_SCANCODE_APPLICATION:
      return Key::ContextMenu;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_LEFT:
      return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT:
      return Key::RightArrow;
    case SDL_SCANCODE_UP:
      return Key::UpArrow;
    case SDL_SCANCODE_DOWN:
      return Key::DownArrow;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_PAGEDOWN:
      return Key::PageDown;
    case SDL_SCANCODE_PAGEUP:
      return Key::PageUp;
    case SDL_SCANCODE_HOME:
      return Key::Home;
    case SDL_SCANCODE_END:
      return Key::End;
    case SDL_SCANCODE_INSERT:
      return Key::Insert;
    case SDL_SCANCODE_DELETE:
      return Key::Delete;
    case SDL_SCANCODE_CAPSLOCK:
      return Key::CapsLock;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return Key::NumLock;
    case SDL_SCANCODE_PRINTSCREEN:
      return Key::PrintScreen;
    case SDL_SCANCODE_SCROLLLOCK:
      return Key::ScrollLock;
    case SDL_SCANCODE_PAUSE:
      return Key::Pause;
    case SDL_SCANCODE_KP_ENTER:
      return Key::NumpadEnter;
    case SDL_SCANCODE_KP_DIVIDE:
      return Key::NumpadDivide;
    case SDL_SCANCODE_KP_MULTIPLY:
      return Key::NumpadMultiply;
    case SDL_SCANCODE_KP_PLUS:
      return Key::NumpadPlus;
    case SDL_SCANCODE_KP_MINUS:
      return Key::NumpadMinus;
    case SDL_SCANCODE_KP_PERIOD:
      return Key::NumpadPeriod;
    case SDL_SCANCODE_KP_EQUALS:
      return Key::NumpadEquals;
    case SDL_SCANCODE_KP_0:
      return Key::Numpad0;
    default:
      return Key::None;
  }
}

// SDL counts middle as 2 and right as 3; here right is 2 and middle 3, so the constants can't be
// passed through as they are. Further buttons give 0.
int MouseNumber(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 3;
    default:
      return 0;
  }
}

// The system clipboard while a window is open (SDL's needs its video
// subsystem).
class SdlClipboard final : public Clipboard::Backend {
 public:
  // SDL wants a terminated string, which a view need not be, hence the copy. Text with an embedded
  // zero byte is cut there.
  void SetText(std::string_view text) override { SDL_SetClipboardText(std::string(text).c_str()); }
  std::string GetText() const override {
    // SDL hands over a buffer that the caller must release with SDL_free, so the text is copied
    // out first. Null reads as empty text.
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
  }
};

// Owns the SDL window, its context and one reference to SDL's video subsystem, all acquired in
// OpenWindow and given up in the destructor. While it lives, the process-wide clipboard goes
// through SDL.
class SdlWindow final : public Window {
 public:
  SdlWindow(SDL_Window* w, SDL_GLContext gl) : window_(w), gl_(gl) {
    Clipboard::UseBackend(std::make_shared<SdlClipboard>());
  }
  // The order matters: the clipboard leaves SDL while video is still up, the context goes before
  // the window it was made for, and the subsystem goes last.
  ~SdlWindow() override {
    Clipboard::UseBackend(nullptr);
    SDL_GL_DeleteContext(gl_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  int width() const override {
    int w = 0, h = 0;
    // The drawable size is in pixels, which on a high-density display can exceed the window's own
    // units: a 1280 wide window at double density reports 2560.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
  }
  int height() const override {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
  }
  bool hasGraphics() const override { return true; }
  void* nativeWindow() const override { return window_; }
  void* glContext() const override { return gl_; }
  void SetTitle(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }
  void SwapBuffers() override { SDL_GL_SwapWindow(window_); }
  std::vector<DisplayMode> DisplayModes() const override {
    std::vector<DisplayMode> modes;
    const int display = SDL_GetWindowDisplayIndex(window_);
    // Both failures end in an empty list: a negative display index gives 0 modes, and a negative
    // count from SDL never enters the loop.
    const int n = display < 0 ? 0 : SDL_GetNumDisplayModes(display);
    for (int i = 0; i < n; ++i) {
      SDL_DisplayMode m{};
      if (SDL_GetDisplayMode(display, i, &m) == 0) modes.push_back({m.w, m.h, m.refresh_rate});
    }
    return modes;
  }
  int refreshRate() const override {
    SDL_DisplayMode m{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    // In full screen the window's own mode applies, otherwise that of the display it is on. The -1
    // stands in for a failed call, so one test covers each path and unknown comes out as 0.
    const int ok = fullscreen() ? SDL_GetWindowDisplayMode(window_, &m)
                                : (display < 0 ? -1 : SDL_GetCurrentDisplayMode(display, &m));
    return ok == 0 ? m.refresh_rate : 0;
  }
  bool fullscreen() const override {
    // SDL's desktop full-screen flag contains this bit too, so either kind of full screen reads as
    // true.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  }
  void SetResolution(int width, int height, bool fullscreen) override {
    // A size of zero or less leaves everything as it was, the full-screen state included.
    if (width <= 0 || height <= 0) return;
    if (fullscreen) {
      // Format and refresh rate stay zero, which leaves their choice to SDL.
      SDL_DisplayMode want{}, closest{};
      want.w = width;
      want.h = height;
      const int display = SDL_GetWindowDisplayIndex(window_);
      // The mode is set before the switch so that full screen starts in it. The nearest match may
      // be larger than the size asked for; if there is none, the window keeps the mode it had and
      // still goes full screen.
      if (display >= 0 && SDL_GetClosestDisplayMode(display, &want, &closest))
        SDL_SetWindowDisplayMode(window_, &closest);
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN);
    } else {
      // Full screen is left first, because the size set next is that of the ordinary window.
      SDL_SetWindowFullscreen(window_, 0);
      SDL_SetWindowSize(window_, width, height);
    }
  }
  bool HasTouchDevice() const override { return SDL_GetNumTouchDevices() > 0; }
  void SetPointerCaptured(bool captured) override {
    // Repeated calls with the same state cost nothing, so this may be called each frame. The field
    // starts false, matching SDL's free and visible pointer.
    if (captured == pointerCaptured_) return;
    pointerCaptured_ = captured;
    // Relative mode keeps motion coming although the cursor no longer travels, so turning isn't
    // stopped by the edge of the screen.
    SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(captured ? SDL_DISABLE : SDL_ENABLE);
  }

  void PollEvents(InputState& input) override {
    // Must come before the loop, so that the events read below belong to the new frame.
    input.BeginFrame();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      // The hook gets a pointer to the local event, which the next poll overwrites, so it must
      // copy what it wants to keep. It can't swallow an event: the switch runs regardless.
      if (eventHook) eventHook(&e);
      switch (e.type) {
        case SDL_QUIT:
          input.RequestQuit();
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          // Holding a key makes SDL repeat its key-down event, so SetKey can be told "down" many
          // times for one press.
          input.SetKey(KeyFromScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          input.SetMouseButton(MouseNumber(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
          break;
        case SDL_MOUSEMOTION:
          // Passes the position and the relative step; with the pointer captured, the step is the
          // part that carries the movement.
          input.MoveMouse({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)},
                          {static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)});
          break;
        case SDL_MOUSEWHEEL:
          // Vertical steps only, positive when the wheel turns away from the user; sideways
          // scrolling is dropped.
          input.Scroll(static_cast<float>(e.wheel.y));
          break;
        case SDL_TEXTINPUT:
          // Typed text arrives as UTF-8 apart from the key events, with layout and shift already
          // applied.
          input.AddText(e.text.text);
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          // The platform gives fractions of the window.
          using Phase = FingerEvent::Phase;
          FingerEvent f;
          f.phase = e.type == SDL_FINGERDOWN ? Phase::Down
                                             : (e.type == SDL_FINGERUP ? Phase::Up : Phase::Move);
          f.finger = static_cast<int64_t>(e.tfinger.fingerId);
          // Scaled by the drawable size, so fingers are in pixels: 0.5 across a 1280 pixel wide
          // drawable is 640.
          f.position = {e.tfinger.x * static_cast<float>(width()),
                        e.tfinger.y * static_cast<float>(height())};
          input.AddFinger(f);
          break;
        }
        case SDL_WINDOWEVENT:
          // Size changes need no case here, since width() and height() ask SDL anew at each call.
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
              e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            input.SetFocus(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
          break;
        default:
          break;
      }
    }
  }

 private:
  SDL_Window* window_;
  SDL_GLContext gl_;
};

}  // namespace

// Acquires video, window and context in turn. Each failure releases what was already acquired, in
// reverse, and returns null with the reason in error; on success the SdlWindow takes over all
// three.
std::unique_ptr<Window> OpenWindow(const WindowOptions& options, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  // These have to be set before the window is created, since SDL picks the window's pixel format
  // and the context's version from them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  SDL_Window* w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
  if (!w) {
    // The message is copied before the clean-up, whose own SDL calls could replace it.
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext gl = SDL_GL_CreateContext(w);
  if (!gl) {
    error = SDL_GetError();
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // The swap interval and the version query below both act on the current context, so this comes
  // first.
  SDL_GL_MakeCurrent(w, gl);
  // The result is not checked: if the driver refuses, the window opens all the same with the
  // driver's own timing.
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  // epoxy reports major times ten plus minor, so 3.3 is 33. This asks the context that was really
  // made, not the one requested.
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is not available";
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::make_unique<SdlWindow>(w, gl);
}

namespace {

// Keeps size, state and modes as plain fields, so what a test sets can be read back at once.
// Polling starts the input's frame but delivers no events and never calls the hook.
class HeadlessWindow final : public Window {
 public:
  HeadlessWindow(int w, int h, std::vector<DisplayMode> modes, int refreshRate)
      : w_(w), h_(h), refreshRate_(refreshRate), modes_(std::move(modes)) {}
  std::vector<DisplayMode> DisplayModes() const override { return modes_; }
  int refreshRate() const override { return refreshRate_; }
  bool fullscreen() const override { return fullscreen_; }
  // Any positive size is taken, whether or not it is among the offered modes, and the refresh rate
  // stays as constructed.
  void SetResolution(int width, int height, bool fullscreen) override {
    if (width <= 0 || height <= 0) return;
    w_ = width;
    h_ = height;
    fullscreen_ = fullscreen;
  }
  int width() const override { return w_; }
  int height() const override { return h_; }
  bool hasGraphics() const override { return false; }
  void PollEvents(InputState& input) override { input.BeginFrame(); }
  void SwapBuffers() override {}
  void SetTitle(const std::string&) override {}

 private:
  int w_, h_, refreshRate_;
  bool fullscreen_ = false;
  std::vector<DisplayMode> modes_;
};

}  // namespace

std::unique_ptr<Window> CreateHeadlessWindow(int width, int height, std::vector<DisplayMode> modes,
                                             int refreshRate) {
  return std::make_unique<HeadlessWindow>(width, height, std::move(modes), refreshRate);
}

}  // namespace qw::engine
