/*
 * Covers mountables from seats and ammunition to clean-up and the records sent to clients. Mounted
 * and Dismounted fill and free the seats; the occupant of seat 0 becomes the controller, to whom
 * ammunition changes are sent and whose kind sets the fire delay. Time passes only through
 * Advance, so rearming and fire locks can be checked to fractions of a second. The last tests feed
 * server bytes to the client halves and compare the results.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <vector>

#include "engine/io/Json.h"
#include "engine/physics/BoxCollider.h"
#include "entities/core/ClPhysical.h"
#include "entities/core/ShMountable.h"
#include "entities/core/SvMountable.h"
#include "entities/core/SvPhysical.h"
#include "foundation/messages/Wire.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/EntityFakes.h"
#include "tests/support/EntityRecords.h"
#include "world/TemplateLibrary.h"

namespace qw {
namespace {

using engine::Vector3;

// The seats' occupants as pointers, null where free or gone.
std::vector<ShPlayer*> Riders(const ShMountable& m) {
  std::vector<ShPlayer*> out;
  for (const auto& rider : m.occupants) out.push_back(rider.Get());
  return out;
}

// Names itself as the template argument so that chained calls keep this type, and takes over the
// constructors so that an expected packet can start from its packet code.
struct Expect : test::ByteBuilder<Expect> {
  using ByteBuilder::ByteBuilder;
};

class Mounts : public test::ServerWorldFixture {
 protected:
  static constexpr engine::PeerId kPeer = 7;

  // A placed mountable with seats (seat objects "Seat0".. under it) and,
  // when armed, one weapon.
  ShMountable* Mount(int seatCount, int clip = 1, bool armed = true) {
    // Seats, clip, weapon and collider are set before Add, because adding the mount sizes the
    // occupant list, finds the seat objects by name and fills the clip.
    ShMountable* m = Make<ShMountable, SvMountable>("Gun", Exterior(), {0, 0, 0});
    for (int i = 0; i < seatCount; ++i) {
      const std::string name = "Seat" + std::to_string(i);
      scene.CreateObject(name, m->transform())->transform()->SetLocalPosition({0, 1, 0});
      m->seats.push_back({name, StanceIndex::Gunner});
    }
    m->clipSize = clip;
    if (armed) m->thrownEntities.push_back({"Shell", "", FireEffect::MuzzleFlash});
    m->gameObject()->AddComponent<engine::BoxCollider>();
    Add(m);
    return m;
  }
};

TEST_F(Mounts, TheRidersBlobHoldsEachSeatsOccupantBigEndianAndZeroWhenFree) {
  ShMountable* m = Mount(3);
  ShPlayer* a = Human("ann", kPeer);
  ShPlayer* b = Human("bob", kPeer + 1);
  // Fixed IDs make the blob predictable. Seat 0 gives 0, 0, 0, 12, the free seat 1 four zeros, and
  // seat 2 gives 0, 0, 0, 40, so a seat's place in the blob is its index times 4.
  a->ID = 12;
  b->ID = 40;
  m->Mounted(a, 0);
  m->Mounted(b, 2);
  EXPECT_EQ(m->svMountable->SerializeRiders(),
            (std::vector<uint8_t>{0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 40}));
  // The mountable level of the activation.
  const auto [id, entityLevel, own] =
      test::ReadRecords<msg::cl::EntityID, msg::cl::EntityActivation, msg::cl::MountableActivation>(
          test::ActivationBytes(*m->svMountable));
  EXPECT_EQ(own.riders.vector(), (std::vector<uint8_t>{0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 40}));
  EXPECT_EQ(m->controller, a);
  EXPECT_EQ(m->svEntity->thrower.Get(), a);  // damage by the mount is the driver's
}

TEST_F(Mounts, SeatsAreHiddenUntilTakenAndTheBoundsCoverThem) {
  ShMountable* m = Mount(2);
  ASSERT_EQ(m->occupants.size(), 2u);
  EXPECT_FALSE(m->seats[0].seatPositionT->gameObject()->activeSelf());
  ShPlayer* a = Human("ann", kPeer);
  m->Mounted(a, 1);
  EXPECT_TRUE(m->seats[1].seatPositionT->gameObject()->activeSelf());
  // The top is 1 + 3 + 1.25. The bounds have to grow with the rider, who sits above the collider.
  EXPECT_EQ(m->controller, nullptr);  // seat 1 does not control
  // A 2.5 m cube centred 3 m above the seat (1 m up): the top is at 5.25 m.
  EXPECT_NEAR(m->bounds.max().y, 5.25f, 1e-4f);
  m->Dismounted(1);
  EXPECT_FALSE(m->seats[1].seatPositionT->gameObject()->activeSelf());
  EXPECT_EQ(m->occupants[1], nullptr);
}

TEST_F(Mounts, SeatedStancesRiseWhenMobsUpdateIsOff) {
  ShMountable* m = Make<ShMountable, SvMountable>("Kart", Exterior(), {});
  for (const char* n : {"Driver", "Gunner"})
    scene.CreateObject(n, m->transform())->transform()->SetLocalPosition({0, 1, 0});
  // The names must match the objects made above, as the seat transforms are found by them. Only
  // the sitting stance is raised; the gunner's seat stays at 1 m.
  m->seats = {{"Driver", StanceIndex::SitKart}, {"Gunner", StanceIndex::Gunner}};
  m->mobsUpdate = false;
  Add(m);
  EXPECT_NEAR(m->seats[0].seatPositionT->localPosition().y, 1 + ShMountable::kSeatRaise, 1e-5f);
  EXPECT_NEAR(m->seats[1].seatPositionT->localPosition().y, 1, 1e-5f);
}

struct RearmCase {
  int clip, before, after;
  bool sent;
};

TEST_F(Mounts, RearmingAddsATenthOfTheClipRoundedUpAndTellsTheController) {
  // A tenth of 25 is 2.5, so 3 rounds are added. From 24 that would be 27, but the clip stops at
  // 25. A full clip gains nothing and sends nothing.
  const RearmCase cases[] = {
      {10, 0, 1, true}, {25, 0, 3, true}, {25, 24, 25, true}, {10, 10, 10, false}};
  ShPlayer* a = Human("ann", kPeer);
  for (const RearmCase& c : cases) {
    ShMountable* m = Mount(1, c.clip);
    m->Mounted(a, 0);
    m->currentClip = c.before;
    // Drops whatever was sent while mounting, so that only the rearm packet is counted.
    core->host.sent.clear();
    m->Rearm(ShMountable::kRearmFraction);
    EXPECT_EQ(m->currentClip, c.after) << c.clip << " " << c.before;
    if (c.sent) {
      ASSERT_EQ(core->host.To(kPeer).size(), 1u);
      // The packet carries the rounds added, not the new total: 1 in the case from 24 to 25.
      EXPECT_EQ(core->host.To(kPeer)[0].bytes,
                Expect(ClPacket::UpdateAmmo).Int(c.after - c.before).Int(0).b);
    } else {
      EXPECT_TRUE(core->host.To(kPeer).empty());
    }
    m->Dismounted(0);
  }
  ShMountable* unarmed = Mount(1, 10, false);
  unarmed->currentClip = 0;
  // Even a whole clip's worth adds nothing when there is no weapon to load.
  unarmed->Rearm(1);
  EXPECT_EQ(unarmed->currentClip, 0);
}

TEST_F(Mounts, APlacedGunRearmsEveryThreeSecondsAfterSpawn) {
  ShMountable* m = Mount(1, 10);
  EXPECT_EQ(m->currentClip, 10);  // a spawn fills the clip
  m->currentClip = 0;
  // This stops short of the first rearm at 3 s. The next steps reach 3.1 s and 6.1 s, past one and
  // two rearms of a tenth of 10.
  Advance(2.9);
  EXPECT_EQ(m->currentClip, 0);
  Advance(0.2);
  EXPECT_EQ(m->currentClip, 1);
  Advance(3);
  EXPECT_EQ(m->currentClip, 2);
}

// Answers yes to IsTransport and is otherwise a plain mountable, so that answer is all that sets
// it apart from the gun above.
class ArmedTransport : public ShMountable {
 public:
  bool IsTransport() const override { return true; }
};

TEST_F(Mounts, AnArmedTransportDoesNotRearmOnItsOwn) {
  auto* t = Make<ArmedTransport, SvMountable>("Tank", Exterior(), {});
  t->clipSize = 10;
  t->thrownEntities.push_back({"Shell", "", FireEffect::None});
  Add(t);
  t->currentClip = 0;
  // Seven seconds would have brought a placed gun two rearms.
  Advance(7);
  EXPECT_EQ(t->currentClip, 0);
}

TEST_F(Mounts, FireTimingOnTheServerIsSevenTenthsForAHumanAndWholeForOthers) {
  ShMountable* m = Mount(1, 5);
  ShPlayer* a = Human("ann", kPeer);
  m->Mounted(a, 0);
  const double now = engine::Time::Get().time();
  m->IncrementFireTime(1);
  EXPECT_NEAR(m->nextFire, now + 0.7, 1e-6);
  a->isHuman = false;
  m->IncrementFireTime(1);
  // The delay counts from the present, not from the lock already set; otherwise this would be now
  // + 1.7.
  EXPECT_NEAR(m->nextFire, now + 1, 1e-6);
}

TEST_F(Mounts, AnEmptyClipRefusesAndLocksTheWeaponForHalfASecondMore) {
  ShMountable* m = Mount(1, 5);
  ShPlayer* a = Human("ann", kPeer);
  m->Mounted(a, 0);
  Advance(0.1);
  EXPECT_TRUE(m->CanUse());
  m->currentClip = 0;
  const double now = engine::Time::Get().time();
  // A refused call has a side effect: it also pushes nextFire ahead, so asking again is not free.
  EXPECT_FALSE(m->CanUse());
  EXPECT_NEAR(m->nextFire, now + 0.35, 1e-6);  // 0.5 s, seven tenths for a human
  // Without clips the count goes below 0, and the weapon still refuses.
  m->UpdateSecondaryAmmo(-1);
  EXPECT_EQ(m->currentClip, -1);
  // One second outlasts the lock of 0.35 s, so the refusal that follows comes from the clip and
  // not from the timing.
  Advance(1);
  EXPECT_FALSE(m->CanUse());
}

// A server's ammunition change at the ends of the int range stops there.
TEST_F(Mounts, AClipWithoutClipsStopsAtTheEndsOfItsRange) {
  ShMountable* m = Mount(1, 5);
  m->currentClip = 0;
  m->UpdateSecondaryAmmo(std::numeric_limits<int>::max());
  // Adding the largest int to itself would overflow, so the count has to be held at the limit. The
  // same goes for -5 plus the smallest int below.
  m->UpdateSecondaryAmmo(std::numeric_limits<int>::max());
  EXPECT_EQ(m->currentClip, std::numeric_limits<int>::max());
  m->currentClip = -5;
  m->UpdatePrimaryAmmo(std::numeric_limits<int>::min());
  EXPECT_EQ(m->currentClip, std::numeric_limits<int>::min());
}

TEST_F(Mounts, CleanUpAsksThePluginsToDismountEveryMountedOccupant) {
  ShMountable* m = Mount(2);
  ShPlayer* a = Human("ann", kPeer);
  ShPlayer* b = Human("bob", kPeer + 1);
  m->Mounted(a, 0);
  m->Mounted(b, 1);
  // The link from player to mount is set by hand, so that both sides agree before the clean-up.
  a->curMount = engine::Handle<ShMountable>(m);
  b->curMount = engine::Handle<ShMountable>(m);
  test::EventCapture events;
  m->CleanUp();
  const auto dismounts = events.Of(GameSourceEvent::PlayerDismount);
  // One event for each rider, in seat order.
  ASSERT_EQ(dismounts.size(), 2u);
  EXPECT_EQ(dismounts[0].args[0], "#" + std::to_string(a->ID));
  EXPECT_EQ(dismounts[1].args[0], "#" + std::to_string(b->ID));
}

TEST_F(Mounts, ACleanUpGivesAComputerOccupantANewBehaviourAndLeavesHumansAlone) {
  ShMountable* m = Mount(2);
  ShPlayer* human = Human("ann", kPeer);
  ShPlayer* bot = Human("bot", 0);
  // The bot is registered as a human and changed afterwards; the clean-up looks at the flag as it
  // stands then.
  bot->isHuman = false;
  m->Mounted(human, 0);
  m->Mounted(bot, 1);
  human->curMount = engine::Handle<ShMountable>(m);
  bot->curMount = engine::Handle<ShMountable>(m);
  m->CleanUp();
  // Reads the fake server half, which counts how often a new behaviour was asked for.
  auto resets = [](ShPlayer* p) {
    return static_cast<test::FakeServerPlayer*>(p->GetComponent<SvEntity>())->aiResets;
  };
  EXPECT_EQ(resets(human), 0);
  EXPECT_EQ(resets(bot), 1);
}

TEST_F(Mounts, ATurretDestroyedUnderItsGunnerStopsTurningForHim) {
  // No rule dismounts the gunner at the clean-up: the turret goes with him in it.
  ShMountable* m = Mount(1);
  m->barrelT = scene.CreateObject("Barrel", m->transform())->transform();
  ShPlayer* gunner = Human("ann", kPeer);
  // The turning runs as a routine on the gunner, not on the turret, and so would outlive it. The
  // count from before mounting shows whether it has ended.
  const int before = gunner->RoutineCount();
  m->Mounted(gunner, 0);
  gunner->curMount = engine::Handle<ShMountable>(m);
  // Lets the turning run for a while before the turret goes.
  Advance(0.1);
  m->Destroy();
  for (int i = 0; i < 5; ++i) Advance(0.1);  // no frame touches the freed turret
  EXPECT_EQ(gunner->RoutineCount(), before);
}

TEST_F(Mounts, TheSpawnTestRefusesAPoseWhereSomethingHardStands) {
  ShMountable* m = Mount(1);
  engine::GameObject* wall = scene.CreateObject("Wall");
  wall->SetLayer(LayerIndex::world);
  wall->transform()->SetPosition({20, 0, 0});
  // The wall spans 18 to 22 m along x, so the first pose is inside it and the second is 38 m clear
  // of it.
  wall->AddComponent<engine::BoxCollider>()->size = {4, 4, 4};
  Advance(0);
  EXPECT_FALSE(m->CanSpawn({20, 0, 0}, engine::Quaternion::Identity()));
  EXPECT_TRUE(m->CanSpawn({-20, 0, 0}, engine::Quaternion::Identity()));
}

TEST_F(Mounts, TheShippedTurretHasASeatAndAMountedWeaponThatRearm) {
  auto t = Template::Parse(engine::ReadJsonFile(std::filesystem::path(QW_SOURCE_DIR) /
                                                "content/Prefab/Mounts/Turret.json"),
                           "Turret.json");
  engine::GameObject* o =
      TemplateLibrary::Instantiate(t, scene, TemplateRole::Server, Exterior(), {0, 0, 0}, {});
  ASSERT_NE(o, nullptr);
  auto* turret = o->GetComponent<ShMountable>();
  ASSERT_NE(turret, nullptr);
  // The index is set by hand before Add, as the turret is built straight from its template.
  turret->index = Util::GetPrefabIndex("Turret");
  Add(turret);
  ASSERT_EQ(turret->seats.size(), 1u);
  ASSERT_NE(turret->seats[0].seatPositionT, nullptr);
  EXPECT_EQ(turret->seats[0].stanceIndex, StanceIndex::Gunner);
  ASSERT_EQ(turret->thrownEntities.size(), 1u);
  EXPECT_EQ(turret->thrownEntities[0].thrownName, "TurretShell");
  EXPECT_NE(turret->thrownEntities[0].startPositionT, nullptr);
  EXPECT_EQ(turret->WeaponTransform(), turret->thrownEntities[0].startPositionT);
  EXPECT_NE(turret->turretT, nullptr);
  EXPECT_NE(turret->barrelT, nullptr);
  EXPECT_NE(turret->exitTransform, nullptr);
  EXPECT_EQ(turret->currentClip, 30);
  turret->currentClip = 0;
  Advance(3.1);
  // One rearm at 3 s adds a tenth of the 30 rounds.
  EXPECT_EQ(turret->currentClip, 3);
}

// ---- client: the riders of an activation record ------------------------------

TEST_F(Mounts, ARidersBlobShorterThanTheSeatsReadsTheMissingSeatsAsFree) {
  ShMountable* m = Mount(3);
  ShPlayer* a = Human("ann", kPeer);
  ClMountable* cl = m->gameObject()->AddComponent<ClMountable>();
  cl->mountable = m;
  // The ID goes into the last byte of a big-endian number, which works only while it is below 256.
  const auto id = static_cast<uint8_t>(a->ID);
  struct Case {
    std::vector<uint8_t> blob;
    std::vector<ShPlayer*> seats;
  };
  const Case cases[] = {
      {{0, 0, 0, id, 0, 0, 0, 0, 0, 0, 0, id}, {a, nullptr, a}},
      {{0, 0, 0, id}, {a, nullptr, nullptr}},
      {{0, 0, 0, id, 0, 0}, {a, nullptr, nullptr}},                     // a partial seat
      {{0, 0, 0, 99, 0, 0, 0, id, 0, 0, 0, 0}, {nullptr, a, nullptr}},  // no such player
      {{}, {nullptr, nullptr, nullptr}},
  };
  for (const Case& c : cases) {
    // Each case starts with a in all three seats, so a null afterwards must have been written by
    // the call.
    m->occupants.assign(3, a);
    cl->DeserializeRiders(&c.blob);
    EXPECT_EQ(Riders(*m), c.seats) << c.blob.size();
  }
  m->occupants.assign(3, a);
  // Null differs from an empty blob, which frees the seats in the case above.
  cl->DeserializeRiders(nullptr);  // no blob: nothing changes
  EXPECT_EQ(Riders(*m), (std::vector<ShPlayer*>{a, a, a}));
}

// The server's activation record of a level, read back by the client half
// of that level: every byte is read and the values arrive.
TEST_F(Mounts, TheClientHalvesReadTheServersActivationRecordsWhole) {
  ShMountable* gun = Mount(2);
  ShPlayer* a = Human("ann", kPeer);
  gun->Mounted(a, 1);
  gun->transform()->SetPosition({3, 4, 5});
  ShMovable* cart = Make<ShMovable, SvMovable>("Cart", Exterior(), {7, 0, 0});
  cart->gameObject()->AddComponent<engine::BoxCollider>();
  Add(cart);
  // Set after Add, so that setting up the cart cannot overwrite it.
  cart->health = 12;
  std::array<uint8_t, 1024> buffer{};
  MyWriter w(buffer);
  // Both records go into one buffer back to back. If the first reader took a byte too many or too
  // few, the cart's ID would come out wrong.
  for (SvEntity* sv :
       {static_cast<SvEntity*>(gun->svMountable), static_cast<SvEntity*>(cart->svMovable)}) {
    sv->RefreshActivateArgs(w);
  }

  // From here the process acts as a client. The server records had to be written before the
  // switch.
  ShManager::isServer = false;
  ShManager::isClient = true;
  engine::GameObject* o = scene.CreateObject("GunCopy");
  auto* copy = o->AddComponent<ShMountable>();
  auto* cl = o->AddComponent<ClMountable>();
  // The copy is not added to the world, so its seats and occupants are sized by hand before the
  // riders are read into them.
  copy->seats.resize(2);
  copy->occupants.assign(2, nullptr);
  cl->entity = copy;
  cl->mountable = copy;
  copy->clEntity = cl;
  engine::GameObject* o2 = scene.CreateObject("CartCopy");
  auto* cartCopy = o2->AddComponent<ShMovable>();
  auto* clCart = o2->AddComponent<ClMovable>();
  clCart->entity = cartCopy;
  clCart->movable = cartCopy;
  cartCopy->clEntity = clCart;

  MyReader r(w.Written());
  // The caller reads the ID first, to find out whose record follows; ClActivateEntity starts right
  // behind it.
  EXPECT_EQ(r.ReadInt32(), gun->ID);
  ASSERT_TRUE(cl->ClActivateEntity(r, Exterior()));
  EXPECT_EQ(Riders(*copy), (std::vector<ShPlayer*>{nullptr, a}));
  EXPECT_EQ(copy->GetPosition(), (Vector3{3, 4, 5}));
  EXPECT_EQ(copy->transform()->parent(), Exterior());
  EXPECT_EQ(r.ReadInt32(), cart->ID);
  ASSERT_TRUE(clCart->ClActivateEntity(r, Exterior()));
  EXPECT_EQ(cartCopy->health, 12);
  EXPECT_EQ(r.Position(), r.Length());
}

}  // namespace
}  // namespace qw
