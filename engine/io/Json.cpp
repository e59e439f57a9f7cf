/*
 * Turns text into a JSON document, or throws a JsonError that says where it went wrong. ParseJson
 * first scans the brackets for depth, then runs the library's parser and translates its parse
 * errors from a byte offset to a line and column. ReadJsonFile adds the file reading in front and
 * uses the path as the source name.
 */
#include "engine/io/Json.h"

#include <fmt/format.h>

#include <utility>

#include "engine/io/Files.h"

namespace qw::engine {

JsonError::JsonError(std::string source, int line, int column, const std::string& reason)
    : std::runtime_error(line > 0 ? fmt::format("{}:{}:{}: {}", source, line, column, reason)
                                  : fmt::format("{}: {}", source, reason)),
      source_(std::move(source)),
      line_(line),
      column_(column),
      reason_(reason) {}

namespace {

// The 1-based line and column of text[at].
std::pair<int, int> LineAndColumn(std::string_view text, size_t at) {
  int line = 1, column = 1;
  for (size_t i = 0; i < at && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

}  // namespace

std::optional<size_t> JsonTooDeepAt(std::string_view text, int limit) {
  // With limit 1, "[[1]]" returns 1, the second bracket. Bracket kinds are not matched; a stray
  // closer may take depth below zero, but the parser then rejects the text there.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so \" does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::nullopt;
}

Json ParseJson(std::string_view text, const std::string& source, int maxDepth) {
  if (auto at = JsonTooDeepAt(text, maxDepth)) {
    auto [line, column] = LineAndColumn(text, *at);
    throw JsonError(source, line, column, fmt::format("nested deeper than {} levels", maxDepth));
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    // e.byte is 1-based and points just past the offending character.
    auto [line, column] = LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0);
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
