#include "engine/web/StaticWebServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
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

// Where the request at the start of buffer ends, once it is all there:
// its header and the body its Content-Length names. A body sent in chunks
// is not waited for (no route takes one; the worker answers what it has).
std::optional<size_t> WholeRequest(std::string_view buffer, size_t maxBytes) {
  const size_t headerEnd = buffer.find("\r\n\r\n");
  if (headerEnd == std::string_view::npos || headerEnd + 4 > maxBytes) return std::nullopt;
  const size_t bodyStart = headerEnd + 4;
  std::string_view headers = buffer.substr(0, headerEnd);
  size_t body = 0;
  for (size_t line = headers.find("\r\n"); line != std::string_view::npos;) {
    const size_t next = headers.find("\r\n", line + 2);
    std::string_view field = headers.substr(
        line + 2, next == std::string_view::npos ? std::string_view::npos : next - line - 2);
    line = next;
    constexpr std::string_view kName = "content-length:";
    if (field.size() < kName.size()) continue;
    bool match = true;
    for (size_t i = 0; i < kName.size() && match; ++i)
      match = std::tolower(static_cast<unsigned char>(field[i])) == kName[i];
    if (!match) continue;
    std::string_view value = field.substr(kName.size());
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    size_t n = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // A length the request can't hold is left to the worker to refuse.
    if (ec == std::errc() && n <= maxBytes) body = n;
    (void)end;
  }
  if (buffer.size() - bodyStart < body) return std::nullopt;
  return bodyStart + body;
}

// A connection answered by a worker. The request was read whole before:
// reads serve those bytes only and never wait on the socket; writes wait
// for the client in slices, at most writeTimeout each.
class BufferedStream final : public httplib::Stream {
 public:
  BufferedStream(int sock, std::string& buffer, const StaticWebServer::Options& limits,
                 const std::atomic<bool>& stop)
      : sock_(sock), buffer_(buffer), limits_(limits), stop_(stop) {}

  // A read went past the request's bytes.
  bool Failed() const { return failed_; }
  // The bytes after the request (a next one sent without waiting).
  void KeepRest() { buffer_.erase(0, begin_); }

  bool is_readable() const override { return begin_ < buffer_.size(); }
  bool is_writable() const override { return Wait(POLLOUT, Clock::now() + limits_.writeTimeout); }

  ssize_t read(char* ptr, size_t size) override {
    if (begin_ >= buffer_.size()) {
      failed_ = true;
      return -1;
    }
    const size_t n = std::min(size, buffer_.size() - begin_);
    std::copy_n(buffer_.data() + begin_, n, ptr);
    begin_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    size_t sent = 0;
    while (sent < size) {
      const ssize_t n = ::send(sock_, ptr + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && is_writable()) continue;
      return -1;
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
  std::string& buffer_;
  const StaticWebServer::Options& limits_;
  const std::atomic<bool>& stop_;
  size_t begin_ = 0;
  bool failed_ = false;
};

// Said to a request that outgrows maxRequestBytes before it is whole.
constexpr std::string_view kTooLarge =
    "HTTP/1.1 431 Request Header Fields Too Large\r\nConnection: close\r\nContent-Length: "
    "0\r\n\r\n";
// Under this a first second's bytes are not measured against the rate.
constexpr auto kRateGrace = std::chrono::seconds(1);

}  // namespace

// The library's server is used for parsing, routing and writing answers
// only: connections are accepted and read by Run's thread, and each whole
// request is handed to a worker.
class StaticWebServer::Server final : public httplib::Server {
 public:
  explicit Server(const StaticWebServer::Options& limits) : limits_(limits) {
    set_payload_max_length(limits.maxRequestBytes);
  }
  ~Server() override {
    if (listen_ >= 0) ::close(listen_);
    if (wake_ >= 0) ::close(wake_);
  }

  // The port listened on, or -1 (logged by the caller).
  int Listen(const std::string& host, uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
    for (addrinfo* a = found; a && listen_ < 0; a = a->ai_next) {
      const int fd =
          ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) continue;
      const int yes = 1;
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0)
        listen_ = fd;
      else
        ::close(fd);
    }
    ::freeaddrinfo(found);
    if (listen_ < 0) return -1;
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    int boundPort = -1;
    if (wake_ < 0 || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&bound), &len) != 0)
      return -1;
    AddressText(bound, boundPort);
    // The library stops sending a file once this socket reads as gone.
    svr_sock_ = listen_;
    return boundPort;
  }

  // Accepts and reads until Stopping; starts and ends the workers.
  void Run() {
    std::vector<std::thread> workers;
    for (size_t i = 0; i < std::max<size_t>(1, limits_.workers); ++i)
      workers.emplace_back([this] { Work(); });
    std::vector<pollfd> polled;
    while (!stop_) {
      TakeReturned();
      polled.assign({{wake_, POLLIN, 0}, {listen_, POLLIN, 0}});
      for (const Connection& c : waiting_) polled.push_back({c.fd, POLLIN, 0});
      const int r = ::poll(polled.data(), polled.size(), static_cast<int>(kWaitSlice.count()));
      if (r < 0 && errno != EINTR) break;
      if (polled[0].revents) {
        uint64_t n;
        [[maybe_unused]] ssize_t drained = ::read(wake_, &n, sizeof n);
      }
      // Read those already waiting before the newcomers join them.
      const auto now = Clock::now();
      for (size_t i = 2; i < polled.size(); ++i)
        if (polled[i].revents) Read(waiting_[i - 2], now);
      if (polled[1].revents) Accept(now);
      Sweep(Clock::now());
    }
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    ready_.notify_all();
    for (auto& w : workers) w.join();
    TakeReturned();
    for (Connection& c : waiting_) Close(c);
    for (Connection& c : requests_) Close(c);
    waiting_.clear();
    requests_.clear();
  }

  void Stopping() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    svr_sock_ = INVALID_SOCKET;
    ready_.notify_all();
    const uint64_t one = 1;
    if (wake_ >= 0) [[maybe_unused]]
      ssize_t woken = ::write(wake_, &one, sizeof one);
  }

 private:
  struct Connection {
    int fd = -1;
    std::string address;
    // What has arrived of the next request (and any after it).
    std::string buffer;
    // When the wait for this request began, and its end.
    Clock::time_point since, deadline;
    // Whether any of this request has arrived; a kept-alive connection
    // waits idleTimeout for that, then requestTimeout for the rest.
    bool begun = false;
  };

  void Accept(Clock::time_point now) {
    Forget();
    for (;;) {
      sockaddr_storage from{};
      socklen_t len = sizeof from;
      const int fd = ::accept4(listen_, reinterpret_cast<sockaddr*>(&from), &len,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;  // none left, or out of descriptors until some close
      }
      int port = 0;
      Connection c{fd, AddressText(from, port), {}, now, now + limits_.requestTimeout, true};
      if (!Enter(c.address)) {
        ::close(fd);
        continue;
      }
      if (waiting_.size() >= limits_.maxWaiting && !EvictOldest(now)) {
        Close(c);
        continue;
      }
      waiting_.push_back(std::move(c));
    }
  }

  // Closes the connection that has waited longest, if it has waited
  // evictAfter: a flood of newcomers can't push out one that is still
  // sending, and can't keep a newcomer out for long.
  bool EvictOldest(Clock::time_point now) {
    auto oldest = std::min_element(
        waiting_.begin(), waiting_.end(),
        [](const Connection& a, const Connection& b) { return a.since < b.since; });
    if (oldest == waiting_.end() || now - oldest->since < limits_.evictAfter) return false;
    Close(*oldest);
    waiting_.erase(oldest);
    return true;
  }

  void Read(Connection& c, Clock::time_point now) {
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n > 0) {
        if (!c.begun) {
          c.begun = true;
          c.since = now;
          c.deadline = now + limits_.requestTimeout;
        }
        c.buffer.append(chunk, static_cast<size_t>(n));
        if (c.buffer.size() > limits_.maxRequestBytes) break;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      return Close(c);  // closed by the client, or failed
    }
    Dispatch(c);
  }

  // Hands c to a worker if its request is whole; refuses one too large.
  void Dispatch(Connection& c) {
    if (WholeRequest(c.buffer, limits_.maxRequestBytes)) {
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(c));
      }
      c.fd = -1;
      ready_.notify_one();
    } else if (c.buffer.size() >= limits_.maxRequestBytes) {
      ::send(c.fd, kTooLarge.data(), kTooLarge.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      Close(c);
    }
  }

  // Closes the ones out of time or too slow.
  void Sweep(Clock::time_point now) {
    for (Connection& c : waiting_) {
      if (c.fd < 0) continue;
      const auto spent = now - c.since;
      const bool slow =
          c.begun && limits_.minRequestRate > 0 && spent > kRateGrace &&
          static_cast<double>(c.buffer.size()) < static_cast<double>(limits_.minRequestRate) *
                                                     std::chrono::duration<double>(spent).count();
      if (now >= c.deadline || slow) Close(c);
    }
    Forget();
  }

  // Drops the handed-on and closed ones from the waiting.
  void Forget() {
    std::erase_if(waiting_, [](const Connection& c) { return c.fd < 0; });
  }

  // Connections a worker has answered, back for their next request.
  void TakeReturned() {
    std::vector<Connection> back;
    {
      std::lock_guard lock(mutex_);
      back.swap(returned_);
    }
    const auto now = Clock::now();
    for (Connection& c : back) {
      c.since = now;
      c.begun = !c.buffer.empty();
      c.deadline = now + (c.begun ? limits_.requestTimeout : limits_.idleTimeout);
      waiting_.push_back(std::move(c));
      Dispatch(waiting_.back());
    }
  }

  void Work() {
    for (;;) {
      Connection c;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return stop_ || !requests_.empty(); });
        if (stop_) return;
        c = std::move(requests_.front());
        requests_.pop_front();
      }
      BufferedStream stream(c.fd, c.buffer, limits_, stop_);
      bool closed = false, parsed = false;
      const bool ok =
          process_request(stream, /*close_connection=*/false, closed, [&](httplib::Request& req) {
            parsed = true;
            // Several ranges would be answered with one part each, built in
            // memory; the whole file costs no more than one plain request.
            if (req.ranges.size() > 1) req.ranges.clear();
          });
      if (!ok || closed || !parsed || stream.Failed()) {
        Close(c);
        continue;
      }
      stream.KeepRest();
      {
        std::lock_guard lock(mutex_);
        if (!stop_) {
          returned_.push_back(std::move(c));
          c.fd = -1;
        }
      }
      if (c.fd >= 0) {
        Close(c);
        continue;
      }
      const uint64_t one = 1;
      [[maybe_unused]] ssize_t woken = ::write(wake_, &one, sizeof one);
    }
  }

  bool Enter(const std::string& address) {
    std::lock_guard lock(mutex_);
    if (open_ >= limits_.maxConnections) return false;
    int& n = perAddress_[address];
    if (static_cast<size_t>(n) >= limits_.connectionsPerAddress) return false;
    ++n;
    ++open_;
    return true;
  }
  void Close(Connection& c) {
    if (c.fd < 0) return;
    ::shutdown(c.fd, SHUT_RDWR);
    ::close(c.fd);
    c.fd = -1;
    std::lock_guard lock(mutex_);
    --open_;
    auto it = perAddress_.find(c.address);
    if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
  }

  const StaticWebServer::Options& limits_;
  int listen_ = -1;
  // Written to wake Run's thread: a connection is back, or the stop.
  int wake_ = -1;
  // Only Run's thread.
  std::vector<Connection> waiting_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable ready_;
  // Whole requests for the workers.
  std::deque<Connection> requests_;
  std::vector<Connection> returned_;
  std::unordered_map<std::string, int> perAddress_;
  size_t open_ = 0;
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
  const int port = server_->Listen(host, options_.port);
  if (port <= 0) {
    Log::Error("[HTTP] Could not listen on {}:{}", host, options_.port);
    server_.reset();
    return false;
  }
  boundPort_ = static_cast<uint16_t>(port);
  thread_ = std::thread([s = server_.get()] { s->Run(); });
  return true;
}

void StaticWebServer::Stop() {
  if (server_) server_->Stopping();
  if (thread_.joinable()) thread_.join();
  server_.reset();
  boundPort_ = 0;
}

}  // namespace qw::engine
