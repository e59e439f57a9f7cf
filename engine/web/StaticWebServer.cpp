#include "engine/web/StaticWebServer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <system_error>

#include "engine/io/Files.h"
#include "engine/log/Log.h"

namespace qw::engine {
namespace {

std::string ContentType(const fs::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  static const std::map<std::string, std::string> types = {
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".json", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".mp3", "audio/mpeg"},
      {".ogg", "audio/ogg"},
      {".mp4", "video/mp4"},
      {".webm", "video/webm"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".wasm", "application/wasm"},
  };
  auto it = types.find(ext);
  return it != types.end() ? it->second : "application/octet-stream";
}

// Whether path lies inside folder (both canonical).
bool Inside(const fs::path& folder, const fs::path& path) {
  auto f = folder.begin(), p = path.begin();
  for (; f != folder.end(); ++f, ++p)
    if (p == path.end() || *f != *p) return false;
  return true;
}

}  // namespace

StaticWebServer::StaticWebServer(Options options) : options_(std::move(options)) {
  if (options_.urlPath.empty() || options_.urlPath.front() != '/')
    options_.urlPath = "/" + options_.urlPath;
  if (options_.urlPath.back() != '/') options_.urlPath.push_back('/');
}

StaticWebServer::~StaticWebServer() { Stop(); }

void StaticWebServer::LoadFolder() {
  files_.clear();
  std::error_code ec;
  fs::path root = fs::canonical(options_.folder, ec);
  if (ec || !fs::is_directory(root)) {
    Log::Warn("[HTTP] Folder {} not found; nothing is served", options_.folder.string());
    return;
  }
  for (auto it = fs::recursive_directory_iterator(
           root, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code fec;
    // A link that leads out of the folder is not served.
    fs::path real = fs::canonical(it->path(), fec);
    if (fec || !Inside(root, real) || !fs::is_regular_file(real, fec)) continue;
    auto body = ReadFile(real);
    if (!body) continue;
    std::string key = it->path().lexically_relative(root).generic_string();
    files_[key] = File{ContentType(real), std::move(*body)};
  }
}

bool StaticWebServer::Start() {
  Stop();
  if (options_.https) {
    // No certificate is configured anywhere, so a TLS listener can't be made.
    Log::Error(
        "[HTTP] HTTPS needs a certificate, which this server does not have; the web server is not "
        "started");
    return false;
  }
  LoadFolder();
  server_ = std::make_unique<httplib::Server>();
  // The cache is only read from here on, so the handler needs no lock.
  server_->Get(options_.urlPath + "(.*)",
               [this](const httplib::Request& req, httplib::Response& res) {
                 auto it = files_.find(req.matches[1].str());
                 if (it == files_.end()) {
                   res.status = 404;
                   return;
                 }
                 res.set_content(it->second.body, it->second.contentType);
               });
  std::string host = options_.host == "*" || options_.host == "+" || options_.host.empty()
                         ? "0.0.0.0"
                         : options_.host;
  int port = options_.port == 0 ? server_->bind_to_any_port(host)
                                : (server_->bind_to_port(host, options_.port) ? options_.port : -1);
  if (port <= 0) {
    Log::Error("[HTTP] Could not listen on {}:{}", host, options_.port);
    server_.reset();
    return false;
  }
  boundPort_ = static_cast<uint16_t>(port);
  thread_ = std::thread([s = server_.get()] { s->listen_after_bind(); });
  // stop() only closes a socket that is already being listened on.
  for (int i = 0; i < 2000 && !server_->is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void StaticWebServer::Stop() {
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
  boundPort_ = 0;
}

}  // namespace qw::engine
