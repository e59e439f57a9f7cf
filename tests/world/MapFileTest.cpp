/*
 * Checks that a map text of one JSON record per line becomes objects grouped under places, and
 * that writing those objects gives the same text back. Fixture registers templates in a fake scene
 * and builds the text; a test writes it to a temporary directory, runs the reader's routine frame
 * by frame through Read, then inspects the scene, the captured log or the writer's output. Objects
 * are addressed by place and sibling index, so order in the file matters throughout. Links between
 * waypoints use the same addresses and are resolved after placement. Later tests cover waypoint
 * links, placing, copying and clearing without going through a file.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/time/FrameLoop.h"
#include "tests/world/FakeMapScene.h"
#include "tests/world/MapTestUtil.h"
#include "world/EntityParameters.h"
#include "world/KeptRecord.h"
#include "world/MapLine.h"
#include "world/MapPlacement.h"
#include "world/MapReader.h"
#include "world/MapWriter.h"
#include "world/RecordKinds.h"

namespace qw::test {
namespace {

// A quarter turn about y: the sine and cosine of 45 degrees are both about 0.70710677. The digits
// must be the ones the writer prints for these floats, since the saved text is compared character
// by character.
const std::string kPose = R"("rotation":{"x":0,"y":0.70710677,"z":0,"w":0.70710677})";

// Templates of the fixture: a prop, an entity whose class is not built yet,
// an interior door (not built either), a waypoint (built), a map marker.
struct Fixture {
  // Must stay the first member: members are initialised in declaration order, and the AddTemplate
  // calls below run on it.
  FakeMapScene fake;
  int32_t tree = fake.AddTemplate("Tree");
  int32_t guard = fake.AddTemplate(
      "Guard",
      {"Quenwick.Entities.ShPlayer", "Quenwick.Entities.ShMovable", "Quenwick.Entities.ShEntity"},
      false);
  int32_t door = fake.AddTemplate("Door", {"Quenwick.Entities.ShDoor"}, false);
  int32_t waypoint = fake.AddTemplate("WaypointCar", {"Quenwick.Entities.Waypoint"});
  int32_t marker = fake.AddTemplate("Marker", {"MapMarker"}, false);
  int32_t null = fake.AddTemplate("NullObject");
  // Not registered by any AddTemplate call above, so the reader finds no template for it and puts
  // a NullObject in its slot.
  static constexpr int32_t kUnknown = 12345;

  // Key order, number spelling and omitted fields follow what MapWriter prints, because tests
  // compare its output with this text. The first six lines fill slots 0 to 5 of place 0 and the
  // door is slot 0 of place 1. The waypoints in slots 3 and 4 name each other, so the first one
  // points at an object that comes later in the file.
  std::string Text() const {
    std::vector<std::string> lines = {
        fmt::format(
            R"({{"index":{},"placeIndex":0,"position":{{"x":1.5,"y":0,"z":-2}},{},"scale":{{"x":1,"y":2,"z":1}}}})",
            tree, kPose),
        fmt::format(
            R"({{"index":{},"placeIndex":0,"position":{{"x":3,"y":0.1,"z":4}},"rotation":{{"x":0,"y":0,"z":0,"w":1}},"data":"night shift","itemOptions":[{{"optionIndex":77,"chance":0.25,"minCount":1,"maxCount":3}}],"stop":true}})",
            guard),
        fmt::format(
            R"({{"index":{},"placeIndex":0,"position":{{"x":0,"y":0,"z":0}},"rotation":{{"x":0,"y":0,"z":0,"w":1}},"scale":{{"x":1,"y":1,"z":1}}}})",
            kUnknown),
        fmt::format(
            R"({{"index":{},"placeIndex":0,"position":{{"x":10,"y":0,"z":0}},"rotation":{{"x":0,"y":0,"z":0,"w":1}},"neighborIndices":[{{"interiorIndex":0,"siblingIndex":4}}]}})",
            waypoint),
        fmt::format(
            R"({{"index":{},"placeIndex":0,"position":{{"x":20,"y":0,"z":0}},"rotation":{{"x":0,"y":0,"z":0,"w":1}},"neighborIndices":[{{"interiorIndex":0,"siblingIndex":3}}]}})",
            waypoint),
        fmt::format(
            R"({{"index":{},"placeIndex":0,"position":{{"x":5,"y":1,"z":5}},"rotation":{{"x":0,"y":0,"z":0,"w":1}},"locationName":"Harbour"}})",
            marker),
        fmt::format(
            R"({{"index":{},"placeIndex":1,"position":{{"x":0,"y":-10,"z":0}},"rotation":{{"x":0,"y":1,"z":0,"w":0}},"data":"","itemOptions":[],"scale":{{"x":1,"y":1,"z":1}},"hasKey":false,"keyIndex":0,"hasOther":true,"otherIndex":{{"interiorIndex":0,"siblingIndex":0}}}})",
            door),
    };
    std::string text;
    // The last line gets a line end too, as in the text SaveLevel returns.
    for (auto& l : lines) text += l + "\n";
    return text;
  }
};

TEST(MapFile, FixtureLoadsIntoPlacesAndSavesLineForLine) {
  Fixture f;
  TempDir dir;
  std::string text = f.Text();
  ASSERT_TRUE(engine::WriteFileAtomic(dir.path / "Fixture.qwm", text));
  engine::LogCapture log;
  MapReader reader(f.fake);
  ReadResult r = Read(f.fake, reader, dir.path / "Fixture.qwm");
  // Stops the test on failure, because the lookups below dereference objects that exist once the
  // read has completed.
  ASSERT_TRUE(r.completed) << r.error;

  // Two places; every line holds its slot, the unknown index as a placeholder.
  ASSERT_EQ(f.fake.PlacesRoot()->childCount(), 2);
  // The placeholder keeps slot 2 occupied. Without it the waypoints would move up to 2 and 3, and
  // the links that name siblings 3 and 4 would reach the wrong objects.
  EXPECT_EQ(f.fake.Names(0), (std::vector<std::string>{"Tree", "Guard", "NullObject", "WaypointCar",
                                                       "WaypointCar", "Marker"}));
  EXPECT_EQ(f.fake.Names(1), (std::vector<std::string>{"Door"}));
  EXPECT_TRUE(log.Contains("[SM] Cannot find prefab with index: 12345"));

  engine::Transform* tree = f.fake.At(0, 0)->transform();
  EXPECT_EQ(tree->position(), (engine::Vector3{1.5f, 0, -2}));
  EXPECT_EQ(tree->localScale(), (engine::Vector3{1, 2, 1}));
  EXPECT_EQ(f.fake.At(1, 0)->transform()->position(), (engine::Vector3{0, -10, 0}));

  // The entity's class is not built: its record is kept with its kind.
  auto* kept = f.fake.At(0, 1)->GetComponent<KeptRecord>();
  ASSERT_NE(kept, nullptr);
  // The record type comes from the class chain given to AddTemplate: ShPlayer stands first there,
  // so the record is a PlayerParameters and has the stop field.
  auto* guard = dynamic_cast<PlayerParameters*>(kept->record.get());
  ASSERT_NE(guard, nullptr);
  EXPECT_TRUE(guard->stop);
  EXPECT_EQ(guard->data, "night shift");
  // Whether a kept record is sent initially depends on its kind: the guard's player record is not,
  // the marker's is.
  EXPECT_FALSE(kept->SendInitial());
  EXPECT_TRUE(f.fake.At(0, 5)->GetComponent<KeptRecord>()->SendInitial());

  // Waypoint links resolve after the whole map is placed.
  auto* w3 = f.fake.At(0, 3)->GetComponent<Waypoint>();
  auto* w4 = f.fake.At(0, 4)->GetComponent<Waypoint>();
  ASSERT_EQ(w3->neighbors.size(), 1u);
  EXPECT_EQ(w3->neighbors[0].Get(), w4);
  ASSERT_EQ(w4->neighbors.size(), 1u);
  EXPECT_EQ(w4->neighbors[0].Get(), w3);
  // Nothing may stay pending once the links are resolved.
  EXPECT_TRUE(f.fake.map().childActionPairs.empty());

  MapWriter writer(f.fake);
  // Equality of the whole text also shows that the placeholder is written with its original index
  // 12345 and not that of NullObject, and that the unbuilt guard, marker and door lose no field.
  EXPECT_EQ(writer.SaveLevel(false), text);
}

// Reads the same seven lines with CRLF and with lone CR line ends, under a simulated clock that
// makes the reader spread its work over several frames. Neither may add, drop or reorder a slot.
TEST(MapFile, SlicesOf25MillisecondsAndEveryLineEndKeepSiblingIndices) {
  auto clock = std::make_shared<engine::SimulatedClock>();
  // The clock is reached through Time::Get(), which outlives this test, so it is set here and
  // replaced again at the end.
  engine::Time::Get().UseClock(clock);
  Fixture f;
  TempDir dir;
  std::string text = f.Text();
  std::string crlf, cr;
  for (char c : text) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    cr += c == '\n' ? '\r' : c;
  }
  for (const std::string& variant : {crlf, cr}) {
    // A new scene for each variant, so that the name counts and load counters start fresh. The
    // text carries indices from f, which fit g because both register the same names in the same
    // order.
    Fixture g;
    ASSERT_TRUE(engine::WriteFileAtomic(dir.path / "Variant.qwm", variant));
    MapReader reader(g.fake);
    g.fake.server = false;
    // 10 ms a line: a slice ends after the line that finds 30 ms gone.
    g.fake.clock = clock.get();
    g.fake.secondsPerProgress = 0.010;
    ReadResult r = Read(g.fake, reader, dir.path / "Variant.qwm");
    ASSERT_TRUE(r.completed) << r.error;
    // With 10 ms a line, a 25 ms slice ends after its third line (10, 20, 30), so seven lines
    // split 3 + 3 + 1 and take at least three frames.
    EXPECT_GE(r.frames, 3);
    EXPECT_EQ(g.fake.Names(0).size(), 6u);
    // An empty line counted between CR and LF would push the total above 7.
    EXPECT_EQ(g.fake.loadTotal, 7);
    EXPECT_EQ(g.fake.loadProgress, 7);
    // The writer ends lines with a plain line feed whatever the file used, so both variants save
    // as the original text.
    EXPECT_EQ(MapWriter(g.fake).SaveLevel(false), text);
  }
  // Puts real time back for the tests that run after this one in the same process.
  engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
}

// Each bad text must end the read through the error callback, with one message in the log and a
// cause in the error string, and must not report completion.
TEST(MapFile, ReadFailuresNameTheirCauseAndSkipTheCompletion) {
  struct Case {
    const char* name;
    std::string text;  // empty name of file: missing
    std::string logged;
    std::string error;
  };
  Fixture f;
  std::string good = f.Text().substr(0, f.Text().find('\n') + 1);
  // The "wide" value 4294967296 is 2 to the power 32. Cut down to 32 bits it would turn into 0, a
  // valid place, so the range has to be checked before narrowing. The "place" value does fit 32
  // bits and is refused by the bound on places instead.
  std::vector<Case> cases = {
      {"empty", "", "[BLDR] Map file is empty", "Map file is empty"},
      {"json", good + "{\"index\": 1, \"placeIndex\": \n", "[SM] Malformed map line 2",
       "Malformed map line 2"},
      {"array", good + good + "[1,2]\n", "[SM] Malformed map line 3", "not a JSON object"},
      {"type", "{\"index\":\"tree\"}\n", "[SM] Malformed map line 1", "expected a 32-bit integer"},
      {"wide", "{\"index\":1,\"placeIndex\":4294967296}\n", "[SM] Malformed map line 1",
       "\"placeIndex\": expected a 32-bit integer"},
      {"field", fmt::format("{{\"index\":{},\"placeIndex\":0,\"scale\":7}}\n", f.tree),
       "[SM] Malformed map line 1", "scale"},
      {"place", fmt::format("{{\"index\":{},\"placeIndex\":1000000}}\n", f.tree),
       "[SM] Malformed map line 1", "place index 1000000 out of range"},
      // Kept as data, so the line would be copied and written again.
      {"deep",
       fmt::format("{{\"index\":{},\"placeIndex\":0,\"extra\":{}{}}}\n", f.guard,
                   std::string(100000, '['), std::string(100000, ']')),
       "[SM] Malformed map line 1", "nested deeper than 64 levels"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own scene, otherwise places created by an earlier case would count
    // towards the child limit checked at the end of the loop.
    Fixture g;
    ASSERT_TRUE(engine::WriteFileAtomic(dir.path / "Bad.qwm", c.text));
    engine::LogCapture log;
    MapReader reader(g.fake);
    ReadResult r = Read(g.fake, reader, dir.path / "Bad.qwm");
    EXPECT_FALSE(r.completed);
    EXPECT_TRUE(log.Contains(c.logged));
    // The expected text is looked for inside the error, since the full message may also hold the
    // line number or the field's name.
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    // Nothing beyond the bound was created.
    EXPECT_LE(g.fake.PlacesRoot()->childCount(), 1);
  }
  // A path that was never written: here the log reports a read error, unlike the empty file, which
  // has its own message.
  Fixture g;
  engine::LogCapture log;
  MapReader reader(g.fake);
  ReadResult r = Read(g.fake, reader, dir.path / "Missing.qwm");
  EXPECT_FALSE(r.completed);
  EXPECT_TRUE(log.Contains("[BLDR] Error reading "));
  EXPECT_NE(r.error.find("Missing.qwm"), std::string::npos);
}

TEST(MapFile, TheFastReaderReadsEveryLineAsTheDocumentReaderDoes) {
  // Each line read by ReadLine against the same line parsed as a document
  // and read by its kind: the same record, or the same fault.
  Fixture f;
  MapReader reader(f.fake);
  // Valid lines come mixed with faulty ones. Among the valid ones, -0.0 must keep its sign, a
  // repeated key takes its last value even inside a position, unknown keys are tolerated, and
  // -2147483648 is the lowest 32-bit integer and must still be accepted.
  const std::vector<std::string> lines = {
      fmt::format(
          R"({{"index":{},"placeIndex":0,"position":{{"x":1e-3,"y":-0.0,"z":3.4028234e38}}}})",
          f.tree),
      fmt::format(R"({{"index":{},"placeIndex":0,"placeIndex":1}})", f.tree),  // the last counts
      fmt::format(R"({{"index":{},"position":{{"x":1,"x":2}},"scale":null}})", f.tree),
      fmt::format(
          R"({{"index":{},"data":"caf\u00e9 \"x\"","itemOptions":[{{"optionIndex":3,"chance":1}},{{}}],"stop":false}})",
          f.guard),
      fmt::format(R"({{"index":{},"locationName":"Dock","unknown":[1,{{"a":null}}]}})", f.marker),
      fmt::format(R"({{"index":{},"position":{{"x":1e39}}}})", f.tree),   // beyond a float
      fmt::format(R"({{"index":{},"position":{{"x":"far"}}}})", f.tree),  // a text
      fmt::format(R"({{"index":{},"scale":[1,2,3]}})", f.tree),           // not an object
      fmt::format(R"({{"index":{},"itemOptions":[{{"minCount":2.5e10}}]}})", f.guard),
      fmt::format(R"({{"index":{},"itemOptions":{{}}}})", f.guard),   // not an array
      fmt::format(R"({{"index":{},"stop":1}})", f.guard),             // not a bool
      fmt::format(R"({{"index":{},"data":"tab	here"}})", f.guard),  // left to the document reader
      fmt::format(R"({{"index":{},"placeIndex":99999999999999999999}})", f.tree),  // past 64 bits
      R"({"index":-3,"placeIndex":-2147483648})",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    std::string fast, document;
    try {
      // Records are compared through their JSON dump, which covers the fields of whichever kind
      // the index selects.
      fast = reader.ReadLine(line, 1).record->ToJson().dump();
    } catch (const MapError& e) {
      // The reason has to match the text of the exception caught on the document side word for
      // word, so a change of wording in one reader needs the same change in the other.
      fast = e.reason();
    }
    try {
      const engine::Json doc = engine::Json::parse(line);
      // An absent index counts as 0 here, as it must in the fast reader.
      const auto index = doc.value("index", 0);
      auto record = RecordKinds::Create(reader.KindOf(index).recordType);
      // A placeIndex that did not parse as an integer is not handed to FromJson, which leaves the
      // document text empty. The check below then asks the fast reader for its integer fault
      // instead of for equality.
      if (!doc.contains("placeIndex") || doc["placeIndex"].is_number_integer()) {
        record->FromJson(doc);
        document = record->ToJson().dump();
      }
    } catch (const engine::FieldError& e) {
      document = e.what();
    } catch (const engine::Json::exception& e) {
      document = e.what();
    }
    if (document.empty() || line.find("99999999999999999999") != std::string::npos)
      EXPECT_NE(fast.find("expected a 32-bit integer"), std::string::npos) << fast;
    else
      EXPECT_EQ(fast, document);
  }
}

TEST(MapFile, AnObjectWithoutAPlaceIndexOrBelowZeroStandsWithoutAParent) {
  // A missing place index keeps the record's default, -1: no parent, as
  // every index below 0. The read goes on to the end.
  Fixture f;
  TempDir dir;
  ASSERT_TRUE(engine::WriteFileAtomic(
      dir.path / "Loose.qwm",
      fmt::format("{{\"index\":{0},\"placeIndex\":0}}\n"
                  "{{\"index\":{0},\"position\":{{\"x\":1,\"y\":2,\"z\":3}}}}\n"
                  "{{\"index\":{0},\"placeIndex\":-1,\"position\":{{\"x\":4,\"y\":0,\"z\":0}}}}\n"
                  "{{\"index\":{1},\"placeIndex\":-7}}\n"
                  "{{\"index\":{0},\"placeIndex\":0}}\n",
                  f.tree, Fixture::kUnknown)));
  engine::LogCapture log;
  MapReader reader(f.fake);
  ReadResult r = Read(f.fake, reader, dir.path / "Loose.qwm");
  ASSERT_TRUE(r.completed) << r.error;
  EXPECT_FALSE(log.Contains("[SM] Malformed map line"));
  ASSERT_EQ(f.fake.PlacesRoot()->childCount(), 1);
  EXPECT_EQ(f.fake.Names(0), (std::vector<std::string>{"Tree", "Tree"}));
  std::vector<engine::Transform*> loose;
  // The object that RunRoutine creates to host the routine is a root as well while the read runs.
  // It is destroyed before Read returns, so what remains besides the places' root comes from the
  // map, in file order.
  for (engine::Transform* t : f.fake.scene().roots())
    if (t != f.fake.PlacesRoot()) loose.push_back(t);
  ASSERT_EQ(loose.size(), 3u);
  EXPECT_EQ(loose[0]->gameObject()->name(), "Tree");
  EXPECT_EQ(loose[0]->position(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(loose[1]->position(), (engine::Vector3{4, 0, 0}));
  // An unknown template gets its placeholder even without a parent.
  EXPECT_EQ(loose[2]->gameObject()->name(), "NullObject");
  for (engine::Transform* t : loose) EXPECT_EQ(t->parent(), nullptr);
}

TEST(MapFile, ANullIndexReadsAsAMissingOne) {
  // A throw here would end the read with neither the completion nor the error.
  Fixture f;
  TempDir dir;
  ASSERT_TRUE(
      engine::WriteFileAtomic(dir.path / "Null.qwm", "{\"index\":null,\"placeIndex\":0}\n"));
  engine::LogCapture log;
  MapReader reader(f.fake);
  ReadResult r = Read(f.fake, reader, dir.path / "Null.qwm");
  ASSERT_TRUE(r.completed) << r.error;
  // The null turns into 0, for which no template exists, so the object takes the same placeholder
  // path as an unknown index.
  EXPECT_TRUE(log.Contains("[SM] Cannot find prefab with index: 0"));
  EXPECT_EQ(f.fake.Names(0), (std::vector<std::string>{"NullObject"}));
}

TEST(MapFile, FixupsBeyondAPlaceAreLoggedAndTheRestStillRun) {
  Fixture f;
  // Four links, tried in order: child 9 is past the end of place 0, place 3 does not exist, child
  // 2 is the tree, which has no Waypoint, and child 1 is a real waypoint. The usable one comes
  // last, so it links only if the failures before it do not stop the loop.
  std::string line = fmt::format(
      R"({{"index":{},"placeIndex":0,"position":{{"x":0,"y":0,"z":0}},"rotation":{{"x":0,"y":0,"z":0,"w":1}},"neighborIndices":[{{"interiorIndex":0,"siblingIndex":9}},{{"interiorIndex":3,"siblingIndex":0}},{{"interiorIndex":0,"siblingIndex":2}},{{"interiorIndex":0,"siblingIndex":1}}]}})",
      f.waypoint);
  std::string tree = fmt::format(
      R"({{"index":{},"placeIndex":0,"position":{{"x":2,"y":0,"z":0}},"rotation":{{"x":0,"y":0,"z":0,"w":1}}}})",
      f.tree);
  std::string other = fmt::format(
      R"({{"index":{},"placeIndex":0,"position":{{"x":1,"y":0,"z":0}},"rotation":{{"x":0,"y":0,"z":0,"w":1}},"neighborIndices":[]}})",
      f.waypoint);
  TempDir dir;
  ASSERT_TRUE(
      engine::WriteFileAtomic(dir.path / "Links.qwm", line + "\n" + other + "\n" + tree + "\n"));
  engine::LogCapture log;
  MapReader reader(f.fake);
  ASSERT_TRUE(Read(f.fake, reader, dir.path / "Links.qwm").completed);
  EXPECT_TRUE(log.Contains("[SM] Error Post-Processing map: no object at place 0, child 9"));
  EXPECT_TRUE(log.Contains("[SM] Error Post-Processing map: no object at place 3, child 0"));
  // The link to a prop adds nothing; the waypoint after it still links.
  auto* first = f.fake.At(0, 0)->GetComponent<Waypoint>();
  ASSERT_EQ(first->neighbors.size(), 1u);
  EXPECT_EQ(first->neighbors[0].Get(), f.fake.At(0, 1)->GetComponent<Waypoint>());
}

TEST(MapFile, CheckedSaveDropsPlaceholdersAndFarObjectsAndKeepsIndicesInStep) {
  Fixture f;
  TempDir dir;
  ASSERT_TRUE(engine::WriteFileAtomic(dir.path / "Fixture.qwm", f.Text()));
  MapReader reader(f.fake);
  ASSERT_TRUE(Read(f.fake, reader, dir.path / "Fixture.qwm").completed);
  // Objects farther out than this are removed by the checked save. The first waypoint at x = 10
  // and the marker at (5, 1, 5) stay within 18.
  f.fake.farClip = 18;  // the second waypoint (20 m out) is beyond it
  f.fake.sceneTime = 42;
  engine::LogCapture log;
  MapWriter writer(f.fake);
  // The second argument asks for the check, which changes the scene as well as the file: it
  // deletes objects before the lines are written.
  ASSERT_TRUE(writer.SaveFile(dir.path / "Saved.qwm", true));
  EXPECT_TRUE(log.Contains("[BLDR] Object deleted (Null or too far): NullObject"));
  EXPECT_TRUE(log.Contains("[BLDR] Object deleted (Null or too far): WaypointCar"));
  // The remaining waypoint lost its neighbour and says so; the save goes on.
  EXPECT_TRUE(log.Contains("[BLDR] WaypointCar has a null neighbor Pos: (10, 0, 0) Int: 0"));
  EXPECT_EQ(f.fake.selectionCleared, 1);
  EXPECT_EQ(f.fake.history, 1) << "the deleting check records an undo step first";
  EXPECT_EQ(f.fake.map().lastSaveTime, 42);
  // Finishes the pending destruction before the scene is inspected. The file was written earlier,
  // so its five lines show that the save left out deleted objects without waiting for this call.
  f.fake.scene().EndFrame();

  auto saved = engine::ReadFile(dir.path / "Saved.qwm");
  ASSERT_TRUE(saved);
  auto lines = MapLine::Split(*saved);
  // Seven objects less the placeholder and the far waypoint: tree, guard, waypoint and marker in
  // place 0, then the door in place 1.
  ASSERT_EQ(lines.size(), 5u);
  // The marker moved up two slots; the waypoint's record names no neighbour.
  EXPECT_NE(lines[2].find("\"neighborIndices\":[]"), std::string::npos);
  // The marker was child 5 and two siblings before it are gone, so it is now child 3, the same
  // position its line has in the file.
  EXPECT_EQ(f.fake.At(0, 3)->name(), "Marker");

  // A save with nothing to delete records no step.
  f.fake.sceneTime = 46;
  ASSERT_TRUE(writer.SaveFile(dir.path / "Again.qwm", true));
  EXPECT_EQ(f.fake.history, 1);
  EXPECT_EQ(f.fake.map().lastSaveTime, 46);

  // A save that cannot write is no save: the time stays.
  f.fake.sceneTime = 50;
  // An ordinary file used as a directory in the next path makes the write fail.
  ASSERT_TRUE(engine::WriteFileAtomic(dir.path / "Blocker", "x"));
  EXPECT_FALSE(writer.SaveFile(dir.path / "Blocker" / "Saved.qwm", false));
  EXPECT_TRUE(log.Contains("[BLDR] Failed writing level: "));
  EXPECT_EQ(f.fake.map().lastSaveTime, 46);
}

TEST(MapFile, WaypointGraphOperations) {
  FakeMapScene fake;
  // Makes place 0 exist, so that GetChild(0) below has something to return. The argument is the
  // highest place index needed, not a count.
  fake.SetMinInteriors(0);
  auto make = [&](engine::Vector3 p) {
    engine::GameObject* o =
        fake.scene().CreateObject("WaypointCar", fake.PlacesRoot()->GetChild(0));
    o->transform()->SetPosition(p);
    return o->AddComponent<Waypoint>();
  };
  // Creation order fixes the sibling indices at 0, 1 and 2. The offset (3, 4, 0) gives a distance
  // of exactly 5, and b and c share a position to cover a distance of 0.
  Waypoint* a = make({0, 0, 0});
  Waypoint* b = make({3, 4, 0});
  Waypoint* c = make({3, 4, 0});
  EXPECT_EQ(a->RandomNeighbor(), a);  // no neighbours: it stays
  EXPECT_EQ(a->Delta(*b), (engine::Vector3{3, 4, 0}));
  EXPECT_FLOAT_EQ(a->Distance(*b), 5);
  EXPECT_FLOAT_EQ(b->Distance(*c), 0);
  a->neighbors = {b, c};
  // The choice is random, so each draw is checked for membership alone; the test does not require
  // that both neighbours turn up.
  for (int i = 0; i < 20; ++i) {
    Waypoint* n = a->RandomNeighbor();
    EXPECT_TRUE(n == b || n == c);
  }
  EXPECT_EQ(b->RandomNeighbor(), b);  // links are one-way

  auto record = a->Parameters();
  auto* wp = dynamic_cast<WaypointParameters*>(record.get());
  ASSERT_NE(wp, nullptr);
  // Live links are turned back into place and sibling pairs: b is child 1 and c child 2 of place
  // 0.
  EXPECT_EQ(wp->neighborIndices, (std::vector<ChildIndex>{{0, 1}, {0, 2}}));
  EXPECT_FALSE(a->SendInitial());

  engine::LogCapture log;
  b->CheckSave();
  EXPECT_TRUE(log.Contains("[BLDR] WaypointCar has 0 neighbors Pos: (3, 4, 0) Int: 0"));
  fake.scene().Destroy(c->gameObject());
  // The destroyed neighbour reads as null after the frame ends, while its entry stays in a's list.
  // CheckSave reports that entry and Parameters leaves it out, so the record keeps b alone.
  fake.scene().EndFrame();
  log.Clear();
  a->CheckSave();
  EXPECT_TRUE(log.Contains("[BLDR] WaypointCar has a null neighbor"));
  EXPECT_EQ(dynamic_cast<WaypointParameters&>(*a->Parameters()).neighborIndices,
            (std::vector<ChildIndex>{{0, 1}}));
}

}  // namespace
}  // namespace qw::test

namespace qw::test {
namespace {

// Records the lines a waypoint draws in place of showing them, and checks the arrow size and
// duration on every call. The colour is that of the last line drawn.
class DrawnLines final : public WaypointBuilderHooks {
 public:
  std::vector<std::pair<engine::Vector3, engine::Vector3>> lines;
  engine::Color color;
  void AddWaypointGizmo(Waypoint*) override {}
  void DrawLineArrow(engine::Vector3 from, engine::Vector3 to, float arrow, const engine::Color& c,
                     float duration) override {
    EXPECT_EQ(arrow, 2);
    EXPECT_EQ(duration, 0);
    lines.emplace_back(from, to);
    color = c;
  }
};

TEST(MapPlacement, WaypointNextCommandAndLinkDrawing) {
  Fixture f;
  f.fake.SetMinInteriors(1);
  // Turned 90 degrees about y at the origin, which carries the z axis onto x. A step of 5 ahead
  // therefore lands near (5, 0, 0), compared with a tolerance because the rotation rounds.
  engine::GameObject* o = MapPlacement::Instantiate(f.fake, f.waypoint, 1, {0, 0, 0},
                                                    engine::Quaternion::Euler(0, 90, 0));
  auto* first = o->GetComponent<Waypoint>();
  Waypoint* next = first->AddNext(f.fake);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(first->neighbors.size(), 1u);
  EXPECT_EQ(next->transform()->parent()->GetSiblingIndex(), 1);
  EXPECT_NEAR(next->Position().x, 5, 1e-5);
  EXPECT_NEAR(next->Position().z, 0, 1e-5);
  // The turn affects where the new waypoint stands but is not passed on to it.
  EXPECT_EQ(next->transform()->rotation(), engine::Quaternion::Identity());

  DrawnLines hooks;
  // The installed pointer refers to a local object, so it is reset to null before the assertion
  // that could leave the test early.
  WaypointBuilderHooks::Install(&hooks);
  auto* r = o->AddComponent<engine::MeshRenderer>();
  r->sharedMaterials.push_back(std::make_shared<engine::Material>());
  // Red on the waypoint's own renderer, to show that the line takes its colour from that material.
  r->sharedMaterials[0]->color = {1, 0, 0, 1};
  first->DrawLine();
  WaypointBuilderHooks::Install(nullptr);
  ASSERT_EQ(hooks.lines.size(), 1u);
  EXPECT_EQ(hooks.lines[0].first, first->Position());
  EXPECT_EQ(hooks.color, (engine::Color{1, 0, 0, 1}));
}

TEST(MapPlacement, PlaceCopyAndClearForTheBuilder) {
  Fixture f;
  TempDir dir;
  ASSERT_TRUE(engine::WriteFileAtomic(dir.path / "Fixture.qwm", f.Text()));
  MapReader reader(f.fake);
  ASSERT_TRUE(Read(f.fake, reader, dir.path / "Fixture.qwm").completed);

  // Placing from the template browser: a snapshot, then the new last child.
  engine::GameObject* rock = MapPlacement::InstantiateEditor(f.fake, f.tree, 1, {1, 2, 3}, {});
  ASSERT_NE(rock, nullptr);
  // Placing from the editor records one undo step, before the object exists.
  EXPECT_EQ(f.fake.history, 1);
  EXPECT_EQ(rock->transform()->GetSiblingIndex(), 1);
  EXPECT_EQ(rock->transform()->position(), (engine::Vector3{1, 2, 3}));
  // kMaxPlaces is one past the highest valid place index; the call answers with null and creates
  // nothing.
  EXPECT_EQ(MapPlacement::Instantiate(f.fake, f.tree, MapScene::kMaxPlaces, {}, {}), nullptr);

  // A copy of the entity whose class is not built keeps the entity's line.
  engine::GameObject* copy = MapPlacement::Duplicate(f.fake, *f.fake.At(0, 1));
  EXPECT_EQ(copy->transform()->GetSiblingIndex(), 6);
  // Kept in a named variable because Split returns views into this text, which must outlive them.
  std::string saved = MapWriter(f.fake).SaveLevel(false);
  auto lines = MapLine::Split(saved);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[6], lines[1]);
  // A copy of a waypoint links once the next ProcessMap runs.
  engine::GameObject* w = MapPlacement::Duplicate(f.fake, *f.fake.At(0, 3));
  EXPECT_TRUE(w->GetComponent<Waypoint>()->neighbors.empty());
  // Can be run again on a map already loaded: it resolves what the copy left pending and gives it
  // one link, to the same target as its source.
  reader.ProcessMap();
  ASSERT_EQ(w->GetComponent<Waypoint>()->neighbors.size(), 1u);
  EXPECT_EQ(w->GetComponent<Waypoint>()->neighbors[0].Get(),
            f.fake.At(0, 4)->GetComponent<Waypoint>());

  // With place 1 current, the active objects of place 0 are not listed, and switching the door off
  // leaves the rock.
  f.fake.currentInterior = 1;
  f.fake.At(1, 0)->SetActive(false);
  EXPECT_EQ(MapPlacement::ActivePlacedObjects(f.fake), (std::vector<engine::GameObject*>{rock}));

  // Takes effect at once, with no frame in between, and also resets the current place, since the
  // one it named is gone.
  MapPlacement::Clear(f.fake);
  EXPECT_EQ(f.fake.PlacesRoot()->childCount(), 0);
  EXPECT_EQ(f.fake.currentInterior, 0);
  EXPECT_TRUE(MapPlacement::ActivePlacedObjects(f.fake).empty());
}

}  // namespace
}  // namespace qw::test
