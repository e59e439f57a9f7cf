// The clipboard. The window layer installs a back end for the system
// clipboard; until then (and in a headless process) the text stays inside
// the process, which is also what tests see. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace qw::engine {

class Clipboard {
 public:
  class Backend {
   public:
    virtual ~Backend() = default;
    virtual void SetText(std::string_view text) = 0;
    virtual std::string GetText() const = 0;
  };

  static void SetText(std::string_view text);
  static std::string GetText();
  // Null restores the in-process clipboard.
  static void UseBackend(std::shared_ptr<Backend> backend);
};

}  // namespace qw::engine
