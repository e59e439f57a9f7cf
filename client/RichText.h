// Rich text as the interface shows it: colour tags of the form that
// Util::ParseColorCodes writes ("<color=#rrggbb>...</color>") colour the
// text, and nothing else is a tag. Text that arrives from a server or a
// player (names, chat, dialog texts) has its own '<' escaped first, so a
// tag inside it is shown as text, never interpreted. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qw {

struct TextColor {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const TextColor&) const = default;
};

// Every '<' replaced by a marker that the rich-text reader shows as '<'.
std::string EscapeTags(std::string_view text);
// The colour codes of server text as rich text; the text's own tags escaped.
std::string ColorCoded(std::string_view raw);

struct TextRun {
  bool colored = false;
  TextColor color;
  std::string text;
};
// The runs of a rich text, its tags removed and escaped '<' restored.
std::vector<TextRun> ParseRichText(std::string_view text);
// What a reader sees: the runs' texts together.
std::string VisibleText(std::string_view richText);

}  // namespace qw
