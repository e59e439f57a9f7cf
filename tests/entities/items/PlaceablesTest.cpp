/*
 * Exercises the items a player places or works at, on a server world built from small JSON
 * templates. A placement test lays slabs as floor, ceiling or wall, makes a holder whose view
 * pitches at them, sets the held item's collider bounds by hand and calls CanPlace or HitCheck.
 * What HitCheck does is then read from the fake core, as an immediate or a delayed entity, from
 * the holder's fake server half and from the holder's item count. Processor and security furniture
 * use the same templates.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "entities/items/ItemClasses.h"
#include "entities/items/ShFurniture.h"
#include "foundation/DeltaInv.h"
#include "tests/support/EntityFakes.h"
#include "world/Template.h"

namespace qw::test {
namespace {

const int32_t kKit = Util::GetPrefabIndex("Kit");
const int32_t kSlowKit = Util::GetPrefabIndex("SlowKit");
const int32_t kChair = Util::GetPrefabIndex("Chair");
const int32_t kWood = Util::GetPrefabIndex("Wood");
const int32_t kSaw = Util::GetPrefabIndex("Saw");
const int32_t kPlank = Util::GetPrefabIndex("Plank");

struct Placeables : ServerWorldFixture {
  void SetUp() override {
    ServerWorldFixture::SetUp();
    RegisterItemClasses();
    // Kit and SlowKit name themselves as ammo, so placing one spends one. The bench's four options
    // have, in order, a blank tool name, the saw, a tool that no template here defines and an
    // input that none defines.
    for (const char* t : {
             R"({"name": "Hands", "sh": {"class": "ShWeapon", "properties": {"needItem": false}},
                 "sv": {"class": "SvWeapon"}})",
             R"({"name": "Box", "sh": {"class": "ShEntity"}, "sv": {"class": "SvEntity"}})",
             R"({"name": "Kit", "sh": {"class": "ShPlaceable", "properties": {"ammoItem": "Kit",
                 "placeableEntity": "Box"}}, "sv": {"class": "SvPlaceable"}})",
             R"({"name": "SlowKit", "sh": {"class": "ShPlaceable", "properties": {"ammoItem":
                 "SlowKit", "placeableEntity": "Box", "spawnDelay": 30}},
                 "sv": {"class": "SvPlaceable"}})",
             R"({"name": "Chair", "sh": {"class": "ShFurniture", "properties": {"ammoItem":
                 "Chair", "value": 99}}, "sv": {"class": "SvFurniture"}})",
             R"({"name": "Wood", "sh": {"class": "ShItem"}})",
             R"({"name": "Plank", "sh": {"class": "ShItem"}})",
             R"({"name": "Saw", "sh": {"class": "ShEquipable"}})",
             R"({"name": "Bench", "sh": {"class": "ShProcessor", "properties": {"processOptions": [
                 {"equipableName": " ", "input": [{"itemName": "Wood", "count": 2}],
                  "output": [{"itemName": "Plank", "count": 3}]},
                 {"equipableName": "Saw", "input": [{"itemName": "Wood", "count": 1}],
                  "output": [{"itemName": "Plank", "count": 2}]},
                 {"equipableName": "Nothing", "input": [], "output": []},
                 {"equipableName": "", "input": [{"itemName": "Gone", "count": 1}],
                  "output": []}]}}, "sv": {"class": "SvProcessor"}})",
             R"({"name": "Guard", "sh": {"class": "ShSecurity", "properties": {"triggerObject":
                 "Range"}}, "sv": {"class": "SvSecurity"}, "children": [{"name": "Range",
                 "colliders": [{"shape": "box", "size": [4, 2, 4], "trigger": true}]}]})",
         })
      sm->AddToCollections(Template::ParseText(t, "test"));
    shm->hands = sm->GetEntity("Hands");
  }

  // The position is the slab's centre: at y -0.5 with height 1 its top lies at y 0.
  engine::GameObject* Slab(engine::Vector3 at, engine::Vector3 size) {
    engine::GameObject* o = scene.CreateObject("Slab");
    o->transform()->SetPosition(at);
    o->AddComponent<engine::BoxCollider>()->size = size;
    return o;
  }
  // A holder at a point, looking pitch degrees down (negative: up), with n
  // of an item in hand.
  ShPlayer* Holder(int32_t item, engine::Vector3 at, float pitch, int n = 3,
                   engine::Transform* place = nullptr) {
    auto* p = Make<ShPlayer, FakeServerPlayer>("Player", place ? place : Exterior(), at);
    p->isHuman = true;
    Add(p);
    // The body stays upright; the view pitches.
    engine::GameObject* view = scene.CreateObject("View", p->MainT());
    // The view sits at the body's pivot, so the holder's y is also the eye height.
    view->transform()->SetLocalPosition({});
    view->transform()->SetLocalRotation(engine::Quaternion::Euler(pitch, 0, 0));
    p->rotationT = view->transform();
    p->TransferItem(DeltaInv::AddToMe, item, n, false);
    // EXPECT and not ASSERT, because gtest's fatal assertions need a function returning void.
    EXPECT_TRUE(p->SetEquipable(item, true));
    return p;
  }
  static ShPlaceable* Held(ShPlayer* p) {
    return dynamic_cast<ShPlaceable*>(p->curEquipable.Get());
  }
  static FakeServerPlayer* Sv(ShPlayer* p) {
    return static_cast<FakeServerPlayer*>(p->GetComponent<SvEntity>());
  }
};

// Each case in a spot of its own: a floor under, a ceiling over or a wall
// ahead, the holder aiming at it, and the placed entity's bounds centre
// above or below its pivot.
TEST_F(Placeables, TheSpotMustBeFreeAndMatchTheEntitysSide) {
  // On a floor the bounds centre must lie above the pivot and under a ceiling below it; a wall
  // accepts either.
  struct Case {
    const char* name;
    float pitch;
    float centreY;
    bool obstacle;
    bool fits;
  } cases[] = {
      {"floor, centre above", 60, 0.3f, false, true},
      {"floor, centre below", 60, -0.3f, false, false},
      {"ceiling, centre below", -60, -0.3f, false, true},
      {"ceiling, centre above", -60, 0.3f, false, false},
      {"wall, centre above", 0, 0.3f, false, true},
      {"wall, centre below", 0, -0.3f, false, true},
      {"floor, taken", 60, 0.3f, true, false},
      {"nothing within 10 m", 0, 0.3f, false, false},
  };
  float x = 0;
  for (const Case& c : cases) {
    // Earlier slabs and holders stay in the scene, so each case moves 100 along x, well past the
    // 20-wide slabs.
    x += 100;
    const std::string what = c.name;
    // The case name picks the geometry, so renaming a case can change what it tests. The last one
    // matches no prefix and gets no slab.
    if (what.starts_with("floor")) Slab({x, -0.5f, 0}, {20, 1, 20});
    if (what.starts_with("ceiling")) Slab({x, 3.5f, 0}, {20, 1, 20});
    if (what.starts_with("wall")) Slab({x, 1, 2.5f}, {20, 20, 1});
    // This box spans z 0 to 0.2 and y 0.2 to 0.4. The aim passes y 0.4 at about z 0.35 and misses
    // it, but the kit, turned toward the holder, has its centre near z 0.28 and reaches back to
    // about 0.08, so the two overlap.
    if (c.obstacle) Slab({x, 0.3f, 0.1f}, {0.2f, 0.2f, 0.2f});  // under the aim, in the way
    ShPlayer* p = Holder(kKit, {x, 1, 0}, c.pitch);
    Advance(0);
    ShPlaceable* kit = Held(p);
    kit->colliderCenter = {0, c.centreY, 0.3f};  // half a depth toward the holder
    kit->colliderExtents = {0.2f, 0.2f, 0.2f};
    EXPECT_EQ(kit->CanPlace(), c.fits) << c.name;
  }
}

TEST_F(Placeables, TheServerPlacesAtTheAimFacingTheHolderAndSpendsOne) {
  Slab({0, -0.5f, 0}, {20, 1, 20});
  ShPlayer* p = Holder(kKit, {0, 1, 0}, 60);
  Advance(0);
  ShPlaceable* kit = Held(p);
  // The Box template declares no collider, so the bounds are written by hand once the kit is in
  // hand.
  kit->colliderCenter = {0, 0.3f, 0};
  kit->colliderExtents = {0.2f, 0.2f, 0.2f};
  engine::Vector3 point, normal;
  engine::Collider* collider = nullptr;
  EXPECT_TRUE(kit->HitCheck(point, normal, collider));
  ASSERT_EQ(core->made.size(), 1u);
  EXPECT_EQ(core->made[0].name, "Box");
  // The eye is 1 above the floor and looks 60 degrees down, so the hit lies 1 / tan 60 ahead,
  // about 0.577.
  EXPECT_NEAR(core->made[0].position.z, 1 / std::tan(60 * 3.14159265f / 180), 1e-3f);
  EXPECT_EQ(core->made[0].spawner, nullptr);
  // The holder looks along +z, so an entity facing it has a forward z of -1.
  EXPECT_NEAR((core->made[0].rotation * engine::Vector3{0, 0, 1}).z, -1, 1e-4f);  // faces back
  EXPECT_EQ(p->MyItemCount(kKit), 2);

  // Refused by the server's limits: nothing placed, nothing spent, yet the
  // use reports a suitable spot.
  Sv(p)->placementAllowed = false;
  EXPECT_TRUE(kit->HitCheck(point, normal, collider));
  EXPECT_FALSE(kit->placed());
  EXPECT_EQ(core->made.size(), 1u);
  EXPECT_EQ(p->MyItemCount(kKit), 2);
}

TEST_F(Placeables, ADelayedPlacementIsScheduled) {
  Slab({0, -0.5f, 0}, {20, 1, 20});
  ShPlayer* p = Holder(kSlowKit, {0, 1, 0}, 60);
  Advance(0);
  ShPlaceable* kit = Held(p);
  kit->colliderCenter = {0, 0.3f, 0};
  kit->colliderExtents = {0.2f, 0.2f, 0.2f};
  engine::Vector3 point, normal;
  engine::Collider* collider = nullptr;
  EXPECT_TRUE(kit->HitCheck(point, normal, collider));
  // The delay sends the entity to respawns instead of made, by template index. The item is spent
  // at once and not when the 30 runs out.
  ASSERT_EQ(core->respawns.size(), 1u);
  EXPECT_EQ(core->respawns[0].templateIndex, Util::GetPrefabIndex("Box"));
  EXPECT_EQ(core->respawns[0].delay, 30);
  EXPECT_TRUE(core->made.empty());
  EXPECT_EQ(p->MyItemCount(kSlowKit), 2);
}

TEST_F(Placeables, AnItemWithoutAPlacedTemplatePlacesItself) {
  ShPlayer* p = Holder(kChair, {0, 1, 0}, 60);
  EXPECT_TRUE(Held(p)->hideInHand);
  EXPECT_EQ(Held(p)->placeableEntity, "Chair");
}

TEST_F(Placeables, FurnitureGoesOnlyInTheHoldersOwnApartmentAndOnlyWhenItStands) {
  // Outside: nothing happens at all.
  Slab({0, -0.5f, 0}, {20, 1, 20});
  ShPlayer* out = Holder(kChair, {0, 1, 0}, 60);
  Advance(0);
  engine::Vector3 point, normal;
  engine::Collider* collider = nullptr;
  EXPECT_FALSE(Held(out)->HitCheck(point, normal, collider));
  // The apartment check comes before the server's limits are asked, so no request is counted.
  EXPECT_EQ(Sv(out)->placementsAsked, 0);

  // In an apartment of its own.
  Slab({0, -100.5f, 0}, {20, 1, 20});
  // The eye is again 1 above its floor, whose top is at y -100, far below the slab outside.
  ShPlayer* p = Holder(kChair, {0, -99, 0}, 60, 3, Apartment());
  // The map key is null, so it is the mapped place that makes this apartment count as the holder's
  // own. places[1] is the apartment and places[0] the exterior.
  p->ownedApartments[nullptr] = static_cast<ApartmentPlace*>(sm->places[1].get());
  Advance(0);
  ASSERT_TRUE(p->InOwnApartment());
  auto* chair = Held(p);
  chair->colliderCenter = {0, 0.3f, 0};
  chair->colliderExtents = {0.2f, 0.2f, 0.2f};
  // The limits refuse: the bought chair stays in hand, the player hears why.
  Sv(p)->placementAllowed = false;
  // A refused kit still returns true; refused furniture returns false.
  EXPECT_FALSE(chair->HitCheck(point, normal, collider));
  EXPECT_TRUE(Sv(p)->equipRequests.empty());
  EXPECT_EQ(Sv(p)->messages, std::vector<std::string>{"Unable"});
  EXPECT_EQ(p->MyItemCount(kChair), 3);
  // Placed: the hands come up.
  Sv(p)->placementAllowed = true;
  EXPECT_TRUE(chair->HitCheck(point, normal, collider));
  // Exactly one request, for the hands, even though two chairs remain.
  EXPECT_EQ(Sv(p)->equipRequests, std::vector<int32_t>{p->HandsIndex()});
  EXPECT_EQ(p->MyItemCount(kChair), 2);
}

TEST_F(Placeables, AProcessorNeedsItsToolAndInputsAndTradesThemForItsOutputs) {
  ShPlayer* p = Human("ann", 5);
  auto* bench = sm->GetEntity<ShProcessor>(Util::GetPrefabIndex("Bench"));
  ASSERT_NE(bench, nullptr);
  EXPECT_FALSE(bench->ProcessTest(*p, 0));  // no wood yet
  p->TransferItem(DeltaInv::AddToMe, kWood, 2, false);
  struct Case {
    int option;
    bool passes;
  } before[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, false}, {-1, false}};
  // With two wood and no saw only option 0 passes. Option 1 has the wood but lacks the tool, 2
  // asks for an undefined tool, 3 for an undefined input, and 4 and -1 lie outside the indices 0
  // to 3.
  for (const Case& c : before) EXPECT_EQ(bench->ProcessTest(*p, c.option), c.passes) << c.option;
  p->TransferItem(DeltaInv::AddToMe, kSaw, 1, false);
  // Checked before option 0 runs, since that uses up both pieces of wood.
  EXPECT_TRUE(bench->ProcessTest(*p, 1));  // the saw must be carried
  bench->ProcessAction(*p, 0);
  EXPECT_EQ(p->MyItemCount(kWood), 0);
  EXPECT_EQ(p->MyItemCount(kPlank), 3);
  bench->ProcessAction(*p, 9);  // outside the options: nothing
  EXPECT_EQ(p->MyItemCount(kPlank), 3);
}

TEST_F(Placeables, SecurityFurnitureGuardsOnlyInsideAnApartment) {
  auto guard = [&](engine::Transform* place) {
    return core->AddNewEntity(sm->GetEntity("Guard"),
                              place == Apartment() ? sm->places[1].get() : sm->places[0].get(), {},
                              engine::Quaternion::Identity(), false, nullptr, false);
  };
  auto* outside = dynamic_cast<ShSecurity*>(guard(Exterior()));
  auto* inside = dynamic_cast<ShSecurity*>(guard(Apartment()));
  ASSERT_NE(outside, nullptr);
  ASSERT_NE(inside, nullptr);
  // The triggers are inspected only after a step, though no time passes in it; by then the outdoor
  // one is gone.
  Advance(0);
  EXPECT_EQ(outside->TriggerObject(), nullptr);  // destroyed
  ASSERT_NE(inside->TriggerObject(), nullptr);
  // The template's child declares only a collider, so this component was added while the furniture
  // was set up. Its entity link leads from the trigger back to the furniture that owns it.
  auto* trigger = inside->TriggerObject()->gameObject()->GetComponent<SecurityTrigger>();
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(trigger->entity.Get(), inside);
}

}  // namespace
}  // namespace qw::test
