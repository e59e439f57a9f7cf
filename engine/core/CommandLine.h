// The process's command line: single-dash flags ("-batchmode") and flags
// with a value ("-map Default"). Read once at start; any thread may read.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qw::engine {

class CommandLine {
 public:
  CommandLine() = default;
  CommandLine(int argc, const char* const* argv);
  explicit CommandLine(std::vector<std::string> args) : args_(std::move(args)) {}

  static const CommandLine& Process();
  static void SetProcess(CommandLine cl);

  bool Has(const std::string& flag) const;
  // The argument after the flag, if there is one.
  std::optional<std::string> Value(const std::string& flag) const;
  const std::vector<std::string>& args() const { return args_; }

  bool operator==(const CommandLine&) const = default;

 private:
  std::vector<std::string> args_;  // without the program name
};

}  // namespace qw::engine
