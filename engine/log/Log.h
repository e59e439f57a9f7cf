// The program's one logger: every line to standard output and, once
// OpenFile() has been called ("-logfile"), to that file as well. Texts are
// fmt format strings; "{0}" placeholders are positional arguments.
// Any thread may log.
#pragma once

#include <fmt/core.h>

#include <memory>
#include <string>
#include <vector>

namespace qw::engine {

enum class LogLevel { Debug, Info, Warn, Error, Off };

// The logging library stays behind Log.cpp: this header is included by
// most of the program and carries only the format-string checks.
class Log {
 public:
  template <class... A>
  static void Info(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Info, f, fmt::make_format_args(a...));
  }
  template <class... A>
  static void Warn(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Warn, f, fmt::make_format_args(a...));
  }
  template <class... A>
  static void Error(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Error, f, fmt::make_format_args(a...));
  }
  template <class... A>
  static void Debug(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Debug, f, fmt::make_format_args(a...));
  }
  // Adds a file sink; returns false (and logs why) if the file can't be opened.
  static bool OpenFile(const std::string& path);
  static void Flush();
  // Lines below the level are dropped before they are formatted.
  static void SetLevel(LogLevel level);
  static LogLevel Level();

 private:
  static void Write(LogLevel level, fmt::string_view format, fmt::format_args args);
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
