/*
 * Arguments are kept as a plain list that each lookup scans from the front, so the first match
 * wins; one process-wide instance backs Process and SetProcess.
 */
#include "engine/core/CommandLine.h"

#include "engine/state/ProcessState.h"

namespace qw::engine {

namespace {
CommandLine& ProcessLine() {
  static CommandLine& line = ProcessWide<CommandLine>("process command line");
  return line;
}
}  // namespace

CommandLine::CommandLine(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) args_.emplace_back(argv[i]);
}

const CommandLine& CommandLine::Process() { return ProcessLine(); }
void CommandLine::SetProcess(CommandLine cl) { ProcessLine() = std::move(cl); }

bool CommandLine::Has(const std::string& flag) const {
  for (const auto& a : args_)
    if (a == flag) return true;
  return false;
}

std::optional<std::string> CommandLine::Value(const std::string& flag) const {
  // Stops one short, so a flag in last place has no value.
  for (size_t i = 0; i + 1 < args_.size(); ++i)
    if (args_[i] == flag) return args_[i + 1];
  return std::nullopt;
}

}  // namespace qw::engine
