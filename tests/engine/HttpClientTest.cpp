// GETs against loopback web services: the body on the main thread, and the
// failures (a status, a redirect, a body over the limit or too slow, a
// certificate not trusted).
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "engine/core/MainThreadQueue.h"
#include "engine/web/HttpClient.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCertificate.h"
#include "tests/support/WaitUntil.h"

namespace qw::engine {
namespace {

// Filled in by the callback of HttpGet. The done flag tells a request still under way from one
// that failed, since body is empty in both cases.
struct Reply {
  bool done = false;
  std::optional<std::string> body;
  std::string error;
};

// Makes the asynchronous HttpGet look blocking. The callback is delivered through the main
// thread's queue, so the wait itself has to drain that queue every 10 ms; merely sleeping here
// would never see done become true.
Reply Fetch(const std::string& url, HttpGetOptions options = {}) {
  Reply r;
  HttpGet(url, options, [&r](std::optional<std::string> body, const std::string& error) {
    r.done = true;
    r.body = std::move(body);
    r.error = error;
  });
  EXPECT_TRUE(test::WaitUntil([&] { return r.done; }, test::kWait,
                              [] { MainThreadQueue::Instance().Drain(); },
                              std::chrono::milliseconds(10)));
  return r;
}

// A template so that the plain and the TLS server offer the same routes. The thread keeps a
// reference to the server, so the caller must stop the server and join the thread before either
// goes out of scope.
template <class S>
int Serve(S& server, std::thread& thread) {
  server.Get("/master", [](const httplib::Request& req, httplib::Response& res) {
    // The leading space and the line break show that the body arrives untrimmed, and the echoed p
    // that the query string reached the server.
    res.set_content(" 127.0.0.1\n" + req.get_param_value("p"), "text/plain");
  });
  server.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(100000, 'x'), "text/plain");
  });
  server.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", "/master");
  });
  // A byte every 0.2 s for 6 s: no single read waits long.
  server.Get("/drip", [](const httplib::Request&, httplib::Response& res) {
    // The offset counts the bytes sent so far, so it grows by one with each call and the body ends
    // after 30 of them.
    res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
      if (offset >= 30) {
        sink.done();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      return sink.write("x", 1);
    });
  });
  // Binding comes before the thread starts, so the port is known when this returns and each test
  // can build its address from it.
  const int port = server.bind_to_any_port("127.0.0.1");
  thread = std::thread([&server] { server.listen_after_bind(); });
  return port;
}

TEST(HttpClient, ABodyArrivesOnTheMainThreadAndFailuresSayWhy) {
  httplib::Server server;
  std::thread thread;
  const std::string at = "http://127.0.0.1:" + std::to_string(Serve(server, thread));
  Reply ok = Fetch(at + "/master?p=17");
  EXPECT_EQ(ok.body, std::optional<std::string>(" 127.0.0.1\n17"));
  Reply missing = Fetch(at + "/nothing");
  EXPECT_FALSE(missing.body);
  EXPECT_EQ(missing.error, "status 404");
  HttpGetOptions small;
  small.maxBody = 4096;
  Reply huge = Fetch(at + "/huge", small);
  EXPECT_FALSE(huge.body);
  EXPECT_EQ(huge.error, "reply larger than 4096 bytes");
  // Text that is no address also has to end in the callback: Fetch expects done to be set even
  // when nothing can be sent.
  EXPECT_FALSE(Fetch("no address").body);
  Reply moved = Fetch(at + "/moved");
  EXPECT_FALSE(moved.body) << "a redirect is not followed";
  EXPECT_EQ(moved.error, "status 302");
  HttpGetOptions quick;
  // One second against a body of six: bytes keep coming every 0.2 s, so a limit on each single
  // read would not end this request.
  quick.timeoutSeconds = 1;
  Reply slow = Fetch(at + "/drip", quick);
  EXPECT_FALSE(slow.body);
  EXPECT_EQ(slow.error, "timed out") << "the whole body is bounded by the time-out";
  // Stopping makes listen_after_bind return, which lets the join finish. Destroying a thread that
  // is still joinable would terminate the process.
  server.stop();
  thread.join();
}

TEST(HttpClient, HttpsTrustsOnlyAKnownCertificate) {
  test::TestCertificate cert;
  httplib::SSLServer server(cert.cert, cert.key);
  std::thread thread;
  const std::string at = "https://127.0.0.1:" + std::to_string(Serve(server, thread));
  // With default options nothing vouches for the test's certificate. The request further down goes
  // to the same server and differs in caFile, so that option is what makes it succeed.
  Reply untrusted = Fetch(at + "/master");
  EXPECT_FALSE(untrusted.body);
  test::TempDir dir{"qwhttps"};
  cert.WritePem(dir.path / "ca.pem");
  HttpGetOptions trusted;
  trusted.caFile = (dir.path / "ca.pem").string();
  EXPECT_EQ(Fetch(at + "/master?p=3", trusted).body, std::optional<std::string>(" 127.0.0.1\n3"));
  server.stop();
  thread.join();
}

}  // namespace
}  // namespace qw::engine
