// The entries of a line-list file ("npc_names.txt", "skins.txt",
// "announcements.txt", "whitelist.txt"): a set of texts that remembers the
// order of first appearance. A line ends at LF, CR LF or CR; every line that
// does not begin with "#" is one entry exactly as written (nothing trimmed,
// an empty line is an empty entry); repeated lines count once.
// A plain value: one thread at a time.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qw {

class LineSet {
 public:
  static LineSet FromText(std::string_view text);

  // False when the entry was already there.
  bool Add(std::string entry);
  // Exact comparison: letter case and blanks count.
  bool Contains(const std::string& entry) const { return index_.count(entry) > 0; }
  const std::vector<std::string>& Entries() const { return entries_; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear();

 private:
  std::vector<std::string> entries_;
  std::unordered_set<std::string> index_;
};

}  // namespace qw
