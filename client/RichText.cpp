/*
 * Splits tagged text into coloured runs and keeps foreign '<' characters from being read as tags.
 * EscapeTags swaps them for a marker before any real tags are added, ParseRichText finds the tags,
 * and Restore turns the marker back only once a run is cut, so a restored '<' is not parsed again.
 */
#include "client/RichText.h"

#include "foundation/Util.h"

namespace qw {

namespace {

// U+E000, a private-use character: stands for a '<' that is text.
constexpr std::string_view kEscapedLess = "\xEE\x80\x80";

std::string Restore(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i, kEscapedLess.size()) == kEscapedLess) {
      out += '<';
      i += kEscapedLess.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#rrggbb" or "#rrggbbaa".
bool ParseHexColor(std::string_view v, TextColor& out) {
  // Six digits leave alpha at its initial 1; eight digits run the loop a fourth time and set it.
  if ((v.size() != 7 && v.size() != 9) || v[0] != '#') return false;
  float c[4] = {1, 1, 1, 1};
  for (size_t k = 0; k * 2 + 1 < v.size(); ++k) {
    int hi = Hex(v[1 + k * 2]), lo = Hex(v[2 + k * 2]);
    if (hi < 0 || lo < 0) return false;
    c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

}  // namespace

std::string EscapeTags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c == '<')
      out += kEscapedLess;
    else
      out += c;
  return out;
}

// Escaping has to come first: done afterwards, it would also disable the tags that ParseColorCodes
// writes.
std::string ColorCoded(std::string_view raw) { return Util::ParseColorCodes(EscapeTags(raw)); }

std::vector<TextRun> ParseRichText(std::string_view text) {
  std::vector<TextRun> runs;
  std::vector<TextColor> stack;
  std::string current;
  // Must run before the stack changes, so that the gathered text takes the colour it was written
  // under. Empty text makes no run.
  auto flush = [&] {
    if (current.empty()) return;
    TextRun r;
    r.colored = !stack.empty();
    if (r.colored) r.color = stack.back();
    r.text = Restore(current);
    runs.push_back(std::move(r));
    current.clear();
  };
  // "a<color=#ff0000>b</color>c" gives plain "a", red "b" and plain "c". Nested colours return to
  // the outer one on closing. An unknown tag, a bad colour or a "/color" with nothing open falls
  // through and stays as text.
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '<') {
      size_t close = text.find('>', i);
      if (close != std::string_view::npos) {
        std::string_view tag = text.substr(i + 1, close - i - 1);
        TextColor c;
        if (tag.starts_with("color=") && ParseHexColor(tag.substr(6), c)) {
          flush();
          stack.push_back(c);
          i = close + 1;
          continue;
        }
        if (tag == "/color" && !stack.empty()) {
          flush();
          stack.pop_back();
          i = close + 1;
          continue;
        }
      }
    }
    current += text[i++];
  }
  flush();
  return runs;
}

std::string VisibleText(std::string_view richText) {
  std::string out;
  for (const TextRun& r : ParseRichText(richText)) out += r.text;
  return out;
}

}  // namespace qw
