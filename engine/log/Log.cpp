/*
 * Backs the static Log calls with a single spdlog logger that Logger() builds on first use. A line
 * passes Write(), which checks the level, formats it and hands the finished text to the sinks:
 * standard output from the start, a file after OpenFile(), and one in-memory sink per living
 * LogCapture. All of them share the logger's one level, so a line dropped there reaches no sink.
 */
#include "engine/log/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>

#include "engine/state/ProcessState.h"

namespace qw::engine {

namespace {

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return spdlog::level::debug;
    case LogLevel::Info:
      return spdlog::level::info;
    case LogLevel::Warn:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
    case LogLevel::Off:
      break;
  }
  // Reached by Off, and by a value outside the enum.
  return spdlog::level::off;
}

std::shared_ptr<spdlog::logger>& Logger() {
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto l = std::make_shared<spdlog::logger>("quenwick",
                                              std::make_shared<spdlog::sinks::stdout_sink_mt>());
    l->set_pattern("[%Y-%m-%d %H:%M:%S.%e] %v");
    l->set_level(spdlog::level::info);
    l->flush_on(spdlog::level::info);
    // Both lambdas come back through Logger(), so they may run only once this initialiser has
    // returned; re-entering it is undefined behaviour.
    ProcessPiece(
        "log level", [] { Log::SetLevel(LogLevel::Info); },
        [] { return Log::Level() != LogLevel::Info; });
    return l;
  }();
  return logger;
}

void AddSink(std::shared_ptr<spdlog::sinks::sink> sink) {
  Logger()->sinks().push_back(std::move(sink));
}

void RemoveSink(const std::shared_ptr<spdlog::sinks::sink>& sink) {
  auto& sinks = Logger()->sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

}  // namespace

void Log::Write(LogLevel level, fmt::string_view format, fmt::format_args args) {
  auto& logger = Logger();
  const auto spd = ToSpd(level);
  if (!logger->should_log(spd)) return;
  fmt::memory_buffer text;
  fmt::vformat_to(std::back_inserter(text), format, args);
  // The text goes in as a finished string view, so braces inside an argument's value are not
  // parsed as placeholders again.
  logger->log(spd, spdlog::string_view_t(text.data(), text.size()));
}

void Log::SetLevel(LogLevel level) { Logger()->set_level(ToSpd(level)); }

// spdlog has more levels than LogLevel: trace folds into Debug and critical into Error, while the
// five that ToSpd() yields map back exactly.
LogLevel Log::Level() {
  switch (Logger()->level()) {
    case spdlog::level::trace:
    case spdlog::level::debug:
      return LogLevel::Debug;
    case spdlog::level::info:
      return LogLevel::Info;
    case spdlog::level::warn:
      return LogLevel::Warn;
    case spdlog::level::err:
    case spdlog::level::critical:
      return LogLevel::Error;
    default:
      return LogLevel::Off;
  }
}

bool Log::OpenFile(const std::string& path) {
  try {
    // The true truncates the file, so earlier contents are lost.
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
    // The logger's set_pattern reached only the sinks it had then; a later one needs its own.
    sink->set_pattern("[%Y-%m-%d %H:%M:%S.%e] %v");
    AddSink(sink);
    return true;
  } catch (const spdlog::spdlog_ex& e) {
    Error("Unable to open log file {}: {}", path, e.what());
    return false;
  }
}

void Log::Flush() { Logger()->flush(); }

// base_sink holds mutex_ while it calls sink_it_, so that method must not lock it again, whereas
// Copy() and Clear() must.
struct LogCapture::Sink : spdlog::sinks::base_sink<std::mutex> {
  std::vector<std::string> lines;
  void sink_it_(const spdlog::details::log_msg& msg) override {
    // The payload is only a view, hence the copy; it is the bare text without the time stamp.
    lines.emplace_back(msg.payload.data(), msg.payload.size());
  }
  void flush_() override {}
  std::vector<std::string> Copy() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines.clear();
  }
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { AddSink(sink_); }
LogCapture::~LogCapture() { RemoveSink(sink_); }

std::vector<std::string> LogCapture::Lines() const { return sink_->Copy(); }

bool LogCapture::Contains(const std::string& text) const {
  for (const auto& l : Lines())
    if (l.find(text) != std::string::npos) return true;
  return false;
}

void LogCapture::Clear() { sink_->Clear(); }

}  // namespace qw::engine
