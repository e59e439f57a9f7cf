// The program's one logger: every line to standard output and, once
// OpenFile() has been called ("-logfile"), to that file as well. Texts are
// fmt format strings; "{0}" placeholders are positional arguments.
// Any thread may log.
#pragma once

#include <spdlog/spdlog.h>

#include <memory>
#include <string>
#include <vector>

namespace qw::engine {

class Log {
 public:
  template <class... A>
  static void Info(fmt::format_string<A...> f, A&&... a) {
    Logger()->info(f, std::forward<A>(a)...);
  }
  template <class... A>
  static void Warn(fmt::format_string<A...> f, A&&... a) {
    Logger()->warn(f, std::forward<A>(a)...);
  }
  template <class... A>
  static void Error(fmt::format_string<A...> f, A&&... a) {
    Logger()->error(f, std::forward<A>(a)...);
  }
  template <class... A>
  static void Debug(fmt::format_string<A...> f, A&&... a) {
    Logger()->debug(f, std::forward<A>(a)...);
  }
  // Adds a file sink; returns false (and logs why) if the file can't be opened.
  static bool OpenFile(const std::string& path);
  static void AddSink(std::shared_ptr<spdlog::sinks::sink> sink);
  static void RemoveSink(const std::shared_ptr<spdlog::sinks::sink>& sink);
  static void Flush();
  static std::shared_ptr<spdlog::logger>& Logger();
};

// Collects the lines logged while it lives (tests).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<std::string> Lines() const;
  bool Contains(const std::string& text) const;
  void Clear();

 private:
  struct Sink;
  std::shared_ptr<Sink> sink_;
};

}  // namespace qw::engine
