/*
 * Drives single entities through a server life in a fake world, from template copy, registration
 * and spawn to respawn, restore and destruction, and checks place, range, sight, water and
 * collision rules on the way. Most tests build an entity with Make, set its fields and then call
 * Add, which registers and spawns it, so a field that spawning reads has to be set between the
 * two. Timed behaviour is stepped with Advance, and removed components and objects are looked for
 * after scene.EndFrame. Entities, events and sent packets sit in shared collections, so a test
 * clears what its preparation recorded before it compares.
 */
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Renderer.h"
#include "entities/core/ShItem.h"
#include "tests/support/EntityFakes.h"
#include "world/Template.h"

namespace qw::test {
namespace {

using engine::Vector3;

struct EntityLife : ServerWorldFixture {
  // The base set-up runs first because sm is used here. ShItem is registered before the Money
  // template that names it as its class.
  void SetUp() override {
    ServerWorldFixture::SetUp();
    TemplateClasses::Instance().Register<ShItem>("Quenwick.Entities.ShItem",
                                                 "Quenwick.Entities.ShMountable");
    sm->AddToCollections(Template::ParseText(R"({"name": "Money", "sh": {"class": "ShItem",
        "properties": {"value": 1}}})",
                                             "Money"));
  }
  // The class table is reached through a shared instance, so the entry is taken out again and does
  // not carry over into the next test.
  void TearDown() override {
    TemplateClasses::Instance().Remove("Quenwick.Entities.ShItem");
    ServerWorldFixture::TearDown();
  }
  // The layer belongs to the object, not to the collider: a second call on the same object would
  // move its earlier box to the new layer too. The collider is returned for tests that ask about
  // one pair of them.
  static engine::BoxCollider* Box(engine::GameObject* o, Vector3 size,
                                  int layer = LayerIndex::world) {
    o->SetLayer(layer);
    auto* c = o->AddComponent<engine::BoxCollider>();
    c->size = size;
    return c;
  }
  // A wall: a static box in the exterior.
  engine::BoxCollider* Wall(Vector3 at, Vector3 size) {
    engine::GameObject* o = scene.CreateObject("Wall", Exterior());
    o->transform()->SetPosition(at);
    return Box(o, size);
  }
};

TEST_F(EntityLife, ATemplateCopyGoesThroughItsEventsOnAServer) {
  // With chance 1 and equal minimum and maximum counts the roll has one outcome, 3 Money and 2
  // Nothing, which lets the event list below be exact. Money has its template from SetUp; Nothing
  // has none.
  sm->AddToCollections(Template::ParseText(R"({"name": "Crate",
      "sh": {"class": "ShEntity", "properties": {"inventoryType": 1}},
      "sv": {"class": "SvEntity", "properties": {"itemOptions": [
          {"itemName": "Money", "chance": 1, "minCount": 3, "maxCount": 3},
          {"itemName": "Nothing", "chance": 1, "minCount": 2, "maxCount": 2}]}},
      "cl": {"class": "ClEntity"},
      "visual": {"mesh": "box"}})",
                                           "Crate"));
  // The watcher is there to receive the packet sent when the crate is destroyed. The events are
  // cleared after its arrival so that the list holds the crate's alone.
  Human("watcher", 10);
  events.events.clear();
  engine::GameObject* copy = sm->Instantiate(sm->GetEntity("Crate"), Exterior(), {4, 0, 4}, {});
  ASSERT_NE(copy, nullptr);
  auto* crate = copy->GetComponent<ShEntity>();
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(copy->GetComponent<ClEntity>(), nullptr);  // a server makes no client half
  crate->index = Util::GetPrefabIndex("Crate");
  Add(crate);

  // Registered, spawned in place, stripped of its display parts, loot rolled.
  EXPECT_EQ(EntityCollections::FindByID(crate->ID), crate);
  EXPECT_TRUE(copy->activeSelf());
  EXPECT_TRUE(crate->isWorldEntity);
  EXPECT_EQ(crate->GetPosition(), (Vector3{4, 0, 4}));
  EXPECT_EQ(crate->svEntity->originalPosition, (Vector3{4, 0, 4}));
  // Stripped parts leave the object at the end of the frame, so the renderer is looked for after
  // it. The true argument includes inactive children.
  scene.EndFrame();
  EXPECT_EQ(copy->GetComponentInChildren<engine::Renderer>(true), nullptr);
  EXPECT_EQ(crate->MyMoneyCount(), 3);
  EXPECT_EQ(crate->myItems.size(), 1u);  // an option without a template adds nothing
  const std::string id = "#" + std::to_string(crate->ID);
  // Each option raises a 202 and then a 205 with the rolled count, even Nothing, which leaves no
  // item behind. The 200 comes last, when the loot is already in place.
  std::vector<EventCapture::Event> expected = {
      {202, {id, std::to_string(Util::GetPrefabIndex("Money")), "3", "true"}},
      {205, {id, "b1", std::to_string(Util::GetPrefabIndex("Money")), "3", "true"}},
      {202, {id, std::to_string(Util::GetPrefabIndex("Nothing")), "2", "true"}},
      {205, {id, "b1", std::to_string(Util::GetPrefabIndex("Nothing")), "2", "true"}},
      {200, {id}},
  };
  EXPECT_EQ(events.events, expected);

  events.events.clear();
  core->host.sent.clear();
  crate->Destroy();
  EXPECT_EQ(events.Ids(), std::vector<int>{201});
  // The ID stops resolving as soon as Destroy returns, while the game object is looked for in the
  // scene only after the frame has ended.
  EXPECT_EQ(EntityCollections::FindByID(crate->ID), nullptr);
  EXPECT_EQ(core->host.sent.size(), 1u);  // DestroyEntity to the watcher
  EXPECT_EQ(core->respawns.size(), 1u);
  scene.EndFrame();
  EXPECT_EQ(scene.Find("Crate"), nullptr);
}

TEST_F(EntityLife, RandomSpawnsWaitInactiveOthersSpawnAtOnce) {
  ShEntity* walker = Make("Walker", Exterior(), {1, 0, 1});
  // Set before Add, because the spawn inside Add decides whether the object stays inactive.
  walker->svEntity->randomSpawn = true;
  Add(walker);
  EXPECT_FALSE(walker->gameObject()->activeSelf());
  ShEntity* sign = Add(Make("Sign", Exterior(), {1, 0, 1}));
  EXPECT_TRUE(sign->gameObject()->activeSelf());
  // No time passes between Add and this line, so the stamp must equal the clock exactly.
  EXPECT_EQ(sign->spawnTime, engine::Time::Get().unscaledTime());
}

TEST_F(EntityLife, NonRespawnableEntitiesGoAfterTheirDelay) {
  struct Case {
    const char* name;
    bool inApartment;
    // A destroyAfter of 0 means the entity has no delay of its own: outside, the standard 7200 s
    // apply, and in an apartment it stays for good.
    float destroyAfter;
    double survives;  // seconds after spawn it is still there; -1: forever
  } cases[] = {
      {"outside, standard delay", false, 0, 7200},
      {"apartment, no delay", true, 0, -1},
      {"outside, 30 s", false, 30, 30},
      {"apartment, 30 s", true, 30, 30},
  };
  for (const auto& c : cases) {
    ShEntity* e = Make("Dropped", c.inApartment ? Apartment() : Exterior());
    e->svEntity->destroyAfter = c.destroyAfter;
    Add(e, /*respawnable=*/false);
    int32_t id = e->ID;
    // An entity that should stay is watched for 10000 s, well past the standard delay.
    double wait = c.survives < 0 ? 10000 : c.survives;
    Advance(0.02);  // the delay starts after one frame
    // With a delay of 30 s the first check falls 29.92 s after the spawn and the second 30.12 s
    // after it, so the end is pinned to a narrow window.
    Advance(wait - 0.1);
    EXPECT_NE(EntityCollections::FindByID(id), nullptr) << c.name;
    Advance(0.2);
    EXPECT_EQ(EntityCollections::FindByID(id) == nullptr, c.survives >= 0) << c.name;
    // A survivor is destroyed by hand so that the next case starts without it.
    if (ShEntity* left = EntityCollections::FindByID(id)) left->Destroy();
    Advance(0.02);
  }
}

TEST_F(EntityLife, PlaceIndexIsThatOfTheDirectPlaceOnly) {
  ShEntity* inside = Add(Make("Chair", Apartment()));
  EXPECT_EQ(inside->GetPlaceIndex(), 1);
  EXPECT_TRUE(inside->InApartment());
  EXPECT_FALSE(inside->IsOutside());
  ShEntity* holder = Add(Make("Holder", Apartment()));
  // Held hangs under an entity that is itself in the apartment. Its parent is not a place, so its
  // index is 0 although the holder's is 1.
  engine::GameObject* held = scene.CreateObject("Held", holder->transform());
  held->AddComponent<ShEntity>();
  EXPECT_EQ(held->GetComponent<ShEntity>()->GetPlaceIndex(), 0);
  ShEntity* outside = Add(Make("Tree", Exterior()));
  EXPECT_EQ(outside->GetPlaceIndex(), 0);
  EXPECT_TRUE(outside->IsOutside());
}

TEST_F(EntityLife, ActionRangeReachesEightMetresBeyondTheBox) {
  ShEntity* box = Add(Make("Box", Exterior(), {0, 0, 0}));  // 1 m bounds by default
  ASSERT_EQ(box->bounds.size, (Vector3{1, 1, 1}));
  struct Case {
    float x;
    // The range counts from the face of the box, 0.5 m from its centre. A visitor at x = 8.4 is
    // 7.9 m from the face and in range; at 8.6 it is 8.1 m away and out. Both sides are tried.
    bool inRange;
  } cases[] = {
      {0.5f + 7.9f, true}, {0.5f + 8.1f, false}, {-(0.5f + 7.9f), true}, {-(0.5f + 8.1f), false}};
  for (const auto& c : cases) {
    ShEntity* p = Add(Make("Visitor", Exterior(), {c.x, 0, 0}));
    EXPECT_EQ(p->InActionRange(*box), c.inRange) << c.x;
  }
}

TEST_F(EntityLife, WorldBoundsTurnWithTheEntity) {
  ShEntity* plank = Make("Plank", Exterior());
  plank->transform()->SetRotation(engine::Quaternion::Euler(0, 90, 0));
  Add(plank);
  // The bounds are set in local space after the turn. A quarter turn about y swaps the horizontal
  // sides, so 4 by 2 becomes 2 by 4 in the world.
  plank->bounds = {{0, 0, 0}, {4, 1, 2}};
  engine::Bounds b = plank->GetWorldBounds();
  EXPECT_NEAR(b.size.x, 2, 1e-4);
  EXPECT_NEAR(b.size.z, 4, 1e-4);
}

TEST_F(EntityLife, SightEndsJustBeforeTheRange) {
  ShEntity* a = Add(Make("A", Exterior(), {0, 0, 0}));
  ShEntity* b = Add(Make("B", Exterior(), {10, 0, 0}));
  EXPECT_FALSE(a->CanSeeEntity(*b, 10));  // exactly range apart
  EXPECT_TRUE(a->CanSeeEntity(*b, 10.01f));
  // The near face of the wall is at x = 4.75. That is 5.25 m short of B, so the wall hides it, but
  // only 0.75 m short of C below, which is inside the one metre allowance.
  Wall({5, 0, 0}, {0.5f, 4, 4});
  EXPECT_FALSE(a->CanSeeEntity(*b, 20));
  EXPECT_FALSE(a->CanSee(b->GetPosition(), 10));
  // A hit within a metre of the target counts as seen.
  ShEntity* c = Add(Make("C", Exterior(), {5.5f, 0, 0}));
  EXPECT_TRUE(a->CanSeeEntity(*c, 20));
}

TEST_F(EntityLife, SightHitsOnTheTargetOrItsMountSee) {
  ShEntity* a = Add(Make("A", Exterior(), {0, 0, 0}));
  ShEntity* b = Add(Make("B", Exterior(), {10, 0, 0}));
  // The box starts at x = 8, 2 m before B's position. The one metre allowance does not cover that,
  // so B is seen because the hit collider is its own.
  Box(b->gameObject(), {4, 4, 4}, LayerIndex::physical);
  EXPECT_TRUE(a->CanSeeEntity(*b, 20));
  ShEntity* d = Add(Make("D", Exterior(), {20, 0, 0}));
  EXPECT_FALSE(a->CanSeeEntity(*d, 30));  // b, another entity, stands between
}

// Sits in a mount that is its own box around it.
class Occupant : public ShEntity {
 public:
  ShMountable* mount = nullptr;
  ShMountable* GetMount() const override { return mount; }
};

TEST_F(EntityLife, SightFromInsideAVehicleIgnoresTheVehicle) {
  auto* car = Add(Make<ShMountable>("Car", Exterior(), {0, 0, 0}));
  Box(car->gameObject(), {4, 2, 4}, LayerIndex::physical);
  // The roof is at y = 1. The line from (0, 1.5) to (10, -3) drops 0.45 m per metre and meets it
  // at x = 1.1, inside the box, which ends at x = 2. Without the exception for the mount the
  // driver would see nothing.
  car->bounds = {{0, 0, 0}, {4, 2, 4}};
  // The occupant's eyes are above the roof; the line to the target runs
  // down through the car.
  auto* driver = Add(Make<Occupant>("Driver", Exterior(), {0, 1.5f, 0}));
  driver->mount = car;
  ShEntity* target = Add(Make("Target", Exterior(), {10, -3, 0}));
  EXPECT_TRUE(driver->CanSeeEntity(*target, 20));
  ShEntity* walker = Add(Make("Walker", Exterior(), {0, 1.5f, 0}));
  EXPECT_FALSE(walker->CanSeeEntity(*target, 20));  // not in the car: its box is in the way
}

TEST_F(EntityLife, SafePositionLandsOnGroundWithinFiveMetres) {
  ShEntity* e = Add(Make("Drop", Exterior()));
  e->SetPositionSafe({3, 10, 3});
  EXPECT_EQ(e->GetPosition(), (Vector3{3, 10, 3}));  // nothing below
  // The ray starts 5 m above the wanted position. From y = 10 it begins at 15 and meets the top of
  // this box; from y = 2 it begins at 7, below the underside at 7.5, and misses it.
  Wall({3, 8, 3}, {2, 1, 2});                        // top at 8.5
  e->SetPositionSafe({3, 10, 3});
  EXPECT_NEAR(e->GetPosition().y, 8.5f, 1e-4);
  e->SetPositionSafe({3, 2, 3});  // ground above the ray's start + 5 m? the ray starts at 7
  EXPECT_EQ(e->GetPosition(), (Vector3{3, 2, 3}));
}

TEST_F(EntityLife, InteriorsAndMountsAreNeverUnderWater) {
  ShEntity* swimmer = Add(Make("Swimmer", Exterior(), {0, -50, 0}));
  EXPECT_TRUE(swimmer->isUnderwater);
  EXPECT_LT(swimmer->depth, 0);
  // Same height as the swimmer, but in an apartment: the place overrules the height, and depth is
  // held at 0 instead of going negative.
  ShEntity* cellar = Add(Make("Cellar", Apartment(), {0, -50, 0}));
  EXPECT_FALSE(cellar->isUnderwater);
  EXPECT_EQ(cellar->depth, 0);
  auto* boat = Add(Make<ShMountable>("Boat", Exterior()));
  auto* sailor = Make<Occupant>("Sailor", Exterior(), {0, -50, 0});
  // The mount is set before Add because the water state is already read right after it, with no
  // frame in between.
  sailor->mount = boat;
  Add(sailor);
  EXPECT_FALSE(sailor->isUnderwater);
  EXPECT_EQ(sailor->depth, 0);
}

TEST_F(EntityLife, AThrownEntitySkipsItsThrowersMountForASecond) {
  ShPlayer* thrower = Human("thrower", 10);
  engine::BoxCollider* body = Box(thrower->gameObject(), {1, 2, 1}, LayerIndex::player);
  // Called after the box is added, so that the new collider is among those the grenade is made to
  // ignore.
  thrower->UpdateMainColliders();
  ShEntity* grenade = Make("Grenade", Exterior());
  engine::BoxCollider* shell = Box(grenade->gameObject(), {0.2f, 0.2f, 0.2f}, LayerIndex::physical);
  // Thrower and spawner are set before Add, since the ignored pair is already in force when Add
  // returns.
  grenade->svEntity->thrower = thrower;
  grenade->svEntity->spawner = thrower;
  Add(grenade, false);
  EXPECT_TRUE(engine::Physics::GetIgnoreCollision(body, shell));
  Advance(0.5);
  EXPECT_TRUE(engine::Physics::GetIgnoreCollision(body, shell));
  // Now 1.1 s after the spawn, so the pair collides again.
  Advance(0.6);
  EXPECT_FALSE(engine::Physics::GetIgnoreCollision(body, shell));
}

TEST_F(EntityLife, RespawningStopsTheRoutinesOfTheLastLife) {
  ShEntity* e = Make("Dropped", Exterior());
  e->svEntity->destroyAfter = 5;
  Add(e, false);
  EXPECT_EQ(e->svEntity->RoutineCount(), 1);
  e->Spawn({1, 0, 1}, {}, Exterior());
  EXPECT_EQ(e->svEntity->RoutineCount(), 1);  // the old delay ended, a new one runs
  Advance(0.02);
  // 4.92 s into the second life, still short of the 5 s delay.
  Advance(4.9);
  EXPECT_NE(EntityCollections::FindByID(e->ID), nullptr);
}

// Stands in for an animator: a simulation part the server keeps only when
// it synchronises it.
class Animator : public engine::Component {};

TEST_F(EntityLife, TheServerKeepsOnlyAnAnimatorItSynchronises) {
  for (bool sync : {false, true}) {
    ShEntity* e = Make("Dancer", Exterior());
    e->animator = e->gameObject()->AddComponent<Animator>();
    e->syncAnimator = sync;
    Add(e);
    // The unwanted component goes at the end of the frame, and the entity's animator field must
    // then read as empty too, not keep pointing at it.
    scene.EndFrame();
    EXPECT_EQ(e->gameObject()->GetComponent<Animator>() != nullptr, sync) << sync;
    EXPECT_EQ(static_cast<bool>(e->animator), sync) << sync;
  }
}

TEST_F(EntityLife, RestoringEndsTheVideo) {
  ShEntity* screen = Add(Make("Screen", Exterior()));
  screen->svEntity->videoURL = "https://example.invalid/clip";
  screen->Restore({0, 0, 0}, {}, Apartment());
  EXPECT_EQ(screen->svEntity->videoURL, "");
  EXPECT_EQ(screen->GetPlaceIndex(), 1);
}

TEST_F(EntityLife, BuilderCheckNamesTheFirstEmptyLootOption) {
  // The crate is never added: the check works on an entity that has not been spawned.
  ShEntity* crate = Make("Crate", Exterior(), {1, 2, 3});
  crate->svEntity->itemOptions = {ItemOption("Apple", 1, 1, 1), ItemOption(" ", 1, 1, 1),
                                  ItemOption("", 1, 1, 1)};
  engine::LogCapture log;
  crate->CheckSave();
  auto lines = log.Lines();
  // Two of the three options have a blank name, yet one line comes out, because the check reports
  // once per entity.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("[BLDR] Crate has a null inventory item " + crate->LogPosition()),
            std::string::npos);
}

}  // namespace
}  // namespace qw::test
