/*
 * Pins the text and JSON forms of the server and player records: address parsing, member names and
 * their order, defaults, and refusal of malformed input. The two JSON records treat bad input
 * differently from the address: ServerData and PlayerRecord throw, while ServerAddress::Parse
 * returns an empty address. FullRecord supplies a record with its members filled in for the round
 * trip, so a member lost on the way shows up as a difference.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "foundation/PlayerRecord.h"
#include "foundation/ServerAddress.h"
#include "foundation/ServerData.h"

namespace qw {
namespace {

TEST(ServerAddress, ParsesIpColonPort) {
  struct Case {
    const char* text;
    const char* ip;
    std::uint16_t port;
  };
  // A refused text yields an empty ip and port 0, so "h:0" is told from a failure by its ip alone.
  // Spaces around the port are accepted, yet a leading space stays in the ip. In "a:1:2" the part
  // after the second colon is ignored. Port 65535 is the largest that fits 16 bits, and 65536 is
  // refused rather than wrapped to 0.
  const Case cases[] = {
      {"10.0.0.1:5557", "10.0.0.1", 5557},
      {" 10.0.0.1: 5557 ", " 10.0.0.1", 5557},
      {"host:+80", "host", 80},
      {"a:1:2", "a", 1},
      {"h:0", "h", 0},
      {"h:65535", "h", 65535},
      {":1", "", 1},
      {"10.0.0.1", "", 0},
      {"10.0.0.1:", "", 0},
      {"10.0.0.1:70000", "", 0},
      {"10.0.0.1:65536", "", 0},
      {"10.0.0.1:abc", "", 0},
      {"10.0.0.1:-1", "", 0},
      {"10.0.0.1:1 2", "", 0},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    ServerAddress a = ServerAddress::Parse(c.text);
    EXPECT_EQ(a.ip, c.ip) << c.text;
    EXPECT_EQ(a.port, c.port) << c.text;
  }
}

TEST(ServerAddress, EqualityTextAndHash) {
  ServerAddress a("host", 1);
  EXPECT_EQ(a, ServerAddress("host", 1));
  EXPECT_NE(a, ServerAddress("Host", 1));
  EXPECT_NE(a, ServerAddress("host", 2));
  EXPECT_EQ(a.ToString(), "host:1");
  // Three addresses go in and two remain, which needs equal addresses to hash alike as well as
  // compare equal.
  std::unordered_set<ServerAddress> favourites = {a, ServerAddress("host", 1),
                                                  ServerAddress("host", 2)};
  EXPECT_EQ(favourites.size(), 2u);

  ServerData d;
  d.IP = "1.2.3.4";
  d.Port = 5557;
  EXPECT_EQ(ServerAddress(d), ServerAddress("1.2.3.4", 5557));
}

ServerData FullRecord() {
  ServerData d;
  d.Name = "&aQuen &fserver";
  d.Version = "1.0";
  d.IP = "1.2.3.4";
  d.Port = 5557;
  d.Whitelist = true;
  d.Location = "EU";
  d.Validation = "ok";
  d.URL = "https://example.org";
  d.PlayerCount = 3;
  d.PlayerLimit = 100;
  d.Difficulty = 0.1f;
  // This size needs more than 32 bits, so the round trip would fail if the file size were narrowed
  // on the way.
  d.Map = FileDetails("Default", "0123456789abcdef0123456789abcdef", 123456789012);
  d.AssetBundles = {FileDetails("pack", "ffffffffffffffffffffffffffffffff", 7)};
  d.Plugins = {PluginDetails("Rules", "Baseline rules")};
  return d;
}

TEST(ServerData, JsonMembersInOrderAndRoundTrip) {
  ServerData d = FullRecord();
  engine::Json j = d.ToJson();
  std::vector<std::string> names;
  // Iteration follows the order kept by the JSON object. One that sorted its keys would put
  // AssetBundles first and fail here.
  for (auto it = j.begin(); it != j.end(); ++it) names.push_back(it.key());
  EXPECT_EQ(names,
            (std::vector<std::string>{"Name", "Version", "IP", "Port", "Whitelist", "Location",
                                      "Validation", "URL", "PlayerCount", "PlayerLimit",
                                      "Difficulty", "Map", "AssetBundles", "Plugins"}));
  std::string text = d.ToJsonText();
  // Widened to double, 0.1f would print as 0.10000000149011612. The comma in the searched text
  // makes sure the number ends after 0.1.
  EXPECT_NE(text.find("\"Difficulty\":0.1,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Map\":{\"Name\":\"Default\",\"Hash\":\"0123456789abcdef0123456789abcdef\","
                      "\"Filesize\":123456789012}"),
            std::string::npos)
      << text;
  EXPECT_EQ(ServerData::FromJsonText(text), d);

  // A new record writes every member, empty ones too.
  EXPECT_EQ(
      ServerData().ToJsonText(),
      "{\"Name\":\"\",\"Version\":\"\",\"IP\":\"\",\"Port\":0,\"Whitelist\":false,\"Location\":"
      "\"\","
      "\"Validation\":\"\",\"URL\":\"\",\"PlayerCount\":0,\"PlayerLimit\":0,\"Difficulty\":0.0,"
      "\"Map\":{\"Name\":\"\",\"Hash\":\"\",\"Filesize\":0},\"AssetBundles\":[],\"Plugins\":[]}");
}

TEST(ServerData, MissingOrNullMembersKeepDefaults) {
  // A null is treated like an absent member, for a string as well as for a list.
  ServerData d = ServerData::FromJsonText(R"({"Name":"A","Port":1,"IP":null,"AssetBundles":null})");
  EXPECT_EQ(d.Name, "A");
  EXPECT_EQ(d.Port, 1);
  EXPECT_EQ(d.IP, "");
  EXPECT_EQ(d.Map, FileDetails());
  EXPECT_TRUE(d.AssetBundles.empty());
  EXPECT_TRUE(d.Plugins.empty());

  // A nested object may be partial too: Name is taken and Filesize keeps its default.
  ServerData m = ServerData::FromJsonText(R"({"Map":{"Name":"M"}})");
  EXPECT_EQ(m.Map.Name, "M");
  EXPECT_EQ(m.Map.Filesize, 0);
}

TEST(ServerData, MalformedRecordsAreRefused) {
  // Wrong types, fractions and out-of-range numbers are refused rather than converted.
  // 2147483648.0 is 2^31, one past the 32-bit maximum, and 9223372036854775808.0 is 2^63. The
  // 64-bit maximum rounds to that same double, so a plain "greater than" test against it would let
  // the value through. 1e300 is a valid double but too large for a float.
  const char* bad[] = {
      R"({"Port":70000})",
      R"({"Port":-1})",
      R"({"Port":"5557"})",
      R"({"Name":5})",
      R"({"PlayerLimit":1.5})",
      R"({"Plugins":{}})",
      R"({"Map":[]})",
      R"({"Whitelist":1})",
      R"([1])",
      R"({"PlayerCount":99999999999})",
      // Just past what the member holds, written as a fraction-free double.
      R"({"PlayerCount":2147483648.0})",
      R"({"Map":{"Filesize":9223372036854775808.0}})",
      R"({"Difficulty":1e300})",
      "not json",
  };
  for (const char* text : bad)
    EXPECT_THROW(ServerData::FromJsonText(text), ServerDataError) << text;
}

TEST(PlayerRecord, JsonWithIsoTime) {
  PlayerRecord r;
  r.username = "ann";
  r.IP = "10.0.0.2";
  r.time = *engine::ParseDateTime("2026-12-27T11:54:22.123+00:00");
  engine::Json j = ToJsonArray({r});
  EXPECT_EQ(j.dump(),
            R"([{"username":"ann","IP":"10.0.0.2","time":"2026-12-27T11:54:22.123+00:00"}])");
  EXPECT_EQ(PlayerRecord::FromJson(j[0]), r);
  // Another offset names the same moment.
  EXPECT_EQ(engine::ParseDateTime("2026-12-27T12:54:22.123+01:00"), r.time);
  // There is no month 13, and the next text has a space for the T and lacks an offset. Both give
  // an empty result rather than an exception.
  EXPECT_FALSE(engine::ParseDateTime("2026-13-27T11:54:22+00:00"));
  EXPECT_FALSE(engine::ParseDateTime("2026-12-27 11:54:22"));
  // Inside a record an unreadable time does throw, so it cannot pass for a default one.
  EXPECT_THROW(PlayerRecord::FromJson(engine::Json::parse(R"({"time":"yesterday"})")),
               std::invalid_argument);
}

}  // namespace
}  // namespace qw
