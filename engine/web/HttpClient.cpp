/*
 * Runs a blocking fetch on a detached thread and posts its outcome to MainThreadQueue, so HttpGet
 * returns at once and done is called from the posted closure. Get splits the address, sets up the
 * client and gathers the body through a receiver that can stop the transfer. Its Result holds
 * either a body or a reason, never both.
 */
#include "engine/web/HttpClient.h"

#include <httplib.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/core/MainThreadQueue.h"

namespace qw::engine {

namespace {

struct Result {
  std::optional<std::string> body;
  std::string error;
};

Result Get(const std::string& url, const HttpGetOptions& options) {
  // scheme://host[:port] and the rest.
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return {std::nullopt, "not an http or https address"};
  // The search starts past "://" so its slashes don't count. With "host:81?x=1" after the scheme,
  // the origin ends at 81 and the path "?x=1" becomes "/?x=1" below.
  const auto pathAt = url.find_first_of("/?", scheme + 3);
  const std::string origin = url.substr(0, pathAt);
  std::string path = pathAt == std::string::npos ? "/" : url.substr(pathAt);
  if (path[0] == '?') path = "/" + path;
  httplib::Client client(origin);
  if (!client.is_valid()) return {std::nullopt, "not an http or https address"};
  client.set_connection_timeout(options.timeoutSeconds, 0);
  client.set_read_timeout(options.timeoutSeconds, 0);
  client.set_follow_location(options.followRedirects);
  client.enable_server_certificate_verification(true);
  if (!options.caFile.empty()) client.set_ca_cert_path(options.caFile.c_str());
  std::string body;
  bool tooLarge = false, tooSlow = false;
  // A server that sends a little before each read time-out runs out here.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  auto res = client.Get(path.c_str(), [&](const char* data, std::size_t length) {
    if (std::chrono::steady_clock::now() > deadline) {
      tooSlow = true;
      return false;
    }
    // Checked before appending, so body never outgrows maxBody: with 65000 of 65536 bytes held,
    // 536 more pass and 537 end the transfer.
    if (body.size() + length > options.maxBody) {
      tooLarge = true;
      return false;
    }
    body.append(data, length);
    return true;
  });
  // Returning false from the receiver also makes res an error, so the flags are tested first to
  // keep the precise reason.
  if (tooSlow) return {std::nullopt, "timed out"};
  if (tooLarge)
    return {std::nullopt, "reply larger than " + std::to_string(options.maxBody) + " bytes"};
  if (!res) return {std::nullopt, httplib::to_string(res.error())};
  if (res->status != 200) return {std::nullopt, "status " + std::to_string(res->status)};
  return {std::move(body), {}};
}

}  // namespace

void HttpGet(const std::string& url, HttpGetOptions options,
             std::function<void(std::optional<std::string>, const std::string&)> done) {
  std::thread([url, options = std::move(options), done = std::move(done)]() mutable {
    // Shared so that the closure, whose own captures are const when called, can still move the
    // body out.
    auto result = std::make_shared<Result>(Get(url, options));
    MainThreadQueue::Instance().Post(
        [result, done = std::move(done)] { done(std::move(result->body), result->error); });
  }).detach();
}

}  // namespace qw::engine
