// Jobs and admin operations of the server player on a headless server
// scene with a real server manager, a real database file and a recording
// transport: experience and rank clamps, job changes with their messages,
// full jobs, boss requests with their costs, the job hooks, and the admin
// operations with their permissions, records, bans and spectating.
#include <gtest/gtest.h>

#include "engine/core/Scenes.h"
#include "entities/core/ShWearable.h"
#include "entities/items/ItemClasses.h"
#include "foundation/Buffers.h"
#include "foundation/DeltaInv.h"
#include "server/SvManager.h"
#include "server/player/PlayerParts.h"
#include "server/player/SvPlayer.h"
#include "server/plugin/CommandHandler.h"
#include "server/plugin/Group.h"
#include "tests/support/EntityFakes.h"
#include "tests/support/FakeProcess.h"
#include "tests/support/StandInParts.h"
#include "tests/support/StandInWorld.h"
#include "tests/support/TempDir.h"
#include "world/Template.h"

namespace qw {
namespace {

struct RecordingWorld : StandInWorld {
  test::RecordingNetHost host;
  engine::NetHost* Host() override { return &host; }
};

// Adds nothing to Job. It exists so that the Equals checks have a job with the same info but
// another class.
class OtherJob : public Job {};

// Counts its spawns, for the spawn hooks.
struct SpawnCountingJob : Job {
  // Static because the job object is built from a JobType, so the test holds no instance to ask.
  // The count outlives a test, so a test that reads it must set it to zero first.
  static inline int spawns = 0;
  void OnSpawn() override { ++spawns; }
};

// The raw pointer goes straight into the API's job list, which takes ownership. A maxCount of 0
// sets no limit, and the number of entries in ranks decides how far SetRank can go.
JobInfo* NewJob(const char* name, GroupIndex group, int maxCount, std::vector<Upgrades> ranks) {
  return new JobInfo(nullptr, name, "", CharacterType::All, maxCount, group, 0, {}, 1, 0, {},
                     std::move(ranks));
}

struct JobsAdmin : test::ServerWorldFixture {
  // Declared first, so it is destroyed after the other members, and after TearDown has disposed of
  // the database whose file lies inside it.
  test::TempDir dir{"qwjobs"};
  RecordingWorld world;
  StandInParts parts;
  test::FakeProcess process;
  SvManager* manager = nullptr;
  // Each human takes the next number, 50 and then 51, so that To can tell their messages apart.
  engine::PeerId nextPeer = 50;

  // The order matters: the item classes are registered before the templates that name them, the
  // money item is looked up once its template is in, and the manager exists before the API, the
  // jobs and the database that hang on it. A failed assertion here skips the test body, but
  // TearDown still runs.
  void SetUp() override {
    ServerWorldFixture::SetUp();
    engine::Scenes::SetActive(&scene);
    RegisterItemClasses();
    for (
        const char* t : {
            R"({"name": "Money", "sh": {"class": "ShItem"}})",
            R"({"name": "Baton", "sh": {"class": "ShItem", "properties": {"value": 10}}})",
            R"({"name": "Vest", "sh": {"class": "ShWearable", "properties": {"type": 2, "value": 30}}})",
        })
      sm->AddToCollections(Template::ParseText(t, "test"));
    shm->money = sm->GetEntity("Money");
    manager = scene.CreateObject("SvManager")
                  ->AddComponent<SvManager>(ServerServices{&world, &parts, &process});
    manager->api = std::make_unique<QWAPI>();
    // Has to come after the manager is created, or the events would not reach the fixture's
    // recorder that the kick test reads.
    GameEvents::SetSink(&events);  // the host took the events
    auto& jobs = manager->api->Jobs;
    jobs.emplace_back(NewJob("Citizen", GroupIndex::Citizen, 0, {}));
    // Rank 0 equips two batons at 10 and a vest at 30, 50 in all. The two empty ranks cost nothing
    // but make ranks 0 to 2 valid, which the rank clamp test relies on.
    jobs.emplace_back(NewJob("Guard", GroupIndex::LawEnforcement, 0,
                             {Upgrades{{{"Baton", 2}, {"Vest", 1}}}, Upgrades{}, Upgrades{}}));
    // The only job with a limit: one human fills it.
    jobs.emplace_back(NewJob("Chief", GroupIndex::LawEnforcement, 1, {}));
    // A job's index must equal its place in the list, because the tests use the same number for
    // SvTrySetJob, JobIndex and Jobs[i].
    for (std::size_t i = 0; i < jobs.size(); ++i)
      jobs[i]->shared.jobIndex = static_cast<std::uint8_t>(i);
    manager->database = std::make_unique<Driver>(manager, (dir.path / "users.db").string(), "");
    ASSERT_TRUE(manager->database->Ready());
  }
  // Commands and groups are static and would leak into the next test, so they are cleared here.
  // The database is disposed of while the manager that owns it still exists, and the scene stays
  // active until the manager's object is gone.
  void TearDown() override {
    CommandHandler::Clear();
    GroupManager::Groups.clear();
    manager->database->Dispose();
    scene.DestroyImmediate(manager->gameObject());
    engine::Scenes::SetActive(nullptr);
    ServerWorldFixture::TearDown();
  }

  // Kind, name and connection are set before Initialize, so that the character is already human or
  // computer-controlled when it starts up. Only humans get a connection; a bot's stays empty, so
  // To and Said must not be called for one.
  SvPlayer* Spawn(const std::string& name, bool human, engine::Vector3 at = {}) {
    auto* p = Make<ShPlayer, SvPlayer>("Citizen", Exterior(), at);
    p->characterType = CharacterType::Human;
    p->isHuman = human;
    p->username = name;
    auto* sv = static_cast<SvPlayer*>(p->svEntity);
    if (human) sv->connection = nextPeer++;
    p->PreInitialize(EntityCollections::NewID(manager->freeIDs), shm, manager);
    p->Initialize();
    // With holding off, messages reach the recording host at once and a test can read them right
    // after the call that caused them.
    sv->holdPackets = false;
    // Drops the messages of all players, not just the new one. A Spawn in the middle of a test
    // therefore also erases what earlier players were sent.
    world.host.sent.clear();
    return sv;
  }
  // Grants the account these permissions.
  static void Grant(const std::string& account, std::set<std::string> permissions) {
    // The account is matched against the username given to Spawn, so Grant("root", ...) reaches
    // the player spawned as "root". The group is named after the account, which keeps grants to
    // different accounts apart.
    Group g(GroupType::AccountID, "admins-" + account);
    g.Members = {account};
    g.Permissions = std::move(permissions);
    GroupManager::Set(std::move(g));
  }
  // Returns copies, so the result stays valid after host.sent is cleared.
  std::vector<std::vector<std::uint8_t>> To(const SvPlayer* sv) const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& p : world.host.To(*sv->connection)) out.push_back(p.bytes);
    return out;
  }
  // A reader over a kept copy of the message, behind its id.
  MyReader Fields(const std::vector<std::uint8_t>& bytes, ClPacket id) {
    EXPECT_EQ(static_cast<ClPacket>(bytes.at(0)), id);
    // The reader only views the bytes, and callers often pass a temporary such as To(ada).at(0).
    // Without this copy the view would dangle as soon as that statement ended.
    const auto& kept = kept_.emplace_back(bytes);
    MyReader r{std::span<const std::uint8_t>(kept)};
    r.ReadByte();
    return r;
  }
  // A deque because adding at its end leaves references to the earlier elements valid, so several
  // readers can be in use at once.
  std::deque<std::vector<std::uint8_t>> kept_;
  std::vector<std::string> Said(const SvPlayer* sv) {
    std::vector<std::string> out;
    for (const auto& b : To(sv))
      if (static_cast<ClPacket>(b[0]) == ClPacket::GameMessage)
        out.push_back(Fields(b, ClPacket::GameMessage).ReadString());
    return out;
  }
};

TEST_F(JobsAdmin, ExperienceAndRankAreHeldInTheirRanges) {
  SvPlayer* ada = Spawn("ada", true);
  // Experience is held between 1 and 25: 0 and -4 become 1, 30 becomes 25, and 12 passes
  // unchanged. The step from 0 to -4 stores 1 twice and still sends a message.
  for (auto [given, stored] : {std::pair{0, 1}, {-4, 1}, {30, 25}, {12, 12}}) {
    world.host.sent.clear();
    ada->SetExperience(given, true);
    EXPECT_EQ(ada->player->experience, stored) << given;
    // The client is told the stored value, not the one that was asked for.
    MyReader r = Fields(To(ada).at(0), ClPacket::Experience);
    EXPECT_EQ(r.ReadInt32(), stored);
    EXPECT_TRUE(r.ReadBoolean());
  }
  ada->SetRank(5);  // job 0 has no ranks
  EXPECT_EQ(ada->player->rank, 0);
  ada->SvTrySetJob(1, false, false);  // three ranks
  // The highest rank is the number of ranks less one, so with three ranks 99 becomes 2 and -3
  // becomes 0.
  for (auto [given, stored] : {std::pair{99, 2}, {-3, 0}, {1, 1}}) {
    world.host.sent.clear();
    ada->SetRank(given);
    EXPECT_EQ(ada->player->rank, stored) << given;
    EXPECT_EQ(Fields(To(ada).at(0), ClPacket::Rank).ReadInt32(), stored);
  }
}

TEST_F(JobsAdmin, AJobChangeIsSentToEveryoneAndReSettingTheSameJobKeepsIt) {
  SvPlayer* ada = Spawn("ada", true);
  SvPlayer* bob = Spawn("bob", true, {3, 0, 0});
  // A value other than 5, so that the check below proves the job change itself resets the
  // experience.
  ada->player->experience = 17;
  ada->SvTrySetJob(1, false, false);
  EXPECT_EQ(ada->JobIndex(), 1);
  EXPECT_EQ(ada->player->experience, 5);
  EXPECT_TRUE(manager->api->Jobs[1]->members.Contains(ada->player));
  EXPECT_FALSE(manager->api->Jobs[0]->members.Contains(ada->player));
  for (SvPlayer* to : {ada, bob}) {
    // Exactly one message each: the player who changes job gets the same SetJob as the onlooker,
    // and no separate one for the reset experience.
    ASSERT_EQ(To(to).size(), 1u);
    MyReader r = Fields(To(to)[0], ClPacket::SetJob);
    EXPECT_EQ(r.ReadInt32(), ada->player->ID);
    EXPECT_EQ(r.ReadByte(), 1);
  }
  // The same job again: no message, the same object, the missing items.
  const Job* before = ada->job.get();
  world.host.sent.clear();
  ada->SvTrySetJob(1, true, false);
  // Comparing the pointers shows that the job object was kept, not replaced by an equal one.
  EXPECT_EQ(ada->job.get(), before);
  EXPECT_TRUE(To(bob).empty());
  EXPECT_EQ(ada->player->MyItemCount(Util::GetPrefabIndex("Baton")), 2);
  // Setting the same job again must not enter the player in the member list twice.
  EXPECT_EQ(manager->api->Jobs[1]->members.Count(), 1u);
  // An index beyond the list is job 0.
  ada->SvTrySetJob(200, false, false);
  EXPECT_EQ(ada->JobIndex(), 0);
}

TEST_F(JobsAdmin, AFullJobRefusesHumansButNeverCharacters) {
  SvPlayer* ada = Spawn("ada", true);
  SvPlayer* bob = Spawn("bob", true);
  SvPlayer* bot = Spawn("bot", false);
  // Ada takes the single place, so bob's request is refused with a message and he stays in job 0.
  ada->SvTrySetJob(2, false, false);
  bob->SvTrySetJob(2, false, false);
  EXPECT_EQ(bob->JobIndex(), 0);
  EXPECT_EQ(Said(bob), std::vector<std::string>{"Job positions are full"});
  bot->SvTrySetJob(2, false, false);
  EXPECT_EQ(bot->JobIndex(), 2);
  EXPECT_EQ(manager->api->Jobs[2]->members.Count(), 1u);  // humans only
}

TEST_F(JobsAdmin, ABossChargesForTheMissingItemsOnly) {
  SvPlayer* boss = Spawn("boss", false, {1, 0, 0});
  boss->player->boss = true;
  // A boss hands out its job only while it holds its own spawn job, so both the spawn index and
  // the current job are set to Guard.
  boss->spawnJobIndex = 1;
  boss->SvTrySetJob(1, false, false);
  const std::int32_t baton = Util::GetPrefabIndex("Baton");
  const std::int32_t money = Util::GetPrefabIndex("Money");

  SvPlayer* ada = Spawn("ada", true);
  ada->player->TransferItem(DeltaInv::AddToMe, money, 100, false);
  ada->player->TransferItem(DeltaInv::AddToMe, baton, 1, false);
  // The full set costs 50, but ada already has one of the two batons. She pays 10 for the other
  // and 30 for the vest, and 100 less 40 leaves 60.
  ada->SvGetJob(boss->player->ID);
  EXPECT_EQ(ada->JobIndex(), 1);
  EXPECT_EQ(ada->player->MyItemCount(money), 60);  // one baton and the vest
  EXPECT_EQ(ada->player->MyItemCount(baton), 2);
  // The vest is put on, not merely added to the inventory.
  EXPECT_EQ(ada->player->WornIndex(static_cast<int>(WearableType::Body)),
            Util::GetPrefabIndex("Vest"));

  SvPlayer* bob = Spawn("bob", true);
  bob->player->TransferItem(DeltaInv::AddToMe, money, 5, false);
  // Bob has none of the items, so the price is 2 x 10 + 30 = 50. His 5 are not enough, and a
  // refusal takes no money and leaves his job alone.
  bob->SvGetJob(boss->player->ID);
  EXPECT_EQ(bob->JobIndex(), 0);
  EXPECT_EQ(bob->player->MyItemCount(money), 5);
  EXPECT_EQ(Said(bob), std::vector<std::string>{"You need $50 for equipment"});

  // The job one holds, a boss out of its own job, or a missing boss: nothing.
  world.host.sent.clear();
  ada->SvGetJob(boss->player->ID);
  // The spawn index stays at 1 while the job becomes 0, which makes this a boss outside its own
  // job.
  boss->SvTrySetJob(0, false, false);
  bob->SvGetJob(boss->player->ID);
  bob->SvGetJob(9999);
  EXPECT_TRUE(Said(ada).empty());
  EXPECT_TRUE(Said(bob).empty());
  EXPECT_EQ(bob->JobIndex(), 0);
  // Quitting at a boss of one's job returns to the spawn job.
  boss->SvTrySetJob(1, false, false);
  // The boss had to be back in the Guard job first. Ada's spawn index was left untouched and leads
  // her to job 0.
  ada->SvQuitJob(boss->player->ID);
  EXPECT_EQ(ada->JobIndex(), 0);
}

// Records the states a character is asked to enter; Wander can't be entered.
struct StateRecorder : ServerPlayerService {
  engine::PeerId Connection() const override { return 0; }
  void RemoveSpawnedEntity(ShEntity*) override {}
  void AddSubscribedEntity(ShEntity*) override {}
  void RemoveSubscribedEntity(ShEntity*) override {}
  void DestroyMenu(const std::string&) override {}
  bool stopped = false;
  std::vector<int> asked;
  // Refusing Wander forces the caller to try its next choice, and asked keeps both attempts in
  // order.
  bool SetState(int index) override {
    asked.push_back(index);
    return index != static_cast<int>(StateIndex::Wander);
  }
  bool Stopped() const override { return stopped; }
};

TEST_F(JobsAdmin, JobHooksKeepHumanMembersAndResetBehaviour) {
  JobInfo& guard = *manager->api->Jobs[1];
  Job a, b, c;
  OtherJob d;
  // Three of the jobs share one info and c has another, so each failing comparison below differs
  // from a in just one respect.
  a.info = b.info = d.info = &guard;
  c.info = manager->api->Jobs[2].get();
  EXPECT_TRUE(a.Equals(&b));
  EXPECT_FALSE(a.Equals(&c));  // another index
  EXPECT_FALSE(a.Equals(&d));  // another class
  // The free function accepts null on either side: two missing jobs are equal, a missing and a
  // present one are not.
  EXPECT_TRUE(JobsEqual(nullptr, nullptr));
  EXPECT_FALSE(JobsEqual(&a, nullptr));

  engine::GameObject* o = scene.CreateObject("Holder");
  auto* holder = o->AddComponent<ShPlayer>();
  StateRecorder rec;
  // The holder talks to the recorder instead of a real server player, so the requested states can
  // be read without any behaviour running.
  holder->svPlayer = &rec;
  a.Initialize(holder, &guard);
  a.SetJob();
  EXPECT_TRUE(guard.members.empty());  // not human
  holder->isHuman = true;
  // The second call shows that joining twice still counts as one member.
  a.SetJob();
  a.SetJob();
  EXPECT_EQ(guard.members.Count(), 1u);
  a.RemoveJob();
  EXPECT_TRUE(guard.members.empty());

  const int stop = static_cast<int>(StateIndex::Stop),
            waypoint = static_cast<int>(StateIndex::Waypoint),
            wander = static_cast<int>(StateIndex::Wander);
  // An unstopped human goes straight to Waypoint. A mob asks for Wander first and falls back to
  // Waypoint when that is refused. A stopped character is asked for Stop alone.
  struct Case {
    CharacterType type;
    bool stopped;
    std::vector<int> asked;
  } cases[] = {{CharacterType::Human, false, {waypoint}},
               {CharacterType::Mob, false, {wander, waypoint}},
               {CharacterType::Mob, true, {stop}}};
  for (const Case& k : cases) {
    rec.asked.clear();
    holder->characterType = k.type;
    rec.stopped = k.stopped;
    a.ResetJobAI();
    EXPECT_EQ(rec.asked, k.asked);
  }
}

TEST_F(JobsAdmin, EachAdminOperationNeedsItsOwnPermission) {
  SvPlayer* admin = Spawn("root", true);
  SvPlayer* bob = Spawn("bob", true, {2, 0, 0});
  SvPlayer* bot = Spawn("bot", false, {4, 0, 0});
  Grant("root", {"qw.Kick"});
  // Leaves only the events raised by the calls below to be counted.
  events.events.clear();
  // None of these ten operations is covered by the Kick permission. Each must do nothing and say
  // nothing, so the checks after them expect no message and no event at all.
  admin->SvBan(bob->player, "no");
  admin->SvRestrain(bob->player);
  admin->SvRemoveJob(bot->player);
  admin->SvGodMode();
  admin->SvTimeScale(0.5f);
  admin->SvPlayerRecords();
  admin->SvBanRecords();
  admin->SvUnbanIP("127.0.0.1");
  admin->SvPingAll();
  admin->SvSpectateCommand(bob->player);
  EXPECT_TRUE(To(admin).empty());
  EXPECT_TRUE(events.events.empty());
  EXPECT_FALSE(admin->godMode);

  admin->SvKick(bob->player, "spam");
  admin->SvKick(bot->player, "spam");
  // A null target is answered like a computer-controlled one, which is why the same message is
  // expected twice.
  admin->SvKick(nullptr, "spam");
  const auto kicks = events.Of(GameSourceEvent::PlayerKick);
  ASSERT_EQ(kicks.size(), 1u);
  // The event names the target by "#" and its ID rather than by username.
  EXPECT_EQ(kicks[0].args[1], "#" + std::to_string(bob->player->ID));
  EXPECT_EQ(Said(admin), (std::vector<std::string>{"Cannot kick NPC", "Cannot kick NPC"}));
}

TEST_F(JobsAdmin, JobNameJobGroupAndAddressGroupsFindTheServerPlayersKeys) {
  PlayerParts program;  // the server's parts install the keys
  SvPlayer* guard = Spawn("ada", true);
  SvPlayer* citizen = Spawn("bob", true, {2, 0, 0});
  SvPlayer* bot = Spawn("bot", false, {4, 0, 0});
  guard->SvTrySetJob(1, false, false);
  bot->SvTrySetJob(1, false, false);
  auto group = [](GroupType type, const char* name, std::set<std::string> members,
                  const char* permission) {
    Group g(type, name);
    g.Members = std::move(members);
    g.Permissions = {permission};
    GroupManager::Set(std::move(g));
  };
  // One group per kind of key: the job's name, the name of its group, and the address of the
  // connection. Each grants a different permission, so a result in the table points to the one key
  // that produced it.
  group(GroupType::JobName, "guards", {"Guard"}, "qw.GodMode");
  group(GroupType::JobGroup, "law", {"LawEnforcement"}, "qw.PingAll");
  group(GroupType::ConnectionIP, "lan", {"127.0.0.1"}, "qw.PlayerRecords");
  struct Case {
    SvPlayer* who;
    const char* permission;
    bool granted;
  } cases[] = {
      {guard, "qw.GodMode", true},       {guard, "qw.PingAll", true},
      {guard, "qw.PlayerRecords", true}, {citizen, "qw.GodMode", false},
      {citizen, "qw.PingAll", false},    {citizen, "qw.PlayerRecords", true},
      {bot, "qw.GodMode", true},         {bot, "qw.PlayerRecords", false},  // no connection
  };
  // The bot shares the guard's job and gains that permission, but has no address to match the
  // "lan" group. The citizen gets in by address alone.
  for (const Case& c : cases)
    EXPECT_EQ(GroupManager::HasPermission(*c.who->player, c.permission), c.granted)
        << c.who->player->username << " " << c.permission;
  // Repeats one row of the table through a real operation, showing that it uses the same check.
  guard->SvGodMode();
  EXPECT_EQ(Said(guard), (std::vector<std::string>{"God Mode = True"}));
}

TEST_F(JobsAdmin, APlayersGroupsItsPermissionBytesAndItsPrimaryGroupKeptByName) {
  PlayerParts program;
  SvPlayer* ada = Spawn("ada", true);
  SvPlayer* bob = Spawn("bob", true, {2, 0, 0});
  auto group = [](GroupType type, const char* name, std::set<std::string> members,
                  std::set<std::string> permissions, std::vector<std::string> inherits = {}) {
    Group g(type, name);
    g.Members = std::move(members);
    g.Permissions = std::move(permissions);
    g.Inherits = std::move(inherits);
    GroupManager::Set(std::move(g));
  };
  group(GroupType::JobGroup, "town", {"Citizen"}, {});
  // Inherits holds a name, and "elders" is added only on the next line, so the link is resolved
  // later, when a permission is asked for.
  group(GroupType::AccountID, "mods", {"ada"}, {"qw.Kick"}, {"elders"});
  group(GroupType::AccountID, "elders", {"bob"}, {"qw.Ban"});
  group(GroupType::AccountID, "everyone", {"*"}, {});
  group(GroupType::ConnectionIP, "lan", {"127.0.0.1"}, {});

  EXPECT_EQ(ada->HasPermissionByte(PermEnum::Kick), 1);
  EXPECT_EQ(ada->HasPermissionByte(PermEnum::Ban), 1);  // through what its group inherits
  EXPECT_EQ(ada->HasPermissionByte(PermEnum::Heal), 0);
  // Inheritance runs one way: bob's group is inherited by "mods" but gains nothing from it.
  EXPECT_EQ(bob->HasPermissionByte(PermEnum::Kick), 0);

  // Direct members only, in group order.
  auto names = [](const std::vector<const Group*>& groups) {
    std::vector<std::string> out;
    for (const Group* g : groups) out.push_back(g->Name.value_or(""));
    return out;
  };
  const auto groups = ada->Groups();
  ASSERT_EQ(groups.size(), 3u);
  // "elders" is absent although ada profits from its permission, since inheriting a group doesn't
  // make her a member. The "*" member matches any account.
  EXPECT_EQ(names(groups.at(GroupType::AccountID)), (std::vector<std::string>{"mods", "everyone"}));
  EXPECT_EQ(names(groups.at(GroupType::JobGroup)), (std::vector<std::string>{"town"}));
  EXPECT_EQ(names(groups.at(GroupType::ConnectionIP)), (std::vector<std::string>{"lan"}));

  ASSERT_NE(ada->PrimaryGroup(), nullptr);
  // "town" stands earlier in the list and also contains ada, but it is a job group; the primary
  // one is her first account group.
  EXPECT_EQ(ada->PrimaryGroup()->Name, "mods");
  // Found once: a group added before it later changes nothing, and the
  // groups read again (new objects of the same names) give the new one.
  GroupManager::Groups.insert(GroupManager::Groups.begin(),
                              {"first", Group(GroupType::AccountID, "first")});
  GroupManager::Groups.front().second.Members = {"ada"};
  // After the insertion the list runs "first", "town", "mods", so index 2 is "mods".
  GroupManager::Groups.erase(GroupManager::Groups.begin() + 2);  // "mods" goes...
  // A remembered name that is gone gives null. It doesn't fall back to "first" or "everyone",
  // though ada belongs to both.
  EXPECT_EQ(ada->PrimaryGroup(), nullptr);
  group(GroupType::AccountID, "mods", {"ada"}, {"qw.Heal"});  // ...and comes back
  ASSERT_NE(ada->PrimaryGroup(), nullptr);
  // The new permission proves that the group was looked up afresh by its name, not kept from
  // before.
  EXPECT_TRUE(ada->PrimaryGroup()->Permissions.contains("qw.Heal"));
  EXPECT_EQ(bob->PrimaryGroup()->Name, "elders");
  GroupManager::Groups.clear();
  EXPECT_EQ(bob->PrimaryGroup(), nullptr);
}

TEST_F(JobsAdmin, GodModeTogglesAndTheTimeScaleIsClamped) {
  SvPlayer* admin = Spawn("root", true);
  Grant("root", {"qw.*"});
  admin->SvGodMode();
  admin->SvGodMode();
  EXPECT_EQ(Said(admin), (std::vector<std::string>{"God Mode = True", "God Mode = False"}));
  // The scale is held between 0 and 2, so 5 becomes 2 and -1 becomes 0.
  for (auto [given, set] : {std::pair{5.0f, 2.0f}, {-1.0f, 0.0f}, {0.5f, 0.5f}}) {
    admin->SvTimeScale(given);
    EXPECT_EQ(engine::Time::Get().timeScale(), set) << given;
  }
  // The time object is reached through a global accessor and is not rebuilt by the fixture, so a
  // changed scale would carry over into later tests.
  manager->SvSetTimeScale(1);
}

TEST_F(JobsAdmin, BansAreNewOnceAndLiftedOnce) {
  User bob;
  bob.ID = "bob";
  bob.IP = "127.0.0.9";
  // Bob is never spawned here. The ban works from the address stored in his account record.
  manager->database->Users->Upsert(bob);
  SvPlayer* admin = Spawn("root", true);
  Grant("root", {"qw.*"});
  admin->SvBanAccount("bob", "spam");
  admin->SvBanAccount("bob", "flood");  // refreshes the ban, says nothing
  admin->SvBanAccount("nobody", "x");
  auto sent = To(admin);
  // Three calls, one message: the repeated ban and the unknown account are both silent.
  ASSERT_EQ(sent.size(), 1u);
  MyReader state = Fields(sent[0], ClPacket::BanState);
  EXPECT_EQ(state.ReadString(), "127.0.0.9");
  EXPECT_TRUE(state.ReadBoolean());
  // Bans are keyed by address, not by account, and the second call has replaced the reason "spam".
  EXPECT_EQ(manager->database->Bans->FindById("127.0.0.9")->Reason, "flood");

  world.host.sent.clear();
  admin->SvBanRecords();
  sent = To(admin);
  ASSERT_EQ(sent.size(), 2u);
  const auto bans = engine::ParseJson(Fields(sent[0], ClPacket::BanRecords).ReadString(), "bans");
  // The repeated ban updated the existing record, so the list has one entry.
  ASSERT_EQ(bans.size(), 1u);
  EXPECT_EQ(bans[0]["Username"], "bob");
  // rfind from position 0 tests for a prefix, because the time behind it differs on every run.
  EXPECT_EQ(Fields(sent[1], ClPacket::GameMessage).ReadString().rfind("Server Time: ", 0), 0u);

  world.host.sent.clear();
  admin->SvUnbanIP("127.0.0.9");
  // No ban is left to lift, so the second call sends nothing.
  admin->SvUnbanIP("127.0.0.9");
  sent = To(admin);
  ASSERT_EQ(sent.size(), 1u);
  MyReader lifted = Fields(sent[0], ClPacket::BanState);
  EXPECT_EQ(lifted.ReadString(), "127.0.0.9");
  EXPECT_FALSE(lifted.ReadBoolean());

  // An account in the game is not deleted (its next save would bring it back).
  User root;
  root.ID = "root";
  // Gives the connected admin a stored record too; without one, the refusal to delete it would
  // prove nothing.
  manager->database->Users->Upsert(root);
  admin->SvDeleteAccount("root");
  admin->SvDeleteAccount("bob");
  EXPECT_TRUE(manager->database->Users->FindById("root").has_value());
  EXPECT_FALSE(manager->database->Users->FindById("bob").has_value());
}

TEST_F(JobsAdmin, GiveAndTakeCountTheirUnits) {
  manager->RegisterCommands();
  SvPlayer* ada = Spawn("ada", true);
  SvPlayer* bob = Spawn("bob", true, {2, 0, 0});
  Grant("ada", {"qw.transfer"});
  const std::int32_t baton = Util::GetPrefabIndex("Baton");
  // The counts are what both players hold after the line has run, and they carry over from step to
  // step. Without a name the sender is meant. Without a number, give adds one but take removes
  // all, as 5 to 0 in the last step; -1 also takes everything, here bob's remaining 3.
  struct Step {
    const char* line;
    int ada, bob;
  } steps[] = {
      {"/give Baton", 1, 0},        {"/give Baton 5 bob", 1, 5}, {"/take Baton 2 bob", 1, 3},
      {"/take Baton -1 bob", 1, 0}, {"/give Baton 4", 5, 0},     {"/take Baton", 0, 0},
  };
  for (const Step& s : steps) {
    // The line goes in as typed text, so the parsing of its arguments is tested along with the
    // command.
    EXPECT_TRUE(CommandHandler::OnEvent(*ada->player, s.line));
    EXPECT_EQ(ada->player->MyItemCount(baton), s.ada) << s.line;
    EXPECT_EQ(bob->player->MyItemCount(baton), s.bob) << s.line;
  }
}

TEST_F(JobsAdmin, HelpListsOnlyWhatThePlayerMayUse) {
  manager->RegisterCommands();
  SvPlayer* ada = Spawn("ada", true);
  // Ada has been granted nothing, so the other registered commands, such as give and take, must be
  // left out of the text.
  ada->SvHelp();
  const auto sent = To(ada);
  ASSERT_EQ(sent.size(), 1u);
  MyReader menu = Fields(sent[0], ClPacket::TextMenu);
  // The reader only moves forward, so four floats and a string have to be read past to reach the
  // two strings under test.
  for (int i = 0; i < 4; ++i) menu.ReadSingle();
  menu.ReadString();
  EXPECT_EQ(menu.ReadString(), "&7Commands");
  EXPECT_EQ(menu.ReadString(), "&7Usage: &c/Help\n&7Usage: &c/Ping\n");
}

TEST_F(JobsAdmin, SpectatingMovesBetweenWatchedPlayers) {
  SvPlayer* a = Spawn("a", true);
  SvPlayer* b = Spawn("b", true, {5, 0, 0});
  SvPlayer* c = Spawn("c", true, {10, 0, 0});
  SvPlayer* d = Spawn("d", true, {15, 0, 0});
  a->SvSpectate(b->player);
  // Moving on to c has to take a off b's list as well as put it on c's.
  a->SvSpectate(c->player);
  a->SvSpectate(c->player);  // already watched: nothing
  EXPECT_FALSE(b->spectators.Contains(a->player));
  EXPECT_TRUE(c->spectators.Contains(a->player));
  std::vector<std::int32_t> watched;
  for (const auto& bytes : To(a))
    if (static_cast<ClPacket>(bytes[0]) == ClPacket::Spectate)
      watched.push_back(Fields(bytes, ClPacket::Spectate).ReadInt32());
  // Two entries for three calls: watching the same player again sends no message.
  EXPECT_EQ(watched, (std::vector<std::int32_t>{b->player->ID, c->player->ID}));

  // c, watched by a, starts watching d: a is returned to its own view.
  world.host.sent.clear();
  // Nobody may go on watching a player who is watching someone else, so c's own spectators are
  // sent back first.
  c->SvSpectate(d->player);
  EXPECT_TRUE(a->player->SpecSelf());
  EXPECT_TRUE(c->spectators.empty());
  ASSERT_FALSE(To(a).empty());
  // A Spectate message carrying the receiver's own ID is what returns the client to its own view.
  EXPECT_EQ(Fields(To(a)[0], ClPacket::Spectate).ReadInt32(), a->player->ID);
}

// A computer-controlled character spawns with its spawn job, and the job
// (of any character) hears the spawn; what a player spawned is listed for
// the items that count it.
TEST_F(JobsAdmin, ASpawnGivesABotItsSpawnJobAndTellsTheJob) {
  // Set before the bot takes the job, because the job object is created from this type.
  manager->api->Jobs[1]->jobType = JobType::Of<SpawnCountingJob>();
  SpawnCountingJob::spawns = 0;
  SvPlayer* bot = Spawn("bot", false);
  bot->spawnJobIndex = 1;
  // The fixture's Spawn only builds and initializes the character. This is the game's own spawn,
  // which assigns the spawn job.
  bot->player->Spawn({2, 0, 0}, engine::Quaternion::Identity(), Exterior());
  EXPECT_EQ(bot->JobIndex(), 1);
  // The hook can only be counted if the new job is in place before it is told of the spawn.
  EXPECT_EQ(SpawnCountingJob::spawns, 1);

  SvPlayer* ada = Spawn("ada", true);
  EXPECT_TRUE(ada->SpawnedEntities().empty());
  ShEntity* crate = bot->player;  // any entity will do
  ada->AddSpawnedEntity(crate);
  EXPECT_EQ(ada->SpawnedEntities(), std::vector<ShEntity*>{crate});
  ada->RemoveSpawnedEntity(crate);
  EXPECT_TRUE(ada->SpawnedEntities().empty());
}

TEST_F(JobsAdmin, ARestoredSpectatorWatchesItselfAgainAndStandsThere) {
  SvPlayer* a = Spawn("a", true);
  SvPlayer* b = Spawn("b", true, {5, 0, 0});
  a->SvSpectate(b->player);
  ASSERT_FALSE(a->player->SpecSelf());
  // Removes the message from starting to watch b, so that index 0 below is the first one the
  // restore sent.
  world.host.sent.clear();
  a->SvRestore({40, 0, 7}, engine::Quaternion::Identity(), 0);
  EXPECT_TRUE(a->player->SpecSelf());
  EXPECT_FALSE(b->spectators.Contains(a->player));
  EXPECT_EQ(a->player->GetPosition(), (engine::Vector3{40, 0, 7}));
  std::vector<ClPacket> order;
  for (const auto& bytes : To(a)) order.push_back(static_cast<ClPacket>(bytes[0]));
  // More messages may follow. Only the first two are fixed: the view returns to the player before
  // the restore is announced.
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0], ClPacket::Spectate);
  EXPECT_EQ(order[1], ClPacket::Restore);
}

}  // namespace
}  // namespace qw
