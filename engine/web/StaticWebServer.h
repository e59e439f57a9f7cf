// An HTTP server for one folder of static files under one URL path (the
// server's "www/" under "/public/"). The folder is read whole when the
// server starts and served from memory: its files are treated as unchanging
// while the server runs. Only files found inside the folder are served;
// any other path, "../" included, answers 404.
//
// Requests are answered on the server's own threads; they read only the
// cache, which is never changed after Start. Start and Stop are called from
// the main thread (the server's start-up and shutdown).
//
// It runs inside the game server, so what one client may cost is bounded:
// a request must arrive whole within requestTimeout and within
// maxRequestBytes, one address holds at most connectionsPerAddress
// connections at once, and a request for several byte ranges is answered
// with the whole file (files are sent from the cache, never copied per
// request).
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
    std::chrono::milliseconds requestTimeout{10000};
    // The wait for the next request on a kept-alive connection.
    std::chrono::milliseconds idleTimeout{2000};
    // The wait for the client to take more of an answer.
    std::chrono::milliseconds writeTimeout{5000};
    size_t maxRequestBytes = 65536;
    // A browser opens up to six at once to one server.
    size_t connectionsPerAddress = 8;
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
