// The game's web service as the server browser sees it, on loopback: the
// "/serverlistsource" path names the list, "/list.json" serves it.
#pragma once

#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>

#include "foundation/ServerData.h"
#include "world/ShManager.h"

namespace qw::test {

// Serves a server list over HTTP from a thread of its own for as long as the object lives. A
// client pointed here by Use first asks for the address of the list and then fetches the list from
// that address. The list is shared between the test's thread and the server's, so SetList and the
// handler both lock the mutex.
class FakeServerList {
 public:
  FakeServerList() {
    server_.Get("/serverlistsource", [this](const httplib::Request&, httplib::Response& res) {
      if (sourceFails) {
        res.status = 500;
        return;
      }
      // The blank and the line break around the address make the client trim the answer before
      // using it.
      res.set_content(" " + Base() + "/list.json\n", "text/plain");
    });
    server_.Get("/list.json", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      res.set_content(list_, "application/json");
    });
    // The port is bound before the thread starts, so Base() is valid once the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~FakeServerList() {
    // listen_after_bind returns only after the stop, so joining first would wait forever.
    server_.stop();
    thread_.join();
  }

  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void SetList(std::string json) {
    std::lock_guard lock(mutex_);
    list_ = std::move(json);
  }
  static std::string ListOf(const std::vector<ServerData>& servers) {
    engine::Json j = engine::Json::array();
    for (const auto& s : servers) j.push_back(s.ToJson());
    return j.dump();
  }
  // Points the client's shared manager at this service.
  void Use(ShManager& sh) const { sh.serverlistSourceURL = Base() + "/serverlistsource"; }

  bool sourceFails = false;

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::string list_ = "[]";
};

inline ServerData Server(const std::string& name, const std::string& ip, uint16_t port,
                         const std::string& version = ShManager::kBuildVersion) {
  ServerData d;
  d.Name = name;
  d.Version = version;
  d.IP = ip;
  d.Port = port;
  d.PlayerCount = 3;
  d.PlayerLimit = 20;
  // An exact binary fraction, so it can be compared for equality after a trip through JSON.
  d.Difficulty = 0.125f;
  d.URL = "https://example.org/" + name;
  d.Location = "Loopback";
  d.Validation = "Checked";
  return d;
}

}  // namespace qw::test
