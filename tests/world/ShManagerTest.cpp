#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/log/Log.h"
#include "engine/time/FrameLoop.h"
#include "engine/time/Time.h"
#include "foundation/Friction.h"
#include "foundation/UtilRandom.h"
#include "tests/world/WorldFakes.h"
#include "world/GameplayFactories.h"
#include "world/WorkshopService.h"

extern char** environ;

namespace qw::test {
namespace {

// A started world whose Managers object carries the manager and both fakes, wired together by
// hand. The raw pointers belong to the scene, so they go stale once the scene has really removed
// an object.
struct ManagerWorld : WorldScene {
  ShManager* shm = nullptr;
  FakeServer* server = nullptr;
  FakeClient* client = nullptr;
  engine::GameObject* clientObjects = nullptr;
  engine::GameObject* menuObjects = nullptr;
  engine::GameObject* ui = nullptr;

  ManagerWorld() {
    SceneManager& sm = Start();
    ui = scene.CreateObject("UI");
    sm.uiRect = ui;
    engine::GameObject* managers = scene.CreateObject("Managers");
    // Raised before the manager is added, so that finding them lowered afterwards shows that
    // creation did it. Starting from false, that check would prove nothing.
    ShManager::isServer = ShManager::isClient = ShManager::isBuilder = ShManager::gameStarted =
        true;
    shm = managers->AddComponent<ShManager>();
    server = managers->AddComponent<FakeServer>();
    client = managers->AddComponent<FakeClient>();
    shm->svManager = server;
    shm->clManager = client;
    clientObjects = scene.CreateObject("ClientObjects");
    menuObjects = scene.CreateObject("MenuObjects");
    shm->clientObjects = clientObjects;
    shm->menuObjects = menuObjects;
  }
  // The flags are static and would otherwise carry a role chosen here into the next test.
  ~ManagerWorld() {
    ShManager::isServer = ShManager::isClient = ShManager::isBuilder = ShManager::gameStarted =
        false;
  }
};

TEST(ShManager, CreationClearsTheFlagsAndBuildsTheTables) {
  ManagerWorld w;
  EXPECT_FALSE(ShManager::isServer || ShManager::isClient || ShManager::isBuilder ||
               ShManager::gameStarted);
  EXPECT_TRUE(fs::is_directory(Paths::absoluteCachePath));
  // A step of 0.04 s is 25 physics steps per second; the time scale test starts from the same
  // value.
  EXPECT_FLOAT_EQ(engine::Time::Get().fixedDeltaTime(), 0.04f);
  EXPECT_EQ(w.shm->forwardFriction.at("Untagged"), Friction::forwardFriction);
  EXPECT_EQ(w.shm->forwardFriction.at("Grass"), Friction::forwardFrictionGrass);
  EXPECT_EQ(w.shm->sidewaysFriction.at("Grass"), Friction::sidewaysFrictionGrass);
  ASSERT_EQ(w.shm->missions.size(), 5u);
  EXPECT_EQ(w.shm->missions[4]->name, "Street Race");
  // A mission's index equals its place in the list, here 4 for the last of five.
  EXPECT_EQ(w.shm->missions[4]->index, 4);
  EXPECT_EQ(w.shm->missions[0]->manager, w.shm);
  EXPECT_EQ(w.shm->votes.size(), 2u);

  // The expected values of one crime. The two durations are floats and are compared with a
  // tolerance, the fine exactly.
  struct Row {
    uint8_t index;
    const char* name;
    bool witness;
    float repeat, jail;
    int fine;
  };
  // A sample of the table, not a full copy: the indices jump from 4 to 14. In each of these rows
  // the fine equals the jail time, so a change to one of them usually shows beside the other.
  const Row rows[] = {{0, "Null", false, 0, 0, 0},
                      {3, "Intimidation", true, 10, 35, 35},
                      {4, "False Arrest", true, 60, 40, 40},
                      {14, "No license", true, 30, 15, 15},
                      {15, "Trespassing", false, 240, 380, 380},
                      {17, "Animal Killing", true, 0, 120, 120}};
  for (const auto& r : rows) {
    Crime c = w.shm->GetCrime(r.index);
    EXPECT_EQ(c.index, r.index);
    EXPECT_EQ(c.crimeName, r.name);
    EXPECT_EQ(c.witness, r.witness);
    EXPECT_FLOAT_EQ(c.repeatDelay, r.repeat);
    EXPECT_FLOAT_EQ(c.jailtime, r.jail);
    EXPECT_EQ(c.fine, r.fine);
  }
  engine::LogCapture log;
  // An index past the table yields the Null crime and a log line instead of a read beyond the end.
  EXPECT_EQ(w.shm->GetCrime(200).crimeName, "Null");  // an index from outside
  EXPECT_TRUE(log.Contains("[MGR] Crime index out of range: 200"));
}

// Adds nothing but a type of its own, which lets dynamic_cast tell a factory's product from a
// plain Mission.
class TestRace : public Mission {
 public:
  using Mission::Mission;
};
class TestKick : public Vote {
 public:
  using Vote::Vote;
};

TEST(ShManager, MissionAndVoteClassesComeFromTheRegisteredFactories) {
  auto& f = GameplayFactories::Instance();
  // The key is the kind "Race", not the displayed name "Street Race". Registration has to come
  // before ManagerWorld, because the missions and votes are built while the manager is created.
  f.RegisterMission("Race", [](ShManager* m, uint8_t i, const std::string& n) {
    return std::make_unique<TestRace>(m, i, n);
  });
  f.RegisterVote("VoteKick", [](ShManager* m, std::shared_ptr<const Template> p) {
    return std::make_unique<TestKick>(m, p);
  });
  ManagerWorld w;
  EXPECT_NE(dynamic_cast<TestRace*>(w.shm->missions[4].get()), nullptr);
  // Mission 3 is of another kind, so it must not pick up the race factory, yet it still gets its
  // name.
  EXPECT_EQ(dynamic_cast<TestRace*>(w.shm->missions[3].get()), nullptr);
  EXPECT_EQ(w.shm->missions[3]->name, "Drunken Prison Brawl");
  EXPECT_NE(dynamic_cast<TestKick*>(w.shm->votes[1].get()), nullptr);
  // The factories live in a singleton, so later tests would get these classes too. The EXPECT
  // checks above do not return early, so a failed one still leads here.
  f.Clear();
}

TEST(ShManager, AMissionOfTheClientAsksTheServerForItsVote) {
  ManagerWorld w;
  w.shm->missions[4]->StartVote();
  // Without a connection the call sends nothing.
  EXPECT_TRUE(w.client->requests.empty());
  w.client->connected = true;
  // The list holds exactly one request afterwards, so the earlier call was dropped and not kept
  // for later. The index 4 takes four bytes, lowest first: 4, 0, 0, 0.
  w.shm->missions[4]->StartVote();
  // StartVote, the mission kind as a byte, the mission's index.
  EXPECT_EQ(w.client->requests, (std::vector<std::vector<uint8_t>>{{59, 0, 4, 0, 0, 0}}));
}

TEST(ShManager, ServerRoleRemovesTheClientParts) {
  ManagerWorld w;
  engine::FrameLoop loop(&w.scene);
  // Starts at 60 so that the 50 found later must have been set by the server role.
  loop.SetTargetFrameRate(60);
  w.shm->frameLoop = &loop;
  w.shm->InitializeServer();
  EXPECT_TRUE(ShManager::isServer);
  EXPECT_FALSE(ShManager::isClient);
  EXPECT_EQ(loop.targetFrameRate(), 50);
  // The client is told to close its menus before it is removed. Its raw pointer is read here ahead
  // of EndFrame, after which the component is gone.
  EXPECT_EQ(w.client->closedMenus, (std::vector<std::string>{""}));
  EXPECT_EQ(w.server->started, 1);
  // The manager's own references read as empty at once, in the same frame, so code that tests them
  // need not wait for EndFrame.
  EXPECT_FALSE(w.shm->clManager);
  EXPECT_FALSE(w.shm->clientObjects);
  EXPECT_FALSE(w.shm->menuObjects);
  EXPECT_FALSE(w.sm->uiRect);
  EXPECT_TRUE(w.ui->destroyed());
  EXPECT_TRUE(w.clientObjects->destroyed());
  w.scene.EndFrame();
  EXPECT_EQ(w.shm->gameObject()->GetComponent<FakeClient>(), nullptr);
}

TEST(ShManager, ClientRoleRemovesTheServerAndConnects) {
  ManagerWorld w;
  w.shm->InitializeClient("127.0.0.1", 5557);
  EXPECT_TRUE(ShManager::isClient);
  EXPECT_FALSE(ShManager::isServer);
  // The client role strips the server's pathfinding and then the server itself; the fake's counter
  // is read without an EndFrame in between.
  EXPECT_EQ(w.server->pathfindingRemoved, 1);
  EXPECT_FALSE(w.shm->svManager);
  EXPECT_FALSE(w.shm->menuObjects);
  // The client keeps its client objects and loses only the menu, whereas the server role drops
  // both.
  EXPECT_TRUE(w.shm->clientObjects);
  EXPECT_EQ(w.client->host, "127.0.0.1");
  EXPECT_EQ(w.client->port, 5557);
}

TEST(ShManager, TestBuildsMarkVersionAddressesAndMasterPort) {
  ManagerWorld w;
  w.shm->SetWebHost("games.example");
  EXPECT_EQ(w.shm->Version(), ShManager::kBuildVersion);
  EXPECT_EQ(w.shm->VersionURL(), "https://games.example/version");
  EXPECT_EQ(w.shm->MasterPort(), 5558);
  // Nothing is rebuilt after the flag changes, so version, addresses and port are worked out on
  // each call. "version" plus "test" gives "versiontest", and the port goes from 5558 to 5556.
  w.shm->testVersion = true;
  EXPECT_EQ(w.shm->Version(), std::string(ShManager::kBuildVersion) + "test");
  EXPECT_EQ(w.shm->VersionURL(), "https://games.example/versiontest");
  EXPECT_EQ(w.shm->ServerlistSourceURL(), "https://games.example/serverlistsourcetest");
  EXPECT_EQ(w.shm->NewsURL(), "https://games.example/newstest");
  EXPECT_EQ(w.shm->MasterHostURL(), "https://games.example/mastertest");
  EXPECT_EQ(w.shm->MasterPort(), 5556);
}

TEST(ShManager, CollisionsAreIgnoredUntilTheGameStartsAndForBullets) {
  ManagerWorld w;
  engine::GameObject* wall = w.scene.CreateObject("Wall");
  engine::GameObject* bullet = w.scene.CreateObject("Bullet");
  bullet->SetLayer(LayerIndex::bullet);
  // The manager's creation has lowered gameStarted, so even a plain wall is ignored at this point.
  EXPECT_TRUE(ShManager::IgnoreCollision(wall));
  ShManager::gameStarted = true;
  EXPECT_FALSE(ShManager::IgnoreCollision(wall));
  // With the game running, the layer alone still exempts the bullet; the wall just above collides.
  EXPECT_TRUE(ShManager::IgnoreCollision(bullet));
}

// Appends the extension it is asked for, so the final list reveals which one the manager passed:
// ".qwm" gives "City.qwm".
class FakeWorkshop final : public WorkshopService {
 public:
  std::vector<std::string> ItemFileArray(const std::string& ext) override {
    return {"/workshop/1/City" + ext};
  }
};

TEST(ShManager, MapListHoldsEveryMapsFileThenTheWorkshopMaps) {
  // Set before the world is built, since the check below expects the service to be there as soon
  // as the world stands.
  WorkshopService::Factory() = [](engine::Scene& s) {
    return s.CreateObject("Workshop")->AddComponent<FakeWorkshop>();
  };
  ManagerWorld w;
  ASSERT_NE(WorkshopService::Current(), nullptr);
  w.dir.Write("Maps/b.qwm", "{}");
  w.dir.Write("Maps/a.txt", "x");
  fs::create_directories(w.dir.path / "Maps" / "sub");
  const std::string maps = Paths::absoluteMapsPath;
  // "b.qwm" was written first but comes second, so the files are listed by name. The text file
  // counts as a map file, the subfolder is left out, and workshop entries follow the local ones.
  EXPECT_EQ(w.shm->MapFileArray(), (std::vector<std::string>{(fs::path(maps) / "a.txt").string(),
                                                             (fs::path(maps) / "b.qwm").string(),
                                                             "/workshop/1/City.qwm"}));
  WorkshopService::Factory() = nullptr;
}

TEST(ShManager, TimeScaleScalesThePhysicsStep) {
  ManagerWorld w;
  w.shm->SetTimeScale(0.5f);
  EXPECT_FLOAT_EQ(engine::Time::Get().timeScale(), 0.5f);
  // The step shrinks with the scale: 0.04 * 0.5 = 0.02.
  EXPECT_FLOAT_EQ(engine::Time::Get().fixedDeltaTime(), 0.02f);
  w.shm->SetTimeScale(1);
  // Returning to scale 1 gives 0.04, so the step is derived from the base value and not from the
  // current 0.02. It also leaves the shared clock as later tests expect it.
  EXPECT_FLOAT_EQ(engine::Time::Get().fixedDeltaTime(), 0.04f);
}

TEST(ShManager, SpecialTemplatesComeFromTheShippedContent) {
  WorldScene w;
  // The folder is emptied first because fs::copy, without an overwrite option, throws when a file
  // is already there. The content must be in place before Start.
  fs::remove_all(w.dir.path / "Prefab");
  fs::copy(fs::path(QW_SOURCE_DIR) / "content" / "Prefab", w.dir.path / "Prefab",
           fs::copy_options::recursive);
  SceneManager& sm = w.Start();
  ShManager* shm = w.scene.CreateObject("Managers")->AddComponent<ShManager>();
  // Captures from here on, so the empty log speaks for LoadTemplates and not for the world's
  // start.
  engine::LogCapture log;
  shm->LoadTemplates(sm);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(shm->hands->name(), "Hands");
  EXPECT_EQ(shm->extinguisher->shared()->className, "Quenwick.Entities.ShExtinguisher");
  EXPECT_EQ(shm->nullWearable[7]->name(), "NullHands");
  EXPECT_EQ(shm->nullAttachment[2]->name(), "NullUnderbarrel");
  // The slot number in the array matches the template's own "type" property, so a wearable can be
  // looked up by type.
  EXPECT_EQ(shm->nullWearable[3]->shared()->properties["type"], 3);
}

TEST(ShManager, TeardownEmptiesTheEntityRegistries) {
  int cleared = 0;
  // The hook captures a local by reference, so it must be taken out before the test returns. The
  // inner scope ends the world first, while the counter still exists.
  ShManager::ClearEntityRegistries() = [&] { ++cleared; };
  {
    ManagerWorld w;
    w.scene.DestroyImmediate(w.shm->gameObject());
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(ShManager::Current(), nullptr);
  }
  ShManager::ClearEntityRegistries() = nullptr;
}

// Run as a child process with QW_RANDOM_TABLE set: writes its table and one
// later draw there. Run normally: starts such a child later in time and
// compares.
TEST(ShManagerRandom, EveryProcessHoldsTheSameRandomVectors) {
  const char* out = std::getenv("QW_RANDOM_TABLE");
  ManagerWorld w;
  const auto& table = w.shm->randomVector;
  // Drawn directly after the world is built in both processes, so parent and child compare the
  // same position in their sequences.
  const float laterDraw = Util::RandomValue();
  if (out) {
    std::ofstream f(out);
    // Nine significant digits are enough to read a float back to the identical value, which the
    // exact comparisons below depend on.
    f.precision(9);
    for (const auto& v : table) f << v.x << ' ' << v.y << '\n';
    f << laterDraw << '\n';
    // The child stops here; going on, it would start a child of its own.
    return;
  }
  // The vectors lie strictly inside the unit circle.
  for (const auto& v : table) EXPECT_LT(v.x * v.x + v.y * v.y, 1.0f);
  // Makes sure the child starts at a later clock reading, so an equal table cannot come from an
  // equal time.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::string file = (w.dir.path / "table.txt").string();
  const std::string env = "QW_RANDOM_TABLE=" + file;
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  // The list stores pointers into env, which must stay alive and unchanged until the spawn. The
  // variable cannot be in the list already, as a process that has it returned above.
  envp.push_back(const_cast<char*>(env.c_str()));
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=ShManagerRandom.EveryProcessHoldsTheSameRandomVectors";
  // The link names the running executable, so the child is the same program, narrowed by the
  // filter to this one test.
  std::string self = fs::read_symlink("/proc/self/exe").string();
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The test program exits with 0 only when its tests passed, so this also covers failures inside
  // the child.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(file);
  for (const auto& v : table) {
    float x = 0, y = 0;
    in >> x >> y;
    EXPECT_EQ(x, v.x);
    EXPECT_EQ(y, v.y);
  }
  float childDraw = 0;
  in >> childDraw;
  // A failed read leaves the stream in a failed state, so this one check covers each number read
  // above, including a file that is too short.
  ASSERT_TRUE(in);
  EXPECT_NE(childDraw, laterDraw);  // reseeded from the clock afterwards
}

}  // namespace
}  // namespace qw::test
