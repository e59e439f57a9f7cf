// An HTTP server for one folder of static files under one URL path (the
// server's "www/" under "/public/"). The folder is read whole when the
// server starts and served from memory: its files are treated as unchanging
// while the server runs. Only files found inside the folder are served;
// any other path, "../" included, answers 404.
//
// One thread waits on every connection until a whole request has arrived;
// only then does a worker answer it, and a kept-alive connection goes back
// to that thread for its next request. Workers read only the cache, which
// is never changed after Start. Start and Stop are called from the main
// thread (the server's start-up and shutdown).
//
// It runs inside the game server, so what one client may cost is bounded:
// a request must arrive whole within requestTimeout and maxRequestBytes,
// at no less than minRequestRate once its first second is over; at most
// maxWaiting connections wait for a request at once (the oldest gives way
// to a newcomer once it has waited evictAfter); one address holds at most
// connectionsPerAddress connections; and a request for several byte ranges
// is answered with the whole file (files are sent from the cache, never
// copied per request).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace qw::engine {

class StaticWebServer {
 public:
  struct Options {
    // Local address to listen on; "*" or "+" listen on every address.
    std::string host = "*";
    // 0 picks a free port (tests); Port() tells which.
    uint16_t port = 0;
    bool https = false;
    std::filesystem::path folder;
    // Starts and ends with '/'.
    std::string urlPath = "/public/";
    // Threads answering requests.
    size_t workers = 64;
    std::chrono::milliseconds requestTimeout{5000};
    // Bytes a second a request must average after its first second; 0
    // turns the check off.
    size_t minRequestRate = 256;
    // The wait for the next request on a kept-alive connection.
    std::chrono::milliseconds idleTimeout{2000};
    // The wait for the client to take more of an answer.
    std::chrono::milliseconds writeTimeout{5000};
    size_t maxRequestBytes = 65536;
    // A browser opens up to six at once to one server.
    size_t connectionsPerAddress = 8;
    // Connections waiting for a whole request (new or kept alive).
    size_t maxWaiting = 256;
    // How long the oldest waiting connection is kept when one more comes.
    std::chrono::milliseconds evictAfter{1000};
    // Connections open at once, answered or waiting.
    size_t maxConnections = 512;
  };

  class Server;

  explicit StaticWebServer(Options options);
  ~StaticWebServer();
  StaticWebServer(const StaticWebServer&) = delete;
  StaticWebServer& operator=(const StaticWebServer&) = delete;

  // Reads the folder and starts listening; false (and logged) when it
  // can't listen.
  bool Start();
  // Stops listening and waits for the server's thread.
  void Stop();
  bool Running() const { return thread_.joinable(); }
  uint16_t Port() const { return boundPort_; }
  // Files cached, by their path below the folder ("css/site.css").
  size_t FileCount() const { return files_.size(); }

 private:
  struct File {
    std::string contentType;
    std::string body;
  };
  void LoadFolder();

  Options options_;
  std::map<std::string, File> files_;
  std::unique_ptr<Server> server_;
  std::thread thread_;
  uint16_t boundPort_ = 0;
};

}  // namespace qw::engine
