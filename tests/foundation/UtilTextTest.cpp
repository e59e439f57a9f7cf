/*
 * Pins the text, number, time, hash and random helpers, together with the name conversions and
 * shared tables, mostly as input and expected-output pairs. Many cases cover input a user could
 * type: parsers give 0 for what they cannot read, and the cleaners shorten and replace instead of
 * failing. The random generator and the wall clock are shared by the process, so the tests seed
 * the one and put a real clock back into the other.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/core/Scene.h"
#include "engine/io/Clipboard.h"
#include "engine/log/Log.h"
#include "foundation/Util.h"
#include "foundation/UtilRandom.h"

namespace qw {
namespace {

struct TextCase {
  std::string in, out;
};

TEST(ColorCodes, BecomeColourTags) {
  // A known code closes the open colour and starts its own, while &f just closes. An unknown code
  // loses its ampersand but also ends the colour, as "&B" shows; codes are case-sensitive. "& "
  // vanishes whole and a trailing ampersand is dropped, yet a text that is one ampersand stays as
  // it is.
  for (const auto& c : std::vector<TextCase>{
           {"&4Hi &fthere", "<color=#aa0000>Hi </color>there"},
           {"a&&1b", "a<color=#0000aa>b</color>"},
           {"&Zx", "Zx"},
           {"& ", ""},
           {"x&", "x"},
           {"&eYellow&Bnot", "<color=#ffff55>Yellow</color>Bnot"},
           {"plain", "plain"},
           {"&", "&"},
           {"", ""},
           {"   ", "   "},
       })
    EXPECT_EQ(Util::ParseColorCodes(c.in), c.out) << "'" << c.in << "'";
}

TEST(CleanMessage, CutsReplacesThenTrims) {
  // The cut to 64 characters comes before the trim. The letters sit behind 64 spaces, so they are
  // cut off and nothing is left; trimming first would have kept them.
  EXPECT_EQ(Util::CleanMessage(std::string(64, ' ') + "ab"), "");
  // Both < and & become ^, which keeps a player's message from opening a tag or a colour code,
  // while > stays.
  EXPECT_EQ(Util::CleanMessage("  <b>hi</b> & bye "), "^b>hi^/b> ^ bye");
  std::string longLine(70, 'x');
  EXPECT_EQ(Util::CleanMessage(longLine), std::string(64, 'x'));
  // Characters, not bytes: 64 two-byte letters survive whole.
  std::string umlauts;
  for (int i = 0; i < 70; ++i) umlauts += "\xC3\xBC";
  // 64 characters of two bytes make 128 bytes. Cutting at 64 bytes would leave half the letters.
  EXPECT_EQ(Util::CleanMessage(umlauts).size(), 128u);
}

TEST(Credentials, CleaningAndValidity) {
  // Quotes, slash, < and & turn into spaces, and the ends are trimmed afterwards. Three of them in
  // a row leave three spaces inside.
  EXPECT_EQ(Util::CleanCredential(" \"bob\"/<x>&y "), "bob   x> y");
  // The cut comes first here too: 128 characters are kept, and trimming the two leading spaces
  // leaves 126.
  EXPECT_EQ(Util::CleanProfile("  " + std::string(130, 'p')), std::string(126, 'p'));
  EXPECT_EQ(Util::CleanProfile(" link "), "link");
  struct Case {
    std::string text;
    bool valid;
  };
  // Valid lengths run from 3 to 16, both included. Three spaces are long enough but still refused,
  // as they hold no visible character.
  for (const auto& c : std::vector<Case>{{"ab", false},
                                         {"abc", true},
                                         {std::string(16, 'a'), true},
                                         {std::string(17, 'a'), false},
                                         {"   ", false},
                                         {"", false},
                                         {"\xC3\xBC\xC3\xBC\xC3\xBC", true}})
    EXPECT_EQ(Util::ValidCredential(c.text), c.valid) << "'" << c.text << "'";
}

TEST(NumberTexts, ParseAnyStyleOrGiveZero) {
  struct Case {
    std::string text;
    int value;
  };
  // Brackets or a trailing minus make a number negative, and thousands commas, exponents and a
  // currency sign are accepted. A fraction must be zero, so "1.0" is 1 but "1.5" is 0. Values
  // outside the int range give 0 rather than the nearest limit, so a caller cannot tell them from
  // a real zero. The currency literal is split in two because a hex escape would otherwise swallow
  // the digits 12.
  for (const auto& c : std::vector<Case>{{"1,000", 1000},
                                         {"abc", 0},
                                         {"(5)", -5},
                                         {" 42 ", 42},
                                         {"-7", -7},
                                         {"7-", -7},
                                         {"+3", 3},
                                         {"1e3", 1000},
                                         {"1.0", 1},
                                         {"1.5", 0},
                                         {"\xC2\xA4"
                                          "12",
                                          12},
                                         {"2147483647", 2147483647},
                                         {"-2147483648", INT32_MIN},
                                         {"2147483648", 0},
                                         {"99999999999999999999", 0},
                                         {"", 0},
                                         {"(5", 0},
                                         {"5 5", 0},
                                         {",5", 0}})
    EXPECT_EQ(Util::TryParseInt(c.text), c.value) << "'" << c.text << "'";

  EXPECT_EQ(Util::TryParseByte("255"), 255);
  EXPECT_EQ(Util::TryParseByte("256"), 0);
  // A negative number gives 0, where a plain conversion would wrap to 255.
  EXPECT_EQ(Util::TryParseByte("-1"), 0);
  EXPECT_FLOAT_EQ(Util::TryParseFloat("1,234.5"), 1234.5f);
  EXPECT_FLOAT_EQ(Util::TryParseFloat(" -0.25e1 "), -2.5f);
  EXPECT_FLOAT_EQ(Util::TryParseFloat(".5"), 0.5f);
  EXPECT_EQ(Util::TryParseFloat("1e60"), 0);  // out of range
  // The words for special float values are not taken as numbers, so NaN cannot enter through typed
  // text.
  EXPECT_EQ(Util::TryParseFloat("NaN"), 0);
}

TEST(NumberTexts, ShortestCLocaleText) {
  EXPECT_EQ(Util::ToStringSafe(0.1f), "0.1");
  EXPECT_EQ(Util::ToStringSafe(-12), "-12");
  // uint8_t is a character type, and a stream would print it as a character instead of the digits.
  EXPECT_EQ(Util::ToStringSafe(static_cast<uint8_t>(200)), "200");
  // The shortest text still has enough digits to read back as the same float.
  EXPECT_FLOAT_EQ(Util::TryParseFloat(Util::ToStringSafe(3.14159f)), 3.14159f);
}

TEST(Percent, TiesGoToTheEvenInteger) {
  // 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true ties and go to 12 and 38.
  EXPECT_EQ(Util::ToPercent(0.125f), "12%");
  EXPECT_EQ(Util::ToPercent(0.375f), "38%");
  EXPECT_EQ(Util::ToPercent(1.0f), "100%");
  // A byte already holds whole percent, so 7 is 7%, while a float is a fraction and is multiplied
  // by 100.
  EXPECT_EQ(Util::ToPercent(static_cast<uint8_t>(7)), "7%");
  EXPECT_EQ(Util::ToPercentColored(-0.5f), "<color=#ff0000>-50%</color>");
  // Zero takes the green of positive values; red is for those below it.
  EXPECT_EQ(Util::ToPercentColored(0.0f), "<color=#00ff00>0%</color>");
  // Converting a float beyond the int range is undefined in C++, so the value is limited to the
  // largest int first.
  EXPECT_EQ(Util::ToPercent(1e30f), "2147483647%");
}

TEST(TimeTexts, SpansAndDates) {
  // 3725 = 3600 + 2 * 60 + 5. The hours part appears once a full hour is reached.
  EXPECT_EQ(Util::TimeStringFromSeconds(3725), "01:02:05");
  EXPECT_EQ(Util::TimeStringFromSeconds(3600), "01:00:00") << "an hour is not 00:00";
  EXPECT_EQ(Util::TimeStringFromSeconds(3599), "59:59");
  EXPECT_EQ(Util::TimeStringFromSeconds(90), "01:30");
  // Rounding happens before the split into minutes and seconds, so this carries over to 01:00
  // instead of showing 00:60.
  EXPECT_EQ(Util::TimeStringFromSeconds(59.9996), "01:00");
  EXPECT_EQ(Util::TimeStringFromSeconds(0), "00:00");
  // Both parts carry the sign: -65 splits into -1 minute and -5 seconds.
  EXPECT_EQ(Util::TimeStringFromSeconds(-65), "-01:-05");
  EXPECT_EQ(Util::TimeStringFromSeconds(std::nan("")), "00:00");

  using namespace std::chrono;
  Util::DateTime t = sys_days{year{2026} / 3 / 7} + hours{9} + minutes{5} + seconds{59};
  // Day comes before month, neither is padded, and the 59 seconds are dropped rather than rounded
  // up.
  EXPECT_EQ(Util::FormatTime(t), "7/3/26 09:05");
  auto wall = std::make_shared<engine::SimulatedWallClock>(t);
  engine::Time::Get().UseWallClock(wall);
  EXPECT_EQ(Util::FormattedTime(), "7/3/26 09:05");
  EXPECT_EQ(Util::CurrentTime(), t);
  // The clock belongs to the whole process, so a real one is put back for the tests that run
  // later.
  engine::Time::Get().UseWallClock(std::make_shared<engine::WallClock>());
}

TEST(StringHash, PinnedValues) {
  EXPECT_EQ(Util::GetPrefabIndex(""), 0);
  // The hash is a CRC-32 read as a signed int: 0xCBF43926 is 3421780262, and less 2^32 that is
  // -873187034.
  EXPECT_EQ(Util::GetPrefabIndex("123456789"), -873187034);
  // The same call must also work at compile time, which keeps the function usable in constants.
  static_assert(Util::GetPrefabIndex("123456789") == -873187034);
  // CRC-32 of the UTF-8 bytes, as zlib gives them.
  EXPECT_EQ(Util::Crc32(std::string_view("The quick brown fox jumps over the lazy dog")),
            0x414FA339u);
  // Bytes above 127 are negative where char is signed. Both functions have to treat them alike.
  EXPECT_EQ(static_cast<uint32_t>(Util::GetPrefabIndex("\xC3\xBC")), Util::Crc32("\xC3\xBC"));
  engine::Scene scene;
  // The overload for an object hashes its name, so it agrees with the text version.
  EXPECT_EQ(Util::GetPrefabIndex(*scene.CreateObject("123456789")), -873187034);
}

TEST(Checksum, Md5InLowerCaseHex) {
  const uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(Util::GetChecksum(abc), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Util::GetChecksum(std::string_view()), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Random, SeededDrawsRepeatAndStayInRange) {
  Util::SeedRandom(42);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(Util::RandomRange(0, 10));
  Util::SeedRandom(42);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Util::RandomRange(0, 10), first[i]);

  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    // "?p=" is appended even though the address already has a query. The prefix is 17 characters
    // long, which is where the number starts below.
    std::string url = Util::RandomURL("http://h/a?x=1");
    ASSERT_EQ(url.rfind("http://h/a?x=1?p=", 0), 0u);
    int p = std::stoi(url.substr(17));
    ASSERT_GE(p, 0);
    ASSERT_LE(p, 998);
    seen.insert(p);
    float f = Util::RandomValue();
    ASSERT_GE(f, 0);
    ASSERT_LT(f, 1);
  }
  // 2000 draws from 999 values should hit about 864 different ones, so 700 leaves room for chance
  // yet catches a generator that hardly varies.
  EXPECT_GT(seen.size(), 700u);
  // An empty range returns its lower bound. In the next line the upper bound is excluded, so
  // INT32_MIN is the one possible result.
  EXPECT_EQ(Util::RandomRange(5, 5), 5);
  EXPECT_EQ(Util::RandomRange(INT32_MIN, INT32_MIN + 1), INT32_MIN);
}

TEST(Random, GetRandomPicksAnElementOrTheDefault) {
  Util::SeedRandom(7);
  std::vector<int> empty;
  // An empty container yields a value-initialised element, so the caller needs no check but cannot
  // tell it from a stored 0.
  EXPECT_EQ(Util::GetRandom(empty), 0);
  std::map<std::string, int> none;
  EXPECT_EQ(Util::GetRandom(none).second, 0);
  std::map<std::string, int> pairs{{"a", 1}, {"b", 2}};
  std::set<std::string> keys;
  // Missing one of two keys in 50 draws is next to impossible, and the fixed seed makes the
  // outcome repeat.
  for (int i = 0; i < 50; ++i) {
    auto [key, value] = Util::GetRandom(pairs);
    EXPECT_EQ(pairs.at(key), value);
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), 2u);
  const std::array<int, 3> arr{4, 5, 6};
  int v = Util::GetRandom(arr);
  EXPECT_TRUE(v >= 4 && v <= 6);
}

TEST(TypeNames, PropertyAndEntityScriptNames) {
  // Conversion swaps the Entities part for Properties and appends the suffix. The next check
  // undoes both.
  EXPECT_EQ(Util::PropertyScriptFromEntity("Quenwick.Entities.ShGun"),
            "Quenwick.Properties.ShGunProperties");
  EXPECT_EQ(Util::SerializedScriptFromProperty("Quenwick.Properties.ShGunProperties"),
            "Quenwick.Entities.ShGun");
  EXPECT_EQ(Util::EntityScriptFromReference("SvReference"), "Quenwick.Entities.SvEntity");
  // The function is a template over the registry and needs just a Find that returns a pointer to
  // the name, or null when it is unknown.
  struct Registry {
    std::set<std::string> names;
    const std::string* Find(const std::string& n) const {
      auto it = names.find(n);
      return it == names.end() ? nullptr : &*it;
    }
  } registry{{"Quenwick.Properties.ShDoorProperties"}};
  EXPECT_EQ(Util::PropertyTypeFromEntityName("ShDoor", registry),
            "Quenwick.Properties.ShDoorProperties");
  EXPECT_FALSE(Util::PropertyTypeFromEntityName("ShNothing", registry).has_value());
}

TEST(TypeNames, EntityListSkipsUnknownNamesWithAWarning) {
  engine::LogCapture log;
  std::map<std::string, int> templates{{"Cop", 1}, {"Thug", 2}};
  auto list = Util::ToEntityList<int>(std::vector<std::string>{"Thug", "Nobody", "Cop"},
                                      [&](const std::string& name) -> int* {
                                        auto it = templates.find(name);
                                        return it == templates.end() ? nullptr : &it->second;
                                      });
  // The result follows the order of the requested names, not of the map. The unknown name leaves
  // no null entry behind, so positions may shift against the input.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(*list[0], 2);
  EXPECT_EQ(*list[1], 1);
  EXPECT_TRUE(log.Contains("[MGR] Skin Nobody not found"));
}

TEST(Diagnostics, EntityLinesAndClipboard) {
  engine::LogCapture log;
  Util::LogEntityData("Car(Clone)", "Exterior", true);
  Util::LogPlayerData("bob", true, 3, "none");
  // Flags are written as True and False with a capital, unlike the usual C++ stream output.
  EXPECT_TRUE(log.Contains("[SVR] EntityData: Car(Clone) Exterior True"));
  EXPECT_TRUE(log.Contains("[SVR] PlayerData: bob True 3 none"));
  Util::CopyToClipboard("127.0.0.1:5557");
  EXPECT_EQ(engine::Clipboard::GetText(), "127.0.0.1:5557");
}

TEST(SharedTables, LanguagesAndPermissionsInOrder) {
  // A language's position must equal its index, because code may use the stored number directly as
  // a subscript.
  for (size_t i = 0; i < Util::languages.size(); ++i) EXPECT_EQ(Util::languages[i].index, i);
  EXPECT_EQ(Util::languages[9].code, "CZ");
  EXPECT_EQ(Util::languages[2].nameNative, "русский");
  EXPECT_EQ(Util::permArray.size(), 23u);
  // Pinning the size and the last entry catches a permission added or moved, which would change
  // the positions after it.
  EXPECT_EQ(Util::permArray[22], PermEnum::VideoCustom);
  EXPECT_EQ(Util::ColorValue('f'), "#ffffff");
  // A character with no colour gives an empty text, and capital A is one of those.
  EXPECT_EQ(Util::ColorValue('A'), "");
}

}  // namespace
}  // namespace qw
