/*
 * Walks client text one UTF-8 sequence at a time through Decode and sorts each result with
 * ControlOrFormat. HasControlOrFormat stops at the first hit, while LogText carries on and writes
 * an escape in its place.
 */
#include "foundation/ClientText.h"

#include <cstdint>
#include <cstdio>

namespace qw::Util {

namespace {

struct CodePoint {
  std::uint32_t value;
  std::size_t bytes;
  bool stray;  // a byte that starts no valid UTF-8 sequence
};

// Needs i below text.size(). The lead byte's high bits give the length; a sequence cut off by the
// end of the text is stray.
CodePoint Decode(std::string_view text, std::size_t i) {
  const auto b = static_cast<std::uint8_t>(text[i]);
  const std::size_t n = b < 0x80           ? 1
                        : (b >> 5) == 0x6  ? 2
                        : (b >> 4) == 0xE  ? 3
                        : (b >> 3) == 0x1E ? 4
                                           : 0;
  if (n == 1) return {b, 1, false};
  if (n == 0 || i + n > text.size()) return {b, 1, true};
  // Keeps the lead byte's payload bits: for E2 80 8B, n is 3, the mask is 0x0F, and the value
  // grows 0x2, 0x80, 0x200B.
  std::uint32_t cp = b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<std::uint8_t>(text[i + k]);
    // Consumes only the lead byte, so the caller resumes at the next one, which may start a valid
    // character.
    if ((c & 0xC0) != 0x80) return {b, 1, true};
    cp = (cp << 6) | (c & 0x3F);
  }
  return {cp, n, false};
}

// Unicode's Cc, Zl, Zp and Cf characters.
bool ControlOrFormat(std::uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x600 && c <= 0x605) ||
         c == 0x61C || c == 0x6DD || c == 0x70F || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
         (c >= 0xFFF9 && c <= 0xFFFB) || c == 0x110BD || (c >= 0x1BCA0 && c <= 0x1BCA3) ||
         (c >= 0x1D173 && c <= 0x1D17A) || c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F);
}

}  // namespace

bool HasControlOrFormat(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const CodePoint c = Decode(text, i);
    if (c.stray || ControlOrFormat(c.value)) return true;
    i += c.bytes;
  }
  return false;
}

std::string LogText(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  // Counts characters read, not written: an escape counts as one, so the output can exceed
  // logTextLength.
  for (std::size_t shown = 0; i < text.size() && shown < logTextLength; ++shown) {
    const CodePoint c = Decode(text, i);
    const std::string_view one = text.substr(i, c.bytes);
    i += c.bytes;
    if (!c.stray && !ControlOrFormat(c.value)) {
      out += one;
    } else if (c.value == '\n') {
      out += "\\n";
    } else if (c.value == '\r') {
      out += "\\r";
    } else if (c.value == '\t') {
      out += "\\t";
    } else {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, c.value < 0x100 ? "\\x%02x" : "\\u%04x",
                    static_cast<unsigned>(c.value));
      out += buffer;
    }
  }
  // Bytes remain only when the limit ended the loop; text of exactly 64 characters gets no suffix.
  if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace qw::Util
