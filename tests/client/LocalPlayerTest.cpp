// The local player and the presentation of players on a headless client
// with a simulated clock: taking over the own player, the pose upload's
// rate and its end at death, eased stances, the view smoothing of remote
// players, chat bubbles, hurt sounds and the actions offered on players.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "client/ClPlayer.h"
#include "client/InputButton.h"
#include "client/effects/EffectPools.h"
#include "engine/anim/Animator.h"
#include "engine/gfx/Input.h"
#include "engine/time/Time.h"
#include "entities/core/ShPlayer.h"
#include "foundation/SvPacket.h"
#include "foundation/UtilMath.h"
#include "tests/client/handlers/HandlerFixture.h"
#include "tests/support/RecordingNetHost.h"

namespace qw {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Wire bytes of a field (little-endian).
template <class T>
void PutLittle(std::vector<uint8_t>& b, T v) {
  uint8_t bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  b.insert(b.end(), bytes, bytes + sizeof v);
}

// Frames of 1/64 s: the 0.125 s tick is exactly eight of them.
constexpr double kFrame = 1.0 / 64;

struct LocalPlayer : test::HandlerTest {
  std::shared_ptr<engine::SimulatedClock> clock = std::make_shared<engine::SimulatedClock>(100);
  test::RecordingNetHost* net = nullptr;

  void SetUp() override {
    engine::Time::Get().UseClock(clock);
    HandlerTest::SetUp();
    ShManager::isClient = true;  // as once connected
    auto host = std::make_unique<test::RecordingNetHost>();
    net = host.get();
    ShManager::Current()->host = std::move(host);
    ShManager::Current()->connection = 1;
  }
  void TearDown() override {
    HandlerTest::TearDown();
    engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame) {
      clock->Advance(kFrame);
      f.app->Frame();
    }
  }
  // The requests of one id sent so far, and forgets every request.
  std::vector<std::vector<uint8_t>> Take(SvPacket id) {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& p : net->sent)
      if (!p.bytes.empty() && p.bytes[0] == static_cast<uint8_t>(id)) out.push_back(p.bytes);
    net->sent.clear();
    return out;
  }
  // Shown in the exterior with full health (its activation record), then
  // spawned there.
  void Spawn(ShPlayer* p, Vector3 at) {
    if (p->health <= 0) Show(p);
    Deliver(ClPacket::Spawn, [&](MyWriter& w) {
      w.WriteInt32(p->ID);
      w.WriteVector3(at);
      w.WriteQuaternion(Quaternion::Identity());
      w.WriteInt32(0);
    });
  }
  void Show(ShPlayer* p) {
    Deliver(ClPacket::ActivateEntity, [&](MyWriter& w) { test::WritePlayerShown(w, p->ID, {}); });
  }
  static ClPlayer* Cl(ShPlayer* p) { return dynamic_cast<ClPlayer*>(p->clPlayer); }
};

TEST_F(LocalPlayer, TheOwnPlayerIsTakenOverAndUploadsEightPosesASecondUntilItDies) {
  ShPlayer* me = AddPlayer(10, true, "Ann");
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(m->myID, 10);
  EXPECT_EQ(m->LocalPlayer(), me);
  EXPECT_EQ(Take(SvPacket::Initialized), (std::vector<std::vector<uint8_t>>{{111}}));
  Run(1);
  EXPECT_TRUE(Take(SvPacket::UpdatePlayer).empty()) << "no pose before the spawn";

  // Shown (its activation spawns it): the first pose at once.
  Show(me);
  EXPECT_EQ(Take(SvPacket::UpdatePlayer).size(), 1u);
  // Spawned again: the upload starts over with a pose in the frame of the
  // spawn (id, position, view rotation).
  Spawn(me, {1, 2, 3});
  std::vector<uint8_t> first{42};
  for (float v : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f}) PutLittle(first, v);
  EXPECT_EQ(Take(SvPacket::UpdatePlayer), (std::vector<std::vector<uint8_t>>{first}));
  // Half a tick past the second, so the eighth pose is not on the edge.
  Run(1 + 4 * kFrame);
  EXPECT_EQ(Take(SvPacket::UpdatePlayer).size(), 8u);

  // Dead: no more poses, and none when alive again without a spawn.
  Deliver(ClPacket::UpdateHealth, [](MyWriter& w) {
    w.WriteInt32(10);
    w.WriteSingle(0);
    w.WriteSingle(0);
  });
  ASSERT_TRUE(me->IsDead());
  Run(1);
  EXPECT_TRUE(Take(SvPacket::UpdatePlayer).empty());
  me->health = 100;
  me->SetStance(StanceIndex::Stand);
  Run(1);
  EXPECT_TRUE(Take(SvPacket::UpdatePlayer).empty());
  Spawn(me, {0, 5, 0});
  Run(0.5);
  EXPECT_EQ(Take(SvPacket::UpdatePlayer).size(), 5u) << "the spawn's pose and four ticks";
}

// The first action key that holds acts: the map key flips the heads-up
// display's map, and a reload key in the same frame waits its turn.
TEST_F(LocalPlayer, TheMapKeyFlipsTheMapAheadOfTheKeysAfterIt) {
  ShPlayer* me = AddPlayer(10, true, "Ann");
  ASSERT_NE(me, nullptr);
  Spawn(me, {0, 0, 0});
  engine::InputState keys;
  engine::InputState* before = ClManager::platform().input;
  ClManager::platform().input = &keys;
  const auto key = [&](InputType t) {
    return static_cast<engine::Key>(m->buttonInput[static_cast<size_t>(t)].button);
  };
  Run(kFrame);
  Take(SvPacket::Reload);
  keys.SetKey(key(InputType::Map), true);
  keys.SetKey(key(InputType::Reload), true);
  Run(kFrame);
  EXPECT_TRUE(ui.Has("toggle map"));
  EXPECT_TRUE(Take(SvPacket::Reload).empty()) << "the reload key did not act";
  keys.BeginFrame();
  keys.SetKey(key(InputType::Map), false);
  keys.SetKey(key(InputType::Reload), false);
  Run(kFrame);
  keys.BeginFrame();
  ui.calls.clear();
  keys.SetKey(key(InputType::Reload), true);
  Run(kFrame);
  EXPECT_FALSE(ui.Has("toggle map"));
  EXPECT_EQ(Take(SvPacket::Reload).size(), 1u) << "alone, the reload key acts";
  ClManager::platform().input = before;
}

// The two equipment keys ask for binding slot 0 and 1: one byte each, as
// the server reads it.
TEST_F(LocalPlayer, TheEquipmentKeysSendTheirSlotAsOneByte) {
  ShPlayer* me = AddPlayer(10, true, "Ann");
  ASSERT_NE(me, nullptr);
  Spawn(me, {0, 0, 0});
  engine::InputState keys;
  engine::InputState* before = ClManager::platform().input;
  ClManager::platform().input = &keys;
  const auto key = [&](InputType t) {
    return static_cast<engine::Key>(m->buttonInput[static_cast<size_t>(t)].button);
  };
  Run(kFrame);
  Take(SvPacket::UseBind);
  const std::vector<uint8_t> slot0{static_cast<uint8_t>(SvPacket::UseBind), 0};
  const std::vector<uint8_t> slot1{static_cast<uint8_t>(SvPacket::UseBind), 1};
  keys.SetKey(key(InputType::Equipment1), true);
  Run(kFrame);
  EXPECT_EQ(Take(SvPacket::UseBind), (std::vector<std::vector<uint8_t>>{slot0}));
  keys.BeginFrame();
  keys.SetKey(key(InputType::Equipment1), false);
  Run(kFrame);
  keys.BeginFrame();
  keys.SetKey(key(InputType::Equipment2), true);
  Run(kFrame);
  EXPECT_EQ(Take(SvPacket::UseBind), (std::vector<std::vector<uint8_t>>{slot1}));
  ClManager::platform().input = before;
}

TEST_F(LocalPlayer, AStanceEasesOverATenthAndANewerOneAbandonsIt) {
  // Another player: the local one's input step stands its own body up
  // whenever the crouch key is not held.
  AddPlayer(10, true, "Ann");
  ShPlayer* me = AddPlayer(11, false, "Bob");
  Spawn(me, {0, 0, 0});
  ClPlayer* cl = Cl(me);
  const StanceType stand = me->stances[static_cast<size_t>(StanceIndex::Stand)];
  const StanceType crouch = me->stances[static_cast<size_t>(StanceIndex::Crouch)];
  ASSERT_LT(crouch.capsuleHeight, stand.capsuleHeight);
  cl->ClSetStance(StanceIndex::Crouch);
  EXPECT_EQ(me->stance.index, StanceIndex::Crouch) << "the row at once";
  EXPECT_FLOAT_EQ(me->capsule->height, stand.capsuleHeight) << "the body eases";
  Run(3 * kFrame);
  EXPECT_LT(me->capsule->height, stand.capsuleHeight);
  EXPECT_GT(me->capsule->height, crouch.capsuleHeight);
  Run(0.1);
  EXPECT_FLOAT_EQ(me->capsule->height, crouch.capsuleHeight);
  EXPECT_EQ(me->rotationT->localPosition(), crouch.offset);
  auto* a = cl->Animator();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->FindParameter("stance", engine::AnimatorParameterType::Int)->intValue,
            static_cast<int>(StanceIndex::Crouch));

  // Standing up halfway through a crouch: only the standing is applied.
  cl->ClSetStance(StanceIndex::Stand);
  Run(2 * kFrame);
  cl->ClSetStance(StanceIndex::Crouch);
  Run(2 * kFrame);
  cl->ClSetStance(StanceIndex::Stand);
  Run(0.2);
  EXPECT_EQ(me->stance.index, StanceIndex::Stand);
  EXPECT_FLOAT_EQ(me->capsule->height, stand.capsuleHeight);
  EXPECT_EQ(me->rotationT->localPosition(), stand.offset);
  // A stance the table lacks is refused.
  engine::LogCapture log;
  cl->ClSetStance(static_cast<StanceIndex>(40));
  EXPECT_EQ(me->stance.index, StanceIndex::Stand);
  EXPECT_TRUE(log.Contains("[CLIENT] No stance 40"));
}

TEST_F(LocalPlayer, ARemoteViewTurnsFromOneReportToTheNextAndHolds) {
  AddPlayer(10, true, "Ann");
  ShPlayer* bob = AddPlayer(11, false, "Bob");
  Spawn(bob, {4, 0, 0});
  auto report = [&](float yaw) {
    Deliver(ClPacket::UpdateSmooth, [&](MyWriter& w) {
      w.WriteInt32(11);
      w.WriteVector3(bob->GetPosition());
      w.WriteQuaternion(Quaternion::Euler(0, yaw, 0));
    });
  };
  Run(0.5);
  report(0);
  Run(0.125);
  report(90);
  auto yaw = [&] { return Quaternion::Angle(bob->ViewT()->rotation(), Quaternion::Identity()); };
  Run(kFrame);
  EXPECT_LT(yaw(), 15) << "the turn starts 0.125 s after the previous report";
  Run(0.0625 - kFrame);
  EXPECT_NEAR(yaw(), 45, 8) << "halfway";
  Run(0.0625 + 0.5);
  EXPECT_NEAR(yaw(), 90, 0.5) << "reached 0.25 s after the previous report, and held";
}

TEST_F(LocalPlayer, ChatBubblesLastTenSecondsFromTheLatestLineAndHurtSoundsHaveAThreshold) {
  AddPlayer(10, true, "Ann");
  ShPlayer* bob = AddPlayer(11, false, "Bob");
  Spawn(bob, {4, 0, 0});
  ClPlayer* cl = Cl(bob);
  cl->ClLocalChatMessage("hello");
  EXPECT_TRUE(cl->MessageShown());
  Run(6);
  cl->ClLocalChatMessage("again");
  EXPECT_EQ(cl->MessageText(), "again");
  Run(8);
  EXPECT_TRUE(cl->MessageShown()) << "ten seconds from the second line";
  Run(3);
  EXPECT_FALSE(cl->MessageShown());

  struct Case {
    float before, after;
    std::shared_ptr<const engine::AudioClip> clip;
  } cases[] = {
      {100, 90, m->playerHurtMinor}, {100, 89.5f, m->playerHurt}, {50, 60, m->playerHealMinor},
      {50, 75, m->playerHeal},       {70, 70, nullptr},
  };
  for (const Case& c : cases) {
    bob->health = c.before;
    cl->ClUpdateHealth(c.after, false);
    EXPECT_EQ(cl->lastHurtClip, c.clip) << c.before << " to " << c.after;
  }
  EXPECT_EQ(cl->NameColor(), Util::FractionToColor(1 - 70.0f / bob->maxStat));
}

TEST_F(LocalPlayer, LawActionsNeedALawJobAndTheJobGiverOffersOneOfGetAndQuit) {
  m->jobs = engine::Json::parse(R"([{"jobName": "Citizen", "groupIndex": 0},
                                    {"jobName": "Police", "groupIndex": 2}])");
  ShPlayer* me = AddPlayer(10, true, "Ann");
  ShPlayer* bob = AddPlayer(11, false, "Bob");
  Spawn(me, {0, 0, 0});
  Spawn(bob, {2, 0, 0});
  ClPlayer* target = Cl(bob);
  EXPECT_TRUE(target->ShowHealthTest());
  EXPECT_FALSE(target->LawEnforcementTest());
  Cl(me)->jobIndex = 1;
  EXPECT_TRUE(target->LawEnforcementTest());
  EXPECT_FALSE(target->JailCriminalTest()) << "only a restrained target is jailed";
  bob->boss = true;
  Cl(bob)->jobIndex = 1;
  EXPECT_TRUE(target->QuitJobTest());
  EXPECT_FALSE(target->GetJobTest());
  Cl(me)->jobIndex = 0;
  EXPECT_TRUE(target->GetJobTest());
  EXPECT_FALSE(target->QuitJobTest());
  // Each action sends the target's ID, reliably.
  auto& actions = target->Actions();
  ASSERT_GE(actions.size(), 14u);
  net->sent.clear();
  actions[actions.size() - 4].ActionMethod();  // show health
  std::vector<uint8_t> health{static_cast<uint8_t>(SvPacket::ShowHealth)};
  PutLittle(health, int32_t{11});
  EXPECT_EQ(Take(SvPacket::ShowHealth), (std::vector<std::vector<uint8_t>>{health}));
}

// The territories read the job list through the client manager: colour,
// group, and the own player's job; a record the server got wrong answers
// "none" instead of throwing out of an action test.
TEST_F(LocalPlayer, JobRecordsGiveColourAndGroupAndABadRecordGivesNone) {
  m->jobs = engine::Json::parse(R"([{"jobName": "Citizen", "groupIndex": 0,
                                     "jobColor": {"r": 0.5, "g": 0.25, "b": 1}},
                                    {"jobName": "Police", "groupIndex": "2", "jobColor": 3},
                                    7])");
  ShPlayer* me = AddPlayer(10, true, "Ann");
  ShPlayer* bob = AddPlayer(11, false, "Bob");
  Spawn(me, {0, 0, 0});
  Spawn(bob, {2, 0, 0});
  struct Case {
    int job;
    bool coloured;
    engine::Color colour;
    int group;
  } cases[] = {
      {0, true, {0.5f, 0.25f, 1, 0.4f}, 0},
      {1, false, {}, -1},
      {2, false, {}, -1},
      {3, false, {}, -1},
      {-1, false, {}, -1},
  };
  for (const Case& c : cases) {
    engine::Color colour{9, 9, 9, 9};
    EXPECT_EQ(m->JobColor(c.job, 0.4f, colour), c.coloured) << c.job;
    if (c.coloured) EXPECT_EQ(colour, c.colour) << c.job;
    EXPECT_EQ(m->JobGroup(c.job), c.group) << c.job;
  }
  Cl(me)->jobIndex = 1;
  EXPECT_EQ(m->LocalJobIndex(), 1);
  EXPECT_FALSE(Cl(bob)->LawEnforcementTest()) << "a group that is no number is no group";
}

// The own player's reset input and mode count as sent, so the reset itself
// is not uploaded; hit effects on a player come from the client's pools.
TEST_F(LocalPlayer, AResetInputCountsAsSentAndHitsOnPlayersPlayTheirEffect) {
  ShPlayer* me = AddPlayer(10, true, "Ann");
  Spawn(me, {0, 0, 0});
  m->inputUpload.lastInput = {1, 0, 1};
  m->inputUpload.lastMode = MoveMode::Zoom;
  me->mode = MoveMode::Zoom;
  me->ResetInputs();
  EXPECT_EQ(m->inputUpload.lastInput, (Vector3{0, 0, 0}));
  EXPECT_EQ(m->inputUpload.lastMode, me->mode);
  EXPECT_NE(me->mode, MoveMode::Zoom);

  struct CountingHits : TimedBuffer {
    CountingHits() : TimedBuffer(nullptr, 0, 1) {}
    std::vector<Vector3> points;
    engine::GameObject* Execute(Vector3 position, Vector3) override {
      points.push_back(position);
      return nullptr;
    }
  } hits;
  TimedBuffer* kept = Util::hitEffects[HitEffectIndex::Blood];
  Util::hitEffects[HitEffectIndex::Blood] = &hits;
  me->HitEffect(nullptr, DamageIndex::Gun, {1, 2, 3}, {0, 1, 0});
  Util::hitEffects[HitEffectIndex::Blood] = kept;
  EXPECT_EQ(hits.points, (std::vector<Vector3>{{1, 2, 3}}));
}

}  // namespace
}  // namespace qw
