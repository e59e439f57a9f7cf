// Opens a web link in the system's browser (xdg-open, no shell). Links come
// from servers and server lists, so only http and https links are opened.
// Main thread only.
#pragma once

#include <string>

namespace qw::engine {

// True for "http://..." and "https://..." (scheme in any case).
bool IsWebLink(const std::string& url);
// False, opening nothing, for any other link or when xdg-open cannot start.
bool OpenLink(const std::string& url);

}  // namespace qw::engine
