// The text of one map file line: the JSON object of a record, written
// compactly with every float as the shortest text that reads back to the
// same 32-bit value (C locale), so a load and a save reproduce a line byte
// for byte. Also splits a map text into its lines (LF, CR LF or CR) and
// measures the nesting of a JSON text before it is parsed. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/io/Json.h"

namespace qw {

class MapLine {
 public:
  // Appends the line's text (no line end).
  static void Write(const engine::Json& value, std::string& out);
  static std::string Write(const engine::Json& value) {
    std::string s;
    Write(value, s);
    return s;
  }
  // The lines of a text; a line end at the very end adds no empty line.
  static std::vector<std::string_view> Split(std::string_view text);
};

}  // namespace qw
