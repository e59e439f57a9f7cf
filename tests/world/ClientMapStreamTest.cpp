/*
 * Checks the trip of a map from the server's scene through a byte stream to a client's scene, and
 * how either end stops on input it cannot take. A test loads MapText through MapReader, or places
 * kept records by hand, and calls ClientMapStream::Build, which leaves the bytes and their hash in
 * the scene's map state. Copying mapData into a second FakeMapScene with server set to false
 * stands for the transfer; BuildMap then turns the bytes back into objects. Templates have to be
 * registered before either step, and Build reorders siblings, so child positions differ before and
 * after it.
 */
#include <gtest/gtest.h>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/nav/NavModifier.h"
#include "tests/world/FakeMapScene.h"
#include "tests/world/MapTestUtil.h"
#include "world/ClientMapStream.h"
#include "world/KeptRecord.h"
#include "world/MapLine.h"
#include "world/MapWriter.h"

namespace qw::test {
namespace {

// Guard and Marker are registered but not built: the scene knows their class chains, yet
// Instantiate returns null for them. The name Lost in MapText is missing here, which is what turns
// its record into a NullObject. Leaving out Rock gives a client that meets an index it does not
// know.
struct Templates {
  static void Add(FakeMapScene& f, bool withRock = true) {
    f.AddTemplate("Tree");
    if (withRock) f.AddTemplate("Rock");
    f.AddTemplate("Guard", {"Quenwick.Entities.ShPlayer", "Quenwick.Entities.ShEntity"}, false);
    f.AddTemplate("Marker", {"Quenwick.Entities.MapMarker"}, false);
    f.AddTemplate("WaypointCar", {"Quenwick.Entities.Waypoint"});
    f.AddTemplate("NullObject");
  }
};

// Makes one record of the map file, which holds one JSON object per line. The doubled braces print
// as single ones, and extra is spliced in before the closing brace, so it has to begin with a
// comma. The index comes from the name by the same function that AddTemplate uses, so the two
// agree.
std::string Line(const std::string& name, int place, float x, const std::string& extra = "") {
  return fmt::format(
             R"({{"index":{},"placeIndex":{},"position":{{"x":{},"y":0,"z":0}},"rotation":{{"x":0,"y":0,"z":0,"w":1}}{}}})",
             Util::GetPrefabIndex(name), place, x, extra) +
         "\n";
}

// An entity and a waypoint placed between props of the exterior, an
// unknown template, a marker, and an interior.
std::string MapText() {
  // The x values run from 1 to 7 in file order, so a position tells which record an object came
  // from: the rock with scale 2 stands at x = 3, the one of the interior at x = 7.
  return Line("Tree", 0, 1, R"(,"scale":{"x":1,"y":1,"z":1})") +
         Line("Guard", 0, 2, R"(,"data":"","itemOptions":[],"stop":false)") +
         Line("Rock", 0, 3, R"(,"scale":{"x":2,"y":2,"z":2})") +
         Line("WaypointCar", 0, 4, R"(,"neighborIndices":[])") +
         Line("Lost", 0, 5, R"(,"scale":{"x":1,"y":1,"z":1})") +
         Line("Marker", 0, 6, R"(,"locationName":"Harbour")") +
         Line("Rock", 1, 7, R"(,"scale":{"x":1,"y":1,"z":1})");
}

// Returns void because the ASSERT macros need it. A second call with the same folder writes the
// same text again, so two scenes loaded this way start out equal.
void LoadServer(FakeMapScene& server, const TempDir& dir) {
  Templates::Add(server);
  ASSERT_TRUE(engine::WriteFileAtomic(dir.path / "Stream.qwm", MapText()));
  MapReader reader(server);
  ASSERT_TRUE(Read(server, reader, dir.path / "Stream.qwm").completed);
}

TEST(ClientMapStream, ServerOrdersPropsFirstAndClientRebuildsTheSameIndicesAndMd5) {
  TempDir dir;
  FakeMapScene server;
  LoadServer(server, dir);
  RecordWriter& w = Buffers::writer;
  ASSERT_TRUE(ClientMapStream::Build(server, w));

  // Objects that do not travel go last in their place, in their order.
  EXPECT_EQ(server.Names(0), (std::vector<std::string>{"Tree", "Rock", "NullObject", "Marker",
                                                       "Guard", "WaypointCar"}));
  EXPECT_EQ(server.Names(1), (std::vector<std::string>{"Rock"}));
  // Three props, the placeholder, the marker (36 + 1 + 7): no length, no count.
  EXPECT_EQ(server.map().mapData.size(), 48u * 4 + 44u);
  // The hash is taken over exactly the bytes a client receives, so it can be recomputed from
  // mapData alone.
  EXPECT_EQ(server.map().mapHash, ClientMapStream::Hash(server.map().mapData));
  EXPECT_EQ(server.map().mapHash.size(), 32u);

  FakeMapScene client;
  client.server = false;
  Templates::Add(client);
  // The bytes are the client's sole input here: it reads no map file, and the templates it
  // registered must cover each index in the stream.
  client.map().mapData = server.map().mapData;
  MapReader clientReader(client);
  ReadResult r = RunRoutine(client, [&](auto done, auto failed) {
    return ClientMapStream::BuildMap(client, clientReader, done, failed);
  });
  ASSERT_TRUE(r.completed) << r.error;
  // Guard and WaypointCar are not in the stream. As Build moved them behind the rest, the four
  // objects that did travel have positions 0 to 3 on both sides; left in file order, Rock would be
  // 2 on the server and 1 on the client.
  EXPECT_EQ(client.Names(0), (std::vector<std::string>{"Tree", "Rock", "NullObject", "Marker"}));
  EXPECT_EQ(client.Names(1), (std::vector<std::string>{"Rock"}));
  EXPECT_EQ(client.At(0, 1)->transform()->localScale(), (engine::Vector3{2, 2, 2}));
  EXPECT_EQ(client.At(0, 1)->transform()->position(), (engine::Vector3{3, 0, 0}));
  // Progress is counted in bytes: 4 * 48 + 44 = 236 is announced as the total, and the steps have
  // to add up to it.
  EXPECT_EQ(client.loadTotal, static_cast<int>(server.map().mapData.size()));
  EXPECT_EQ(client.loadProgress, client.loadTotal);
  auto* marker = client.At(0, 3)->GetComponent<KeptRecord>();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(dynamic_cast<MapMarkerParameters&>(*marker->record).locationName, "Harbour");

  // The client's world streams to the same bytes, so to the same name.
  RecordWriter& again = Buffers::writer;
  // The writer is the same shared object as w above, so the two results are compared through each
  // scene's own map state and not through the writer.
  ASSERT_TRUE(ClientMapStream::Build(client, again));
  EXPECT_EQ(client.map().mapData, server.map().mapData);
  EXPECT_EQ(client.map().mapHash, server.map().mapHash);
}

// The navigation modifiers of plain props are the server's: writing the
// stream turns those that are on off and lists them, and the bytes are
// those of the same map without any.
TEST(ClientMapStream, PlainPropsModifiersAreTurnedOffAndListedAndLeaveTheBytesAlone) {
  TempDir dir;
  FakeMapScene plain;
  LoadServer(plain, dir);
  ASSERT_TRUE(ClientMapStream::Build(plain, Buffers::writer));
  EXPECT_TRUE(plain.map().disabledNavModifiers.empty());

  FakeMapScene server;
  LoadServer(server, dir);
  // These positions are those of the file, before Build reorders the siblings; afterwards At(0, 1)
  // would be Rock. The pointers stay good through the reordering, so they are taken first.
  engine::GameObject* tree = server.At(0, 0);
  engine::GameObject* guard = server.At(0, 1);
  engine::GameObject* rock = server.At(0, 2);
  engine::GameObject* marker = server.At(0, 5);
  auto* onTree = tree->AddComponent<engine::NavModifier>();
  engine::GameObject* leaf = server.scene().CreateObject("Leaf");
  leaf->transform()->SetParent(tree->transform());
  leaf->SetActive(false);  // an inactive descendant counts too
  auto* onLeaf = leaf->AddComponent<engine::NavModifier>();
  auto* offOnRock = rock->AddComponent<engine::NavModifier>();
  offOnRock->SetEnabled(false);
  auto* onGuard = guard->AddComponent<engine::NavModifier>();
  auto* onMarker = marker->AddComponent<engine::NavModifier>();
  onTree->size = {5, 5, 5};  // no part of the record

  ASSERT_TRUE(ClientMapStream::Build(server, Buffers::writer));
  EXPECT_EQ(server.map().mapData, plain.map().mapData);
  EXPECT_EQ(server.map().mapHash, plain.map().mapHash);
  auto listed = [&] {
    std::vector<engine::NavModifier*> out;
    for (const auto& m : server.map().disabledNavModifiers) out.push_back(m.Get());
    return out;
  };
  // The order is part of the check: the prop's own modifier comes before its descendant's. The
  // rock's was off already and is not listed, so whoever turns the listed ones on again leaves it
  // as it was.
  EXPECT_EQ(listed(), (std::vector<engine::NavModifier*>{onTree, onLeaf}));
  EXPECT_FALSE(onTree->enabled());
  EXPECT_FALSE(onLeaf->enabled());
  EXPECT_FALSE(offOnRock->enabled());
  // An entity's and a map object's records are their own; theirs stay on.
  EXPECT_TRUE(onGuard->enabled());
  EXPECT_TRUE(onMarker->enabled());

  // Another build finds nothing more to turn off and keeps the list, so
  // none is left off for good.
  ASSERT_TRUE(ClientMapStream::Build(server, Buffers::writer));
  EXPECT_EQ(listed(), (std::vector<engine::NavModifier*>{onTree, onLeaf}));
  EXPECT_EQ(server.map().mapData, plain.map().mapData);
}

TEST(ClientMapStream, BadStreamsEndTheBuildWithoutMisreading) {
  TempDir dir;
  FakeMapScene server;
  LoadServer(server, dir);
  RecordWriter& w = Buffers::writer;
  ASSERT_TRUE(ClientMapStream::Build(server, w));
  const std::vector<uint8_t> stream = server.map().mapData;

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool withRock;
    std::string logged;
    size_t placedBefore;  // objects of the exterior placed before the stop
  };
  // 236 - 3 leaves 233 bytes. The last record, the rock of the interior, starts at 48 * 3 + 44 =
  // 188 and needs 48, but 45 remain.
  std::vector<uint8_t> truncated(stream.begin(), stream.end() - 3);
  std::vector<uint8_t> farPlace = stream;
  int32_t place = 5000;
  // Skips the 48 bytes of the Tree record and the 4 bytes of the next record's template index; the
  // place index follows.
  std::memcpy(farPlace.data() + 48 + 4, &place, 4);
  // Records before the bad one stay placed: Tree alone when the second record fails, and Tree,
  // Rock, NullObject and Marker when the last one does.
  std::vector<Case> cases = {
      {"unknown template", stream, false,
       "[CLIENT] Cannot find prefab with index: " + std::to_string(Util::GetPrefabIndex("Rock")),
       1},
      {"truncated", truncated, true, "[CLIENT] Map stream ends inside the record at byte 188", 4},
      {"place out of range", farPlace, true,
       "[CLIENT] Map stream record at byte 48 has place index 5000 out of range", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMapScene client;
    client.server = false;
    Templates::Add(client, c.withRock);
    client.map().mapData = c.bytes;
    MapReader reader(client);
    // The capture has to exist before the routine runs, or the message would be missed.
    engine::LogCapture log;
    ReadResult r = RunRoutine(client, [&](auto done, auto failed) {
      return ClientMapStream::BuildMap(client, reader, done, failed);
    });
    EXPECT_FALSE(r.completed);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(log.Contains(c.logged));
    // Names needs an existing place, so the child count is asked first.
    EXPECT_EQ(client.PlacesRoot()->childCount() > 0 ? client.Names(0).size() : 0u, c.placedBefore);
    // No case gets as far as placing the interior's rock, and place 5000 must not be created
    // either, so the exterior is the most there can be.
    EXPECT_LE(client.PlacesRoot()->childCount(), 1);
  }
}

TEST(ClientMapStream, ARecordWithAPlaceIndexBelowZeroIsBuiltWithoutAParent) {
  TempDir dir;
  FakeMapScene server;
  LoadServer(server, dir);
  ASSERT_TRUE(ClientMapStream::Build(server, Buffers::writer));
  std::vector<uint8_t> stream = server.map().mapData;
  // The second record (the rock of the exterior) loses its place.
  int32_t none = -1;
  std::memcpy(stream.data() + 48 + 4, &none, 4);

  FakeMapScene client;
  client.server = false;
  Templates::Add(client);
  client.map().mapData = stream;
  MapReader reader(client);
  ReadResult r = RunRoutine(client, [&](auto done, auto failed) {
    return ClientMapStream::BuildMap(client, reader, done, failed);
  });
  ASSERT_TRUE(r.completed) << r.error;
  // The objects behind the rock move up by one, as it takes no position in the exterior. The
  // stream goes on being read after it, down to the rock of the interior.
  EXPECT_EQ(client.Names(0), (std::vector<std::string>{"Tree", "NullObject", "Marker"}));
  EXPECT_EQ(client.Names(1), (std::vector<std::string>{"Rock"}));
  std::vector<engine::Transform*> loose;
  // The places root is itself a root of the scene, so it is left out; what remains was built
  // without a parent.
  for (engine::Transform* t : client.scene().roots())
    if (t != client.PlacesRoot()) loose.push_back(t);
  ASSERT_EQ(loose.size(), 1u);
  EXPECT_EQ(loose[0]->gameObject()->name(), "Rock");
  EXPECT_EQ(loose[0]->position(), (engine::Vector3{3, 0, 0}));
}

TEST(ClientMapStream, AMapThatDoesNotFitTheBuffersIsRefused) {
  FakeMapScene server;
  Templates::Add(server);
  // No reader runs on this server, so the exterior has to be made by hand before GetChild(0) is
  // used.
  server.SetMinInteriors(0);
  MapMarkerParameters big;
  big.index = Util::GetPrefabIndex("Marker");
  big.placeIndex = 0;
  big.locationName.assign(3 * 1024 * 1024, 'x');
  // Three names of 3 MiB make 9 MiB of text in all.
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* o = server.scene().CreateObject("Marker", server.PlacesRoot()->GetChild(0));
    auto* kept = o->AddComponent<KeptRecord>();
    kept->record = big.Clone();
    kept->line = big.ToJson();
  }
  RecordWriter& w = Buffers::writer;
  engine::LogCapture log;
  EXPECT_FALSE(ClientMapStream::Build(server, w));
  EXPECT_TRUE(log.Contains("[SM] Map stream too large to serve"));
  // A refused build leaves no partial stream behind for a client to receive.
  EXPECT_TRUE(server.map().mapData.empty());
}

}  // namespace
}  // namespace qw::test

namespace qw::test {
namespace {

// A heightmap image longer than half of a small stream still reads: byte
// arrays are bounded by half the receive buffer, as on the wire.
TEST(ClientMapStream, ImagesAreBoundedByTheBufferNotByTheStream) {
  FakeMapScene server;
  Templates::Add(server);
  int32_t terrain = server.AddTemplate("Terrain", {"Heightmap"}, false);
  server.SetMinInteriors(0);
  HeightmapParameters h;
  h.index = terrain;
  h.placeIndex = 0;
  // 1000 of the stream's 1052 bytes are the image. Half of the stream is 526, so a limit taken
  // from the stream's own length would turn it down.
  h.pngBytes.bytes = std::vector<uint8_t>(1000, 0x42);
  engine::GameObject* o = server.scene().CreateObject("Terrain", server.PlacesRoot()->GetChild(0));
  auto* kept = o->AddComponent<KeptRecord>();
  kept->record = h.Clone();
  kept->line = h.ToJson();
  ASSERT_TRUE(ClientMapStream::Build(server, Buffers::writer));
  ASSERT_EQ(server.map().mapData.size(), 1052u);

  FakeMapScene client;
  client.server = false;
  Templates::Add(client);
  client.AddTemplate("Terrain", {"Heightmap"}, false);
  client.map().mapData = server.map().mapData;
  MapReader reader(client);
  ReadResult r = RunRoutine(client, [&](auto done, auto failed) {
    return ClientMapStream::BuildMap(client, reader, done, failed);
  });
  ASSERT_TRUE(r.completed) << r.error;
  // Terrain is registered as not built, so the image is looked for in the kept record and not in a
  // Heightmap component.
  auto* got = client.At(0, 0)->GetComponent<KeptRecord>();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(dynamic_cast<HeightmapParameters&>(*got->record).pngBytes, h.pngBytes);
}

}  // namespace
}  // namespace qw::test
