/*
 * Checks how data gets into and out of the engine: JSON text and files, MD5 digests, stored
 * preferences, and records turned into JSON and back. The record types list their fields in a
 * VisitFields template, which ToJson and FromJson both use, so one list serves both directions.
 * Tests that touch the disk work in their own TempDir. Much of the checking concerns input that
 * must be refused, or read as a default, instead of being silently bent to fit.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/io/Files.h"
#include "engine/io/Json.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/ClassRegistry.h"
#include "engine/reflect/Fields.h"
#include "tests/support/TempDir.h"

namespace qw::engine {
namespace {

using test::TempDir;

TEST(Json, BrokenFileReportsPathAndLine) {
  TempDir dir;
  fs::path file = dir.path / "settings.json";
  WriteFileAtomic(file, "{\n  \"name\": \"x\",\n  \"port\": ,\n}\n");
  try {
    ReadJsonFile(file);
    FAIL() << "no error";
  } catch (const JsonError& e) {
    EXPECT_EQ(e.source(), file.string());
    EXPECT_EQ(e.line(), 3);
    EXPECT_NE(std::string(e.what()).find(file.string() + ":3:"), std::string::npos) << e.what();
  }
  // A file that cannot be read raises the same type as one that cannot be parsed, so callers need
  // one handler.
  EXPECT_THROW(ReadJsonFile(dir.path / "missing.json"), JsonError);
}

TEST(Json, NestingTooDeepToCopyIsRefusedWithItsLine) {
  const std::string deep = "{\"a\":\n" + std::string(100000, '[') + std::string(100000, ']') + "}";
  try {
    ParseJson(deep, "deep.json");
    FAIL() << "no error";
  } catch (const JsonError& e) {
    EXPECT_EQ(e.line(), 2);
  }
  // Brackets in texts are not nesting; moderate depth parses and copies.
  Json text = ParseJson("[\"" + std::string(100000, '[') + "\\\"{\"]", "t");
  // 100000 brackets plus the escaped quote, which counts as one character, plus the brace.
  EXPECT_EQ(text[0].get<std::string>().size(), 100002u);
  Json nested = ParseJson(std::string(500, '[') + std::string(500, ']'), "t");
  Json copy = nested;
  EXPECT_EQ(copy.dump().size(), 1000u);
  // A caller may set a tighter limit.
  EXPECT_EQ(JsonTooDeepAt(R"(["[[",[[]]])", 2), 7u);
  // The brackets at offsets 0, 6 and 7 open levels 1, 2 and 3; those at 2 and 3 are inside a
  // string. A limit of 2 is therefore passed at offset 7, and a limit of 3 not at all.
  EXPECT_FALSE(JsonTooDeepAt(R"(["[[",[[]]])", 3));
  EXPECT_THROW(ParseJson("[[[]]]", "t", 2), JsonError);
}

// Digests are 32 lowercase hex digits. Empty input still hashes one block, made of padding and
// length alone.
TEST(Md5, KnownDigests) {
  EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5Hex("The quick brown fox jumps over the lazy dog"),
            "9e107d9d372bb6826bd81d3542a419d6");
}

TEST(Prefs, RoundTripDefaultsAndProtectedSecrets) {
  TempDir dir;
  {
    // The inner scope destroys this object, so the values checked below can only come from the two
    // files.
    Prefs p(dir.path / "prefs.json", dir.path / "credentials.json");
    EXPECT_EQ(p.GetInt("FrameRate", 60), 60);
    EXPECT_EQ(p.GetString("Name", "Player"), "Player");
    // Asking with a default does not store that default.
    EXPECT_FALSE(p.HasKey("Name"));
    p.SetInt("FrameRate", 144);
    p.SetFloat("Sensitivity", 1.5f);
    p.SetFloat("Whole", 2.0f);
    p.SetString("Name", "Ann");
    p.SetSecret("Credential", "s3cret");
    ASSERT_TRUE(p.Save());
  }
  Prefs p(dir.path / "prefs.json", dir.path / "credentials.json");
  EXPECT_EQ(p.GetInt("FrameRate"), 144);
  EXPECT_FLOAT_EQ(p.GetFloat("Sensitivity"), 1.5f);
  EXPECT_FLOAT_EQ(p.GetFloat("Whole"), 2.0f);
  EXPECT_EQ(p.GetString("Name"), "Ann");
  EXPECT_EQ(p.GetInt("Name", 7), 7);  // wrong type reads as the default
  EXPECT_EQ(p.GetSecret("Credential"), "s3cret");
  // The secret belongs in the credentials file; its plain text must not turn up in the ordinary
  // one.
  EXPECT_EQ(ReadFile(dir.path / "prefs.json")->find("s3cret"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat((dir.path / "credentials.json").c_str(), &st), 0);
  // The mask drops the file type bits. What remains must be read and write for the owner and
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A number an int cannot hold reads as the default; a fraction is cut off.
  ASSERT_TRUE(WriteFileAtomic(dir.path / "prefs.json",
                              R"({"Huge": 1e30, "Wide": 10000000000, "Half": -2.5})"));
  p.Load();
  EXPECT_EQ(p.GetInt("Huge", 7), 7);
  EXPECT_EQ(p.GetInt("Wide", 7), 7);
  // Cut towards zero: rounding down would give -3. Wide is above 2147483647, the largest 32-bit
  // int, so it read as the default.
  EXPECT_EQ(p.GetInt("Half", 7), -2);
}

// The virtual destructor lets the registry test hold a derived record through a base pointer and
// use dynamic_cast on it.
struct BaseRecord {
  int id = 0;
  std::string name;
  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("name", name);
  }
  virtual ~BaseRecord() = default;
};
struct PropRecord : BaseRecord {
  Vector3 position;
  std::vector<int> items;
  bool open = false;
  template <class V>
  void VisitFields(V& v) {
    // A member template cannot be virtual, and this one hides the base's, so the base fields are
    // visited by an explicit call. Calling it first puts id and name first in the JSON.
    BaseRecord::VisitFields(v);
    v("position", position);
    v("items", items);
    v("open", open);
  }
};

TEST(Reflection, FieldsListedOnceBaseFirst) {
  PropRecord r;
  r.id = 3;
  r.name = "crate";
  r.position = {1, 2, 3};
  r.items = {5, 6};
  r.open = true;
  Json j = ToJson(r);
  EXPECT_EQ(
      j.dump(),
      R"({"id":3,"name":"crate","position":{"x":1.0,"y":2.0,"z":3.0},"items":[5,6],"open":true})");
  PropRecord back;
  FromJson(j, back);
  EXPECT_EQ(back.name, "crate");
  EXPECT_EQ(back.position, (Vector3{1, 2, 3}));
  EXPECT_EQ(back.items, (std::vector<int>{5, 6}));
  PropRecord partial;
  FromJson(ParseJson(R"({"name":"x"})", "t"), partial);
  // A key absent from the JSON is no error; its field keeps the value it had.
  EXPECT_EQ(partial.id, 0);
  EXPECT_THROW(FromJson(ParseJson(R"({"id":"seven"})", "t"), partial), FieldError);
}

struct SmallRecord {
  uint8_t count = 0;
  int id = 0;
  float scale = 1;
  Vector3 at;
  template <class V>
  void VisitFields(V& v) {
    v("count", count);
    v("id", id);
    v("scale", scale);
    v("at", at);
  }
};

TEST(Reflection, NumbersThatDoNotFitTheFieldAreRefused) {
  SmallRecord r;
  // Each text breaks one rule: 300 and -1 lie outside 0 to 255, 4294967296 is 2^32 and would wrap
  // to 0 in 32 bits, 1e39 is above the largest float (about 3.4e38), and a vector must be an
  // object holding numbers.
  for (const char* text :
       {R"({"count":300})", R"({"count":-1})", R"({"id":1e30})", R"({"id":4294967296})",
        R"({"scale":1e39})", R"({"at":{"y":-1e39}})", R"({"at":{"x":"1"}})", R"({"at":[1,2,3]})"})
    EXPECT_THROW(FromJson(ParseJson(text, "t"), r), FieldError) << text;
  // Values just inside the limits are taken, and a fraction is cut off. Only z is given, so x and
  // y also show that the refused texts left nothing behind.
  FromJson(ParseJson(R"({"count":255,"id":-7.9,"scale":3e38,"at":{"z":2}})", "t"), r);
  EXPECT_EQ(r.count, 255);
  EXPECT_EQ(r.id, -7);
  EXPECT_FLOAT_EQ(r.scale, 3e38f);
  EXPECT_EQ(r.at, (Vector3{0, 0, 2}));
}

TEST(Reflection, ClassRegistryBuildsByNameAndKnowsBases) {
  ClassRegistry<BaseRecord> reg;
  EXPECT_TRUE(reg.Register<BaseRecord>("Base", ""));
  EXPECT_TRUE(reg.Register<PropRecord>("Prop", "Base"));
  // A name already taken is refused and reported by the return value.
  EXPECT_FALSE(reg.Register<PropRecord>("Prop", "Base"));
  auto made = reg.Create("Prop");
  ASSERT_TRUE(made);
  EXPECT_NE(dynamic_cast<PropRecord*>(made.get()), nullptr);
  EXPECT_TRUE(reg.IsA("Prop", "Base"));
  EXPECT_FALSE(reg.IsA("Base", "Prop"));
  // An unknown name gives null instead of throwing, so callers must check the result.
  EXPECT_EQ(reg.Create("Missing"), nullptr);
}

}  // namespace
}  // namespace qw::engine
