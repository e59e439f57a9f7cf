/*
 * Splits text into lines and keeps each distinct one twice: the set decides whether an entry is
 * new, and the vector keeps the order.
 */
#include "server/LineSet.h"

namespace qw {

LineSet LineSet::FromText(std::string_view text) {
  LineSet set;
  // A byte-order mark is the editor's, not part of the first entry.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.starts_with('#')) set.Add(std::string(line));
    at = end + 1;
    // In "a\r\nb" the line ends at the CR; without skipping the LF too, an empty entry would
    // follow "a".
    if (end < text.size() && text[end] == '\r' && at < text.size() && text[at] == '\n') ++at;
  }
  return set;
}

bool LineSet::Add(std::string entry) {
  if (!index_.insert(entry).second) return false;
  entries_.push_back(std::move(entry));
  return true;
}

void LineSet::clear() {
  entries_.clear();
  index_.clear();
}

}  // namespace qw
