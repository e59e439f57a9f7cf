#include "engine/web/StaticWebServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <system_error>
#include <unordered_map>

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

using Clock = std::chrono::steady_clock;

// Longest single wait, so a stop is noticed soon.
constexpr std::chrono::milliseconds kWaitSlice{100};
// Most bytes of a file handed to the socket at once.
constexpr size_t kWriteChunk = 65536;

std::string AddressText(const sockaddr_storage& a, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  port = -1;
  if (a.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (a.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  return text;
}

// One accepted connection, read through a buffer. Reads fail once the
// request's deadline or byte budget is spent, so a client sending a byte
// now and then cannot hold a worker.
class BoundedStream final : public httplib::Stream {
 public:
  BoundedStream(int sock, const StaticWebServer::Options& limits, const std::atomic<bool>& stop)
      : sock_(sock), limits_(limits), stop_(stop) {}

  // The next request must be complete within the request time-out.
  void BeginRequest() {
    deadline_ = Clock::now() + limits_.requestTimeout;
    readBytes_ = 0;
  }
  // A read failed: out of time or bytes, or the socket failed. What is
  // left of the request can't be told from a next one.
  bool Failed() const { return failed_; }
  // Whether a next request begins within the idle time-out.
  bool AwaitRequest() { return begin_ != end_ || Wait(POLLIN, Clock::now() + limits_.idleTimeout); }

  bool is_readable() const override { return begin_ != end_ || Wait(POLLIN, deadline_); }
  bool is_writable() const override { return Wait(POLLOUT, Clock::now() + limits_.writeTimeout); }

  ssize_t read(char* ptr, size_t size) override {
    if (readBytes_ >= limits_.maxRequestBytes) return Fail();
    size = std::min(size, limits_.maxRequestBytes - readBytes_);
    if (begin_ == end_) {
      if (!Wait(POLLIN, deadline_)) return Fail();
      ssize_t n;
      do {
        n = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
      } while (n < 0 && errno == EINTR);
      if (n < 0) return Fail();
      if (n == 0) return 0;
      begin_ = 0;
      end_ = static_cast<size_t>(n);
    }
    const size_t n = std::min(size, end_ - begin_);
    std::copy_n(buffer_.data() + begin_, n, ptr);
    begin_ += n;
    readBytes_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    size_t sent = 0;
    while (sent < size) {
      if (!is_writable()) return -1;
      const ssize_t n = ::send(sock_, ptr + sent, size - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return -1;
      sent += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(sent);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    ip = ::getpeername(sock_, reinterpret_cast<sockaddr*>(&a), &len) == 0 ? AddressText(a, port)
                                                                          : std::string();
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    ip = ::getsockname(sock_, reinterpret_cast<sockaddr*>(&a), &len) == 0 ? AddressText(a, port)
                                                                          : std::string();
  }
  socket_t socket() const override { return sock_; }

 private:
  ssize_t Fail() {
    failed_ = true;
    return -1;
  }
  // Waits in slices until the socket is ready, the deadline passes or the
  // server stops.
  bool Wait(short events, Clock::time_point deadline) const {
    while (!stop_) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd p{sock_, events, 0};
      const int r = ::poll(&p, 1, static_cast<int>(std::min(left, kWaitSlice).count()));
      if (r > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
      if (r < 0 && errno != EINTR) return false;
    }
    return false;
  }

  int sock_;
  const StaticWebServer::Options& limits_;
  const std::atomic<bool>& stop_;
  Clock::time_point deadline_ = Clock::now();
  size_t readBytes_ = 0;
  bool failed_ = false;
  std::array<char, 4096> buffer_{};
  size_t begin_ = 0, end_ = 0;
};

}  // namespace

// The library's server with its connections read through BoundedStream
// and counted per address.
class StaticWebServer::Server final : public httplib::Server {
 public:
  explicit Server(const StaticWebServer::Options& limits) : limits_(limits) {
    new_task_queue = [n = std::max<size_t>(1, limits.workers)] {
      return new httplib::ThreadPool(n);
    };
    set_payload_max_length(limits.maxRequestBytes);
    set_keep_alive_timeout(std::max<time_t>(
        1, std::chrono::duration_cast<std::chrono::seconds>(limits.idleTimeout).count()));
  }
  void Stopping() { stop_ = true; }
  // The library listens with a queue of 5 connections not yet accepted; a
  // burst beyond it waits for the client's resend, a second or more.
  void WidenBacklog() { ::listen(svr_sock_, SOMAXCONN); }

 private:
  bool process_and_close_socket(socket_t sock) override {
    BoundedStream stream(sock, limits_, stop_);
    std::string address;
    int port = 0;
    stream.get_remote_ip_and_port(address, port);
    bool ok = false;
    if (Enter(address)) {
      for (int request = 0; !stop_ && (request == 0 || stream.AwaitRequest()); ++request) {
        stream.BeginRequest();
        bool closed = false;
        ok = process_request(stream, /*close_connection=*/false, closed, [](httplib::Request& req) {
          // Several ranges would be answered with one part each, built in
          // memory; the whole file costs no more than one plain request.
          if (req.ranges.size() > 1) req.ranges.clear();
        });
        if (!ok || closed || stream.Failed()) break;
      }
      Leave(address);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
  }

  bool Enter(const std::string& address) {
    std::lock_guard lock(mutex_);
    int& n = perAddress_[address];
    if (static_cast<size_t>(n) >= limits_.connectionsPerAddress) return false;
    ++n;
    return true;
  }
  void Leave(const std::string& address) {
    std::lock_guard lock(mutex_);
    auto it = perAddress_.find(address);
    if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
  }

  const StaticWebServer::Options& limits_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::unordered_map<std::string, int> perAddress_;
};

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
  server_ = std::make_unique<Server>(options_);
  // The cache is only read from here on, so the handler needs no lock.
  server_->Get(options_.urlPath + "(.*)",
               [this](const httplib::Request& req, httplib::Response& res) {
                 auto it = files_.find(req.matches[1].str());
                 if (it == files_.end()) {
                   res.status = 404;
                   return;
                 }
                 const std::string& body = it->second.body;
                 if (body.empty()) return res.set_content(body, it->second.contentType);
                 res.set_content_provider(
                     body.size(), it->second.contentType,
                     [&body](size_t offset, size_t length, httplib::DataSink& sink) {
                       return sink.write(body.data() + offset, std::min(length, kWriteChunk));
                     });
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
  server_->WidenBacklog();
  thread_ = std::thread([s = server_.get()] { s->listen_after_bind(); });
  // stop() only closes a socket that is already being listened on.
  for (int i = 0; i < 2000 && !server_->is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void StaticWebServer::Stop() {
  if (server_) {
    server_->Stopping();
    server_->stop();
  }
  if (thread_.joinable()) thread_.join();
  server_.reset();
  boundPort_ = 0;
}

}  // namespace qw::engine
