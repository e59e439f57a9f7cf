// The server player in play on a headless server scene with a real physics
// world and game time on a simulated clock: the rewind of a target's pose
// history, claimed hits traced again against the rewound target, consuming,
// knock-down and recovery, the upkeep passes, seat changes and the requests
// that must be refused.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShAttachment.h"
#include "entities/core/ShConsumable.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShPlayer.h"
#include "entities/items/ItemClasses.h"
#include "entities/mapobjects/Door.h"
#include "entities/mapobjects/MapObjectClasses.h"
#include "foundation/Buffers.h"
#include "foundation/DeltaInv.h"
#include "server/SvManager.h"
#include "server/player/ClientMessages.h"
#include "server/player/SvPlayer.h"
#include "tests/support/EntityFakes.h"
#include "tests/support/EntityRecords.h"
#include "tests/support/FakeProcess.h"
#include "tests/support/StandInParts.h"
#include "tests/support/StandInWorld.h"
#include "world/SceneManager.h"
#include "world/Template.h"

namespace qw {
namespace {

// The player level's activation record, read behind its bases' as a client reads it.
msg::cl::PlayerActivation PlayerActivationOf(SvPlayer& p) {
  // Index 5 picks the last of the six record types listed. The five before it have to be named in
  // sending order, because each record is read from where the one before it ended.
  return std::get<5>(
      test::ReadRecords<msg::cl::EntityID, msg::cl::EntityActivation, msg::cl::MountableActivation,
                        msg::cl::PhysicalActivation, msg::cl::MovableActivation,
                        msg::cl::PlayerActivation>(test::ActivationBytes(p)));
}

using engine::Quaternion;
using engine::Vector3;
using S = StanceIndex;

// Shared by the capsule's height and its centre at half of it, 1.8, so a body's origin is at its
// feet and a player placed at y = 0 stands on the floor.
constexpr float kHeight = 3.6f;
constexpr Vector3 kView{0, 3.3f, 0};

// The server core's sends land on the fixture's recording host.
struct RecordingWorld : StandInWorld {
  // Not owned. It is null until Play::SetUp points it at the core's recording host, so nothing may
  // be sent through this world earlier.
  engine::NetHost* host = nullptr;
  engine::NetHost* Host() override { return host; }
};

// Base of the play tests. It adds a floor, a server manager and player bodies to the server world,
// and lets a test read back what each peer was sent. Requests are called straight on the SvPlayer
// or through the message table. Results are then read from entity state, from the recorded events
// or from the recorded packets.
class Play : public test::ServerWorldFixture {
 protected:
  void SetUp() override {
    // The base fixture has to be set up first: the scene and the core used below come from it.
    ServerWorldFixture::SetUp();
    // A static flag outlives the fixture, so TearDown sets it back to false; otherwise the next
    // test in the process would begin with a started game.
    ShManager::gameStarted = true;
    engine::GameObject* floor = scene.CreateObject("Ground", Exterior());
    // The box is 1 high and centred at -0.5, which puts its upper face at y = 0, the height at
    // which most of the players are placed.
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->size = {400, 1, 400};
    world.host = &core->host;
    // The server manager lives in a scene of its own that never runs: only
    // its limiters and its route to the host are wanted.
    manager = managerScene.CreateObject("SvManager")
                  ->AddComponent<SvManager>(ServerServices{&world, &parts, &process});
  }
  void TearDown() override {
    ShManager::gameStarted = false;
    // The manager holds pointers to world, parts and process, and world points at the core's host.
    // It therefore goes before the base fixture is taken down.
    managerScene.DestroyImmediate(manager->gameObject());
    ServerWorldFixture::TearDown();
  }

  // A human player body as the templates build it, with its server half on
  // the server manager.
  SvPlayer* Human(const std::string& name, engine::PeerId peer, Vector3 at) {
    // Builds the body in the order the entity needs: collider, rigidbody and view objects first,
    // then the paths that name them, then Add. The result is owned by the scene, and the returned
    // pointer is its server half.
    ShPlayer* p = Make<ShPlayer, SvPlayer>("Citizen", Exterior(), at);
    auto* capsule = p->gameObject()->AddComponent<engine::CapsuleCollider>();
    capsule->height = kHeight;
    capsule->radius = 0.5f;
    capsule->center = {0, kHeight / 2, 0};
    // Frozen rotation keeps physics contacts from tipping the capsule over; a tilted body would
    // spoil the positions and traces the tests compare.
    p->gameObject()->AddComponent<engine::Rigidbody>()->SetFreezeRotation(true);
    engine::GameObject* view = scene.CreateObject("RotationT", p->MainT());
    view->transform()->SetLocalPosition(kView);
    view->AddComponent<engine::SphereCollider>()->radius = 0.3f;
    scene.CreateObject("OriginT", view->transform());
    // Both paths are relative to the player's main transform and must match the names of the
    // objects created above. OriginT is a child of the view, hence the two-part path.
    p->rotationTPath = "RotationT";
    p->originTPath = "RotationT/OriginT";
    p->maxStat = 100;
    p->isHuman = true;
    p->username = name;
    auto* sv = static_cast<SvPlayer*>(p->svEntity);
    // The peer number is what To and Said filter by later, so each player in a test needs one of
    // its own.
    sv->connection = peer;
    Add(p);
    sv->svManager = manager;
    sv->holdPackets = false;
    // Runs the pending start work without moving the clock on, so times measured by a test still
    // begin where it left them.
    Advance(0);
    // Set after the player has been added and started, so a test begins from 100 whatever those
    // steps did to the health.
    p->health = 100;
    // Drops the packets of joining, so a test counts what its own actions send. The whole record
    // is cleared, for earlier players too: create every player before the action whose packets are
    // to be counted.
    core->host.sent.clear();
    return sv;
  }
  // A consumable held by the player, or lying about when holder is null.
  ShConsumable* Item(const std::string& name, ShPlayer* holder = nullptr) {
    // A held item hangs under the holder's transform and a loose one under the exterior. Loose
    // items are enough for SvConsume, which is handed the item directly.
    auto* item = Make<ShConsumable>(name, holder ? holder->MainT() : Exterior());
    item->gameObject()->SetActive(true);
    if (holder) {
      // The item is tied to its holder before it becomes the current equipable, since firing and
      // hit claims go through the tool in hand.
      item->InitializeOnPlayer(holder);
      holder->curEquipable = item;
    }
    return item;
  }
  // Returns copies, in sending order, of the packets to one peer whose first byte is the given id.
  // Being copies, they stay valid when the host's record is cleared.
  std::vector<test::SentPacket> To(engine::PeerId peer, ClPacket id) const {
    std::vector<test::SentPacket> out;
    for (const auto& p : core->host.To(peer))
      if (static_cast<ClPacket>(p.bytes.at(0)) == id) out.push_back(p);
    return out;
  }
  // Gives a reader placed behind the id byte, at the first field. It is built on a span over the
  // packet's own bytes, so the packet has to outlive the reader; callers keep the packets in a
  // named variable or a loop for that reason.
  static MyReader Fields(const test::SentPacket& p) {
    MyReader r{std::span<const std::uint8_t>(p.bytes)};
    r.ReadByte();
    return r;
  }
  std::vector<std::string> Said(engine::PeerId peer) const {
    std::vector<std::string> out;
    for (const auto& p : To(peer, ClPacket::GameMessage)) out.push_back(Fields(p).ReadString());
    return out;
  }

  engine::Scene managerScene{"Managers", 1};
  RecordingWorld world;
  StandInParts parts;
  test::FakeProcess process;
  SvManager* manager = nullptr;
};

// ---- the rewind -----------------------------------------------------------------------

TEST(Rewind, PosesBetweenBeforeAndAfterTheHistory) {
  // The rotation goes from 0 to 90 degrees over the first span, so a pose halfway through it must
  // face 45 degrees.
  const Quaternion turned = Quaternion::Euler(0, 90, 0);
  const std::deque<NetState> history{{{0, 0, 0}, Quaternion::Identity(), S::Stand, 1},
                                     {{10, 0, 0}, turned, S::Crouch, 2},
                                     {{20, 0, 0}, turned, S::Stand, 3}};
  // The expected x follows from the share of the span passed. Time 1.4 is 0.4 of the way from 0 to
  // 10, so 4; time 2.25 is a quarter of the way from 10 to 20, so 12.5. A stance can't be blended
  // and switches at the middle of the span.
  struct Case {
    double t;
    float x;
    S stance;
  } cases[] = {
      {0.5, 0, S::Stand},    // before every pose: the oldest
      {1, 0, S::Stand},      // on the oldest
      {1.4f, 4, S::Stand},   // before the middle of a span: the earlier stance
      {1.5f, 5, S::Crouch},  // from the middle on: the later one
      {2, 10, S::Crouch},    // on a pose
      {2.25, 12.5f, S::Crouch}, {3, 20, S::Stand},
      {9, 20, S::Stand},  // after every pose: the newest
  };
  for (const Case& c : cases) {
    const NetState pose = SvPlayer::RewoundPose(history, c.t);
    EXPECT_NEAR(pose.position.x, c.x, 1e-4f) << c.t;
    EXPECT_EQ(pose.stance, c.stance) << c.t;
  }
  const NetState halfTurned = SvPlayer::RewoundPose(history, 1.5);
  // Compares the angle between the two rotations instead of their components, since a quaternion
  // and its negative stand for the same rotation.
  EXPECT_NEAR(Quaternion::Angle(halfTurned.rotation, Quaternion::Euler(0, 45, 0)), 0, 0.01f);

  // Poses with the same time: a span of 0.01 s.
  const std::deque<NetState> same{{{0, 0, 0}, Quaternion::Identity(), S::Stand, 1},
                                  {{10, 0, 0}, Quaternion::Identity(), S::Stand, 1}};
  // Two poses at time 1 would give a span of zero and a division by it. With 0.01 s in its place,
  // time 1.005 is 0.005 / 0.01 = half of the way, so x is 5.
  EXPECT_NEAR(SvPlayer::RewoundPose(same, 1.005).position.x, 5, 1e-3f);
  EXPECT_NEAR(SvPlayer::RewoundPose(same, 0.5).position.x, 0, 1e-6f);
  // Past the substituted span as well, so the newest of the two poses is taken and nothing is
  // extrapolated beyond x = 10.
  EXPECT_NEAR(SvPlayer::RewoundPose(same, 1.5).position.x, 10, 1e-6f);
}

// A shooter at the origin and a target 12 ahead along +z, with a healing tool as the weapon. A hit
// that is accepted shows as 10 more health on the target, and a refused one leaves the health as
// it was.
class Hits : public Play {
 protected:
  void SetUp() override {
    Play::SetUp();
    shooter = Human("ada", 1, {0, 0, 0});
    target = Human("bob", 2, {0, 0, 12});
    medkit = Item("Medkit", shooter->player);
    medkit->healthBoost = 10;
    // Half health leaves room for several hits of 10 to show. At full health a treatment by
    // another player is refused, and a good claim would look like a bad one.
    target->player->health = 50;
    shooter->player->mode = MoveMode::Zoom;  // aimed, so the tool may fire
    // Game time passes so that the tool just equipped is ready for the first shot.
    Advance(2);
  }
  // bob's last poses: where he was at these ages, his present pose where he is.
  void History(std::vector<std::pair<double, Vector3>> poses, Vector3 present) {
    // Replaces whatever the running scene has recorded. Poses are given oldest first, so the ages
    // must fall: each is stamped with the present time minus its age, and the rewind expects
    // rising times.
    auto& buffer = target->stateBuffer;
    buffer.clear();
    for (const auto& [age, at] : poses)
      buffer.emplace_back(at, Quaternion::Identity(), S::Stand, static_cast<float>(sm->time - age));
    // Moves the body itself, apart from its history. A claim has to trace against the history and
    // then put the body back here.
    target->player->MainT()->SetPosition(present);
  }
  // ada fires along +z and claims bob.
  void FireAndClaim() {
    // Ammunition is refilled before each shot, so a claim can't fail for want of it when the test
    // fires again and again.
    medkit->ResetAmmo();
    shooter->SvFire(Quaternion::Identity(), medkit->index);
    // The shot number is read after SvFire, because an accepted shot changes fireIndex. Read
    // before, it would name an earlier shot and the claim would be refused.
    shooter->SvCheckHit(target->player->ID, 0, shooter->player->fireIndex);
  }

  SvPlayer* shooter = nullptr;
  SvPlayer* target = nullptr;
  ShConsumable* medkit = nullptr;
};

TEST_F(Hits, AClaimIsTracedWhereTheTargetStoodAnEighthOfASecondAgo) {
  const Vector3 ahead{0, 0, 12}, aside{8, 0, 12};
  // 0.125 s ago bob stood in the line of fire; now he stands aside.
  History({{1.0, ahead}, {0.13, ahead}, {0, aside}}, aside);
  // The rewind of 0.125 s falls 0.005 s into the 0.13 s span between the last two poses. Bob is
  // thus traced at x = 8 * 0.005 / 0.13, about 0.31, which is still within the 0.5 radius of his
  // capsule.
  FireAndClaim();
  EXPECT_EQ(target->player->health, 60);
  EXPECT_FALSE(To(2, ClPacket::UpdateHealth).empty());
  // Everyone is back where he is now.
  EXPECT_NEAR((target->player->GetPosition() - aside).Magnitude(), 0, 1e-4f);
  // The shooter is checked too: a rewind that left either body at a past place would change the
  // game for everybody after a claim.
  EXPECT_NEAR(shooter->player->GetPosition().Magnitude(), 0, 1e-4f);
  // Once the claim is settled the tool no longer waits for one, so the same shot can't be claimed
  // a second time.
  EXPECT_FALSE(medkit->checkHitscan);

  // Stood aside then, ahead now: what the shooter saw was a miss.
  Advance(2);  // the tool is ready again
  // The mirror case: bob is traced at about x = 7.7, far from the line of fire, although his
  // present body stands right in it. The health staying at 60 shows that the present pose is not
  // what counts.
  History({{1.0, aside}, {0.13, aside}, {0, ahead}}, ahead);
  FireAndClaim();
  EXPECT_EQ(target->player->health, 60);
  EXPECT_NEAR((target->player->GetPosition() - ahead).Magnitude(), 0, 1e-4f);

  // A history younger than the rewind: its oldest pose.
  Advance(2);
  // The oldest pose is only 0.1 s old and the rewind asks for 0.125 s. The pose ahead is used as
  // it stands, so the claim hits and the health goes from 60 to 70.
  History({{0.1, ahead}, {0.05, aside}, {0, aside}}, aside);
  FireAndClaim();
  EXPECT_EQ(target->player->health, 70);
}

// Each case breaks one condition of an otherwise good claim, with bob standing ahead both then and
// now, so the refusal can't come from the rewind. The honest claim at the end shows that the same
// setup does heal when nothing is broken.
TEST_F(Hits, ClaimsTheServerCannotBackAreRefused) {
  const Vector3 ahead{0, 0, 12};
  History({{1.0, ahead}, {0.5, ahead}}, ahead);
  struct Case {
    const char* what;
    std::function<void()> claim;
  } cases[] = {
      {"a shot never fired",
       [&] { shooter->SvCheckHit(target->player->ID, 0, shooter->player->fireIndex + 1); }},
      {"another burst",
       [&] {
         shooter->SvFire(Quaternion::Identity(), medkit->index);
         // The shot is real and its number right, but the claim names burst 1 where an honest one
         // names burst 0.
         shooter->SvCheckHit(target->player->ID, 1, shooter->player->fireIndex);
       }},
      {"the shooter itself",
       [&] {
         shooter->SvFire(Quaternion::Identity(), medkit->index);
         shooter->SvCheckHit(shooter->player->ID, 0, shooter->player->fireIndex);
       }},
      {"no such entity",
       [&] {
         shooter->SvFire(Quaternion::Identity(), medkit->index);
         shooter->SvCheckHit(9999, 0, shooter->player->fireIndex);
       }},
      {"aimed elsewhere",
       [&] {
         // Turned 90 degrees about the vertical axis, the shot goes along x while bob stands on z.
         // The claim has to be judged by the direction the server recorded when firing.
         shooter->SvFire(Quaternion::Euler(0, 90, 0), medkit->index);
         shooter->SvCheckHit(target->player->ID, 0, shooter->player->fireIndex);
       }},
      {"a tool held by another",
       [&] {
         shooter->SvFire(Quaternion::Identity(), medkit->index);
         // The controller is changed between the shot and the claim, so the holder must be checked
         // when the claim arrives and not just when firing. It is put back afterwards because the
         // next cases fire the same tool.
         medkit->controller = target->player;
         shooter->SvCheckHit(target->player->ID, 0, shooter->player->fireIndex);
         medkit->controller = shooter->player;
       }},
      {"a dead target",
       [&] {
         shooter->SvFire(Quaternion::Identity(), medkit->index);
         target->player->health = 0;
         shooter->SvCheckHit(target->player->ID, 0, shooter->player->fireIndex);
         target->player->health = 50;
       }},
  };
  for (const Case& c : cases) {
    Advance(2);  // the tool is ready again
    medkit->ResetAmmo();
    c.claim();
    EXPECT_EQ(target->player->health, 50) << c.what;
    // A refused claim also ends the tool's waiting, so a client can't try one target after another
    // for the same shot.
    EXPECT_FALSE(medkit->checkHitscan) << c.what;
  }
  // The same claim, honest: taken.
  Advance(2);
  FireAndClaim();
  EXPECT_EQ(target->player->health, 60);
}

// A rotation from a client has to be a usable direction before it reaches the trace. A refused one
// must leave no mark: the shot number stays and no entry is buffered that a later claim could
// match.
TEST_F(Hits, ARotationThatIsNoNumberFiresNothing) {
  const float nan = std::nanf("");
  const std::uint8_t before = shooter->player->fireIndex;
  shooter->SvFire({nan, 0, 0, 1}, medkit->index);
  // All zeros is made of finite numbers and passes a test for NaN, yet it has no length to
  // normalise by and so gives no direction. It needs a check of its own.
  shooter->SvFire({0, 0, 0, 0}, medkit->index);
  EXPECT_EQ(shooter->player->fireIndex, before);
  EXPECT_TRUE(medkit->hitscanBuffer.empty());
}

// This message carries no shot number, so the handler has to supply the server's own latest one.
// Two shots are fired before each claim to tell the latest from an earlier one.
TEST_F(Hits, TheClaimRowChecksTheServersLastShot) {
  const Vector3 ahead{0, 0, 12};
  History({{1.0, ahead}, {0.5, ahead}}, ahead);
  // The bytes a client sends: the target and the burst, no shot of its own.
  auto claim = [&] {
    // The writer is shared by all senders, so it is rewound first; bytes left in it from an
    // earlier message would otherwise stand in front of this one.
    Buffers::writer.SeekZero();
    Buffers::writer.WriteByte(static_cast<std::uint8_t>(SvPacket::CheckHitscan));
    Buffers::writer.WriteInt32(target->player->ID);
    Buffers::writer.WriteByte(0);
    const auto written = Buffers::writer.Written();
    // Copied out because Written gives a view into the shared writer, which anything sent later
    // would overwrite.
    const std::vector<std::uint8_t> bytes(written.begin(), written.end());
    ASSERT_TRUE(Buffers::Receive(bytes));
    // The id has to be read off before the handler runs, since the handler reads its fields from
    // the shared reader's current place. The assertions leave just this lambda when they fail, not
    // the test around it.
    ASSERT_EQ(Buffers::reader.ReadSvPacket(), SvPacket::CheckHitscan);
    kClientMessages[static_cast<std::size_t>(SvPacket::CheckHitscan)].handler(*shooter);
  };
  struct Case {
    Quaternion first, last;
    // Health after the claim, carried over from case to case: the first raises it from 50 to 60,
    // and the second has to leave it at 60, because its latest shot went aside even though the
    // earlier one was on target.
    int health;
  } cases[] = {
      {Quaternion::Euler(0, 90, 0), Quaternion::Identity(), 60},  // the last shot was at him
      {Quaternion::Identity(), Quaternion::Euler(0, 90, 0), 60},  // the last shot went aside
  };
  for (const Case& c : cases) {
    Advance(2);
    medkit->ResetAmmo();
    shooter->SvFire(c.first, medkit->index);
    // Without the pause the second shot would come before the tool is ready, and the claim would
    // be judged by the first.
    Advance(2);
    medkit->ResetAmmo();
    shooter->SvFire(c.last, medkit->index);
    claim();
    EXPECT_EQ(target->player->health, c.health);
  }
}

// ---- consuming -------------------------------------------------------------------------

TEST_F(Play, ConsumeTable) {
  // All cases below act on one player and run in order, each starting from the state the one
  // before left. Health goes from 100 to 50 by hand, to 60 by the bandage, then to 75.7 by the
  // drug; moving a case changes the sums checked at the end.
  SvPlayer* ann = Human("ann", 1, {0, 0, 0});
  SvPlayer* doc = Human("doc", 2, {2, 0, 0});
  ShPlayer* p = ann->player;
  ShConsumable* revive = Item("Reviver");
  revive->canRevive = true;
  revive->damageIndex = DamageIndex::Stun;
  ShConsumable* splint = Item("Splint");
  splint->healedEffects = {BodyEffect::Fracture};
  ShConsumable* bandage = Item("Bandage");
  bandage->healthBoost = 10;
  ShConsumable* bread = Item("Bread");
  bread->hungerBoost = 20;
  ShConsumable* pill = Item("Pill");
  pill->illegal = true;
  // The fraction is deliberate input: the health takes the full 15.7, while the amount in the
  // injury events is a whole number.
  pill->healthBoost = 15.7f;
  ShConsumable* poison = Item("Poison");
  poison->healthBoost = -5;

  struct Case {
    const char* what;
    ShConsumable* item;
    bool byDoc;
    std::function<void()> before;
    bool taken;
    // Damage and injuries are asked for through events, which the fixture records without carrying
    // them out. That is why the health is still 100 in the bandage cases after the revive case has
    // raised damage.
    std::vector<int> events;  // raised, in order
    std::vector<std::string> docHears = {};
  } cases[] = {
      {"revive on a conscious player: hurt by 1",
       revive,
       true,
       [] {},
       false,
       {static_cast<int>(GameSourceEvent::PlayerDamage)}},
      {"revive without a healer", revive, false, [&] { p->SetStance(S::KnockedOut); }, false, {}},
      {"revive a knocked-out player", revive, true, [&] { p->SetStance(S::KnockedOut); }, true, {}},
      {"splint given without a fracture",
       splint,
       true,
       [&] { p->SetStance(S::Stand); },
       false,
       {},
       {"No related injury"}},
      {"splint eaten without a fracture", splint, false, [] {}, true, {}},
      {"splint for a fracture",
       splint,
       true,
       [&] { p->injuries = {Injury(BodyPart::Legs, BodyEffect::Fracture, 30)}; },
       true,
       {}},
      {"bandage given at full health", bandage, true, [] {}, false, {}},
      {"bandage eaten at full health", bandage, false, [] {}, true, {}},
      {"bandage given when hurt", bandage, true, [&] { p->health = 50; }, true, {}},
      {"bread",
       bread,
       false,
       [&] {
         // Bread adds its boost as a share of maxStat: 20 / 100 = 0.2, so the first value goes
         // from 0.5 to 0.7.
         p->stats = {0.5f, 1, 1};
       },
       true,
       {}},
      {"a drug",
       pill,
       false,
       [] {},
       true,
       {static_cast<int>(GameSourceEvent::PlayerInjury),
        static_cast<int>(GameSourceEvent::PlayerInjury)}},
      {"poison", poison, false, [] {}, true, {static_cast<int>(GameSourceEvent::PlayerDamage)}},
  };
  for (const Case& c : cases) {
    // The case's preparation runs before the records are cleared, so the packets and events of a
    // stance change are not counted as results of consuming.
    c.before();
    events.events.clear();
    core->host.sent.clear();
    const bool taken = ann->SvConsume(c.item, c.byDoc ? doc->player : nullptr);
    EXPECT_EQ(taken, c.taken) << c.what;
    // Display name events are left out, as they accompany the messages and say nothing about the
    // treatment. The others are compared in the order raised.
    std::vector<int> raised;
    for (const auto& e : events.events)
      if (e.id != static_cast<int>(GameSourceEvent::PlayerDisplayName)) raised.push_back(e.id);
    EXPECT_EQ(raised, c.events) << c.what;
    EXPECT_EQ(Said(2), c.docHears) << c.what;
    // The Consume packet tells the client that the item was used up, so it must be sent once when
    // the item was taken and not at all after a refusal.
    EXPECT_EQ(To(1, ClPacket::Consume).size(), c.taken ? 1u : 0u) << c.what;
  }
  // What the cases did: healed, a fracture gone, the bread's share of the
  // maximum.
  EXPECT_NEAR(p->health, 75.7f, 1e-4f);  // the bandage's 10 and the drug's 15.7
  EXPECT_TRUE(p->injuries.empty());
  EXPECT_NEAR(p->stats[0], 0.7f, 1e-5f);
  // The revived player first goes through a recovery of 2 s, so just over that has to pass before
  // its stance is checked.
  Advance(2.1);  // the revival's recovery ended
  EXPECT_EQ(p->stance.index, S::Stand);
  events.events.clear();
  ann->SvConsume(pill, nullptr);
  const auto injuries = events.Of(GameSourceEvent::PlayerInjury);
  ASSERT_EQ(injuries.size(), 2u);
  // The drug's 15.7 is cut to 15 here, not rounded to 16. The two injuries differ in their second
  // argument alone.
  EXPECT_EQ(injuries[0].args,
            (std::vector<std::string>{"#" + std::to_string(p->ID), "0", "1", "b15"}));
  EXPECT_EQ(injuries[1].args,
            (std::vector<std::string>{"#" + std::to_string(p->ID), "3", "1", "b15"}));
  // A dead player takes nothing.
  p->health = 0;
  EXPECT_FALSE(ann->SvConsume(bread, nullptr));
}

// The limit belongs to the patient and counts treatments given by others. Four are taken, 10 + 4 *
// 1 = 14, and the fifth changes nothing but is reported to both patient and healer.
TEST_F(Play, TheFifthTreatmentByOthersWithinAMinuteIsRefused) {
  SvPlayer* ann = Human("ann", 1, {0, 0, 0});
  SvPlayer* doc = Human("doc", 2, {2, 0, 0});
  ShConsumable* bandage = Item("Bandage");
  bandage->healthBoost = 1;
  ann->player->health = 10;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(ann->SvConsume(bandage, doc->player)) << i;
  EXPECT_FALSE(ann->SvConsume(bandage, doc->player));
  EXPECT_EQ(ann->player->health, 14);
  EXPECT_EQ(Said(1), (std::vector<std::string>{"Heal Limit Reached!"}));
  EXPECT_EQ(Said(2), (std::vector<std::string>{"Heal Limit Reached!"}));
  // One's own treatment is not limited; a minute later others may again.
  EXPECT_TRUE(ann->SvConsume(bandage, nullptr));
  // Just over the minute, so the four counted treatments have run out and a new one by the same
  // healer is accepted.
  Advance(61);
  EXPECT_TRUE(ann->SvConsume(bandage, doc->player));
}

// Placing and dropping share one limit per player: nine within 20 s, then
// refusals until the oldest is 20 s old; another player is not held up.
TEST_F(Play, TheTenthPlacementWithinTwentySecondsIsRefused) {
  SvPlayer* ann = Human("ann", 1, {0, 0, 0});
  SvPlayer* bob = Human("bob", 2, {4, 0, 0});
  // The placements fall at 0, 1 and so on to 8 s, and the clock stands at 9 s when the tenth is
  // refused. After another 11.5 s it is 20.5 s, so the one made at 0 has left the window and there
  // is room for one more.
  for (int i = 0; i < 9; ++i) {
    EXPECT_TRUE(ann->ServerPlacement()) << i;
    Advance(1);
  }
  EXPECT_FALSE(ann->ServerPlacement());
  EXPECT_TRUE(bob->ServerPlacement());
  Advance(11.5);  // the first is more than 20 s old
  EXPECT_TRUE(ann->ServerPlacement());
}

// ---- knock-down ----------------------------------------------------------------------------

TEST_F(Play, AKnockDownLastsASecondAndTheRecoveryTwo) {
  SvPlayer* ann = Human("ann", 1, {0, 0, 0});
  ShPlayer* p = ann->player;
  p->StartRoutine(ann->KnockedDown());
  struct Step {
    double advance;
    S stance;
  } steps[] = {{0.5, S::KnockedDown}, {0.6, S::Recovering}, {1.5, S::Recovering}, {0.6, S::Stand}};
  // The steps add up to 0.5, 1.1, 2.6 and 3.2 s, just before and just after the two changes at 1 s
  // and 3 s.
  for (const Step& s : steps) {
    Advance(s.advance);
    EXPECT_EQ(p->stance.index, s.stance);
  }
  // Each change went to the player itself too.
  std::vector<int> told;
  for (const auto& m : To(1, ClPacket::Stance)) {
    MyReader r = Fields(m);
    EXPECT_EQ(r.ReadInt32(), p->ID);
    told.push_back(r.ReadByte());
  }
  // Exactly three messages, one for each change: a stance sent again while it lasts would show up
  // here.
  EXPECT_EQ(told, (std::vector<int>{static_cast<int>(S::KnockedDown),
                                    static_cast<int>(S::Recovering), static_cast<int>(S::Stand)}));

  // Cut short: another stance ends it.
  p->StartRoutine(ann->KnockedDown());
  Advance(0.5);
  // Comes at 0.5 s, while the routine still waits for its first second. The 3.5 s that pass in all
  // cover both of its later changes, so a routine that kept going would have left the player
  // standing.
  ann->SvForceStance(S::KnockedOut);
  Advance(3);
  EXPECT_EQ(p->stance.index, S::KnockedOut);
}

// ---- upkeep -----------------------------------------------------------------------------------

TEST_F(Play, UpkeepTable) {
  SvPlayer* ann = Human("ann", 1, {0, 0, 0});
  ShPlayer* p = ann->player;
  // One row is one upkeep pass. Each pass costs every stat 0.0018, and a value at zero stays
  // there. A hurt belly costs the first two another 0.05, so 0.0518. Sleep spares the first two
  // and raises the third, here from 0.99 to no more than 1.
  struct Case {
    const char* what;
    std::array<float, 3> stats;
    float health;
    S stance;
    // Above zero, the row gets a belly injury, whose strength is fixed at 100 below.
    float abdomen;
    std::array<float, 3> after;
    float damage;  // asked for (event)
    // Health right after the pass. Healing is applied directly, so 40 becomes 46, and at exactly
    // 50 there is none. Damage is merely asked for by an event, so the hurt row still reads 100.
    float health2;
  } cases[] = {
      {"full: no healing at full health",
       {1, 1, 1},
       100,
       S::Stand,
       0,
       {1 - 0.0018f, 1 - 0.0018f, 1 - 0.0018f},
       0,
       100},
      {"full, below half: heals 6",
       {1, 1, 1},
       40,
       S::Stand,
       0,
       {1 - 0.0018f, 1 - 0.0018f, 1 - 0.0018f},
       0,
       46},
      {"full, at half: no healing",
       {1, 1, 1},
       50,
       S::Stand,
       0,
       {1 - 0.0018f, 1 - 0.0018f, 1 - 0.0018f},
       0,
       50},
      {"two empty, one high: hurt 2",
       {0, 0, 0.8f},
       100,
       S::Stand,
       0,
       {0, 0, 0.8f - 0.0018f},
       2,
       100},
      {"in between: nothing",
       {0.5f, 0.7f, 0.01f},
       40,
       S::Stand,
       0,
       {0.5f - 0.0018f, 0.7f - 0.0018f, 0.01f - 0.0018f},
       0,
       40},
      {"asleep: only energy, up", {0.5f, 0.5f, 0.99f}, 100, S::Sleep, 0, {0.5f, 0.5f, 1}, 0, 100},
      {"a hurt belly",
       {0.5f, 0.5f, 0.5f},
       100,
       S::Stand,
       100,
       {0.5f - 0.0518f, 0.5f - 0.0518f, 0.5f - 0.0018f},
       0,
       100},
  };
  for (const Case& c : cases) {
    p->stats = c.stats;
    p->health = c.health;
    p->SetStance(c.stance);
    p->injuries.clear();
    if (c.abdomen > 0) p->injuries.emplace_back(BodyPart::Abdomen, BodyEffect::Pain, 100);
    // The injury list was changed by hand, so the values derived from it have to be worked out
    // again before the pass uses them.
    p->UpdateInjuries();
    events.events.clear();
    core->host.sent.clear();
    EXPECT_TRUE(ann->MaintenancePass()) << c.what;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p->stats[i], c.after[i], 1e-5f) << c.what << i;
    const auto damage = events.Of(GameSourceEvent::PlayerDamage);
    if (c.damage > 0) {
      ASSERT_EQ(damage.size(), 1u) << c.what;
      EXPECT_EQ(damage[0].args[2], "2") << c.what;
    } else {
      EXPECT_TRUE(damage.empty()) << c.what;
    }
    EXPECT_EQ(p->health, c.health2) << c.what;
    EXPECT_EQ(To(1, ClPacket::Stats).size(), 1u) << c.what;
  }
  // The stats go out on every pass, also when nothing could change.
  p->SetStance(S::Sleep);
  p->stats = {1, 1, 1};
  core->host.sent.clear();
  ann->MaintenancePass();
  ASSERT_EQ(To(1, ClPacket::Stats).size(), 1u);
  const auto sent = To(1, ClPacket::Stats);
  MyReader stats = Fields(sent[0]);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(stats.ReadSingle(), 1.0f);
  // A dead player's upkeep ends.
  p->health = 0;
  // The returned false is what ends the repeated upkeep; true asks for another pass.
  EXPECT_FALSE(ann->MaintenancePass());
}

TEST_F(Play, EachSpawnStartsOneUpkeepThatRunsAFrameLaterThenEveryFiveSeconds) {
  SvPlayer* ann = Human("ann", 1, {0, 0, 0});
  ShPlayer* p = ann->player;
  p->stats = {0.5f, 0.5f, 0.5f};
  // Spawning starts the upkeep. Had adding the player and spawning it left two running, the counts
  // below would come out too high.
  p->Spawn({0, 0, 0}, Quaternion::Identity(), Exterior());
  core->host.sent.clear();
  auto passes = [&] { return To(1, ClPacket::Stats).size(); };
  // Nothing goes out within the spawn call itself; the first pass comes with the next frame.
  EXPECT_EQ(passes(), 0u);
  Advance(0.01);
  EXPECT_EQ(passes(), 1u);
  // The clock now stands at 4.91 s after the spawn, short of the second pass. The next steps bring
  // it to 5.11 and 10.11 s, each just past another one.
  Advance(4.9);
  EXPECT_EQ(passes(), 1u);
  Advance(0.2);
  EXPECT_EQ(passes(), 2u);
  Advance(5);
  EXPECT_EQ(passes(), 3u);
}

TEST_F(Play, OffensesLapseFromTheEndAndTheirWitnessesForgetByCount) {
  SvPlayer* ann = Human("ann", 1, {0, 0, 0});
  SvPlayer* wit = Human("wit", 2, {5, 0, 0});
  ShPlayer* p = ann->player;
  Crime shortCrime;
  shortCrime.expiration = 10;
  Crime longCrime;
  longCrime.expiration = 50;
  p->offenses.emplace_back(shortCrime, std::vector<int>{}, engine::Handle<ShPlayer>(wit->player),
                           0.0f);
  p->offenses.emplace_back(longCrime, std::vector<int>{}, engine::Handle<ShPlayer>(wit->player),
                           0.0f);
  p->offenses.emplace_back(shortCrime, std::vector<int>{}, engine::Handle<ShPlayer>(wit->player),
                           0.0f);
  // The witness keeps one entry per player with a count, here 3 for the three offenses that name
  // it. Each lapse takes one off, and the entry goes when the count reaches zero.
  wit->witnessedPlayers = {{engine::Handle<ShPlayer>(p), 3}};
  Advance(30);
  ann->MaintenancePass();
  std::vector<int> removed;
  for (const auto& m : To(1, ClPacket::RemoveCrime)) removed.push_back(Fields(m).ReadInt32());
  // At 30 s both crimes of 10 s have lapsed and the one of 50 s has not. Index 2 goes before index
  // 0, so that each index sent still fits the client's list: removing 0 first would shift the last
  // one down to 1.
  EXPECT_EQ(removed, (std::vector<int>{2, 0}));
  ASSERT_EQ(p->offenses.size(), 1u);
  ASSERT_EQ(wit->witnessedPlayers.size(), 1u);
  EXPECT_EQ(wit->witnessedPlayers[0].second, 1);
  // At 60 s the long crime has lapsed too, which takes the witness's count from 1 to 0.
  Advance(30);
  ann->MaintenancePass();
  EXPECT_TRUE(p->offenses.empty());
  EXPECT_TRUE(wit->witnessedPlayers.empty());
}

// ---- movement
// ------------------------------------------------------------------------------------

TEST_F(Play, AnInputThatIsNoNumberStopsThatAxisAndTheRestIsClamped) {
  SvPlayer* ann = Human("ann", 1, {0, 0, 0});
  // NaN compares false with both bounds, so clamping by comparison lets it through; it has to be
  // caught separately and becomes 0. The 5 is cut to 1, and -0.5 lies within range and is kept.
  ann->SvUpdateInput({std::nanf(""), 5, -0.5f}, MoveMode::Normal);
  EXPECT_EQ(ann->player->input.x, 0);
  EXPECT_EQ(ann->player->input.y, 1);
  EXPECT_EQ(ann->player->input.z, -0.5f);
}

TEST_F(Play, ASlowPlayerStoresNegativeAndTheOthersHearWhatItAskedFor) {
  SvPlayer* ann = Human("ann", 1, {0, 0, 0});
  SvPlayer* bob = Human("bob", 2, {3, 0, 0});
  (void)bob;
  ShPlayer* p = ann->player;
  // Starting from another mode makes the request a real change, so there is something to tell the
  // others.
  p->mode = MoveMode::Positive;
  p->stats[2] = 0.2f;  // tired
  ann->SvUpdateMode(MoveMode::Normal);
  EXPECT_EQ(p->mode, MoveMode::Negative);
  ASSERT_EQ(To(2, ClPacket::UpdateMode).size(), 1u);
  const auto modes = To(2, ClPacket::UpdateMode);
  MyReader r = Fields(modes[0]);
  EXPECT_EQ(r.ReadInt32(), p->ID);
  EXPECT_EQ(r.ReadByte(), MoveMode::Normal);
  // The stored mode is Negative and differs from the Normal asked for, yet repeating the request
  // must not count as a change, or a tired player would send a packet to the others with every
  // request.
  ann->SvUpdateMode(MoveMode::Normal);
  EXPECT_EQ(To(2, ClPacket::UpdateMode).size(), 1u);
}

TEST_F(Play, TheQuickSwitchGuardHoldsOneSwitchAndStaysSmall) {
  // The item classes have to be registered before the templates are parsed, since a template names
  // its class by text.
  RegisterItemClasses();
  for (const char* t : {
           R"({"name": "Bat", "sh": {"class": "ShEquipable", "properties": {"needItem": false}},
               "sv": {"class": "SvEquipable"}})",
           R"({"name": "Knife", "sh": {"class": "ShEquipable", "properties": {"needItem": false}},
               "sv": {"class": "SvEquipable"}})",
       })
    sm->AddToCollections(Template::ParseText(t, "test"));
  // Fitting the empty attachments starts the switch delay.
  for (int type = 0; type < AttachmentType::Count; ++type) {
    const std::string name = ShManager::kNullAttachments[type];
    const char* cls = type == 0 ? "ShMuzzle" : type == 1 ? "ShSight" : "ShUnderbarrel";
    sm->AddToCollections(Template::ParseText(R"({"name": ")" + name + R"(", "sh": {"class": ")" +
                                                 cls + R"(", "properties": {"needItem": false}}})",
                                             name));
    // Kept under the same type number that chose the class above: 0 for the muzzle, 1 for the
    // sight, anything else for the underbarrel.
    shm->nullAttachment[type] = sm->GetEntity(name);
  }
  const std::int32_t bat = Util::GetPrefabIndex("Bat");
  const std::int32_t knife = Util::GetPrefabIndex("Knife");
  SvPlayer* ann = Human("ann", 1, {0, 0, 0});
  ann->player->gameObject()->SetActive(true);  // the switch delay runs on it
  // Requests for indices no template has never start a switch.
  for (std::int32_t i = 0; i < 20000; ++i) ann->SvTrySetEquipable(1000000 + i, true);
  // The list of recent equipables is filled by client requests, so 20000 requests with different
  // indices must not make it grow.
  EXPECT_LE(ann->prevEquipables.size(), 2u);

  ann->SvForceEquipable(bat);
  Advance(1.5);  // the first switch is over
  auto asked = [&](std::int32_t index) {
    // Cleared first, so the result tells whether this one request raised the event. The event is
    // just recorded and equips nothing, which is why the test has to force the switch itself.
    events.events.clear();
    ann->SvTrySetEquipable(index, true);
    return events.Of(GameSourceEvent::PlayerSetEquipable).size() == 1;
  };
  ASSERT_TRUE(asked(knife));
  ann->SvForceEquipable(knife);  // what a rules plugin does
  // The refusals below hold while a switch is running, so the test stops here if none has begun.
  ASSERT_TRUE(ann->player->switching);
  EXPECT_FALSE(asked(knife));  // already requested in this switch
  EXPECT_FALSE(asked(bat));    // the one it is leaving
  Advance(1.5);
  EXPECT_FALSE(ann->player->switching);
  // The end of the switch empties the list, which is what lets the bat, refused a moment ago, be
  // asked for again.
  EXPECT_TRUE(ann->prevEquipables.empty());
  EXPECT_TRUE(asked(bat));
}

TEST_F(Play, EquipmentRequestsThatChangeNothingSendNothing) {
  RegisterItemClasses();
  for (const char* t : {
           R"({"name": "Hands", "sh": {"class": "ShWeapon", "properties": {"needItem": false}},
               "sv": {"class": "SvWeapon"}})",
           R"({"name": "Claw", "sh": {"class": "ShEquipable", "properties": {"needItem": false,
               "characterType": 1}}, "sv": {"class": "SvEquipable"}})",
           R"({"name": "Cap", "sh": {"class": "ShWearable", "properties": {"needItem": false,
               "type": 0}}})",
           R"({"name": "Bat", "sh": {"class": "ShEquipable"}, "sv": {"class": "SvEquipable"}})",
       })
    sm->AddToCollections(Template::ParseText(t, "test"));
  shm->hands = sm->GetEntity("Hands");
  const std::int32_t claw = Util::GetPrefabIndex("Claw"), cap = Util::GetPrefabIndex("Cap");
  const std::int32_t bat = Util::GetPrefabIndex("Bat"), hands = Util::GetPrefabIndex("Hands");
  SvPlayer* ann = Human("ann", 1, {0, 0, 0});
  Human("bob", 2, {2, 0, 0});
  // The claw's template asks for character type 1, and the player is set to a different kind, so
  // forcing the claw has to be refused without telling anyone.
  ann->player->characterType = CharacterType::Human;
  core->host.sent.clear();

  ann->SvForceEquipable(claw);  // for another kind of character
  EXPECT_TRUE(To(1, ClPacket::SetEquipable).empty());
  EXPECT_TRUE(To(2, ClPacket::SetEquipable).empty());

  ann->SvSetWearable(cap);
  // The second call finds the cap already worn. Bob must have received one packet, not two.
  ann->SvSetWearable(cap);  // worn already
  EXPECT_EQ(To(2, ClPacket::SetWearable).size(), 1u);

  ann->SvDropItem(hands);
  // The bat's template leaves needItem out, so the bat counts as something to be owned, and the
  // player has none. The hands are refused although they are what the player holds.
  ann->SvDropItem(bat);  // not had
  EXPECT_EQ(Said(1), (std::vector<std::string>{"Unable to drop item", "Unable to drop item"}));

  events.events.clear();
  // The size itself is the first index past the end, the nearest value that must be turned away.
  ann->SvUseBind(static_cast<std::uint8_t>(ann->player->bindings.size()));
  EXPECT_TRUE(events.events.empty());

  // The last bat held goes: the hands are asked for.
  ann->player->TransferItem(DeltaInv::AddToMe, bat, 1, true);
  ann->SvForceEquipable(bat);
  ASSERT_EQ(ann->player->curEquipable.Get()->index, bat);
  events.events.clear();
  // Takes away the one bat while it is in hand. The player can't go on holding an item it no
  // longer has, so a change of equipable is asked for exactly once.
  ann->player->TransferItem(DeltaInv::RemoveFromMe, bat, 1, true);
  EXPECT_EQ(events.Of(GameSourceEvent::PlayerSetEquipable).size(), 1u);
}

// The rows pass their constant arguments: View never forces the look,
// and EnterDoor names the sender and does not force the entry.
TEST_F(Play, TheViewAndEnterDoorRowsPassTheirConstantArguments) {
  RegisterPropertyClasses();
  sm->AddToCollections(Template::ParseText(
      R"({"name": "InteriorDoor", "sh": {"class": "ShDoor"}, "sv": {"class": "SvDoor"}})", "test"));
  SvPlayer* ann = Human("ann", 1, {0, 0, 0});
  SvPlayer* bob = Human("bob", 2, {1, 0, 0});
  auto* door = Make<ShDoor, SvDoor>("InteriorDoor", Exterior(), {2, 0, 0});
  auto* back = Make<ShDoor, SvDoor>("InteriorDoor", Exterior(), {40, 0, 0});
  // The doors are linked both ways, so each has somewhere to lead before it is added and used.
  door->SetLinkedDoor(back);
  back->SetLinkedDoor(door);
  for (ShEntity* e : {static_cast<ShEntity*>(door), static_cast<ShEntity*>(back)}) {
    e->gameObject()->SetActive(true);
    Add(e);
  }
  // The bytes a client sends, through the server's row for the id.
  auto request = [&](SvPacket id, std::int32_t target) {
    Buffers::writer.SeekZero();
    Buffers::writer.WriteByte(static_cast<std::uint8_t>(id));
    Buffers::writer.WriteInt32(target);
    const auto written = Buffers::writer.Written();
    const std::vector<std::uint8_t> bytes(written.begin(), written.end());
    ASSERT_TRUE(Buffers::Receive(bytes));
    ASSERT_EQ(Buffers::reader.ReadSvPacket(), id);
    // Cleared immediately before the handler, so the events looked at afterwards come from this
    // request alone.
    events.events.clear();
    kClientMessages[static_cast<std::size_t>(id)].handler(*ann);
  };
  // A player can't be looked into unless forced.
  request(SvPacket::View, bob->player->ID);
  EXPECT_TRUE(To(1, ClPacket::View).empty());
  // The same target with the look forced succeeds, which shows that the refusal above came from
  // the row's constant and not from the distance or the target.
  ann->SvView(bob->player->ID, true);
  EXPECT_EQ(To(1, ClPacket::View).size(), 1u);

  request(SvPacket::EnterDoor, door->ID);
  const auto entered = events.Of(GameSourceEvent::PlayerEnterDoor);
  ASSERT_EQ(entered.size(), 1u);
  ASSERT_EQ(entered[0].args.size(), 4u);
  // The third argument repeats the first, so the player is reported as having sent itself through
  // the door, and the last one is the force flag.
  EXPECT_EQ(entered[0].args[2], entered[0].args[0]) << "the sender is the player";
  EXPECT_EQ(entered[0].args[3], "false");
}

// Game messages to the humans a test accepts, and to a list in its order.
TEST_F(Play, ChatGoesToTheHumansAPredicateTakesAndToAList) {
  SvPlayer* ann = Human("ann", 1, {0, 0, 0});
  SvPlayer* bob = Human("bob", 2, {1, 0, 0});
  // Players are told apart by address; the predicate gets the live player, not a copy.
  manager->ChatSendToAllWhere("to ann", [&](const ShPlayer& p) { return &p == ann->player; });
  EXPECT_EQ(Said(1), std::vector<std::string>{"to ann"});
  EXPECT_TRUE(Said(2).empty());
  // The null in the middle has to be skipped without ending the loop, or ann behind it would hear
  // nothing.
  ShPlayer* const list[] = {bob->player, nullptr, ann->player};
  manager->ChatSendToList("listed", list);
  EXPECT_EQ(Said(1), (std::vector<std::string>{"to ann", "listed"}));
  EXPECT_EQ(Said(2), std::vector<std::string>{"listed"});
}

// The record of a held item carries its underbarrel's switch.
TEST_F(Play, TheActivationCarriesTheUnderbarrelSwitch) {
  RegisterItemClasses();
  sm->AddToCollections(Template::ParseText(
      R"({"name": "Bat", "sh": {"class": "ShEquipable", "properties": {"needItem": false}},
          "sv": {"class": "SvEquipable"}})",
      "test"));
  for (int type = 0; type < AttachmentType::Count; ++type) {
    const std::string name = ShManager::kNullAttachments[type];
    const char* cls = type == 0 ? "ShMuzzle" : type == 1 ? "ShSight" : "ShUnderbarrel";
    sm->AddToCollections(Template::ParseText(R"({"name": ")" + name + R"(", "sh": {"class": ")" +
                                                 cls + R"(", "properties": {"needItem": false}}})",
                                             name));
    shm->nullAttachment[type] = sm->GetEntity(name);
  }
  SvPlayer* ann = Human("ann", 1, {0, 0, 0});
  auto setting = [&] { return PlayerActivationOf(*ann).underbarrel; };
  EXPECT_FALSE(setting()) << "bare hands";
  ann->SvForceEquipable(Util::GetPrefabIndex("Bat"));
  ShUnderbarrel* under = ann->player->curEquipable.Get()->curUnderbarrel.Get();
  ASSERT_NE(under, nullptr);
  EXPECT_TRUE(under->Setting());  // a fitted one starts switched on
  EXPECT_TRUE(setting());
  // The record is built anew on each call, so a switch flipped after equipping shows in the next
  // activation.
  under->SetSetting(false);
  EXPECT_FALSE(setting());
}

// The attachments blob of a weapon with nothing fitted names the three null
// attachments, big-endian, never zeros: a client reads each as a template.
TEST_F(Play, TheAttachmentsBlobOfABareWeaponHoldsTheThreeNullAttachments) {
  RegisterItemClasses();
  sm->AddToCollections(Template::ParseText(
      R"({"name": "Bat", "sh": {"class": "ShEquipable", "properties": {"needItem": false}},
          "sv": {"class": "SvEquipable"}})",
      "test"));
  std::vector<std::uint8_t> nulls;
  for (int type = 0; type < AttachmentType::Count; ++type) {
    const std::string name = ShManager::kNullAttachments[type];
    const char* cls = type == 0 ? "ShMuzzle" : type == 1 ? "ShSight" : "ShUnderbarrel";
    sm->AddToCollections(Template::ParseText(R"({"name": ")" + name + R"(", "sh": {"class": ")" +
                                                 cls + R"(", "properties": {"needItem": false}}})",
                                             name));
    shm->nullAttachment[type] = sm->GetEntity(name);
    const auto index = static_cast<std::uint32_t>(Util::GetPrefabIndex(name));
    // An index of zero would make the expected bytes equal to a blob of zeros, and the test could
    // not tell the two apart.
    ASSERT_NE(index, 0u);
    // The highest byte goes first: an index of 0x00000102 is stored as 0, 0, 1, 2. Three
    // attachments of four bytes make a blob of 12.
    for (int shift : {24, 16, 8, 0}) nulls.push_back(static_cast<std::uint8_t>(index >> shift));
  }
  SvPlayer* ann = Human("ann", 1, {0, 0, 0});
  // For "Hands" nothing is equipped: the fresh player is tested as it is, and the name just labels
  // a failure.
  for (const char* held : {"Hands", "Bat"}) {
    if (std::string(held) == "Bat") ann->SvForceEquipable(Util::GetPrefabIndex("Bat"));
    EXPECT_EQ(ann->AttachmentsBlob(), nulls) << held;
  }
  // A held item whose attachments are gone still reads as the null ones.
  ShEquipable* bat = ann->player->curEquipable.Get();
  ASSERT_NE(bat, nullptr);
  // Empty handles stand for attachments that have been destroyed while the item is still held. The
  // blob has to fall back on the null indices for each of them.
  bat->curMuzzle = {};
  bat->curSight = {};
  bat->curUnderbarrel = {};
  EXPECT_EQ(ann->AttachmentsBlob(), nulls) << "nothing fitted";
}

TEST_F(Play, AFallingPlayerDeploysOneTransportAtATime) {
  RegisterItemClasses();
  for (const char* t : {
           R"({"name": "Glider", "sh": {"class": "ShPhysical"}, "sv": {"class": "SvPhysical"}})",
           R"({"name": "Chute", "sh": {"class": "ShDeployable", "properties":
               {"transport": "Glider"}}})",
       })
    sm->AddToCollections(Template::ParseText(t, "test"));
  // Placed 80 above the floor, so the player is in the air when it deploys.
  SvPlayer* ann = Human("ann", 1, {0, 80, 0});
  ann->player->AddToMyItems(Util::GetPrefabIndex("Chute"), 1, false);
  ASSERT_NE(ann->player->GetDeployable(), nullptr);
  auto gliders = [] {
    // Destroyed gliders are left out because an entity may still be listed after its destruction
    // has been asked for.
    int n = 0;
    for (ShEntity* e : EntityCollections::Entities())
      if (e->index == Util::GetPrefabIndex("Glider") && !e->destroyed()) ++n;
    return n;
  };
  // All requests arrive within one frame and the chute stays with the player, so the live
  // transport remembered in deployedTransport is what holds back the other nineteen.
  for (int i = 0; i < 20; ++i) ann->SvDeploy();
  EXPECT_EQ(gliders(), 1);
  // Once it is gone the item deploys again.
  ShEntity* first = ann->deployedTransport.Get();
  ASSERT_NE(first, nullptr);
  first->svEntity->Destroy();
  // Runs the frame in which the destruction takes effect, without moving the clock on.
  Advance(0);
  ann->SvDeploy();
  EXPECT_EQ(gliders(), 1);
  EXPECT_NE(ann->deployedTransport.Get(), nullptr);
}

TEST_F(Play, AMoveModeOutsideItsValuesIsRefused) {
  SvPlayer* ann = Human("ann", 1, {0, 0, 0});
  SvPlayer* bob = Human("bob", 2, {3, 0, 0});
  (void)bob;
  // The mode is a plain byte from the client and 200 is none of its values. It must be neither
  // stored nor passed on to bob.
  ann->SvUpdateInput({0, 0, 1}, 200);
  EXPECT_EQ(ann->player->mode, MoveMode::Normal);
  EXPECT_TRUE(To(2, ClPacket::UpdateMode).empty());
}

class Seats : public Play {
 protected:
  // Builds a vehicle with its seats 1 apart along z. Each seat object must carry the very name its
  // Seat entry refers to, and the list is filled before Add so the entity is added with its seats
  // complete.
  ShMovable* Car(Vector3 at, int seats) {
    ShMovable* car = Make<ShMovable, SvMovable>("Car", Exterior(), at);
    car->gameObject()->AddComponent<engine::BoxCollider>()->size = {2, 1, 4};
    for (int i = 0; i < seats; ++i) {
      engine::GameObject* s = scene.CreateObject("Seat" + std::to_string(i), car->MainT());
      s->transform()->SetLocalPosition({0, 0.5f, i * 1.0f});
      Seat seat;
      seat.seatPosition = "Seat" + std::to_string(i);
      car->seats.push_back(seat);
    }
    Add(car);
    Advance(0);
    return car;
  }
  // The seat of the mount event raised, or -1 for none.
  int AskedSeat() const {
    const auto asked = events.Of(GameSourceEvent::PlayerMount);
    // The seat argument is text with a one-letter type mark in front, such as b3, so the first
    // character is dropped before the number is read. The last event counts if there are several.
    return asked.empty() ? -1 : std::stoi(asked.back().args.at(2).substr(1));
  }
};

TEST_F(Seats, ASeatChangeSkipsTakenSeatsAroundTheMount) {
  ShMovable* car = Car({0, 0, 3}, 4);
  SvPlayer* ann = Human("ann", 1, {0, 0, 0});
  SvPlayer* bob = Human("bob", 2, {1, 0, 0});
  SvPlayer* cat = Human("cat", 3, {2, 0, 0});
  // Mounting directly fills the seats without a request, and the events are cleared afterwards so
  // that AskedSeat sees just the seat changes.
  bob->player->Mount(car, 0);
  ann->player->Mount(car, 1);
  events.events.clear();
  // From seat 1 one step back is 0, which bob has, and the next wraps round to 3. The event is
  // recorded but not carried out, so ann is still in seat 1 for the step forward to 2.
  ann->SvMoveSeat(-1);  // over the driver's seat, round to the last
  EXPECT_EQ(AskedSeat(), 3);
  events.events.clear();
  ann->SvMoveSeat(+1);
  EXPECT_EQ(AskedSeat(), 2);
  cat->player->Mount(car, 2);
  Human("dan", 4, {3, 0, 0})->player->Mount(car, 3);
  events.events.clear();
  // The search has to stop after one round of the seats; with no free one it asks for nothing and
  // AskedSeat gives -1.
  ann->SvMoveSeat(+1);  // every other seat taken
  EXPECT_EQ(AskedSeat(), -1);
}

TEST_F(Seats, TheSeatUpRequestMovesBackAndTheSeatDownRequestForward) {
  ShMovable* car = Car({0, 0, 3}, 4);
  SvPlayer* ann = Human("ann", 1, {0, 0, 0});
  SvPlayer* bob = Human("bob", 2, {1, 0, 0});
  bob->player->Mount(car, 0);
  ann->player->Mount(car, 1);
  // The bytes a client sends, through the server's row for each id.
  auto request = [&](SvPacket id) {
    // These messages are the id byte alone, so the direction can come from nowhere but the row
    // itself.
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(id)};
    ASSERT_TRUE(Buffers::Receive(bytes));
    ASSERT_EQ(Buffers::reader.ReadSvPacket(), id);
    events.events.clear();
    kClientMessages[static_cast<std::size_t>(id)].handler(*ann);
  };
  request(SvPacket::MoveSeatUp);  // back over the driver's seat to the last
  EXPECT_EQ(AskedSeat(), 3);
  request(SvPacket::MoveSeatDown);
  EXPECT_EQ(AskedSeat(), 2);
}

// Activation value 18 is the seat while mounted, else the stance.
TEST_F(Seats, TheActivationCarriesTheSeatWhenMountedAndElseTheStance) {
  ShMovable* car = Car({0, 0, 3}, 4);
  SvPlayer* ann = Human("ann", 1, {0, 0, 0});
  auto value = [&] { return PlayerActivationOf(*ann).seatOrStance; };
  ann->player->SetStance(StanceIndex::Crouch);
  EXPECT_EQ(value(), static_cast<std::uint8_t>(StanceIndex::Crouch));
  ann->player->Mount(car, 3);
  ASSERT_EQ(ann->player->curMount.Get(), car);
  // If the stance's number were 3 as well, the last check would pass even with the stance in the
  // record, so the two are first shown to differ.
  ASSERT_NE(static_cast<int>(ann->player->stance.index), 3);
  EXPECT_EQ(value(), 3);
}

TEST_F(Seats, OnlyAPassengerOfTheOwnMountOrOneNearbyIsPulledOut) {
  SvPlayer* ann = Human("ann", 1, {0, 0, 0});
  SvPlayer* far = Human("far", 2, {200, 0, 0});
  ShMovable* car = Car({200, 0, 3}, 2);
  far->player->Mount(car, 1);
  events.events.clear();
  // Ann sits in no vehicle and is 200 away, so neither condition for pulling the passenger out
  // holds and no dismount is asked for.
  ann->SvDisembark(far->player->ID);
  EXPECT_TRUE(events.Of(GameSourceEvent::PlayerDismount).empty());
  // Nothing but the distance changes, from 200 to 1, so the event that follows is owed to nearness
  // alone.
  ann->player->MainT()->SetPosition({201, 0, 0});
  ann->SvDisembark(far->player->ID);
  EXPECT_EQ(events.Of(GameSourceEvent::PlayerDismount).size(), 1u);
}

}  // namespace
}  // namespace qw
