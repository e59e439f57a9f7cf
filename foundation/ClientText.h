// Checks and cuts for text that clients send and the server keeps or logs:
// names must hold no control or format characters, and a log line shows a
// client's text escaped and cut short. Pure functions, any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qw::Util {

// Holds a control character, a format character (zero-width marks,
// direction overrides) or a line or paragraph separator; a stray byte that
// is not valid UTF-8 counts as one.
bool HasControlOrFormat(std::string_view text);

// Text a client sent, made fit for a log line: control and format
// characters escaped (\n, \x1b, \u200b), and cut to logTextLength
// characters followed by its length in bytes when longer.
inline constexpr std::size_t logTextLength = 64;
std::string LogText(std::string_view text);

}  // namespace qw::Util
