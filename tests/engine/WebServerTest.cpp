#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <stdlib.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/io/Files.h"
#include "engine/web/StaticWebServer.h"
#include "tests/support/RawConnect.h"
#include "tests/support/TempDir.h"

namespace qw::engine {
namespace {

TEST(StaticWebServer, ServesTheFolderFromMemoryAndNothingOutsideIt) {
  test::TempDir dir;
  fs::create_directories(dir.path / "www" / "css");
  WriteFileAtomic(dir.path / "www" / "index.html", "<p>hello</p>");
  WriteFileAtomic(dir.path / "www" / "css" / "site.css", "p{}");
  WriteFileAtomic(dir.path / "secret.txt", "outside");
  fs::create_symlink(dir.path / "secret.txt", dir.path / "www" / "link.txt");

  StaticWebServer server({.host = "127.0.0.1", .port = 0, .folder = dir.path / "www"});
  ASSERT_TRUE(server.Start());
  EXPECT_EQ(server.FileCount(), 2u);
  // Cached at start: a later change on disk is not seen.
  WriteFileAtomic(dir.path / "www" / "index.html", "changed");

  httplib::Client client("127.0.0.1", server.Port());
  auto ok = client.Get("/public/index.html");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->body, "<p>hello</p>");
  EXPECT_EQ(ok->get_header_value("Content-Type"), "text/html; charset=utf-8");
  auto css = client.Get("/public/css/site.css");
  ASSERT_TRUE(css);
  EXPECT_EQ(css->body, "p{}");

  for (const char* path :
       {"/public/../secret.txt", "/public/%2e%2e/secret.txt", "/public/css/../../secret.txt",
        "/public/link.txt", "/secret.txt", "/index.html", "/public/", "/public/missing"}) {
    auto res = client.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_NE(res->status, 200) << path;
    EXPECT_EQ(res->body.find("outside"), std::string::npos) << path;
  }
  server.Stop();
  EXPECT_FALSE(server.Running());
}

TEST(StaticWebServer, HttpsWithoutACertificateIsRefused) {
  test::TempDir dir;
  StaticWebServer server({.host = "127.0.0.1", .port = 0, .https = true, .folder = dir.path});
  EXPECT_FALSE(server.Start());
  EXPECT_FALSE(server.Running());
}

// A TCP connection from a loopback address that sends a request slowly.
class SlowClient {
 public:
  SlowClient(const std::string& from, std::uint16_t port,
             const std::string& first = "GET /public/index.html HTTP/1.1\r\n") {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &a.sin_addr);
    ::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    Send(first);
  }
  ~SlowClient() { ::close(fd_); }
  bool Connected() const { return connected_; }
  void Send(const std::string& text) { ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }
  // Whether the server has closed the connection, after what it sent
  // (without waiting).
  bool Closed() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) continue;
      return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
  }
  // What the server sends until it closes the connection or the deadline
  // passes.
  std::string Answer(std::chrono::seconds within) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return got;
      char buffer[4096];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return got;
      got.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// Clients that send one header line now and then hold no worker for long,
// and never all of them.
TEST(StaticWebServer, SlowClientsDoNotStopIt) {
  test::TempDir dir;
  WriteFileAtomic(dir.path / "index.html", "<p>hello</p>");
  StaticWebServer server({.host = "127.0.0.1",
                          .folder = dir.path,
                          .requestTimeout = std::chrono::milliseconds(4000),
                          .connectionsPerAddress = 2});
  ASSERT_TRUE(server.Start());
  httplib::Client client("127.0.0.1", server.Port());
  client.set_read_timeout(std::chrono::seconds(2));
  ASSERT_TRUE(client.Get("/public/index.html"));  // its workers are up

  // Seven addresses with two each, and a third from the first address: the
  // third to reach a worker (whichever that is) is closed at once.
  std::vector<std::unique_ptr<SlowClient>> slow;
  for (int i = 0; i < 15; ++i)
    slow.push_back(
        std::make_unique<SlowClient>("127.0.0." + std::to_string(2 + i % 14 / 2), server.Port()));
  for (auto& c : slow) ASSERT_TRUE(c->Connected());

  auto ok = client.Get("/public/index.html");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->body, "<p>hello</p>");

  // Under load the server may get to the third after the answer above.
  auto closedOnes = [&] {
    std::vector<int> closed;
    for (int i = 0; i < 15; ++i)
      if (slow[i]->Closed()) closed.push_back(i);
    return closed;
  };
  std::vector<int> closedNow = closedOnes();
  for (int i = 0; i < 40 && closedNow.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    closedNow = closedOnes();
  }
  // Only one, from the first address; every other slow one is still read.
  ASSERT_EQ(closedNow.size(), 1u);
  EXPECT_TRUE(closedNow[0] == 0 || closedNow[0] == 1 || closedNow[0] == 14) << closedNow[0];

  // A line every 100 ms does not stretch the time for one request.
  std::size_t closed = 0;
  for (int i = 0; i < 100 && closed < slow.size(); ++i) {
    for (auto& c : slow) c->Send("X-Slow: " + std::to_string(i) + "\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    closed = 0;
    for (auto& c : slow) closed += c->Closed();
  }
  EXPECT_EQ(closed, slow.size());
  server.Stop();
}

constexpr const char* kWholeRequest =
    "GET /public/index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

// Connections that have sent nothing, eight from each of sixteen
// addresses, wait without a worker; a seventeenth address is answered
// while every one of them is still held.
TEST(StaticWebServer, IdleConnectionsFromManyAddressesHoldNoWorker) {
  test::TempDir dir;
  WriteFileAtomic(dir.path / "index.html", "<p>hello</p>");
  StaticWebServer server({.host = "127.0.0.1",
                          .folder = dir.path,
                          .requestTimeout = std::chrono::milliseconds(120000),
                          .minRequestRate = 0});
  ASSERT_TRUE(server.Start());
  std::vector<std::unique_ptr<SlowClient>> idle;
  for (int i = 0; i < 128; ++i)
    idle.push_back(
        std::make_unique<SlowClient>("127.0.0." + std::to_string(2 + i / 8), server.Port(), ""));
  for (auto& c : idle) ASSERT_TRUE(c->Connected());

  SlowClient seventeenth("127.0.0.18", server.Port(), kWholeRequest);
  ASSERT_TRUE(seventeenth.Connected());
  const std::string answer = seventeenth.Answer(std::chrono::seconds(30));
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
  EXPECT_NE(answer.find("<p>hello</p>"), std::string::npos);
  std::size_t open = 0;
  for (auto& c : idle) open += !c->Closed();
  EXPECT_EQ(open, idle.size());
  server.Stop();
}

// The waiting connections are capped overall: past the cap the one that
// has waited longest gives way, and a newcomer is still answered.
TEST(StaticWebServer, WaitingConnectionsAreCappedAndTheOldestGivesWay) {
  test::TempDir dir;
  WriteFileAtomic(dir.path / "index.html", "<p>hello</p>");
  StaticWebServer server({.host = "127.0.0.1",
                          .folder = dir.path,
                          .requestTimeout = std::chrono::milliseconds(120000),
                          .minRequestRate = 0,
                          .maxWaiting = 32,
                          .evictAfter = std::chrono::milliseconds(0)});
  ASSERT_TRUE(server.Start());
  std::vector<std::unique_ptr<SlowClient>> idle;
  for (int i = 0; i < 128; ++i)
    idle.push_back(
        std::make_unique<SlowClient>("127.0.0." + std::to_string(2 + i / 8), server.Port(), ""));
  auto open = [&] {
    std::size_t n = 0;
    for (auto& c : idle) n += !c->Closed();
    return n;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (open() > 32 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(open(), 32u);
  // The last to come are the ones kept.
  for (std::size_t i = 0; i < idle.size() - 32; ++i) EXPECT_TRUE(idle[i]->Closed()) << i;

  SlowClient newcomer("127.0.0.18", server.Port(), kWholeRequest);
  const std::string answer = newcomer.Answer(std::chrono::seconds(30));
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
  EXPECT_LE(open(), 32u);
  server.Stop();
}

// A request must come at the minimum rate once its first second is over:
// one that sends nothing, or a byte now and then, is closed long before
// its deadline; a quick one on the same server is answered.
TEST(StaticWebServer, ARequestSentTooSlowlyIsClosed) {
  test::TempDir dir;
  WriteFileAtomic(dir.path / "index.html", "<p>hello</p>");
  StaticWebServer server({.host = "127.0.0.1",
                          .folder = dir.path,
                          .requestTimeout = std::chrono::milliseconds(120000),
                          .minRequestRate = 64});
  ASSERT_TRUE(server.Start());
  SlowClient silent("127.0.0.2", server.Port(), "");
  SlowClient dripping("127.0.0.3", server.Port(), "G");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool silentClosed = false, drippingClosed = false;
  while (!(silentClosed && drippingClosed) && std::chrono::steady_clock::now() < deadline) {
    dripping.Send("E");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    silentClosed = silentClosed || silent.Closed();
    drippingClosed = drippingClosed || dripping.Closed();
  }
  EXPECT_TRUE(silentClosed);
  EXPECT_TRUE(drippingClosed);
  SlowClient quick("127.0.0.4", server.Port(), kWholeRequest);
  EXPECT_NE(quick.Answer(std::chrono::seconds(30)).find("<p>hello</p>"), std::string::npos);
  server.Stop();
}

// Requests sent one after another on a kept-alive connection, and two
// sent at once, are each answered.
TEST(StaticWebServer, KeptAliveAndPipelinedRequestsAreAnswered) {
  test::TempDir dir;
  WriteFileAtomic(dir.path / "index.html", "<p>hello</p>");
  StaticWebServer server({.host = "127.0.0.1", .folder = dir.path});
  ASSERT_TRUE(server.Start());
  httplib::Client client("127.0.0.1", server.Port());
  client.set_keep_alive(true);
  for (int i = 0; i < 3; ++i) {
    auto res = client.Get("/public/index.html");
    ASSERT_TRUE(res) << i;
    EXPECT_EQ(res->body, "<p>hello</p>");
  }
  SlowClient both("127.0.0.2", server.Port(),
                  "GET /public/index.html HTTP/1.1\r\nHost: x\r\n\r\n"
                  "GET /public/missing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const std::string answers = both.Answer(std::chrono::seconds(30));
  EXPECT_EQ(answers.rfind("HTTP/1.1 200", 0), 0u) << answers;
  EXPECT_NE(answers.find("HTTP/1.1 404"), std::string::npos) << answers;
  server.Stop();
}

TEST(StaticWebServer, ManyRangesGetTheWholeFileAndOneRangeItsPart) {
  test::TempDir dir;
  std::string big(1 << 20, 'x');
  for (std::size_t i = 0; i < big.size(); i += 4096)
    big[i] = static_cast<char>('a' + i / 4096 % 26);
  WriteFileAtomic(dir.path / "big.bin", big);
  StaticWebServer server({.host = "127.0.0.1", .folder = dir.path});
  ASSERT_TRUE(server.Start());
  httplib::Client client("127.0.0.1", server.Port());

  auto part = client.Get("/public/big.bin", {{"Range", "bytes=4096-4105"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, big.substr(4096, 10));

  // A thousand overlapping ranges of the whole file, twice at once.
  std::string ranges = "bytes=0-";
  for (int i = 0; i < 999; ++i) ranges += ",0-";
  const long before = test::ResidentKb();
  std::vector<std::thread> askers;
  struct Answer {
    int status = 0;
    std::string body;
  };
  std::vector<Answer> answers(2);
  for (auto& a : answers)
    askers.emplace_back([&, port = server.Port()] {
      httplib::Client c("127.0.0.1", port);
      if (auto r = c.Get("/public/big.bin", {{"Range", ranges}})) a = {r->status, r->body};
    });
  for (auto& t : askers) t.join();
  for (const auto& a : answers) {
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body.size(), big.size());
    EXPECT_TRUE(a.body == big);
  }
  EXPECT_LT(test::ResidentKb() - before, 64 * 1024);
}

TEST(StaticWebServer, AnOversizedRequestIsRefusedAndTheServerGoesOn) {
  test::TempDir dir;
  WriteFileAtomic(dir.path / "index.html", "<p>hello</p>");
  StaticWebServer server({.host = "127.0.0.1", .folder = dir.path, .maxRequestBytes = 4096});
  ASSERT_TRUE(server.Start());
  httplib::Client client("127.0.0.1", server.Port());
  httplib::Headers many;
  for (int i = 0; i < 100; ++i)
    many.emplace("X-Filler-" + std::to_string(i), std::string(100, 'f'));
  auto refused = client.Get("/public/index.html", many);
  EXPECT_TRUE(!refused || refused->status != 200);
  auto ok = client.Get("/public/index.html");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->body, "<p>hello</p>");
}

}  // namespace
}  // namespace qw::engine
