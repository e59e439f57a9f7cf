// One HTTP or HTTPS GET on a thread of its own; the answer is handed to the
// main thread (MainThreadQueue). A reply larger than maxBody, a status
// other than 200, or a failed connection is a failure with its reason.
// HTTPS verifies the server's certificate (against caFile when given,
// else the system's store). The time-out bounds the connection, each read
// and the whole body; a redirect is a failure unless followRedirects is
// set. There are no retries. Start from any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace qw::engine {

struct HttpGetOptions {
  std::size_t maxBody = 65536;
  int timeoutSeconds = 10;
  std::string caFile;
  bool followRedirects = false;
};

// done(body, "") on success, done(none, reason) otherwise.
void HttpGet(const std::string& url, HttpGetOptions options,
             std::function<void(std::optional<std::string>, const std::string&)> done);

}  // namespace qw::engine
