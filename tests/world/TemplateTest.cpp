/*
 * Tests the path from a template's JSON text to live scene objects. Parsing turns text into a tree
 * of nodes or throws with the fault; the library loads a folder of such files, logging and
 * skipping bad ones; instantiation builds the tree in a scene for a server, client or prototype
 * role. Fake classes stand in for entity classes and must be registered before anything that uses
 * them is instantiated. The last tests run the shipped content through the same path, so a change
 * to that content can fail them.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Renderer.h"
#include "tests/world/WorldFakes.h"
#include "world/Template.h"

namespace qw::test {
namespace {

// Each text must be refused with a TemplateError whose message contains the given fragment. Only a
// fragment is compared, so the rest of the wording may change.
TEST(TemplateFormat, MalformedFilesNameTheFault) {
  struct Case {
    const char* json;
    const char* fault;
  };
  // The brackets are balanced and the braces closed, so depth is the sole fault. A parser that
  // recursed without a limit could run out of stack on 100000 levels.
  const std::string deep = R"({"name": "A", "sh": {"class": "ShItem", "properties": {"a": )" +
                           std::string(100000, '[') + std::string(100000, ']') + "}}}";
  // The layer 4294967301 is 2^32 + 5: cut to 32 bits it would become 5, a valid layer, so the
  // range must be checked before narrowing. The text that breaks off is matched by its file name
  // alone, not by the JSON parser's wording.
  const Case cases[] = {
      {R"([1])", "a template is a JSON object"},
      {R"({})", "\"name\" is missing"},
      {R"({"name": "A", "colour": 1})", "unknown member \"colour\""},
      {R"({"name": "A", "sh": {"properties": {}}})", "\"class\" is missing"},
      {R"({"name": "A", "sv": {"class": "SvItem"}})", "needs a shared half"},
      {R"({"name": "A", "colliders": [{"shape": "cone"}]})", "unknown shape \"cone\""},
      {R"({"name": "A", "colliders": [{"radius": -1}]})", "must not be negative"},
      {R"({"name": "A", "visual": {"color": "#fff"}})", "\"mesh\" is missing"},
      {R"({"name": "A", "visual": {"mesh": "box", "color": "#ggg000"}})", "#rrggbb"},
      {R"({"name": "A", "children": [{"name": "Seat", "position": [1, 2]}]})",
       "expected [x, y, z]"},
      {R"({"name": "A", "layer": 40})", "0 to 31"},
      {R"({"name": "A", "rigidbody": {"mass": 0}})", "\"mass\" must be positive"},
      {R"({"name": "A", "rigidbody": {"drag": -1}})", "drags not negative"},
      {R"({"name": "A", "rigidbody": {"weight": 1}})", "unknown member \"weight\""},
      {R"({"name": "A", "layer": 4294967301})", "\"layer\" is out of range"},
      {R"({"name": "A", "colliders": [{"shape": "capsule", "axis": 1e20}]})",
       "\"axis\" is out of range"},
      {R"({"name": "A", "sound": {"volume": 1}})", "\"clip\" is missing"},
      {R"({"name": "A", "sound": {"clip": "Horn", "volume": 2}})", "must be 0 to 1"},
      {R"({"name": "A", "sound": {"clip": "Horn", "minDistance": 9, "maxDistance": 3}})",
       "0 <= min <= max"},
      {R"({"name": "A", "sound": {"clip": "Horn", "pitch": 2}})", "unknown member \"pitch\""},
      {R"({"name": "A", "line": {"width": 0}})", "\"width\" must be positive"},
      {R"({"name": "A", "line": {"color": "#00ff00", "dash": 1}})", "unknown member \"dash\""},
      {R"({"name": "A", )", "A.json"},
      {deep.c_str(), "nested deeper than 128 levels"},
  };
  for (const auto& c : cases) {
    try {
      Template::ParseText(c.json, "A.json");
      // Records the failure and carries on, so one run shows each text that was wrongly accepted.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const TemplateError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos)
          << c.json << " -> " << e.what();
    }
  }
}

TEST(TemplateFormat, ReadsHalvesNodesAndShortClassNames) {
  // Mixes the accepted spellings: short and full class names, vectors as arrays and as objects,
  // and a colour with an alpha part.
  auto t = Template::ParseText(R"({
    "name": "Sedan", "layer": 10, "tag": "NonStatic",
    "sh": {"class": "ShTransport", "properties": {"maxSpeed": 30}},
    "sv": {"class": "SvTransport"},
    "components": [{"class": "Quenwick.Other.Horn"}],
    "colliders": [{"shape": "box", "center": [0, 0.5, 0], "size": [2, 1, 4]}],
    "children": [{"name": "Seat0", "position": {"x": 0.4, "y": 0.6}, "rotation": [0, 90, 0],
                  "visual": {"mesh": "box", "color": "#ff000080"}}]
  })",
                               "Sedan.json");
  EXPECT_EQ(t->name(), "Sedan");
  // A name without dots gets the entity namespace in front; the component's name below already has
  // dots and stays as written.
  EXPECT_EQ(t->shared()->className, "Quenwick.Entities.ShTransport");
  EXPECT_EQ(t->shared()->properties["maxSpeed"], 30);
  EXPECT_EQ(t->server()->className, "Quenwick.Entities.SvTransport");
  // A half that the file leaves out reads as empty, so callers have to test for it.
  EXPECT_FALSE(t->client());
  EXPECT_EQ(t->root().components.at(0).className, "Quenwick.Other.Horn");
  EXPECT_EQ(t->root().layer, 10);
  EXPECT_EQ(t->root().colliders.at(0).size, (engine::Vector3{2, 1, 4}));
  const TemplateNode& seat = t->root().children.at(0);
  // The object form may omit a coordinate: z is not given and becomes 0.
  EXPECT_EQ(seat.position, (engine::Vector3{0.4f, 0.6f, 0}));
  EXPECT_EQ(seat.rotation, (engine::Vector3{0, 90, 0}));
  // The last two digits are the alpha: hex 80 is 128, so 128 / 255, about 0.5.
  EXPECT_NEAR(seat.visual->color.w, 128 / 255.0f, 1e-6);
  // The root has no visual of its own, so the answer comes from the child: the whole tree is
  // searched.
  EXPECT_TRUE(t->HasRenderer());
  // Entity classes not built yet are told apart by their Sh prefix.
  EXPECT_TRUE(t->IsEntity());
  // A template without a shared half is no entity, and neither is one whose shared class lacks the
  // prefix.
  EXPECT_FALSE(Template::ParseText(R"({"name": "Rock"})", "Rock.json")->IsEntity());
  EXPECT_FALSE(
      Template::ParseText(R"({"name": "W", "sh": {"class": "Waypoint"}})", "W.json")->IsEntity());
}

TEST(TemplateLibrary, LoadsInPathOrderAndSkipsBrokenFiles) {
  TempDir dir;
  // Written out of path order on purpose, so the sorted result below cannot come from the order of
  // creation.
  dir.Write("Vehicles/Cars/Sedan.json", R"({"name": "Sedan"})");
  dir.Write("Items/Money.json", R"({"name": "Money"})");
  dir.Write("Items/Broken.json", R"({"name": )");
  dir.Write("Items/Renamed.json", R"({"name": "Other"})");
  dir.Write("Items/notes.txt", "not a template");
  dir.Write("Apple.json", R"({"name": "Apple"})");
  engine::LogCapture log;
  TemplateLibrary lib;
  lib.Load(dir.path);
  std::vector<std::string> paths;
  for (const auto& e : lib.entries()) paths.push_back(e.path);
  // Paths are relative to the loaded folder, lose the extension and use backslashes on every
  // platform. The broken file, the one whose name disagrees with its file and the text file are
  // absent, and none of them stops the load.
  EXPECT_EQ(paths, (std::vector<std::string>{"Apple", "Items\\Money", "Vehicles\\Cars\\Sedan"}));
  EXPECT_TRUE(log.Contains("[SM] Template file " + (dir.path / "Items/Broken.json").string()));
  EXPECT_TRUE(log.Contains("its name \"Other\" differs from the file name"));
  EXPECT_EQ(lib.FindPath("Vehicles\\Cars\\Sedan")->name(), "Sedan");
  // Lookup takes the whole path; the bare name finds nothing.
  EXPECT_EQ(lib.FindPath("Sedan"), nullptr);
}

// One rigidbody at the root and colliders spread over root and children, which must act together
// as a single body.
TEST(TemplateLibrary, CollidersAndRigidBodiesJoinThePhysicsWorld) {
  auto t = Template::ParseText(R"({
    "name": "Crate",
    "rigidbody": {"mass": 30, "drag": 0.5, "freezeRotation": true},
    "colliders": [{"shape": "box", "size": [1, 1, 1]},
                  {"shape": "sphere", "center": [0, 2, 0], "radius": 0.25, "trigger": true}],
    "children": [{"name": "Lid", "position": [0, 0.6, 0], "visual": {"mesh": "box"},
                  "colliders": [{"shape": "mesh"}]},
                 {"name": "Pole", "position": [3, 0, 0],
                  "colliders": [{"shape": "capsule", "radius": 0.1, "height": 3, "axis": 0}]}]
  })",
                               "Crate.json");
  engine::Scene scene;
  engine::GameObject* crate =
      TemplateLibrary::Instantiate(t, scene, TemplateRole::Server, nullptr, {0, 10, 0}, {});
  ASSERT_NE(crate, nullptr);
  auto* rb = crate->GetComponent<engine::Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->mass(), 30);
  EXPECT_EQ(rb->drag(), 0.5f);
  EXPECT_TRUE(rb->freezeRotation());
  // The root has two colliders of different shapes; asking for the sphere type picks out the
  // second.
  auto* trigger = crate->GetComponent<engine::SphereCollider>();
  ASSERT_NE(trigger, nullptr);
  EXPECT_TRUE(trigger->isTrigger);
  EXPECT_EQ(trigger->center, (engine::Vector3{0, 2, 0}));
  // The "mesh" shape names no mesh of its own, so the collider takes the one from the node's
  // visual, here the box.
  auto* lid = crate->transform()->Find("Lid")->gameObject()->GetComponent<engine::MeshCollider>();
  ASSERT_NE(lid, nullptr);
  ASSERT_TRUE(lid->mesh);
  EXPECT_EQ(lid->mesh->vertices.size(), 8u);  // the box primitive's corners
  // Six faces of two triangles, three indices each: 6 * 2 * 3 = 36.
  EXPECT_EQ(lid->mesh->indices.size(), 36u);
  // The body's colliders answer queries: the pole reaches out along x.
  auto hit = scene.physics().Raycast({4, 20, 0}, {0, -1, 0}, 20, ~0);
  // The ray drops at x = 4 from height 20. The pole is centred at x = 3 and 3 long along x, so it
  // spans 1.5 to 4.5 and the ray meets it away from its rounded end.
  ASSERT_TRUE(hit);
  // The pole has no rigidbody itself, so the hit reports the one on its parent.
  EXPECT_EQ(hit->rigidbody, rb);
  // The crate stands at height 10 and the pole has a radius of 0.1, so its top is at 10.1.
  EXPECT_NEAR(hit->point.y, 10.1f, 1e-3f);
  // Four colliders on three objects still make one body.
  EXPECT_EQ(scene.physics().bodyCount(), 1);
}

TEST(TemplateLibrary, InstantiatesTheRoleHalvesWithValuesAndChildren) {
  // Ties the class names used in the JSON to the fakes; without it the instantiation below would
  // have no classes to build.
  RegisterFakeClasses();
  auto t = Template::ParseText(R"({
    "name": "Crate", "layer": 10,
    "sh": {"class": "ShEntity", "properties": {"value": 7, "label": "wood"}},
    "sv": {"class": "SvEntity"}, "cl": {"class": "ClEntity"},
    "children": [{"name": "Lid", "position": [0, 1, 0], "scale": [2, 2, 2], "active": false,
                  "visual": {"mesh": "cylinder", "color": [1, 0, 0]},
                  "children": [{"name": "Handle", "components": [{"class": "Waypoint"}]}]}]
  })",
                               "Crate.json");
  engine::Scene scene;
  engine::GameObject* server =
      TemplateLibrary::Instantiate(t, scene, TemplateRole::Server, nullptr, {5, 0, 0}, {});
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(server->name(), "Crate");
  EXPECT_EQ(server->layer(), 10);
  EXPECT_TRUE(server->activeSelf());
  // The given position goes to the root, and children keep their offsets from it: the lid ends at
  // (5, 0, 0) + (0, 1, 0) = (5, 1, 0).
  EXPECT_EQ(server->transform()->position(), (engine::Vector3{5, 0, 0}));
  ASSERT_NE(server->GetComponent<FakeEntity>(), nullptr);
  EXPECT_EQ(server->GetComponent<FakeEntity>()->value, 7);
  EXPECT_EQ(server->GetComponent<FakeEntity>()->label, "wood");
  EXPECT_NE(server->GetComponent<FakeServerHalf>(), nullptr);
  // The template has all three halves, but the server role builds the shared and server ones only.
  EXPECT_EQ(server->GetComponent<FakeClientHalf>(), nullptr);
  engine::Transform* lid = server->transform()->Find("Lid");
  ASSERT_NE(lid, nullptr);
  // An inactive node is still built in full, with its renderer and its children, and is merely
  // switched off.
  EXPECT_FALSE(lid->gameObject()->activeSelf());
  EXPECT_EQ(lid->position(), (engine::Vector3{5, 1, 0}));
  EXPECT_EQ(lid->localScale(), (engine::Vector3{2, 2, 2}));
  auto* renderer = lid->gameObject()->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  // A colour given as three numbers gets an alpha of 1.
  EXPECT_EQ(renderer->sharedMaterials.at(0)->color, (engine::Color{1, 0, 0, 1}));
  // These are the bounds of the mesh itself, so the node's scale of 2 does not show in them: the
  // cylinder stays 1 wide and 2 high.
  EXPECT_EQ(lid->gameObject()->GetComponent<engine::MeshFilter>()->sharedMesh->bounds().size,
            (engine::Vector3{1, 2, 1}));
  EXPECT_EQ(server->GetComponent<engine::MeshRenderer>(), nullptr);
  // Components are attached at any depth of the tree, here two levels below the root.
  EXPECT_NE(server->transform()->Find("Lid/Handle")->gameObject()->GetComponent<FakeWaypoint>(),
            nullptr);

  engine::GameObject* client =
      TemplateLibrary::Instantiate(t, scene, TemplateRole::Client, nullptr, {}, {});
  // The same parsed template serves both roles, so building the server object must not have
  // altered it.
  EXPECT_EQ(client->GetComponent<FakeServerHalf>(), nullptr);
  EXPECT_NE(client->GetComponent<FakeClientHalf>(), nullptr);
}

TEST(TemplateLibrary, ASoundNodeCarriesASoundSourceThatWaitsToBePlayed) {
  // The two nodes leave out different members, so that between them the defaults can be checked.
  auto t = Template::ParseText(R"({
    "name": "Gun",
    "children": [{"name": "Shot", "position": [0, 0, 1],
                  "sound": {"clip": "Gunshot", "volume": 0.5, "maxDistance": 80}},
                 {"name": "Alarm", "sound": {"clip": "Siren", "loop": true,
                                             "playOnAwake": true, "minDistance": 2}}]
  })",
                               "Gun.json");
  engine::Scene scene;
  engine::GameObject* o =
      TemplateLibrary::Instantiate(t, scene, TemplateRole::Client, nullptr, {}, {});
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->GetComponent<engine::AudioSource>(), nullptr) << "only where a node asks";
  const auto* shot =
      o->transform()->Find("Shot")->gameObject()->GetComponent<engine::AudioSource>();
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->clip, "Gunshot");
  EXPECT_FLOAT_EQ(shot->volume, 0.5f);
  EXPECT_FALSE(shot->loop);
  EXPECT_FALSE(shot->playOnAwake) << "a named sound plays when its owner asks";
  // Not given in the file, so this is the default; likewise the 500 of the alarm's maxDistance.
  EXPECT_FLOAT_EQ(shot->minDistance, 1);
  EXPECT_FLOAT_EQ(shot->maxDistance, 80);
  const auto* alarm =
      o->transform()->Find("Alarm")->gameObject()->GetComponent<engine::AudioSource>();
  ASSERT_NE(alarm, nullptr);
  EXPECT_TRUE(alarm->loop);
  EXPECT_TRUE(alarm->playOnAwake);
  EXPECT_FLOAT_EQ(alarm->minDistance, 2);
  EXPECT_FLOAT_EQ(alarm->maxDistance, 500);
}

TEST(TemplateLibrary, ClassesNotBuiltOrWrongValuesFailWithALogLine) {
  RegisterFakeClasses();
  engine::Scene scene;
  engine::LogCapture log;
  // Parsing accepts a class name nobody has registered; whether it exists is settled at
  // instantiation.
  auto unbuilt =
      Template::ParseText(R"({"name": "Jet", "sh": {"class": "ShAircraft"}})", "Jet.json");
  EXPECT_EQ(TemplateLibrary::Instantiate(unbuilt, scene, TemplateRole::Server, nullptr, {}, {}),
            nullptr);
  EXPECT_TRUE(
      log.Contains("[SM] Cannot instantiate Jet: class Quenwick.Entities.ShAircraft is not built"));
  // A failed instantiation leaves nothing behind, not even the bare root object.
  EXPECT_EQ(scene.objectCount(), 0u);

  auto wrong = Template::ParseText(
      R"({"name": "Box", "sh": {"class": "ShEntity", "properties": {"value": "x"}}})", "Box.json");
  // The class exists here, but a text cannot fill its number field. A wrong value fails the whole
  // object, and the message names the field.
  EXPECT_EQ(TemplateLibrary::Instantiate(wrong, scene, TemplateRole::Server, nullptr, {}, {}),
            nullptr);
  EXPECT_TRUE(log.Contains("[SM] Cannot instantiate Box: field \"value\""));

  // Template objects (built once per template) report property names that
  // the class does not list.
  auto typo = Template::ParseText(
      R"({"name": "Can", "sh": {"class": "ShEntity", "properties": {"valeu": 3}}})", "Can.json");
  // A misspelt name is milder than a wrong value: the object is still built and the name is only
  // reported.
  EXPECT_NE(TemplateLibrary::Instantiate(typo, scene, TemplateRole::Prototype, nullptr, {}, {}),
            nullptr);
  EXPECT_TRUE(log.Contains("[SM] Template Can: Quenwick.Entities.ShEntity has no field \"valeu\""));
}

TEST(ShippedContent, EveryTemplateLoadsAndTheSpecialItemsAreThere) {
  engine::LogCapture log;
  TemplateLibrary lib;
  lib.Load(std::filesystem::path(QW_SOURCE_DIR) / "content" / "Prefab");
  // Turns each logged line into a failure of its own, so one run lists all the files that did not
  // load.
  for (const auto& line : log.Lines()) ADD_FAILURE() << line;
  std::vector<std::string> names;
  for (const auto& e : lib.entries()) names.push_back(e.value->name());
  // The names double as an exact count for the last check, so a name entered twice would upset it.
  std::vector<std::string> wanted{
      "NullObject", ShManager::kHands, ShManager::kSurrender, ShManager::kBomb, ShManager::kMoney,
      ShManager::kToolkit, ShManager::kLockpick, ShManager::kDefibrillator,
      ShManager::kExtinguisher, "Crate", "Turret", "TurretShell", "Trigger", "Knife", "Pistol",
      "PistolAmmo", "Backpack", "Vest", "Suppressor", "RedDot", "Citizen", "Dog", "Fire",
      "DeathZone", "DamageArea",
      // Guns, thrown objects, placeables and their ammunition.
      "Rifle", "RifleAmmo", "Shotgun", "ShotgunShells", "Launcher", "LauncherRocket", "Grenade",
      "Flashbang", "Bullet", "GrenadeLive", "FlashbangLive", "Rocket", "MineAP", "MineAT",
      "Landmine", "AntiTankMine", "Barricade", "Seed", "Plant", "Table", "Stove", "Camera", "Soup",
      // Transports and markers.
      "Sedan", "Bike", "Tank", "Boat", "Helicopter", "Airplane", "Parachute", "GoalMarker",
      "SelfMarker",
      // Doors, apartments, territories and vaults.
      "Door", "ApartmentDoor", "Territory", "Vault",
      // Shops, a loot locker and the dropped briefcase.
      "GunShop", "GeneralStore", "Locker", "Briefcase",
      // The race's checkpoint markers and a video screen.
      "GreenCheckpoint", "RedCheckpoint", "VideoScreen",
      // The phone, an emergency vehicle, restraints, a detonator and its
      // charge, a light, a shield and a deployable parachute.
      "SmartPhone1", "PoliceCar", "Handcuffs", "HandcuffsRestrained", "Muzzle", "MuzzleRestrained",
      "Detonator", "Charge", "ExplosiveCharge", "Flashlight", "RiotShield", "ParachutePack"};
  // The placeholder names come from the manager's own tables, so the test follows when those
  // change.
  for (const char* n : ShManager::kNullWearables) wanted.emplace_back(n);
  for (const char* n : ShManager::kNullAttachments) wanted.emplace_back(n);
  for (const auto& n : wanted)
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
  auto db = ResourceDB::FindInstance(lib);
  EXPECT_NE(db->GetFolder("Custom"), nullptr);
  // Ties the list to the content in both directions: a new entity template that is not added above
  // makes the counts differ, even though each wanted name is found.
  EXPECT_EQ(db->entityArray.size(), wanted.size() - 1);  // all but NullObject
}

TEST(ShippedContent, TheShippedLibraryReadsThePrefabFolderBesideTheProgram) {
  WorldScene w;  // points the program's folder at a temporary one
  fs::copy(fs::path(QW_SOURCE_DIR) / "content" / "Prefab", w.dir.path / "Prefab",
           fs::copy_options::recursive);
  // Clears any folder set earlier, so that the shipped library falls back to the one under the
  // program's folder. This has to precede the first call of Shipped here.
  TemplateLibrary::SetFolder({});
  const auto& entries = TemplateLibrary::Shipped().entries();
  ASSERT_FALSE(entries.empty());
  // Entries are in path order, so the first one is fixed by the content: a template whose path
  // sorts earlier would change it.
  EXPECT_EQ(entries.front().path, "Attachments\\Null\\NullMuzzle");
  EXPECT_NE(TemplateLibrary::Shipped().FindPath("Items\\Money"), nullptr);
  // The same entries are also reachable by folder, where a child is found by its bare name.
  EXPECT_NE(ResourceDB::Instance().GetFolder("Wearables\\Null")->GetChild("NullHead"), nullptr);
}

}  // namespace
}  // namespace qw::test
