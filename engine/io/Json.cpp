#include "engine/io/Json.h"

#include <fmt/format.h>

#include "engine/io/Files.h"

namespace qw::engine {

JsonError::JsonError(std::string source, int line, int column, const std::string& reason)
    : std::runtime_error(line > 0 ? fmt::format("{}:{}:{}: {}", source, line, column, reason)
                                  : fmt::format("{}: {}", source, reason)),
      source_(std::move(source)),
      line_(line),
      column_(column),
      reason_(reason) {}

Json ParseJson(std::string_view text, const std::string& source) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    // e.byte is 1-based and points just past the offending character.
    size_t at = e.byte > 0 ? e.byte - 1 : 0;
    if (at > text.size()) at = text.size();
    int line = 1, column = 1;
    for (size_t i = 0; i < at; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    std::string reason = e.what();
    // Drop the library's own "[json.exception.parse_error.101] " prefix.
    if (auto p = reason.find("] "); p != std::string::npos) reason = reason.substr(p + 2);
    throw JsonError(source, line, column, reason);
  }
}

Json ReadJsonFile(const std::filesystem::path& path) {
  auto text = ReadFile(path);
  if (!text) throw JsonError(path.string(), 0, 0, "cannot be read");
  return ParseJson(*text, path.string());
}

}  // namespace qw::engine
