// Util: the shared tuning constants, shared tables and small functions every
// subsystem reaches for: colour codes, chat and credential cleaning, number
// parsing and texts (C locale), percent and time texts, the program's one
// string hash, checksums and type-name rules. Random draws are in
// UtilRandom.h, geometry and math in UtilMath.h; other files add to the same
// namespace. The functions are pure and any thread may call them unless noted.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/time/Time.h"
#include "foundation/Enums.h"

namespace qw::engine {
class GameObject;
}

namespace qw {

// One language of the client: its two-letter code, its English and native
// names, and its index, which is its position in Util::languages (clients
// send it when they join).
class Language {
 public:
  std::string_view code;
  std::string_view nameEnglish;
  std::string_view nameNative;
  uint8_t index = 0;
};

namespace Util {

// ---- Constants ----
inline constexpr std::string_view localHost = "127.0.0.1";
inline constexpr char addressDelimiter = ':';
inline constexpr uint16_t offlinePort = 5557;
inline constexpr std::string_view batchmodeArgument = "-batchmode";
inline constexpr std::string_view singleplayerArgument = "-singleplayer";
inline constexpr std::string_view connectArgument = "-connect";
inline constexpr std::string_view mapArgument = "-map";
inline constexpr float respondTime = 10;
inline constexpr std::string_view referencePrefabField = "referencePrefab";
// Share of a weapon's fire delay a human shooter waits, on the server.
inline constexpr float serverFudge = 0.7f;
// Milliseconds a time-sliced loading routine works before yielding.
inline constexpr int64_t timeSlice = 25;
inline constexpr float hundredF = 100;
inline constexpr uint8_t hundredB = 100;
inline constexpr int maxPing = 1000;
// Interior copies sit at height (copy number + 1) x aptOffset.
inline constexpr float aptOffset = -100;
// Marks an invalid or missing index.
inline constexpr uint8_t invalidByte = 255;
inline constexpr int appLimit = 30;
// Largest message, in bytes, the batching senders build.
inline constexpr int maxPacketLength = 1362;
inline constexpr std::string_view timeSpanFormat = "{0:D2}:{1:D2}";
inline constexpr std::string_view dateTimeFormat = "d/M/yy HH:mm";
// Impact speed above which a collision counts.
inline constexpr float collisionDamageMinimum = 24;
inline constexpr float maxCameraAngle = 25;
inline constexpr int chatLength = 64;
inline constexpr int profileLength = 128;
inline constexpr int divisions = 128;
inline constexpr float PI2 = 6.2831855f;
inline constexpr float syncInterval = 5;
inline constexpr float slowInput = 0.5f;
inline constexpr float fastInput = 1.25f;
inline constexpr int maxWantedLevel = 5;
inline constexpr int startExperience = 5;
inline constexpr int maxExperience = 25;
inline constexpr float switchTime = 1;
inline constexpr int minCredential = 3;
inline constexpr int maxCredential = 16;
inline constexpr char commandPrefix = '/';
inline constexpr char stringDelimiter = '"';
inline constexpr char tagDelimiter = '<';
inline constexpr char delimiterReplacement = '^';
inline constexpr char space = ' ';
inline constexpr char colorDelimiter = '&';
inline constexpr float maxLatency = 0.2f;
inline constexpr float processDuration = 2;
inline constexpr float sendRate = 8;
inline constexpr float sendInterval = 0.125f;
inline constexpr float useDistance = 8;
// Squared distance from the origin beyond which a position is rejected.
inline constexpr float maxFloatSqr = 9999800320.0f;
inline constexpr float jailDistanceSqr = 14400;  // 120 m
inline constexpr float inviteDistanceSqr = 900;  // 30 m
inline constexpr float animateSpeedSqr = 0.1f;
inline constexpr float stopSpeedSqr = 2;
inline constexpr float slowSpeedSqr = 36;
// View distance: the diagonal of a square of 8 sectors of 30 m.
inline constexpr float visibleRange = 339.41125f;
inline constexpr float visibleRangeSqr = 115200;
inline constexpr float closeRangeSqr = 25;  // 5 m
inline constexpr float pathfindRange = 12;
inline constexpr float pathfindRangeSqr = 144;
inline constexpr float sectorSize = 30;      // metres
inline constexpr float territorySize = 200;  // metres
inline constexpr int sectorRange = 8;
// Transfer chunks sent per acknowledgement.
inline constexpr int packetLimit = 32;
inline constexpr int requiredJobs = 2;
inline constexpr float SQRT2 = 1.4142135f;
// Zero tolerance of the equation solvers.
inline constexpr double EPSILON = 1e-9;

// ---- Shared tables ----
// Colour code to colour text; only lower-case letters are codes.
inline constexpr std::array<std::pair<char, std::string_view>, 16> colorValues = {{
    {'0', "#000000"},
    {'1', "#0000aa"},
    {'2', "#00aa00"},
    {'3', "#00aaaa"},
    {'4', "#aa0000"},
    {'5', "#aa00aa"},
    {'6', "#ffaa00"},
    {'7', "#aaaaaa"},
    {'8', "#555555"},
    {'9', "#5555ff"},
    {'a', "#55ff55"},
    {'b', "#55ffff"},
    {'c', "#ff5555"},
    {'d', "#ff55ff"},
    {'e', "#ffff55"},
    {'f', "#ffffff"},
}};
// The colour text of a code, or empty when the character is no code.
std::string_view ColorValue(char code);

inline constexpr std::array<Language, 10> languages = {{
    {"EN", "English", "English", 0},
    {"PL", "Polish", "Polskie", 1},
    {"RU", "Russian", "русский", 2},
    {"ES", "Spanish", "Español", 3},
    {"BR", "Portuguese", "Portugues", 4},
    {"TR", "Turkish", "Türkçe", 5},
    {"FR", "French", "Français", 6},
    {"DE", "German", "Deutsche", 7},
    {"TH", "Thai", "ไทย", 8},
    {"CZ", "Czech", "Čeština", 9},
}};

inline constexpr std::array<char, 1> commandSeparators = {' '};
inline constexpr std::array<char, 1> colorSeparators = {'&'};

inline constexpr std::array<PermEnum, kPermEnumCount> permArray = [] {
  std::array<PermEnum, kPermEnumCount> a{};
  for (int i = 0; i < kPermEnumCount; ++i) a[i] = static_cast<PermEnum>(i);
  return a;
}();

// Field names the scene manager's script copy fills with the receiving
// object itself ("go") and its transform ("mainT").
inline constexpr std::array<std::string_view, 2> baseReferences = {"go", "mainT"};

inline constexpr engine::Quaternion badRotation{0, 0, 0, -1};

// Scratch buffers of the state-blob code (main thread only).
inline std::array<uint8_t, 4> fourBytes{};
inline std::array<uint8_t, 8> inventoryElement{};
inline std::array<uint8_t, 12> shopElement{};

// ---- Text ----
// Turns "&" colour codes into rich-text colour tags; "&f" returns to the
// default colour.
std::string ParseColorCodes(std::string_view text);
// Chat text: the first chatLength characters, '<' and '&' replaced by '^',
// trimmed.
std::string CleanMessage(std::string_view text);
// User names: '"', '/', '<' and '&' become blanks, then trimmed.
std::string CleanCredential(std::string_view text);
// Profile links: cut to profileLength characters, then trimmed.
std::string CleanProfile(std::string_view text);
// Not blank, and minCredential to maxCredential characters long.
bool ValidCredential(std::string_view text);

// Characters are Unicode code points of the UTF-8 text; a stray byte that
// is not valid UTF-8 counts as one character.
size_t CharacterCount(std::string_view text);
bool IsNullOrWhiteSpace(std::string_view text);
std::string_view Trim(std::string_view text);

// ---- Numbers (C locale) ----
// Accept white space around the number, a leading or trailing sign,
// parentheses for a negative, ',' thousands separators, a decimal point, an
// exponent and the currency sign '¤'. Anything else, or a value out of range,
// gives 0.
int TryParseInt(std::string_view text);
uint8_t TryParseByte(std::string_view text);
float TryParseFloat(std::string_view text);

std::string ToStringSafe(int value);
std::string ToStringSafe(uint8_t value);
// Shortest text that reads back to the same float.
std::string ToStringSafe(float value);

// Ties go to the even integer.
double RoundHalfEven(double value);
// The fraction as a whole percentage (ties to even) followed by "%".
std::string ToPercent(float fraction);
std::string ToPercent(uint8_t value);
// Green when the fraction is 0 or more, red when negative.
std::string ToPercentColored(float fraction);

// ---- Times ----
using DateTime = engine::WallClock::TimePoint;  // UTC
// Now, from the program's wall clock (simulated in tests).
DateTime CurrentTime();
// "d/M/yy HH:mm" of now, in UTC.
std::string FormattedTime();
std::string FormatTime(DateTime time);
// Minutes and seconds of the span, "mm:ss", led by the whole hours when
// there are any, "hh:mm:ss".
std::string TimeStringFromSeconds(double seconds);

// ---- Hashes, checksums, addresses ----
// Byte table of the reflected IEEE polynomial 0xEDB88320.
inline constexpr std::array<uint32_t, 256> crc32Table = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    table[i] = c;
  }
  return table;
}();
// CRC-32 (IEEE polynomial, as zlib computes it) of the bytes.
constexpr uint32_t Crc32(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char ch : bytes) crc = crc32Table[(crc ^ static_cast<uint8_t>(ch)) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}
uint32_t Crc32(std::span<const uint8_t> bytes);
// The program's one string hash: CRC-32 of the UTF-8 bytes as a signed int.
// Keys templates, item options, the version check and animator parameters.
constexpr int GetPrefabIndex(std::string_view text) { return static_cast<int>(Crc32(text)); }
int GetPrefabIndex(const engine::GameObject& object);
// MD5 as 32 lower-case hexadecimal digits.
std::string GetChecksum(std::span<const uint8_t> bytes);
std::string GetChecksum(std::string_view bytes);
// The address with "?p=" and a random number from 0 to 998 appended, so that
// caches do not answer.
std::string RandomURL(std::string_view address);

// ---- Type names of map-stored objects and their property records ----
// "Quenwick.Properties." + name + "Properties" when the registry knows that
// type (anything with Find(name) returning a pointer), else none.
template <class Registry>
std::optional<std::string> PropertyTypeFromEntityName(std::string_view name,
                                                      const Registry& registry) {
  std::string type = "Quenwick.Properties." + std::string(name) + "Properties";
  if (registry.Find(type) == nullptr) return std::nullopt;
  return type;
}
// The property record type of an entity class ("Quenwick.Entities.ShGun" or
// "ShGun" gives "Quenwick.Properties.ShGunProperties").
std::string PropertyScriptFromEntity(std::string_view entityType);
// "Quenwick.Entities." + the type's name without "Properties".
std::string SerializedScriptFromProperty(std::string_view propertyType);
// "Quenwick.Entities." + the type's name with "Reference" replaced by "Entity".
std::string EntityScriptFromReference(std::string_view referenceType);
// The last segment of a dotted type name.
std::string_view ShortTypeName(std::string_view type);

// Logs "[MGR] Skin NAME not found".
void WarnSkinNotFound(std::string_view name);
// The templates registered under the names, in order; find(name) gives the
// template or null. A name without one is skipped with a warning.
template <class T, class Names, class Find>
std::vector<T*> ToEntityList(const Names& names, Find&& find) {
  std::vector<T*> list;
  for (const auto& name : names) {
    if (T* t = find(name))
      list.push_back(t);
    else
      WarnSkinNotFound(name);
  }
  return list;
}

// ---- Other ----
// Puts the text on the clipboard (the system's, once the window layer runs).
void CopyToClipboard(std::string_view text);

// The entity-level log lines; the entity classes pass their values.
void LogEntityData(std::string_view objectName, std::string_view parentName, bool randomSpawn);
void LogPlayerData(std::string_view accountName, bool human, int jobIndex,
                   std::string_view mountName);

}  // namespace Util
}  // namespace qw
