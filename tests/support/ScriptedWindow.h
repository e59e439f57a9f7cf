// A headless window whose next poll delivers what the test scripts: the
// keys, buttons and focus changes the platform window would report, for
// one frame. Main thread only; the interface tests that drive input
// without a real window use it.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/gfx/Window.h"

namespace qw::test {

class ScriptedWindow final : public engine::Window {
 public:
  std::function<void(engine::InputState&)> next;
  int width() const override { return 640; }
  int height() const override { return 480; }
  bool hasGraphics() const override { return false; }
  void PollEvents(engine::InputState& input) override {
    input.BeginFrame();
    if (auto events = std::exchange(next, nullptr)) events(input);
  }
  void SwapBuffers() override {}
  void SetTitle(const std::string&) override {}
};

}  // namespace qw::test
