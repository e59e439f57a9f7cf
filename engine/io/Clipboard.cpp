/*
 * Forwards clipboard text to one process-wide backend, created on first use as a string in memory.
 * UseBackend replaces it, and null brings back a fresh, empty one; text is not carried over
 * between backends.
 */
#include "engine/io/Clipboard.h"

#include "engine/state/ProcessState.h"

namespace qw::engine {

namespace {

class LocalClipboard final : public Clipboard::Backend {
 public:
  void SetText(std::string_view text) override { text_ = text; }
  std::string GetText() const override { return text_; }

 private:
  std::string text_;
};

std::shared_ptr<Clipboard::Backend>& Current() {
  static std::shared_ptr<Clipboard::Backend> backend = std::make_shared<LocalClipboard>();
  // A static's initialiser runs once, so the reset callback is handed over a single time, however
  // often Current is called.
  static const bool joined =
      (ProcessPiece("clipboard", [] { backend = std::make_shared<LocalClipboard>(); }), true);
  (void)joined;
  return backend;
}

}  // namespace

void Clipboard::SetText(std::string_view text) { Current()->SetText(text); }
std::string Clipboard::GetText() { return Current()->GetText(); }
void Clipboard::UseBackend(std::shared_ptr<Backend> backend) {
  Current() = backend ? std::move(backend) : std::make_shared<LocalClipboard>();
}

}  // namespace qw::engine
