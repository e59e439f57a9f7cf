// JSON reading with errors that name the file and the line, so a broken
// configuration file can be reported and never silently replaced.
// Any thread may call these.
#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/io/JsonFwd.h"

namespace qw::engine {

class JsonError : public std::runtime_error {
 public:
  JsonError(std::string source, int line, int column, const std::string& reason);
  const std::string& source() const { return source_; }
  int line() const { return line_; }
  int column() const { return column_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string source_;
  int line_, column_;
  std::string reason_;
};

// The deepest nesting of arrays and objects ParseJson takes by default: the
// library parses any depth, but copying or writing a value recurses once
// per level and would overflow the stack.
constexpr int kMaxJsonDepth = 512;

// Where the text first nests arrays and objects deeper than limit, if it
// does; brackets inside texts do not count.
std::optional<size_t> JsonTooDeepAt(std::string_view text, int limit);

// Parses text; source names it in errors (a path or "<stream>"). Nesting
// deeper than maxDepth is an error too.
Json ParseJson(std::string_view text, const std::string& source, int maxDepth = kMaxJsonDepth);
// Reads and parses a file; a missing file is a JsonError with line 0.
Json ReadJsonFile(const std::filesystem::path& path);

}  // namespace qw::engine
