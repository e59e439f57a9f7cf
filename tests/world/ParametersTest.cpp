/*
 * Checks the map records on their own, without a map file or reader. Each record type is taken
 * through its two outer forms, the JSON line and the binary stream, and compared by the line it
 * writes afterwards. Further tests cover how a script's class chain selects a record type, how
 * numbers and line ends are treated in the text, and the values that entity and transport records
 * derive when captured or applied. Exact sizes and bytes are asserted, so a changed field order or
 * width in the stream shows up here.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "foundation/Util.h"
#include "world/EntityParameters.h"
#include "world/MapLine.h"
#include "world/RecordKinds.h"

namespace qw {
namespace {

// The 1 MiB scratch buffer is shared by all calls, so the written part is copied out before the
// next call overwrites it.
std::vector<uint8_t> Bytes(const Parameters& p) {
  static std::vector<uint8_t> buffer(1 << 20);
  RecordWriter w(buffer);
  p.WriteBytes(w);
  auto s = w.Written();
  return {s.begin(), s.end()};
}

// Reads a stream form back the way the client does: index, then the rest.
std::unique_ptr<Parameters> ReadBack(const std::string& type, const std::vector<uint8_t>& bytes,
                                     int* consumed) {
  // The type is passed in by the caller, as the stream holds no type name. The index is read here
  // because ReadBytes starts at the field after it. When the stream is too short the reader
  // throws, and consumed keeps its earlier value.
  auto p = RecordKinds::Create(type);
  RecordReader r(bytes);
  p->index = r.ReadInt32();
  p->ReadBytes(r);
  *consumed = r.Position();
  return p;
}

// Builds a T with the fields every record shares and returns it as the base type, so callers cast
// back to set the fields of their own kind. The rotation has unit length: 0.01 + 0.04 + 0.09 +
// 0.86 = 1.
template <class T>
std::unique_ptr<Parameters> Filled() {
  auto p = std::make_unique<T>();
  p->index = -123456;
  p->placeIndex = 2;
  p->position = {1.25f, -3, 1e6f};
  p->rotation = {0.1f, 0.2f, 0.3f, 0.927362f};
  return p;
}

// Every record kind with values in each of its fields: its JSON line reads
// back to the same line, and its stream form has the stated size and reads
// back to the same record.
TEST(MapRecords, EveryKindRoundTripsThroughLineAndStream) {
  struct Case {
    std::unique_ptr<Parameters> record;
    int streamBytes;  // 0: no stream form of its own (never streamed)
  };
  std::vector<Case> cases;
  // 36 bytes is the shared part: two 32-bit integers (8), a position of three floats (12) and a
  // rotation of four (16).
  cases.push_back({Filled<Parameters>(), 36});
  {
    auto p = Filled<PrefabParameters>();
    static_cast<PrefabParameters&>(*p).scale = {2, 0.5f, 3};
    // The three floats of the scale add 12 to the shared 36.
    cases.push_back({std::move(p), 48});
  }
  {
    auto p = Filled<HeightmapParameters>();
    static_cast<HeightmapParameters&>(*p).pngBytes.bytes =
        std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0, 255, 7};
    // 52 bytes is the size with no image, and each image byte adds one. The sample includes 0 and
    // 255, which a text encoding of the image must not lose.
    cases.push_back({std::move(p), 52 + 7});
  }
  {
    auto p = Filled<SplineNodeParameters>();
    auto& s = static_cast<SplineNodeParameters&>(*p);
    s.hasPrevious = true;
    s.previousIndex = {0, 4};
    s.hasNext = true;
    s.nextIndex = {3, 1};
    // 48 bytes up to and including the scale, then two links of two 32-bit integers each.
    cases.push_back({std::move(p), 64});
  }
  {
    auto p = Filled<SpeedBoostZoneParameters>();
    static_cast<SpeedBoostZoneParameters&>(*p).boost = 12.5f;
    cases.push_back({std::move(p), 52});
  }
  {
    auto p = Filled<AudioPlayerParameters>();
    auto& a = static_cast<AudioPlayerParameters&>(*p);
    a.maxDistance = 40;
    a.minDistance = 2;
    a.volume = 0.8f;
    // 36 plus three floats.
    cases.push_back({std::move(p), 48});
  }
  {
    auto p = Filled<MapMarkerParameters>();
    static_cast<MapMarkerParameters&>(*p).locationName = "Caf\xc3\xa9 Nord";  // 10 bytes
    // The single length byte counts bytes, not characters: the accented letter takes two in UTF-8,
    // so nine characters make 10.
    cases.push_back({std::move(p), 36 + 1 + 10});
  }
  {
    auto p = Filled<SpawnLocationParameters>();
    static_cast<SpawnLocationParameters&>(*p).locationName = "Docks";
    cases.push_back({std::move(p), 0});
  }
  {
    auto p = Filled<WaypointParameters>();
    static_cast<WaypointParameters&>(*p).neighborIndices = {{0, 3}, {1, 0}};
    cases.push_back({std::move(p), 0});
  }
  {
    auto p = Filled<EntityParameters>();
    auto& e = static_cast<EntityParameters&>(*p);
    // Quotes and a line break inside a value must be escaped, because a raw line break would split
    // the record in two in a map file.
    e.data = "crate \"A\"\n";
    // Covers a negative item index and a minimum count of 0.
    e.itemOptions = {{11, 0.5f, 1, 2}, {-22, 1, 0, 5}};
    cases.push_back({std::move(p), 0});
  }
  {
    auto p = Filled<PlayerParameters>();
    static_cast<PlayerParameters&>(*p).stop = true;
    cases.push_back({std::move(p), 0});
  }
  {
    auto p = Filled<ScalableParameters>();
    static_cast<ScalableParameters&>(*p).scale = {3, 3, 3};
    cases.push_back({std::move(p), 0});
  }
  {
    auto p = Filled<DoorParameters>();
    auto& d = static_cast<DoorParameters&>(*p);
    d.hasKey = true;
    d.keyIndex = 99;
    d.hasOther = true;
    d.otherIndex = {2, 7};
    cases.push_back({std::move(p), 0});
  }
  {
    auto p = Filled<ApartmentParameters>();
    auto& a = static_cast<ApartmentParameters&>(*p);
    a.value = 25000;
    // The line must keep the stored 0, even though 0 is applied as a different limit.
    a.limit = 0;
    a.hasOther = true;
    cases.push_back({std::move(p), 0});
  }
  {
    auto p = Filled<TriggerParameters>();
    auto& t = static_cast<TriggerParameters&>(*p);
    t.onEnterEvent = "EnterBank";
    t.onExitEvent = "ExitBank";
    t.color = {1, 0, 0.5f, 0.25f};
    cases.push_back({std::move(p), 0});
  }
  {
    auto p = Filled<TransportParameters>();
    static_cast<TransportParameters&>(*p).forSale = true;
    cases.push_back({std::move(p), 0});
  }
  // Fails when a record type is added to RecordKinds without a case here. It compares counts, so a
  // type listed twice could hide one that was left out.
  ASSERT_EQ(cases.size(), RecordKinds::RecordTypes().size());

  for (auto& c : cases) {
    const std::string type = c.record->TypeName();
    SCOPED_TRACE(type);
    std::string line = MapLine::Write(c.record->ToJson());
    // Pins the order of the shared fields and their number format: floats take their shortest
    // text, so a million is written 1e+06 and -3 has no decimals.
    EXPECT_TRUE(line.starts_with(
        "{\"index\":-123456,\"placeIndex\":2,\"position\":{\"x\":1.25,\"y\":-3,\"z\":1e+06},"
        "\"rotation\":{\"x\":0.1,\"y\":0.2,\"z\":0.3,\"w\":0.927362}"))
        << line;
    auto back = RecordKinds::Create(type);
    back->FromJson(engine::Json::parse(line));
    // Comparing the two lines covers the fields of every kind without naming them one by one.
    EXPECT_EQ(MapLine::Write(back->ToJson()), line);

    if (c.streamBytes == 0) continue;
    std::vector<uint8_t> bytes = Bytes(*c.record);
    EXPECT_EQ(static_cast<int>(bytes.size()), c.streamBytes);
    int consumed = 0;
    auto streamed = ReadBack(type, bytes, &consumed);
    EXPECT_EQ(consumed, c.streamBytes);
    // A field left out of the stream would come back with its default and change the line.
    EXPECT_EQ(MapLine::Write(streamed->ToJson()), line);
  }
}

TEST(MapRecords, StreamFormEdgeCases) {
  // A road node without links writes -1 four times after its scale, and
  // reads back with both flags false.
  SplineNodeParameters node;
  node.previousIndex = {5, 5};  // ignored: the flag is false
  std::vector<uint8_t> bytes = Bytes(node);
  ASSERT_EQ(bytes.size(), 64u);
  // Byte 48 is where the links begin: 36 shared bytes plus 12 of scale. A 32-bit -1 is four 0xFF
  // bytes, so four of them make 16.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 48, bytes.end()), std::vector<uint8_t>(16, 0xFF));
  int consumed = 0;
  auto back = ReadBack("SplineNodeParameters", bytes, &consumed);
  auto& n = static_cast<SplineNodeParameters&>(*back);
  EXPECT_FALSE(n.hasPrevious);
  EXPECT_FALSE(n.hasNext);

  // A marker with an empty name: one length byte 0 after the 36 base bytes.
  MapMarkerParameters marker;
  bytes = Bytes(marker);
  ASSERT_EQ(bytes.size(), 37u);
  EXPECT_EQ(bytes[36], 0);

  // The base record's bytes, little-endian.
  Parameters base;
  base.index = 1;
  base.placeIndex = 0;
  base.position = {1, 0, 0};
  bytes = Bytes(base);
  // 1.0 as a float is 0x3F800000, stored as 00 00 80 3F. It appears twice: as position x, and at
  // the very end as the w of the rotation, which is not set above and so shows that the default is
  // the identity.
  std::vector<uint8_t> expected = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F};
  EXPECT_EQ(bytes, expected);

  // A heightmap without an image writes an empty array and reads back as
  // no image.
  HeightmapParameters height;
  bytes = Bytes(height);
  ASSERT_EQ(bytes.size(), 52u);
  back = ReadBack("HeightmapParameters", bytes, &consumed);
  // The stream does not tell an empty image from none, so reading must settle on none, which the
  // line writes as null.
  EXPECT_FALSE(static_cast<HeightmapParameters&>(*back).pngBytes.bytes);
  EXPECT_EQ(MapLine::Write(height.ToJson()).find("\"pngBytes\":null") != std::string::npos, true);

  // A truncated record is a read error, never a read past the stream.
  bytes = Bytes(PrefabParameters{});
  // With one of 48 bytes gone, the last float has three of its four bytes left.
  bytes.pop_back();
  EXPECT_THROW(ReadBack("PrefabParameters", bytes, &consumed), ReadError);

  // An apartment limit of 0 applies as 100.
  ApartmentParameters apartment;
  EXPECT_EQ(apartment.AppliedLimit(), 100);
  apartment.limit = 7;
  EXPECT_EQ(apartment.AppliedLimit(), 7);
}

// A chain lists the script's own class first and its bases after it, with or without the
// namespace. ShGun and ShWeapon select nothing by themselves, so the search goes on to ShEntity;
// ShApartment stands before ShDoor and wins over it. An empty or unknown chain falls back to the
// prop record. Jail shows that being streamed is separate from the record type: it uses the prop
// record and is not sent.
TEST(MapRecords, KindFollowsTheScriptsClassChain) {
  struct Case {
    std::vector<std::string> chain;
    std::string record;
    bool streamed;
  };
  std::vector<Case> cases = {
      {{}, "PrefabParameters", true},
      {{"Quenwick.Entities.ShGun", "Quenwick.Entities.ShWeapon", "Quenwick.Entities.ShEntity"},
       "EntityParameters",
       false},
      {{"Quenwick.Entities.ShApartment", "Quenwick.Entities.ShDoor"}, "ApartmentParameters", false},
      {{"ShCar", "ShTransport", "ShMovable", "ShEntity"}, "TransportParameters", false},
      {{"ShPlayer"}, "PlayerParameters", false},
      {{"Jail"}, "PrefabParameters", false},
      {{"RepairZone", "TransportZone"}, "PrefabParameters", true},
      {{"Destructible"}, "Parameters", true},
      {{"Heightmap"}, "HeightmapParameters", true},
      {{"Waypoint"}, "WaypointParameters", false},
      {{"SomethingElse"}, "PrefabParameters", true},
  };
  for (const auto& c : cases) {
    const RecordKind& k = RecordKinds::ForChain(c.chain);
    // A prop's chain is empty and has no first element to print, hence the fixed word in the
    // message.
    EXPECT_EQ(k.recordType, c.record) << (c.chain.empty() ? "prop" : c.chain[0]);
    EXPECT_EQ(k.sendInitial, c.streamed) << (c.chain.empty() ? "prop" : c.chain[0]);
  }
}

TEST(MapRecords, LineNumbersAreShortestFloatTexts) {
  engine::Json j = engine::Json::object();
  j["a"] = 0.1f;
  // 16777216 is written out because the exponent form 1.6777216e+07 is longer, whereas 1e+06 is
  // shorter than 1000000.
  j["b"] = 16777216.0f;
  j["c"] = -0.0f;
  j["d"] = 3;
  j["e"] = "tab\tquote\"";
  EXPECT_EQ(MapLine::Write(j), R"({"a":0.1,"b":16777216,"c":-0,"d":3,"e":"tab\tquote\""})");
  // All three line ends separate lines, and CRLF counts as one. A line end at the close of the
  // text does not start another, empty line.
  EXPECT_EQ(MapLine::Split("a\nb\r\nc\rd"), (std::vector<std::string_view>{"a", "b", "c", "d"}));
  EXPECT_EQ(MapLine::Split("a\n"), (std::vector<std::string_view>{"a"}));
  EXPECT_TRUE(MapLine::Split("").empty());
  // Brackets inside texts, escaped quotes among them, do not nest.
  EXPECT_FALSE(engine::JsonTooDeepAt(R"({"a":[{}],"b":"[[\"{{","c":[]})", 3));
  // The nesting reaches 3: the outer object, the array in "a" and the object inside it. That is
  // allowed with a limit of 3 and too deep with a limit of 2.
  EXPECT_TRUE(engine::JsonTooDeepAt(R"({"a":[{}],"b":"[[\"{{","c":[]})", 2));
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

TEST(MapRecords, EntityKindRules) {
  engine::Scene scene;
  engine::GameObject* crate = scene.CreateObject("Crate");
  // The warning below prints the object's position, so it needs a recognisable one.
  crate->transform()->SetPosition({1, 2, 3});
  EntityParameters e;
  // Items are captured by name and stored as the index computed from it. "Gone" therefore gets an
  // index like the others and is found to be unknown on resolving, when the callback returns
  // nullopt for it.
  e.CaptureItemOptions({{"Money", 0.5f, 1, 10}, {"Gone", 1, 1, 1}, {"Bomb", 0.1f, 0, 1}});
  ASSERT_EQ(e.itemOptions.size(), 3u);
  EXPECT_EQ(e.itemOptions[0].optionIndex, Util::GetPrefabIndex("Money"));
  engine::LogCapture log;
  auto options = e.ResolveItemOptions(*crate, [](int32_t index) -> std::optional<std::string> {
    if (index == Util::GetPrefabIndex("Money")) return "Money";
    if (index == Util::GetPrefabIndex("Bomb")) return "Bomb";
    return std::nullopt;
  });
  // The unknown item is dropped with one warning; the rest keep their order.
  EXPECT_EQ(options, (std::vector<EntityParameters::ItemOption>{{"Money", 0.5f, 1, 10},
                                                                {"Bomb", 0.1f, 0, 1}}));
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("[SM] Invalid inventory item: Crate (1, 2, 3)"));

  // A transport placed Locked saves as not for sale and loads Unlocked.
  TransportParameters t;
  // The record stores a single forSale flag, so states other than ForSale can't be told apart
  // afterwards: Locked becomes false, and false is applied as Unlocked.
  t.CaptureState(EntityState::Locked);
  EXPECT_FALSE(t.forSale);
  EXPECT_EQ(t.AppliedState(), EntityState::Unlocked);
  t.CaptureState(EntityState::ForSale);
  EXPECT_EQ(t.AppliedState(), EntityState::ForSale);
}

}  // namespace
}  // namespace qw
