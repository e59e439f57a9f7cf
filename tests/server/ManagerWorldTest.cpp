// The server's view of the shared and scene managers.
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "engine/core/MainThreadQueue.h"
#include "engine/log/Log.h"
#include "server/ManagerWorld.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCertificate.h"
#include "tests/support/WaitUntil.h"
#include "tests/world/WorldFakes.h"
#include "world/ShManager.h"

namespace qw {
namespace {

// Calls ManagerWorld and then reads the results from the managers behind it. The first test goes
// through skins, day length, version, game start, map files and places, and compares each with
// ShManager, SceneManager or the folder. The second runs an HTTPS server on a thread of its own
// and fetches from it through a callback, draining the main thread queue until the reply has come.
TEST(ManagerWorld, SkinsDayLengthMapFilesAndPlacesComeFromTheManagers) {
  test::WorldScene w;
  w.Template("People/Bot", R"({"name": "Bot", "sh": {"class": "ShPlayer"}})");
  w.Template("Props/Chair", R"({"name": "Chair"})");
  SceneManager& sm = w.Start();
  auto* shm = w.scene.CreateObject("Managers")->AddComponent<ShManager>();
  ManagerWorld world(*shm, sm);

  engine::LogCapture log;
  // Chair has a template without a ShPlayer and Ghost has no template at all. Both are dropped
  // with the same log line, which leaves one prefab of the three names.
  world.SetSkins({"Bot", "Chair", "Ghost"});
  ASSERT_EQ(shm->skinPrefabs.size(), 1u);
  EXPECT_EQ(shm->skinPrefabs[0]->name(), "Bot");
  EXPECT_TRUE(log.Contains("[MGR] Skin Chair not found"));
  EXPECT_TRUE(log.Contains("[MGR] Skin Ghost not found"));

  world.SetDayLength(600);
  EXPECT_EQ(sm.dayLength, 600);
  EXPECT_EQ(world.Version(), shm->Version());
  world.SetGameStarted(true);
  EXPECT_TRUE(ShManager::gameStarted);

  std::filesystem::create_directories(w.dir.path / "Maps");
  // B is written before A, so finding A first shows that the list does not follow the order of
  // writing.
  w.dir.Write("Maps/B.qwm", "");
  w.dir.Write("Maps/A.qwm", "");
  auto files = world.MapFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].filename(), "A.qwm");

  sm.SetMinInteriors(1);
  world.RegisterPlaces();
  EXPECT_EQ(sm.places.size(), 2u);
  w.scene.DestroyImmediate(shm->gameObject());
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

// The master's address comes from the web host's "/master" path over
// HTTPS, with a random query; a reply too large is refused.
TEST(ManagerWorld, TheMasterAddressIsFetchedFromTheWebHost) {
  test::TestCertificate cert;
  httplib::SSLServer server(cert.cert, cert.key);
  std::string query;
  bool huge = false;
  // The handler runs on the server's thread and shares query and huge with the test, which touches
  // them only while no fetch is running.
  server.Get("/master", [&](const httplib::Request& req, httplib::Response& res) {
    query = req.get_param_value("p");
    res.set_content(huge ? std::string(5000, ' ') : "127.0.0.1\n", "text/plain");
  });
  // Binding comes before the thread starts, because SetWebHost needs the port number.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  test::TempDir dir{"qwmasterca"};
  cert.WritePem(dir.path / "ca.pem");
  // The test's certificate is the one trusted.
  setenv("SSL_CERT_FILE", (dir.path / "ca.pem").c_str(), 1);

  test::WorldScene w;
  SceneManager& sm = w.Start();
  auto* shm = w.scene.CreateObject("Managers")->AddComponent<ShManager>();
  shm->SetWebHost("127.0.0.1:" + std::to_string(port));
  ManagerWorld world(*shm, sm);
  auto fetch = [&] {
    // The outer optional tells whether the callback has run, the inner one whether it brought a
    // reply. A failed fetch therefore still ends the wait.
    std::optional<std::optional<std::string>> got;
    world.FetchMasterAddress([&](std::optional<std::string> reply) { got = std::move(reply); });
    EXPECT_TRUE(test::WaitUntil([&] { return got.has_value(); }, test::kWait,
                                [] { engine::MainThreadQueue::Instance().Drain(); },
                                std::chrono::milliseconds(10)));
    return got.value_or(std::nullopt);
  };
  // The line break is still there: the reply is handed on untrimmed.
  EXPECT_EQ(fetch(), std::optional<std::string>("127.0.0.1\n"));
  EXPECT_FALSE(query.empty());
  EXPECT_LT(std::stoi(query), 999);
  huge = true;
  engine::LogCapture log;
  EXPECT_EQ(fetch(), std::nullopt);
  EXPECT_TRUE(log.Contains("[SVR] Master address request failed: reply larger than 4096 bytes"));
  unsetenv("SSL_CERT_FILE");
  // Stopping makes listen_after_bind return; without it the join would wait forever.
  server.stop();
  thread.join();
}

}  // namespace
}  // namespace qw
