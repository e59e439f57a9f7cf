// What the window tests share: the program as a server with fixture
// plugins on a free loopback port, a client in a real window (under the
// test's Xvfb) that joins it and registers, a second client in a forked
// child with a byte pipe each way, SDL input events as the platform
// delivers them, and pictures of the frame with pixel counts inside an
// element's rectangle. Main thread only; a test makes its Xvfb first, then
// the server, then any child, then its own client.
#pragma once

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/interface/RegisterMenu.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Window.h"
#include "engine/io/Files.h"
#include "engine/io/Picture.h"
#include "entities/core/ShPlayer.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "tests/support/FreePort.h"
#include "tests/support/SdlInput.h"
#include "tests/support/ServerProgram.h"
#include "tests/support/WaitUntil.h"

namespace qw::test {

// ---- input as the platform delivers it --------------------------------------------

inline void PushEvent(SDL_Event& e) { sdl::Push(e); }
inline void MouseMove(engine::Vector2 at) { sdl::MoveTo(at); }
inline void MouseButton(engine::Vector2 at, bool down, uint8_t button = SDL_BUTTON_LEFT) {
  sdl::Button(at, down, button);
}

// The SDL button of a mouse binding's number (1 left, 2 right, 3 middle).
inline uint8_t SdlButton(int binding) {
  return binding == 2 ? SDL_BUTTON_RIGHT : binding == 3 ? SDL_BUTTON_MIDDLE : SDL_BUTTON_LEFT;
}

inline void KeyEvent(SDL_Scancode code, bool down) { sdl::Key(code, down); }

inline void TextEvent(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  PushEvent(e);
}

// The focus given back to the window, as a window manager gives it on a
// click: a second client's window on the same display takes it when it
// opens, and without it the game leaves the pointer to the desktop.
inline void FocusGained() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  PushEvent(e);
}

inline engine::Vector2 Middle(const ui::Element& e) {
  const ui::Rect& r = e.rect();
  return {r.x + r.width / 2, r.y + r.height / 2};
}

// The pointer goes over the element, rests there, then presses and
// releases.
inline void ClickOn(InterfaceFixture& f, const ui::Element& e) {
  const engine::Vector2 at = Middle(e);
  MouseMove(at);
  f.Frames(2);
  MouseButton(at, true);
  MouseButton(at, false);
  f.Frames(3);
}

// ---- pictures -------------------------------------------------------------------

// One frame at noon, kept in test-output/ to be looked at.
inline engine::Picture TakePicture(InterfaceFixture& f, const std::string& name) {
  engine::Picture frame;
  EXPECT_TRUE(SaveNoonFrame(*f.app, name, frame)) << name;
  return frame;
}

// The pixels inside a rectangle (rows from the top) that pass the test.
inline int CountPixels(const engine::Picture& p, const ui::Rect& r,
                       const std::function<bool(const uint8_t* rgba)>& passes) {
  int n = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
      if (passes(&p.rgba[(static_cast<size_t>(y) * static_cast<size_t>(p.width) +
                          static_cast<size_t>(x)) *
                         4]))
        ++n;
    }
  return n;
}

// Pixels near a colour (0..255 a channel, within 40).
inline int NearColour(const engine::Picture& p, const ui::Rect& r, int red, int green, int blue) {
  return CountPixels(p, r, [&](const uint8_t* c) {
    return std::abs(c[0] - red) < 40 && std::abs(c[1] - green) < 40 && std::abs(c[2] - blue) < 40;
  });
}

// ---- the server -----------------------------------------------------------------

// The program as a dedicated server on a free loopback port with the
// shipped map, the fixture plugins and a one-skin list.
struct GameServer {
  const uint16_t port = FreePort(SOCK_DGRAM);
  ServerProgram program;

  explicit GameServer(const std::vector<std::filesystem::path>& plugins,
                      const std::string& moreSettings = "")
      : program(R"({"port": )" + std::to_string(port) + R"(, "hostName": "127.0.0.1")" +
                moreSettings + "}") {
    for (const auto& p : plugins) program.AddPlugin(p);
    engine::WriteFileAtomic(program.dir.path / "skins.txt", "Citizen\n");
  }
  // Starts it and waits until it serves.
  ::testing::AssertionResult Start() {
    program.Start();
    return program.WaitForOutput("[SVR] Ready to serve clients");
  }
  std::string Output() const { return program.Output(); }
  // Ends it as an admin's signal would; it must end cleanly.
  void Stop() {
    program.Stop();
    EXPECT_EQ(program.WaitForExit(), 0) << Output();
  }
};

// ---- clients --------------------------------------------------------------------

// The shipped translations in a client fixture's program folder.
inline void CopyTranslations(InterfaceFixture& f) {
  std::filesystem::copy_file(std::filesystem::path(QW_RUNTIME_DIR) / "translations.json",
                             f.dir.path / "translations.json",
                             std::filesystem::copy_options::overwrite_existing);
}

// A real window on the test's display (null, with error saying why, when
// none comes up).
inline std::unique_ptr<engine::Window> OpenTestWindow(std::string& error, int width = 960,
                                                      int height = 600) {
  engine::WindowOptions options;
  options.width = width;
  options.height = height;
  return engine::OpenWindow(options, error);
}

// A client in a real window of that size; opened() says whether the
// window came up (error says why not).
struct WindowClient : InterfaceFixture {
  std::string error;
  explicit WindowClient(int width = 960, int height = 600) {
    CopyTranslations(*this);
    if (auto window = OpenTestWindow(error, width, height)) manager = &Start(std::move(window));
  }
  bool opened() const { return manager != nullptr; }
};

// Joins the server as the server browser does and opens the register
// menu's form.
inline ::testing::AssertionResult JoinServer(InterfaceFixture& f, uint16_t port) {
  f.Join(port);
  if (auto waited = f.RunUntil([&] { return f.Current<RegisterMenu>() != nullptr; }, kLongWait);
      !waited)
    return waited << " for the register menu";
  f.Current<RegisterMenu>()->OpenRegisterMenu();
  return ::testing::AssertionSuccess();
}

// Registers through the open register menu; true once the own player is in
// the world.
inline ::testing::AssertionResult RegisterAs(InterfaceFixture& f, const std::string& name,
                                             const std::string& password = "secret") {
  RegisterMenu* reg = f.Current<RegisterMenu>();
  if (!reg) return ::testing::AssertionFailure() << "no register menu";
  reg->usernameField->SetText(name);
  reg->passwordField->SetText(password);
  reg->goButton->Click();
  ClManager& m = *f.manager;
  return f.RunUntil([&] { return m.myPlayer && m.myPlayer->gameObject()->activeInHierarchy(); },
                    kLongWait)
         << " for " << name << " in the world";
}

inline ::testing::AssertionResult JoinAndRegister(InterfaceFixture& f, uint16_t port,
                                                  const std::string& name,
                                                  const std::string& password = "secret") {
  if (auto joined = JoinServer(f, port); !joined) return joined;
  return RegisterAs(f, name, password);
}

// One end of a byte pipe each way between a test and its child.
struct PipeEnd {
  int in = -1, out = -1;
  bool Tell(char byte) const { return write(out, &byte, 1) == 1; }
  // The next byte, blocking (false once the other end is closed).
  bool Wait(char& byte) const { return read(in, &byte, 1) == 1; }
  // A byte waiting, without blocking.
  bool Heard(char& byte) const {
    pollfd p{in, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) && read(in, &byte, 1) == 1;
  }
  // Runs the client's frames until that byte comes (others are dropped;
  // '!' says the other process failed).
  ::testing::AssertionResult Await(InterfaceFixture& f, char want,
                                   std::chrono::milliseconds limit = kLongWait) const {
    char got = 0;
    bool failed = false;
    auto waited = f.RunUntil(
        [&] {
          if (!Heard(got)) return false;
          failed = got == '!';
          return failed || got == want;
        },
        limit);
    if (failed) return ::testing::AssertionFailure() << "the other process failed";
    return waited << " for '" << want << "' from the other process";
  }
};

// A second client in a forked child of its own (forked before this process
// holds a client): it runs script with its end of the pipes and exits with
// the script's code. Killed, if still running, with this object.
class ChildClient {
 public:
  explicit ChildClient(const std::function<int(const PipeEnd&)>& script) {
    int down[2], up[2];
    if (pipe(down) != 0) return;
    if (pipe(up) != 0) {
      close(down[0]);
      close(down[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(down[1]);
      close(up[0]);
      const int code = script(PipeEnd{down[0], up[1]});
      _exit(code);
    }
    close(down[0]);
    close(up[1]);
    end_ = PipeEnd{up[0], down[1]};
  }
  ~ChildClient() {
    if (end_.out >= 0) close(end_.out);
    if (end_.in >= 0) close(end_.in);
    if (pid_ > 0 && !code_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ChildClient(const ChildClient&) = delete;
  ChildClient& operator=(const ChildClient&) = delete;

  bool started() const { return pid_ > 0; }
  const PipeEnd& end() const { return end_; }
  // The child's exit code once it has ended within the limit.
  std::optional<int> WaitForExit(std::chrono::milliseconds limit = kWait) {
    WaitUntil(
        [&] {
          int status = 0;
          if (code_ || pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_)
            return code_.has_value();
          code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          return true;
        },
        limit, {}, std::chrono::milliseconds(20));
    return code_;
  }

 private:
  pid_t pid_ = -1;
  PipeEnd end_;
  std::optional<int> code_;
};

}  // namespace qw::test
