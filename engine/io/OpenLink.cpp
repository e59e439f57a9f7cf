/*
 * Hands http and https links to xdg-open as a single argument.
 */
#include "engine/io/OpenLink.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Process.h"

namespace qw::engine {

bool IsWebLink(const std::string& url) {
  std::string head = url.substr(0, 8);
  std::transform(head.begin(), head.end(), head.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return head.starts_with("http://") || head.starts_with("https://");
}

bool OpenLink(const std::string& url) {
  if (!IsWebLink(url)) return false;
  return StartProcess("xdg-open", {url}, true);
}

}  // namespace qw::engine
