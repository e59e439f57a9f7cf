// Every message definition against its exact bytes, both ways: encoded from
// a filled definition it gives the bytes written down here field by field,
// and those bytes decoded and encoded again give the same bytes with
// nothing left over.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/log/Log.h"
#include "foundation/SvSendType.h"
#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToClientCrime.h"
#include "foundation/messages/ToClientPlay.h"
#include "foundation/messages/ToClientPlayer.h"
#include "foundation/messages/ToClientProperty.h"
#include "foundation/messages/ToClientWeapons.h"
#include "foundation/messages/ToMaster.h"
#include "foundation/messages/ToServer.h"
#include "foundation/messages/ToServerWeapons.h"
#include "tests/support/ByteBuilder.h"

namespace qw {
namespace {

using Bytes = std::vector<std::uint8_t>;
using engine::Color;
using engine::Quaternion;
using engine::Vector3;

// Builds the expected bytes by hand, one wire value at a time. The CRTP base hands back B& from
// its calls, so its own steps and those added here chain freely, and b holds what was collected.
// B() starts without an id byte, which suits bare record runs and the master messages, whose id is
// put down with Byte.
struct B : test::ByteBuilder<B> {
  using ByteBuilder::ByteBuilder;
  // Starts a client-to-server message: the id is its first byte. The constructor taking a ClPacket
  // comes in through the inherited ones, so the enum passed picks the direction.
  explicit B(SvPacket id) { Byte(static_cast<std::uint8_t>(id)); }
  // A bool takes one byte, 1 or 0, so the tables below may write .Bool(true) or .Byte(1) for the
  // same field.
  B& Bool(bool v) { return Byte(v ? 1 : 0); }
  // Four floats in the order r, g, b, a, 16 bytes in all.
  B& Col(Color c) { return Float(c.r).Float(c.g).Float(c.b).Float(c.a); }
  // A byte array is its length as a 32-bit count and then the raw bytes, with no terminator. {1,
  // 2} takes six bytes: the count 2 in four, then 1 and 2. An empty array is the count 0 alone.
  B& Array(const Bytes& v) {
    Int(static_cast<std::int32_t>(v.size()));
    b.insert(b.end(), v.begin(), v.end());
    return *this;
  }
};

// A writer of its own, so the shared one is left alone.
struct Out {
  // Declared before w because members are built in this order and w needs a buffer that exists.
  // Its size must not change afterwards, since w writes through a span over it. A message with all
  // its records has to fit in these 4096 bytes.
  Bytes buffer = Bytes(4096);
  MyWriter w{std::span<std::uint8_t>(buffer)};
  // Copies just the part written so far, not the whole buffer, so the result can outlive this Out.
  std::vector<std::uint8_t> Taken() const { return {w.Written().begin(), w.Written().end()}; }
};

// One row of a table. The two std::function members hide the message type, which lets messages of
// unrelated types sit in one array and go through one loop.
struct Case {
  // Printed when a comparison fails, as the loop itself cannot tell which message it is on.
  std::string name;
  Bytes expected;
  // Holds a copy of the filled message, but text and byte fields still point at the caller's
  // strings and vectors. Those must live until the loop has called this.
  std::function<Bytes()> encode;
  // Decodes the bytes and encodes what came out.
  std::function<Bytes(const Bytes&)> again;
};

// Writes the head with its id, then each record in argument order. With no records the fold is
// empty and the head is the whole message.
template <msg::Message M, class... R>
Bytes EncodeAll(const M& m, const R&... records) {
  // A new Out for each call, so the bytes start at position 0 whatever was encoded before.
  Out o;
  msg::Encode(o.w, m);
  (msg::Append(o.w, records), ...);
  // Taken copies the bytes out before o and its buffer go away.
  return o.Taken();
}

// A message without records.
template <msg::Message M>
Case Whole(std::string name, M m, Bytes expected) {
  // The first lambda captures the message by value, the second captures nothing: it gets all it
  // needs from the type M and the bytes passed in, so no value of the original can leak into the
  // decoded side.
  return {std::move(name), std::move(expected), [m] { return EncodeAll(m); },
          [](const Bytes& bytes) {
            // Open leaves the reader at position 0, in front of the id, and Decode reads and
            // checks that byte itself.
            MyReader r = msg::Open(bytes);
            M back = msg::Decode<M>(r);
            // Catches a definition that stops before the end of the message and points at the
            // leftover directly, where the byte comparison would just show a shorter result.
            EXPECT_EQ(r.Remaining(), 0);
            return EncodeAll(back);
          }};
}

// A head and runs of the records R... (one entity's levels) until the
// message ends.
template <class... R, msg::Message M>
Case WithRuns(std::string name, M head, std::vector<std::tuple<R...>> runs, Bytes expected) {
  // R... is deduced from the tuples in runs. The reading lambda captures nothing: the types say
  // how to read one run, and the bytes say how many there are.
  return {std::move(name), std::move(expected),
          [head, runs] {
            Out o;
            // The id and the head's fields go out once, in front of the first run. They are not
            // repeated between runs.
            msg::Encode(o.w, head);
            // Each run puts its records down in tuple order, so the order of the types in the
            // tuple is the wire order: for an apartment EntityRecord, ScalableRecord, then
            // ApartmentRecord.
            for (const auto& run : runs)
              std::apply([&](const auto&... r) { (msg::Append(o.w, r), ...); }, run);
            return o.Taken();
          },
          [](const Bytes& bytes) {
            MyReader r = msg::Open(bytes);
            Out o;
            // The head must be decoded first, as the records begin right where its last field
            // ends.
            msg::Encode(o.w, msg::Decode<M>(r));
            // No count of runs is on the wire; they go on until the bytes are used up. The two
            // entities of the ActivateEntity case make two turns here, and a message of a head
            // alone makes none. A tail too short for a whole run makes Read throw, so no check for
            // leftovers follows the loop.
            while (r.Remaining() > 0) {
              // New for each turn, so a field that Read fails to fill shows its default instead of
              // the previous run's value.
              std::tuple<R...> run;
              // The comma fold runs left to right, which reads the levels in the same order as
              // they were written.
              std::apply([&](auto&... record) { (msg::Read(r, record), ...); }, run);
              std::apply([&](const auto&... record) { (msg::Append(o.w, record), ...); }, run);
            }
            return o.Taken();
          }};
}

// A head and records of type R until the message ends.
template <class R, msg::Message M>
Case WithRecords(std::string name, M head, std::vector<R> records, Bytes expected) {
  // The same round trip as WithRuns with a single record type, so records are read and written
  // directly instead of through a tuple.
  return {std::move(name), std::move(expected),
          [head, records] {
            Out o;
            msg::Encode(o.w, head);
            // Records follow each other with no separator and no count in front of them.
            for (const R& r : records) msg::Append(o.w, r);
            return o.Taken();
          },
          [](const Bytes& bytes) {
            MyReader r = msg::Open(bytes);
            Out o;
            msg::Encode(o.w, msg::Decode<M>(r));
            // The end of the message is the end of the list: DeactivateEntity with the ids 5 and 6
            // leaves 8 bytes after its head, hence two turns of 4 bytes.
            while (r.Remaining() > 0) {
              R record;
              msg::Read(r, record);
              msg::Append(o.w, record);
            }
            return o.Taken();
          }};
}

// Three different values, one of them negative, so swapped axes or a lost sign change the bytes.
const Vector3 kP{1.5f, -2, 300};
// Four different components whose squares add up to 0.95, not 1. An encoder that normalised
// rotations would change these bytes; they have to pass through bit for bit.
const Quaternion kQ{0.1f, 0.2f, 0.3f, 0.9f};

// A value the wire cannot encode cannot be a field of a message or of an
// entity record: the program does not build with one, where a runtime
// list once boxed it and wrote nothing for it.
static_assert(!msg::Field<double> && !msg::Field<std::int16_t> && !msg::Field<std::uint32_t> &&
              !msg::Field<char> && !msg::Field<signed char> && !msg::Field<SvSendType> &&
              !msg::Field<int*> && !msg::Field<std::vector<int>> &&
              !msg::Field<std::optional<double>> && !msg::Field<std::string>);
// The other half of the check: the types a field may have. Text, lists of text and byte arrays go
// through msg::Text, msg::TextList, msg::Bytes and SizedArray, not through std::string or a plain
// vector.
static_assert(msg::Field<std::int32_t> && msg::Field<std::uint8_t> && msg::Field<bool> &&
              msg::Field<float> && msg::Field<engine::Vector2> && msg::Field<Vector3> &&
              msg::Field<Quaternion> && msg::Field<Color> && msg::Field<SizedArray> &&
              msg::Field<msg::Text> && msg::Field<msg::TextList> && msg::Field<msg::Bytes>);

// Each row gives a filled message next to bytes spelled out with B. Since B knows nothing of the
// definitions, two fields swapped in a definition show up as a difference here. A new message
// needs a row with its bytes written from the wire layout, not copied from what Encode gives.
TEST(MessageDefinitions, EveryMessageRoundTripsItsExactBytes) {
  using namespace msg::cl;
  // The strings and vectors from here down are named locals because the messages in the table
  // borrow them. They have to outlive the loop at the end, so a temporary std::string in a row
  // would be gone by the time encode runs.
  const std::string url = "https://video.test/a.mp4", event = "OpenDoor", label = "Open";
  const std::string actions = "{}", name = "Wave", jobs = "[{\"jobName\":\"Citizen\"}]";
  const std::string hash = "0123abcd", fail = "Name taken";
  const std::vector<std::string> skins = {"CitizenM", "CitizenF"};
  // An element that holds more than the text, so that TextList::Of has to pick the key out of each
  // one rather than walk a plain array of strings.
  struct Pack {
    int weight;
    std::string key;
  };
  // Keys of different lengths, 2 and 3 characters. The TransferInfo row expects the count 2 and
  // the two keys, with nothing of weight.
  const std::vector<Pack> packs = {{1, "k1"}, {2, "k22"}};
  const Bytes chunk = {9, 8, 7};
  // Five bytes, so that a part of them can be sent: SizedArray(blob, 4) must give the count 4 and
  // 1 to 4, and first(2) the count 2 and 1, 2.
  const Bytes blob = {1, 2, 3, 4, 5};
  // Byte arrays are sent as they stand behind their count, so riders takes 4 + 8 bytes on the
  // wire.
  const Bytes zero = {0}, riders = {0, 0, 0, 42, 0, 0, 0, 0};
  const std::string ann = "ann", annDisplay = "Ann", profile = "https://profile.test/ann";
  const Bytes flags = {1, 0, 1}, wearables = {0, 2};

  // Two rows traced: DestroyEntity{42} is the id byte and a 4-byte int, five bytes in all;
  // FinishedData has no fields, so its id byte is the whole message.
  const Case cases[] = {
      // Entities.
      WithRecords("AddEntity", AddEntity{}, std::vector<EntityRecord>{{7, 42, actions}},
                  B(ClPacket::AddEntity).Int(7).Int(42).Str("{}").b),
      // The level records of AddEntity, base level first.
      WithRuns("AddEntity of an apartment", AddEntity{},
               std::vector<std::tuple<EntityRecord, ScalableRecord, ApartmentRecord>>{
                   {{7, 42, actions}, {kP}, {100}}},
               B(ClPacket::AddEntity).Int(7).Int(42).Str("{}").Vec(kP).Int(100).b),
      WithRuns("AddEntity of a trigger", AddEntity{},
               std::vector<std::tuple<EntityRecord, ScalableRecord, TriggerRecord>>{
                   {{7, 42, actions}, {kP}, {Color{1, 0, 0, 0.5f}}}},
               B(ClPacket::AddEntity)
                   .Int(7)
                   .Int(42)
                   .Str("{}")
                   .Vec(kP)
                   .Float(1)
                   .Float(0)
                   .Float(0)
                   .Float(0.5f)
                   .b),
      WithRuns("AddEntity of a death zone", AddEntity{},
               std::vector<std::tuple<EntityRecord, DeathZoneRecord>>{{{7, 42, actions}, {501.5f}}},
               B(ClPacket::AddEntity).Int(7).Int(42).Str("{}").Float(501.5f).b),
      WithRuns("AddEntity of a player", AddEntity{},
               std::vector<std::tuple<EntityRecord, PlayerRecord>>{
                   {{7, 42, actions}, {true, false, ann, annDisplay, 3, profile}}},
               B(ClPacket::AddEntity)
                   .Int(7)
                   .Int(42)
                   .Str("{}")
                   .Bool(true)
                   .Bool(false)
                   .Str("ann")
                   .Str("Ann")
                   .Byte(3)
                   .Str(profile)
                   .b),
      Whole("DestroyEntity", DestroyEntity{42}, B(ClPacket::DestroyEntity).Int(42).b),
      WithRuns("ActivateEntity", ActivateEntity{3},
               std::vector<std::tuple<EntityID, EntityActivation>>{
                   {{42}, {kP, kQ, true, zero, url, 2.5f}},
                   {{43}, {kP, kQ, false, std::span<const std::uint8_t>(blob).first(2), "", 0}}},
               B(ClPacket::ActivateEntity)
                   .Int(3)
                   .Int(42)
                   .Vec(kP)
                   .Rot(kQ)
                   .Bool(true)
                   .Array({0})
                   .Str(url)
                   .Float(2.5f)
                   .Int(43)
                   .Vec(kP)
                   .Rot(kQ)
                   .Bool(false)
                   .Array({1, 2})
                   .Str("")
                   .Float(0)
                   .b),
      // The level records of an activation, base level first: an emergency
      // vehicle (mountable, physical, movable, transport, its own) ...
      WithRuns(
          "ActivateEntity of an emergency vehicle", ActivateEntity{0},
          std::vector<
              std::tuple<EntityID, EntityActivation, MountableActivation, PhysicalActivation,
                         MovableActivation, TransportActivation, EmergencyVehicleActivation>>{
              {{42}, {kP, kQ, true, zero, "", 0}, {riders}, {kP, Vector3{}}, {75}, {2}, {true}}},
          B(ClPacket::ActivateEntity)
              .Int(0)
              .Int(42)
              .Vec(kP)
              .Rot(kQ)
              .Bool(true)
              .Array({0})
              .Str("")
              .Float(0)
              .Array({0, 0, 0, 42, 0, 0, 0, 0})
              .Vec(kP)
              .Vec({})
              .Float(75)
              .Byte(2)
              .Bool(true)
              .b),
      // ... an explosive, a vault and a territory ...
      WithRuns("ActivateEntity of an explosive", ActivateEntity{0},
               std::vector<std::tuple<EntityID, EntityActivation, MountableActivation,
                                      PhysicalActivation, ExplosionActivation>>{
                   {{42}, {kP, kQ, true, zero, "", 0}, {{}}, {kP, kP}, {true}}},
               B(ClPacket::ActivateEntity)
                   .Int(0)
                   .Int(42)
                   .Vec(kP)
                   .Rot(kQ)
                   .Bool(true)
                   .Array({0})
                   .Str("")
                   .Float(0)
                   .Array({})
                   .Vec(kP)
                   .Vec(kP)
                   .Bool(true)
                   .b),
      WithRuns("ActivateEntity of a vault and a territory", ActivateEntity{0},
               std::vector<std::tuple<EntityID, EntityActivation, VaultActivation>>{
                   {{42}, {kP, kQ, true, zero, "", 0}, {2}}},
               B(ClPacket::ActivateEntity)
                   .Int(0)
                   .Int(42)
                   .Vec(kP)
                   .Rot(kQ)
                   .Bool(true)
                   .Array({0})
                   .Str("")
                   .Float(0)
                   .Byte(2)
                   .b),
      WithRuns("ActivateEntity of a territory", ActivateEntity{0},
               std::vector<std::tuple<EntityID, EntityActivation, TerritoryActivation>>{
                   {{42}, {kP, kQ, true, zero, "", 0}, {4, 255}}},
               B(ClPacket::ActivateEntity)
                   .Int(0)
                   .Int(42)
                   .Vec(kP)
                   .Rot(kQ)
                   .Bool(true)
                   .Array({0})
                   .Str("")
                   .Float(0)
                   .Byte(4)
                   .Byte(255)
                   .b),
      // ... and a player.
      WithRuns("ActivateEntity of a player", ActivateEntity{0},
               std::vector<std::tuple<EntityID, EntityActivation, MountableActivation,
                                      PhysicalActivation, MovableActivation, PlayerActivation>>{
                   {{42},
                    {kP, kQ, true, zero, "", 0},
                    {{}},
                    {kP, kP},
                    {100},
                    {-9, wearables, true, flags, true, 2, 43, 1}}},
               B(ClPacket::ActivateEntity)
                   .Int(0)
                   .Int(42)
                   .Vec(kP)
                   .Rot(kQ)
                   .Bool(true)
                   .Array({0})
                   .Str("")
                   .Float(0)
                   .Array({})
                   .Vec(kP)
                   .Vec(kP)
                   .Float(100)
                   .Int(-9)
                   .Array({0, 2})
                   .Bool(true)
                   .Array({1, 0, 1})
                   .Bool(true)
                   .Byte(2)
                   .Int(43)
                   .Byte(1)
                   .b),
      WithRecords("DeactivateEntity", DeactivateEntity{}, std::vector<EntityID>{{5}, {6}},
                  B(ClPacket::DeactivateEntity).Int(5).Int(6).b),
      WithRecords("UpdateSmooth", UpdateSmooth{},
                  std::vector<PoseRecord>{{5, kP, kQ}, {6, Vector3{}, Quaternion::Identity()}},
                  B(ClPacket::UpdateSmooth)
                      .Int(5)
                      .Vec(kP)
                      .Rot(kQ)
                      .Int(6)
                      .Vec({})
                      .Rot(Quaternion::Identity())
                      .b),
      WithRecords("AddEntityArray", AddEntityArray{},
                  std::vector<EntityRecord>{{7, 42, actions}, {8, 43, actions}},
                  B(ClPacket::AddEntityArray).Int(7).Int(42).Str("{}").Int(8).Int(43).Str("{}").b),
      Whole("Restore", Restore{42, kP, kQ, 2},
            B(ClPacket::Restore).Int(42).Vec(kP).Rot(kQ).Int(2).b),
      Whole("Relocate", Relocate{42, kP, kQ}, B(ClPacket::Relocate).Int(42).Vec(kP).Rot(kQ).b),
      // Inventories.
      Whole("TransferItem", TransferItem{3, 1000, -4},
            B(ClPacket::TransferItem).Byte(3).Int(1000).Int(-4).b),
      Whole("UpdateShopValue", UpdateShopValue{1000, 250},
            B(ClPacket::UpdateShopValue).Int(1000).Int(250).b),
      Whole("Shopping", Shopping{42, SizedArray(blob, 4)},
            B(ClPacket::Shopping).Int(42).Array({1, 2, 3, 4}).b),
      // Animators, video, actions.
      Whole("AnimatorEnabled", AnimatorEnabled{42, true},
            B(ClPacket::AnimatorEnabled).Int(42).Byte(1).b),
      Whole("AnimatorFloat", AnimatorFloat{42, -7, 0.5f},
            B(ClPacket::AnimatorFloat).Int(42).Int(-7).Float(0.5f).b),
      Whole("AnimatorInt", AnimatorInt{42, -7, 9},
            B(ClPacket::AnimatorInt).Int(42).Int(-7).Int(9).b),
      Whole("AnimatorBool", AnimatorBool{42, -7, true},
            B(ClPacket::AnimatorBool).Int(42).Int(-7).Byte(1).b),
      Whole("AnimatorTrigger", AnimatorTrigger{42, name},
            B(ClPacket::AnimatorTrigger).Int(42).Str("Wave").b),
      Whole("AnimatorState", AnimatorState{42, SizedArray(blob)},
            B(ClPacket::AnimatorState).Int(42).Array(blob).b),
      Whole("VideoPlay", VideoPlay{42, url, 12.25f},
            B(ClPacket::VideoPlay).Int(42).Str(url).Float(12.25f).b),
      Whole("VideoStop", VideoStop{42}, B(ClPacket::VideoStop).Int(42).b),
      Whole("AddDynamicAction", AddDynamicAction{42, event, label},
            B(ClPacket::AddDynamicAction).Int(42).Str(event).Str(label).b),
      Whole("RemoveDynamicAction", RemoveDynamicAction{42, event},
            B(ClPacket::RemoveDynamicAction).Int(42).Str(event).b),
      Whole("DrawLine", DrawLine{kP, Vector3{0, 1, 0}, Color{1, 0.5f, 0, 1}, 3},
            B(ClPacket::DrawLine).Vec(kP).Vec({0, 1, 0}).Col({1, 0.5f, 0, 1}).Float(3).b),
      // The world clock and environment.
      Whole("UpdateTime", UpdateTime{12.5f}, B(ClPacket::UpdateTime).Float(12.5f).b),
      Whole("TimeInfo", TimeInfo{1440, 0}, B(ClPacket::TimeInfo).Float(1440).Float(0).b),
      Whole("DefaultEnvironment", DefaultEnvironment{}, B(ClPacket::DefaultEnvironment).b),
      Whole("CustomEnvironment", CustomEnvironment{0.25f, 0.5f, 1, 0, 0, 1, 1, 1, 0, 0, 1, 140},
            B(ClPacket::CustomEnvironment)
                .Float(0.25f)
                .Float(0.5f)
                .Float(1)
                .Float(0)
                .Float(0)
                .Float(1)
                .Float(1)
                .Float(1)
                .Float(0)
                .Float(0)
                .Float(1)
                .Float(140)
                .b),
      // Joining, server to client.
      Whole("TransferInfo",
            TransferInfo{msg::TextList::Of<&Pack::key>(std::span(packs)), hash, 8080, true, false},
            B(ClPacket::TransferInfo)
                .Int(2)
                .Str("k1")
                .Str("k22")
                .Str(hash)
                .Int(8080)
                .Byte(1)
                .Byte(0)
                .b),
      Whole("JobData", JobData{jobs}, B(ClPacket::JobData).Str(jobs).b),
      Whole("LoadingMenu", LoadingMenu{70000}, B(ClPacket::LoadingMenu).Int(70000).b),
      Whole("AssetData", AssetData{chunk}, B(ClPacket::AssetData).Array(chunk).b),
      Whole("MapData", MapData{chunk}, B(ClPacket::MapData).Array(chunk).b),
      Whole("FinishedData", FinishedData{}, B(ClPacket::FinishedData).b),
      Whole("RegisterMenu", RegisterMenu{skins},
            B(ClPacket::RegisterMenu).Int(2).Str("CitizenM").Str("CitizenF").b),
      Whole("RegisterFail", RegisterFail{fail}, B(ClPacket::RegisterFail).Str(fail).b),
      // Joining, client to server.
      Whole("Ready", msg::sv::Ready{11}, B(SvPacket::Ready).Byte(11).b),
      Whole("Cache", msg::sv::Cache{flags, true}, B(SvPacket::Cache).Array({1, 0, 1}).Byte(1).b),
      Whole("ResetPacketCounter", msg::sv::ResetPacketCounter{}, B(SvPacket::ResetPacketCounter).b),
      Whole("Register", msg::sv::Register{"ann", 1234, 1, wearables, 0, "dev", ""},
            B(SvPacket::Register)
                .Str("ann")
                .Int(1234)
                .Byte(1)
                .Array({0, 2})
                .Byte(0)
                .Str("dev")
                .Str("")
                .b),
      Whole("Login", msg::sv::Login{"ann", 1234, 3, "dev", "https://p.test"},
            B(SvPacket::Login).Str("ann").Int(1234).Byte(3).Str("dev").Str("https://p.test").b),
      Whole("Loaded", msg::sv::Loaded{}, B(SvPacket::Loaded).b),
      // The client's streams and voice.
      Whole("VoiceChat up", msg::sv::VoiceChat{chunk}, B(SvPacket::VoiceChat).Array(chunk).b),
      Whole("UpdateInput", msg::sv::UpdateInput{1, 0, -0.5f, 3},
            B(SvPacket::UpdateInput).Float(1).Float(0).Float(-0.5f).Byte(3).b),
      Whole("CheckBallistic", msg::sv::CheckBallistic{42, 7, 9},
            B(SvPacket::CheckBallistic).Int(42).Byte(7).Byte(9).b),
      // Guns, explosives and furniture.
      Whole("Reload (to client)", msg::cl::Reload{42}, B(ClPacket::Reload).Int(42).b),
      Whole("Load", msg::cl::Load{6}, B(ClPacket::Load).Int(6).b),
      Whole("Disarm (to client)", msg::cl::Disarm{42}, B(ClPacket::Disarm).Int(42).b),
      Whole("Reload", msg::sv::Reload{}, B(SvPacket::Reload).b),
      Whole("Disarm", msg::sv::Disarm{42}, B(SvPacket::Disarm).Int(42).b),
      Whole("SellFurniture", msg::sv::SellFurniture{42}, B(SvPacket::SellFurniture).Int(42).b),
      Whole("BuyFurniture", msg::sv::BuyFurniture{-7}, B(SvPacket::BuyFurniture).Int(-7).b),
      Whole("VoiceChat", VoiceChat{42, chunk}, B(ClPacket::VoiceChat).Int(42).Array(chunk).b),
      Whole("VoiceCall", VoiceCall{chunk}, B(ClPacket::VoiceCall).Array(chunk).b),
  };
  // EXPECT rather than ASSERT, so one wrong definition does not hide the rows behind it.
  for (const Case& c : cases) {
    const Bytes encoded = c.encode();
    EXPECT_EQ(encoded, c.expected) << c.name;
    // Fed with the bytes from the table, not with the ones just encoded. Decoding is thus checked
    // on its own: an encoder and a decoder that share the same mistake cannot agree their way past
    // it.
    EXPECT_EQ(c.again(c.expected), c.expected) << c.name;
  }
}

// The messages only plugins send, the few the entities send from their
// core, and the two to the master server.
TEST(MessageDefinitions, PluginAndMasterMessagesRoundTripTheirExactBytes) {
  using namespace msg::cl;
  const Bytes wearables = {3, 1, 4};
  // JSON is plain text to the message: the quotes and braces go out unchanged. The string is
  // borrowed by the master Info row and so has to outlive the loop.
  const std::string info = "{\"Name\":\"Q\"}";
  // The two master rows begin with B().Byte(0) and B().Byte(1), as B has no constructor for their
  // ids. The player count 70000 does not fit in 16 bits, which pins that field to a full 32-bit
  // int.
  const Case cases[] = {
      Whole("RepositionSelf", RepositionSelf{kP, kQ},
            B(ClPacket::RepositionSelf).Vec(kP).Rot(kQ).b),
      Whole("Spawn", Spawn{42, kP, kQ, 3}, B(ClPacket::Spawn).Int(42).Vec(kP).Rot(kQ).Int(3).b),
      Whole("Force", Force{kP}, B(ClPacket::Force).Vec(kP).b),
      Whole("Mount", Mount{42, 43, 2, 30}, B(ClPacket::Mount).Int(42).Int(43).Byte(2).Int(30).b),
      Whole("Dismount", Dismount{42}, B(ClPacket::Dismount).Int(42).b),
      Whole("HandsUp", HandsUp{}, B(ClPacket::HandsUp).b),
      Whole("AddCrime", AddCrime{5, 42}, B(ClPacket::AddCrime).Byte(5).Int(42).b),
      Whole("AddInjury", AddInjury{1, 2, 30}, B(ClPacket::AddInjury).Byte(1).Byte(2).Byte(30).b),
      Whole("SerializedWearables", SerializedWearables{wearables},
            B(ClPacket::SerializedWearables).Array(wearables).b),
      Whole("SellApartment", SellApartment{42}, B(ClPacket::SellApartment).Int(42).b),
      Whole("UpdateAmmo", UpdateAmmo{-1, 17}, B(ClPacket::UpdateAmmo).Int(-1).Int(17).b),
      Whole("SetColor", SetColor{42, Color{1, 0.5f, 0, 1}},
            B(ClPacket::SetColor).Int(42).Col({1, 0.5f, 0, 1}).b),
      Whole("Point", Point{42, true}, B(ClPacket::Point).Int(42).Bool(true).b),
      Whole("Alert", Alert{42}, B(ClPacket::Alert).Int(42).b),
      Whole("master Info", msg::master::Info{info}, B().Byte(0).Str(info).b),
      Whole("master PlayerCount", msg::master::PlayerCount{70000}, B().Byte(1).Int(70000).b),
  };
  // The same two checks as for the table above: encoding against the written bytes, then decoding
  // those bytes and encoding them again.
  for (const Case& c : cases) {
    EXPECT_EQ(c.encode(), c.expected) << c.name;
    EXPECT_EQ(c.again(c.expected), c.expected) << c.name;
  }
}

// A message filled by a caller borrows its text, but one that was decoded has to hold its own, as
// the bytes it came from may be gone. Each block here ends the life of a source before the values
// are looked at.
TEST(MessageDefinitions, DecodedFieldsOwnTheirValues) {
  // Declared outside the block, since the encoded bytes have to remain when the strings they were
  // made from are destroyed.
  Bytes bytes;
  {
    std::string username = "ann", device = "dev";
    // The message borrows username and device, and EncodeAll copies their characters into bytes
    // before the block ends.
    bytes = EncodeAll(msg::sv::Login{username, 77, 2, device, "u"});
  }
  // Also outside its block, so that it outlives the decoded message assigned to it.
  msg::sv::Login copy;
  {
    const msg::sv::Login login = msg::Decode<msg::sv::Login>(bytes);
    copy = login;  // the copy points at its own text
  }
  // login is destroyed by now. A copy that had kept login's view instead of pointing at its own
  // text would dangle here.
  EXPECT_EQ(copy.username.view(), "ann");
  EXPECT_EQ(copy.passwordHash, 77);
  EXPECT_EQ(copy.languageIndex, 2);
  EXPECT_EQ(copy.deviceID.view(), "dev");
  EXPECT_EQ(copy.profileURL.view(), "u");

  // The bytes are a temporary that dies at the end of this statement, so the list has to keep the
  // strings themselves.
  msg::cl::RegisterMenu menu =
      msg::Decode<msg::cl::RegisterMenu>(B(ClPacket::RegisterMenu).Int(2).Str("a").Str("bc").b);
  const msg::cl::RegisterMenu kept = menu;
  // Clearing the source after the copy shows that the two share no storage: kept must still have
  // both strings.
  menu = {};
  // ASSERT, because the next line indexes element 1 and must not run on a shorter list.
  ASSERT_EQ(kept.skins.size(), 2u);
  EXPECT_EQ(kept.skins[1], "bc");
}

// Each row breaks one rule of the format. The "wrong id" bytes have the right length for
// DestroyEntity, so just the id can refuse them. The cut Relocate carries 8 of the 32 bytes its
// fields need. The text announces 9 bytes with one behind it, and the list announces 1000000
// strings with no bytes left.
TEST(MessageDefinitions, ShortOrWrongBytesFailToDecode) {
  engine::LogCapture log;
  // The decoding is kept as a function so that it runs inside EXPECT_THROW. Decoding while the
  // table is being built would throw outside of it and end the test.
  struct Bad {
    const char* name;
    std::function<void()> decode;
  } cases[] = {
      {"wrong id", [] { msg::Decode<msg::cl::DestroyEntity>(B(ClPacket::VideoStop).Int(1).b); }},
      {"no id", [] { msg::Decode<msg::cl::FinishedData>(Bytes{}); }},
      {"field cut short",
       [] { msg::Decode<msg::cl::Relocate>(B(ClPacket::Relocate).Int(1).Float(0).b); }},
      {"text longer than the message",
       [] { msg::Decode<msg::cl::JobData>(B(ClPacket::JobData).Byte(9).Byte('x').b); }},
      {"more strings than bytes",
       [] { msg::Decode<msg::cl::RegisterMenu>(B(ClPacket::RegisterMenu).Int(1000000).b); }},
      {"negative string count",
       [] { msg::Decode<msg::cl::RegisterMenu>(B(ClPacket::RegisterMenu).Int(-1).b); }},
      {"sized array of a bad count",
       [] { msg::Decode<msg::cl::Shopping>(B(ClPacket::Shopping).Int(1).Int(-5).b); }},
  };
  // ReadError and no other exception type, because callers catch that one: a row with an unread
  // handler takes a ReadError.
  for (const Bad& c : cases) EXPECT_THROW(c.decode(), ReadError) << c.name;
}

// A byte array of a bad count reads as invalid and empty, and the fields
// behind its count are still read (the handshake decides on it).
TEST(MessageDefinitions, ABadByteArrayCountReadsAsInvalid) {
  engine::LogCapture log;
  // The count -1 takes its four bytes and no content, which leaves the reader on the byte 1 that
  // belongs to cachedMap. Unlike the count -5 in Shopping above, this one does not throw.
  const auto cache = msg::Decode<msg::sv::Cache>(B(SvPacket::Cache).Int(-1).Byte(1).b);
  // The span is empty for a bad count and for a true count of 0 alike, so valid() is what tells
  // the two apart.
  EXPECT_FALSE(cache.cachedAssets.valid());
  EXPECT_TRUE(cache.cachedAssets.span().empty());
  EXPECT_TRUE(cache.cachedMap);
  // The counterpart: a count of 0 is a proper empty array and stays valid.
  EXPECT_TRUE(
      msg::Decode<msg::sv::Cache>(B(SvPacket::Cache).Int(0).Byte(0).b).cachedAssets.valid());
}

// Writing a message copies the caller's text and bytes straight into the
// writer: nothing of a definition allocates.
TEST(MessageDefinitions, WritingBorrowsTextAndBytes) {
  // Long enough that the characters cannot sit inside the std::string object of common libraries.
  // The round brackets matter here and for chunk: they mean 300 times 'u' and 2000 times 3, not a
  // list of two elements.
  const std::string url(300, 'u');
  const Bytes chunk(2000, 3);
  msg::cl::VideoPlay play{1, url, 0};
  msg::cl::MapData map{chunk};
  // Compares addresses, not contents. A field that had copied the text would hold equal characters
  // and still fail here.
  EXPECT_EQ(play.url.view().data(), url.data());
  EXPECT_EQ(map.chunk.span().data(), chunk.data());
  // Copying a borrowing message copies the borrow: both point at url, so url has to outlive the
  // copy as well. A decoded message differs, its copy has text of its own.
  const msg::cl::VideoPlay copy = play;
  EXPECT_EQ(copy.url.view().data(), url.data());
  // As with WriteObject, a null text is refused, not sent empty.
  const char* none = nullptr;
  // Refused when the Text is made, before any writer is involved, so no half-written message is
  // left behind.
  EXPECT_THROW(msg::Text{none}, WriteError);
}

// Records of three layouts: one whose memory is its wire bytes, one with a
// bool (any non-zero byte reads as true), one with padding between its
// members, and one with a text.
struct Flag {
  // On the wire 4 + 1 bytes. The byte for the bool has to be turned into true or false one by one,
  // as copying a 7 straight into a bool would not give a valid value.
  std::int32_t id = 0;
  bool on = false;
  template <class V>
  void Fields(V& v) {
    // The order of the arguments is the wire order. Reading and writing go through this one list,
    // so the two cannot drift apart.
    v(id, on);
  }
};
// Five bytes on the wire, but more in memory where an int32 must be aligned to 4. A plain memory
// copy would send the padding between the members.
struct Padded {
  std::uint8_t kind = 0;
  std::int32_t value = 0;
  template <class V>
  void Fields(V& v) {
    v(kind, value);
  }
};
// Has no padding, and its 8 bytes in memory are as many as on the wire. Just the order differs, so
// a test that compared sizes alone would wrongly copy it whole.
struct Swapped {
  float a = 0;
  std::int32_t b = 0;
  template <class V>
  void Fields(V& v) {
    // Names b before a, the reverse of the declaration; the wire follows this line.
    v(b, a);
  }
};
// The text makes the length vary from record to record, so a run of these has no fixed size to
// check or copy in one go.
struct Named {
  std::int32_t id = 0;
  msg::Text name;
  template <class V>
  void Fields(V& v) {
    v(id, name);
  }
};

// A run written at once is the bytes of each record written alone, and
// reads back into the same records, at once or one by one.
template <class R>
void ExpectRunBytes(const char* name, const std::vector<R>& records, const Bytes& expected,
                    bool copiedWhole) {
  // Adds the layout's name to failures below, since all layouts pass through the same lines.
  SCOPED_TRACE(name);
  // Pins which path a layout takes. The bytes come out equal on both, so a layout that silently
  // changed path would otherwise go unnoticed.
  EXPECT_EQ(msg::CopiedWhole<R>(), copiedWhole);
  // Two writers, so the run and the single records both start from an empty buffer and can be held
  // against the same bytes.
  Out run, each;
  msg::AppendRun(run.w, std::span<const R>(records));
  for (const R& r : records) msg::Append(each.w, r);
  EXPECT_EQ(run.Taken(), expected);
  EXPECT_EQ(each.Taken(), expected);
  // Sized up front: ReadRun fills the span it is given and takes the number of records from it, as
  // the wire carries no count.
  std::vector<R> back(records.size());
  MyReader r = msg::Open(expected);
  msg::ReadRun(r, std::span<R>(back));
  EXPECT_EQ(r.Remaining(), 0);
  // What was read is what was written: the same bytes once more.
  auto again = [](const std::vector<R>& read) {
    // Records are compared through their bytes, which spares each layout an equality operator.
    Out o;
    for (const R& r : read) msg::Append(o.w, r);
    return o.Taken();
  };
  EXPECT_EQ(again(back), expected);
  MyReader one = msg::Open(expected);
  // Each record is reset first, so values left over from ReadRun cannot pass for ones read here.
  // The comma keeps both steps in the loop's single statement.
  for (R& record : back) record = R{}, msg::Read(one, record);
  EXPECT_EQ(one.Remaining(), 0);
  EXPECT_EQ(again(back), expected);
}

// The expected bytes start with B() and have no id, because AppendRun writes records alone.
TEST(MessageDefinitions, ARunOfRecordsIsTheBytesOfEachRecord) {
  // Each pose is 4 + 12 + 16 = 32 bytes, with no gaps and in declared order, so the run of two is
  // one copy of 64 bytes.
  ExpectRunBytes<msg::cl::PoseRecord>(
      "pose", {{5, kP, kQ}, {-6, Vector3{}, Quaternion::Identity()}},
      B().Int(5).Vec(kP).Rot(kQ).Int(-6).Vec({}).Rot(Quaternion::Identity()).b, true);
  // Ten bytes for two records, 1 and 0 for the bools.
  ExpectRunBytes<Flag>("bool", {{1, true}, {2, false}}, B().Int(1).Byte(1).Int(2).Byte(0).b, false);
  // An int follows directly on the one-byte kind, which shows that no padding reaches the wire: 10
  // bytes for two records.
  ExpectRunBytes<Padded>("padding", {{7, -1}, {255, 9}}, B().Byte(7).Int(-1).Byte(255).Int(9).b,
                         false);
  // 3 comes out before 2.5f although a is the first member.
  ExpectRunBytes<Swapped>("order", {{2.5f, 3}}, B().Int(3).Float(2.5f).b, false);
  ExpectRunBytes<Named>("text", {{1, "ab"}, {2, ""}}, B().Int(1).Str("ab").Int(2).Str("").b, false);
  // Every message of fixed fields copied whole keeps its exact bytes too.
  EXPECT_TRUE(msg::CopiedWhole<msg::cl::Restore>());
  // The id byte still goes in front of the fields that are copied as one block: 1 + 36 bytes.
  EXPECT_EQ(EncodeAll(msg::cl::Restore{3, kP, kQ, 2}),
            B(ClPacket::Restore).Int(3).Vec(kP).Rot(kQ).Int(2).b);
}

// The bounds are checked per record or per run, never given up: bytes
// that end inside a record refuse it whole, and a run that does not fit
// is not written at all.
TEST(MessageDefinitions, ARecordOrRunThatDoesNotFitIsRefusedWhole) {
  // Two poses of 32 bytes each, 64 in all; the refusals below are worked out from that size.
  const Bytes two = B().Int(5).Vec(kP).Rot(kQ).Int(6).Vec(kP).Rot(kQ).b;
  // One byte short of a whole pose, so the end falls inside the last float of the rotation while
  // the id and position are all there.
  const Bytes short1 = Bytes(two.begin(), two.begin() + 31);
  // The 9 marks the record as untouched; the bytes would put a 5 there.
  msg::cl::PoseRecord pose{9, {}, {}};
  MyReader r = msg::Open(short1);
  EXPECT_THROW(msg::Read(r, pose), ReadError);
  EXPECT_EQ(pose.entityID, 9);
  // The reader has not moved either, so the size is checked before the first field is taken, and
  // the caller can go on from where it stood.
  EXPECT_EQ(r.Position(), 0);

  // Three records ask for 96 bytes where 64 are there. The first two would fit, yet none of them
  // may be filled.
  std::vector<msg::cl::PoseRecord> three(3, msg::cl::PoseRecord{9, {}, {}});
  MyReader run = msg::Open(two);
  EXPECT_THROW(msg::ReadRun(run, std::span<msg::cl::PoseRecord>(three)), ReadError);
  EXPECT_EQ(run.Position(), 0);
  for (const auto& p : three) EXPECT_EQ(p.entityID, 9);
  // What was received is still read, a record at a time.
  msg::ReadRun(run, std::span<msg::cl::PoseRecord>(three).first(2));
  // The same reader goes on after the refusal: asked for two records it gives 5 and 6 and ends
  // exactly at the last byte.
  EXPECT_EQ(three[1].entityID, 6);
  EXPECT_EQ(run.Remaining(), 0);

  Flag flag;
  // A Flag needs 5 bytes. The first array has them, with 7 as its bool; the second stops after the
  // id.
  const Bytes seven = B().Int(4).Byte(7).b, cut = B().Int(8).b;
  MyReader sevenReader = msg::Open(seven);
  msg::Read(sevenReader, flag);
  // Any non-zero byte counts as true, not just 1.
  EXPECT_TRUE(flag.on);
  MyReader cutReader = msg::Open(cut);
  EXPECT_THROW(msg::Read(cutReader, flag), ReadError);
  // The id 8 was there to be read, but the record keeps its 4: a layout read field by field is
  // refused whole as well.
  EXPECT_EQ(flag.id, 4);

  // 95 bytes. After the one byte written next, 94 remain: enough for two poses (64) but not for
  // three (96).
  std::uint8_t small[64 + 31];
  MyWriter w{std::span<std::uint8_t>(small)};
  // Moves the start off 0, so the position checked after the refusal shows that earlier output is
  // kept and nothing was added to it.
  w.WriteByte(1);
  // Two of the three records would have fitted. The run is measured as a whole first, so a
  // receiver cannot get a part of it.
  EXPECT_THROW(msg::AppendRun(w, std::span<const msg::cl::PoseRecord>(three)), WriteError);
  EXPECT_EQ(w.Position(), 1);
  msg::AppendRun(w, std::span<const msg::cl::PoseRecord>(three).first(2));
  // 1 + 2 * 32: the writer is still usable after the refusal and carries on right behind the first
  // byte.
  EXPECT_EQ(w.Position(), 65);
}

}  // namespace
}  // namespace qw
