/*
 * Checks the places of a scene: their main doors and waypoints, the apartment copies made by
 * CloneInterior, and the layers that show or hide objects. PlaceWorld supplies a small linked map
 * and sets the static server and client flags, which decide what a copy contains. The children of
 * the scene root and the places list are two views of one order, exterior at 0 and interiors after
 * it, so the tests compare both. Place objects are created first, then filled and linked, and
 * BuildPlaces turns them into places last.
 */
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "foundation/WorldBuilderHooks.h"
#include "tests/world/WorldFakes.h"

namespace qw::test {
namespace {

class FakeTerritory : public FakeEntity {};
// Stores the name as a string, so a recorded call stays readable after its object is gone.
class FakeBuilder final : public WorldBuilderHooks {
 public:
  std::vector<std::pair<std::string, bool>> calls;
  void SetForcedIcon(engine::GameObject* o, bool on) override { calls.emplace_back(o->name(), on); }
};

// Lists direct children only, in sibling order, so one comparison covers names, count and order.
// The chair's Leg, a grandchild, does not appear.
std::vector<std::string> ChildNames(engine::Transform* t) {
  std::vector<std::string> out;
  for (auto* c : t->children()) out.push_back(c->gameObject()->name());
  return out;
}

// A map with the exterior (0) and one apartment interior (1): the
// apartment door outside leads to the interior's door; the interior holds a
// chair (a plain prop template), a crate entity and a computer character.
struct PlaceWorld : WorldScene {
  ShManager* shm = nullptr;
  FakeServer* server = nullptr;
  FakeApartment* outsideDoor = nullptr;
  FakeDoor* insideDoor = nullptr;

  // Templates are declared before Start because they are registered there. Places are built at the
  // end, once the interior is filled and its doors are linked.
  explicit PlaceWorld(bool asServer) {
    TemplateClasses::Instance().Register<FakeTerritory>("Quenwick.Entities.ShTerritory",
                                                        "Quenwick.Entities.ShEntity");
    Template("Doors/Door", R"({"name": "Door", "sh": {"class": "ShDoor"}})");
    Template("Doors/ApartmentDoor", R"({"name": "ApartmentDoor", "sh": {"class": "ShApartment"}})");
    Template("Props/Chair",
             R"({"name": "Chair", "visual": {"mesh": "box"}, "children": [{"name": "Leg"}]})");
    Template("Items/Crate", R"({"name": "Crate", "sh": {"class": "ShEntity"}})");
    Template("People/Bot", R"({"name": "Bot", "sh": {"class": "ShPlayer"}})");
    Start();
    engine::GameObject* managers = scene.CreateObject("Managers");
    shm = managers->AddComponent<ShManager>();
    server = managers->AddComponent<FakeServer>();
    shm->svManager = server;
    // These flags are static and outlive the world, so the destructor clears both.
    ShManager::isServer = asServer;
    ShManager::isClient = !asServer;
    // One interior gives the root two children, which the two GetChild calls below rely on.
    sm->SetMinInteriors(1);
    engine::Transform* exterior = sm->root()->GetChild(0);
    engine::Transform* interior = sm->root()->GetChild(1);
    outsideDoor = Make("ApartmentDoor", exterior, {10, 0, 10})->GetComponent<FakeApartment>();
    insideDoor = Make("Door", interior, {1, 2, 3})->GetComponent<FakeDoor>();
    // A scale other than one lets the copy test notice a copy that loses it.
    insideDoor->transform()->SetLocalScale({1, 2, 1});
    insideDoor->SetLinkedDoor(outsideDoor);
    outsideDoor->SetLinkedDoor(insideDoor);
    Make("Chair", interior, {4, 0, 4})->transform()->SetLocalScale({2, 2, 2});
    Make("Crate", interior, {5, 0, 5});
    Make("Bot", interior, {6, 0, 6});
    // No template stands behind this object, so a copy of the interior leaves it out.
    scene.CreateObject("Unlisted", interior);
    sm->BuildPlaces();
  }
  ~PlaceWorld() {
    ShManager::isServer = ShManager::isClient = false;
    TemplateClasses::Instance().Remove("Quenwick.Entities.ShTerritory");
  }
  // Goes from name to prefab index to catalogue path to template. The result of Find is
  // dereferenced directly, so the name must belong to a registered template.
  engine::GameObject* Make(const std::string& name, engine::Transform* parent, engine::Vector3 at) {
    auto t = sm->GetPrefab(*sm->prefabCollection.Find(Util::GetPrefabIndex(name)));
    return sm->Instantiate(t, parent, at, engine::Quaternion());
  }
};

// The argument is the highest interior index wanted, not a number to add: with one object present,
// 3 gives four children, 0 to 3. A lower request succeeds and removes nothing.
TEST(Places, MinInteriorsAddsPlaceObjectsWithinBounds) {
  WorldScene w;
  SceneManager& sm = w.Start();
  w.scene.CreateObject("Place", sm.root());
  EXPECT_TRUE(sm.SetMinInteriors(3));
  EXPECT_EQ(ChildNames(sm.root()), (std::vector<std::string>{"Place", "Place", "Place", "Place"}));
  EXPECT_TRUE(sm.SetMinInteriors(-1));
  EXPECT_EQ(sm.root()->childCount(), 4);
  engine::LogCapture log;
  // Indices stay below kMaxPlaces, so the limit itself is already refused, and a refusal creates
  // no objects.
  EXPECT_FALSE(sm.SetMinInteriors(SceneManager::kMaxPlaces));
  EXPECT_FALSE(sm.SetMinInteriors(2000000000));
  EXPECT_TRUE(log.Contains("[SM] Place index out of range: 2000000000"));
  EXPECT_EQ(sm.root()->childCount(), 4);

  sm.SetInterior(2);
  EXPECT_EQ(sm.currentInterior, 2);
  for (auto* c : sm.root()->children())
    EXPECT_EQ(c->gameObject()->activeSelf(), c->GetSiblingIndex() == 2);
  // Index 5 lies past the four existing children, so the root first grows to six and then the new
  // child becomes the active one.
  sm.SetInterior(5);
  EXPECT_EQ(sm.root()->childCount(), 6);
  EXPECT_TRUE(sm.root()->GetChild(5)->gameObject()->activeSelf());
  EXPECT_FALSE(sm.root()->GetChild(2)->gameObject()->activeSelf());
}

TEST(Places, MainDoorIsTheFirstThatLeadsOutsideOrToAnApartment) {
  PlaceWorld w(true);
  SceneManager& sm = *w.sm;
  ASSERT_EQ(sm.places.size(), 2u);
  EXPECT_EQ(sm.places[1]->mainDoor(), w.insideDoor);
  EXPECT_EQ(sm.places[1]->GetEntranceDoor(), w.outsideDoor);
  EXPECT_EQ(sm.places[1]->GetEntranceApartment(), w.outsideDoor);
  EXPECT_EQ(sm.places[0]->mainDoor(), nullptr);  // the exterior has none

  // Interior 2: its first door leads into interior 1, its second outside.
  sm.SetMinInteriors(2);
  engine::Transform* second = sm.root()->GetChild(2);
  auto* toInterior = w.Make("Door", second, {})->GetComponent<FakeDoor>();
  toInterior->SetLinkedDoor(w.insideDoor);
  // Sits between the two linked doors, so the search has to pass over a null link and go on.
  auto* unlinked = w.Make("Door", second, {})->GetComponent<FakeDoor>();
  auto* toOutside = w.Make("Door", second, {})->GetComponent<FakeDoor>();
  auto* street = w.Make("Door", sm.root()->GetChild(0), {})->GetComponent<FakeDoor>();
  toOutside->SetLinkedDoor(street);
  // Built straight from the object, without entering the places list. After the link is cleared a
  // fresh Place is made, so the check does not depend on an earlier choice.
  Place place(second->gameObject());
  EXPECT_EQ(place.mainDoor(), toOutside);
  (void)unlinked;
  // No door qualifies: the first door.
  toOutside->SetLinkedDoor(nullptr);
  Place fallback(second->gameObject());
  EXPECT_EQ(fallback.mainDoor(), toInterior);
}

TEST(Places, WaypointsAreListedByType) {
  WorldScene w;
  SceneManager& sm = w.Start();
  sm.SetMinInteriors(0);
  engine::Transform* ext = sm.root()->GetChild(0);
  auto add = [&](WaypointType t, bool active) {
    engine::GameObject* o = w.scene.CreateObject("Waypoint", ext);
    o->AddComponent<FakeWaypoint>()->type = t;
    o->SetActive(active);
  };
  add(WaypointType::Vehicle, true);
  add(WaypointType::Player, true);
  add(WaypointType::Vehicle, true);
  add(WaypointType::Boat, false);  // inactive ones are left out
  // Runs after the waypoints exist, so the rebuilt place can list them. A type without entries
  // gives an empty list.
  sm.BuildPlaces();
  EXPECT_EQ(sm.places[0]->waypoints(WaypointType::Vehicle).size(), 2u);
  EXPECT_EQ(sm.places[0]->waypoints(WaypointType::Player).size(), 1u);
  EXPECT_TRUE(sm.places[0]->waypoints(WaypointType::Aircraft).empty());
  EXPECT_TRUE(sm.places[0]->waypoints(WaypointType::Boat).empty());
}

TEST(ApartmentCopies, ServerCopiesDoorsAndPropsBelowTheInterior) {
  PlaceWorld w(true);
  SceneManager& sm = *w.sm;
  // The arguments are the source place, the index of the copy and its offset.
  ApartmentPlace* copy = w.shm->CloneInterior(1, 2, 0);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(sm.places.size(), 3u);
  EXPECT_EQ(sm.places[2].get(), copy);
  EXPECT_EQ(copy->GetIndex(), 2);
  EXPECT_EQ(copy->offset, 0);
  engine::GameObject* o = copy->object();
  EXPECT_EQ(o->name(), "2");
  EXPECT_TRUE(o->activeSelf());
  // The height is -100 * (offset + 1): offset 0 gives -100 and offset 1 gives -200. The door at
  // height 2 in the source therefore ends at -98 and -198.
  EXPECT_EQ(o->transform()->position(), (engine::Vector3{0, -100, 0}));
  // The door and the prop are copied; entities and unlisted objects are not.
  EXPECT_EQ(ChildNames(o->transform()), (std::vector<std::string>{"Door", "Chair"}));
  auto* door = o->transform()->GetChild(0)->gameObject()->GetComponent<FakeDoor>();
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->transform()->position(), (engine::Vector3{1, -98, 3}));
  EXPECT_EQ(door->transform()->localScale(), (engine::Vector3{1, 2, 1}));
  // The copied door keeps the source door's link, and through it the copy gets its main door and
  // entrance apartment.
  EXPECT_EQ(door->LinkedDoor(), w.outsideDoor);
  EXPECT_EQ(copy->mainDoor(), door);
  EXPECT_EQ(copy->GetEntranceApartment(), w.outsideDoor);
  EXPECT_EQ(w.server->added, (std::vector<std::string>{"Door"}));
  engine::Transform* chair = o->transform()->GetChild(1);
  EXPECT_EQ(chair->position(), (engine::Vector3{4, -100, 4}));
  EXPECT_EQ(chair->localScale(), (engine::Vector3{2, 2, 2}));
  EXPECT_NE(chair->Find("Leg"), nullptr);
  // A server keeps only the simulation parts of a copied prop.
  EXPECT_EQ(chair->gameObject()->GetComponent<engine::MeshRenderer>(), nullptr);
  // The source keeps its renderer, so stripping affects the copy alone.
  EXPECT_NE(
      sm.root()->GetChild(1)->Find("Chair")->gameObject()->GetComponent<engine::MeshRenderer>(),
      nullptr);

  ApartmentPlace* second = w.shm->CloneInterior(1, 3, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->object()->transform()->position(), (engine::Vector3{0, -200, 0}));
  EXPECT_EQ(second->object()->transform()->GetChild(0)->position(), (engine::Vector3{1, -198, 3}));
}

TEST(ApartmentCopies, ClientCopiesStartInactiveWithoutDoorsInAnyOrder) {
  PlaceWorld w(false);
  SceneManager& sm = *w.sm;
  // Only places 0 and 1 exist, so asking for 5 also creates 2, 3 and 4 to keep index and position
  // equal.
  ApartmentPlace* five = w.shm->CloneInterior(1, 5, 2);
  ASSERT_NE(five, nullptr);
  ASSERT_EQ(sm.places.size(), 6u);
  EXPECT_EQ(sm.root()->childCount(), 6);
  EXPECT_FALSE(five->object()->activeSelf());
  EXPECT_EQ(ChildNames(five->object()->transform()), (std::vector<std::string>{"Chair"}));
  EXPECT_EQ(five->mainDoor(), nullptr);
  // Created as a filler by the call for 5. Cloning into index 3 must reuse this object, so the
  // number of places stays at six.
  engine::GameObject* placeThree = sm.places[3]->object();
  EXPECT_EQ(placeThree->name(), "3");
  ApartmentPlace* three = w.shm->CloneInterior(1, 3, 0);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three, sm.places[3].get());
  EXPECT_EQ(three->object(), placeThree);
  EXPECT_EQ(sm.places.size(), 6u);
  EXPECT_EQ(three->object()->transform()->position(), (engine::Vector3{0, -100, 0}));
  EXPECT_TRUE(w.server->added.empty());
}

TEST(ApartmentCopies, IndicesFromOutsideAreCheckedBeforeAnyPlaceIsMade) {
  PlaceWorld w(false);
  SceneManager& sm = *w.sm;
  engine::LogCapture log;
  struct Case {
    int source, copy, offset;
  };
  // Each row breaks one rule: a copy index at or above the limit, a source that is negative or
  // absent, a copy onto the exterior or onto the source itself, or an offset that is negative or
  // too large.
  const Case bad[] = {{1, SceneManager::kMaxPlaces, 0},
                      {1, 2000000000, 0},
                      {-1, 3, 0},
                      {7, 3, 0},
                      {1, 0, 0},
                      {1, 1, 0},
                      {1, 3, -1},
                      {1, 3, 2000000000}};
  for (const auto& c : bad)
    EXPECT_EQ(w.shm->CloneInterior(c.source, c.copy, c.offset), nullptr) << c.copy;
  // Unchanged counts show that a refused call does not leave filler places behind.
  EXPECT_EQ(sm.places.size(), 2u);
  EXPECT_EQ(sm.root()->childCount(), 2);
  EXPECT_TRUE(log.Contains("[MGR] Invalid interior copy: source 1, copy 2000000000, key 0"));
  // A place of the map is no apartment copy.
  sm.SetMinInteriors(2);
  sm.BuildPlaces();
  EXPECT_EQ(w.shm->CloneInterior(1, 2, 0), nullptr);
  EXPECT_TRUE(log.Contains("[MGR] Invalid interior copy: place 2 is not a copy"));
}

TEST(ApartmentCopies, RemovingACopyLowersTheLaterIndices) {
  PlaceWorld w(true);
  SceneManager& sm = *w.sm;
  ApartmentPlace* a = w.shm->CloneInterior(1, 2, 0);
  ApartmentPlace* b = w.shm->CloneInterior(1, 3, 1);
  ApartmentPlace* c = w.shm->CloneInterior(1, 4, 2);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(b->GetIndex(), 3);
  EXPECT_EQ(c->GetIndex(), 4);
  // Closes the gap: c moves from index 4 to 3 and its pointer stays valid, because the list holds
  // pointers to places. b must not be used from here on.
  EXPECT_TRUE(sm.RemovePlace(3));
  EXPECT_EQ(sm.places.size(), 4u);
  EXPECT_EQ(sm.places[3].get(), c);
  EXPECT_EQ(c->GetIndex(), 3);
  EXPECT_EQ(sm.root()->childCount(), 4);
  EXPECT_FALSE(sm.RemovePlace(0));  // never the exterior
  EXPECT_FALSE(sm.RemovePlace(9));
  // The next copy goes at the end again.
  ApartmentPlace* d = w.shm->CloneInterior(1, sm.root()->childCount(), 1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetIndex(), 4);
  w.scene.EndFrame();
  EXPECT_EQ(sm.root()->childCount(), 5);
}

TEST(Places, ItemCountLeavesOutDoorsAndPlayers) {
  PlaceWorld w(true);
  SceneManager& sm = *w.sm;
  EXPECT_EQ(ShManager::PlaceItemCount(nullptr), 0);
  ApartmentPlace* copy = w.shm->CloneInterior(1, 2, 0);
  ASSERT_NE(copy, nullptr);
  w.Make("Bot", copy->object()->transform(), {});
  EXPECT_EQ(ShManager::PlaceItemCount(copy), 0);  // a door, a player and a prop
  w.Make("Crate", copy->object()->transform(), {});
  EXPECT_EQ(ShManager::PlaceItemCount(copy), 1);
  // Of the door, chair, crate, bot and unlisted object in the source, just the crate counts.
  EXPECT_EQ(ShManager::PlaceItemCount(sm.places[1].get()), 1);
}

TEST(BuilderLayers, AnObjectShowsOnlyWhileAllItsLayersAreVisible) {
  PlaceWorld w(false);
  SceneManager& sm = *w.sm;
  FakeBuilder builder;
  // The hook is a global pointer to a local object, so it is uninstalled at the end of the test,
  // before builder goes away.
  WorldBuilderHooks::Install(&builder);
  engine::Transform* ext = sm.root()->GetChild(0);
  engine::GameObject* territory = w.scene.CreateObject("Territory", ext);
  territory->AddComponent<FakeTerritory>();
  engine::GameObject* rock = w.scene.CreateObject("Rock", ext);
  // Returns a reference because ChangeSetting must act on the manager's own layer. An unknown name
  // throws instead of passing silently.
  auto layer = [&](const char* name) -> LayerType& {
    for (auto& l : sm.layerTypes)
      if (l.name == name) return l;
    throw std::runtime_error(name);
  };
  ASSERT_EQ(sm.layerTypes.size(), 6u);
  layer("Entity").ChangeSetting(false);
  EXPECT_FALSE(territory->activeSelf());
  EXPECT_TRUE(rock->activeSelf());
  layer("Entity").ChangeSetting(true);
  EXPECT_TRUE(territory->activeSelf());
  // A territory belongs to both the Entity and the Territory layer, so hiding either one is enough
  // to hide it.
  layer("Territory").ChangeSetting(false);
  EXPECT_FALSE(territory->activeSelf());
  layer("Territory").ChangeSetting(true);
  layer("Static Map Objects").ChangeSetting(false);
  EXPECT_FALSE(rock->activeSelf());
  EXPECT_TRUE(territory->activeSelf());
  layer("Static Map Objects").ChangeSetting(true);
  sm.forceGizmos = true;
  sm.UpdateRendering(rock);
  EXPECT_EQ(builder.calls.back(), (std::pair<std::string, bool>{"Rock", true}));
  WorldBuilderHooks::Install(nullptr);
}

}  // namespace
}  // namespace qw::test
