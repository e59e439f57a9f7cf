/*
 * Cleans and measures UTF-8 text, turns colour codes into rich-text tags, and builds checksums,
 * type names, addresses and log lines. The text functions share one walk: SequenceLength gives the
 * bytes of the next character, and counting, trimming and cutting advance by that amount, so a cut
 * never splits a valid sequence. Trim returns a view into the caller's text, which must outlive
 * it, while the cleaning functions return copies. This code holds no state of its own.
 */
#include "foundation/Util.h"

#include "engine/core/GameObject.h"
#include "engine/io/Clipboard.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "foundation/UtilRandom.h"

namespace qw::Util {

namespace {

// Length in bytes of the UTF-8 sequence that starts at text[i]; a byte that
// starts no valid sequence counts alone.
size_t SequenceLength(std::string_view text, size_t i) {
  auto b = static_cast<uint8_t>(text[i]);
  size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off by the end of the text counts as one byte, so the loop below never reads
  // past the end. The result is at least 1, which keeps every walk moving forward.
  if (n == 1 || i + n > text.size()) return 1;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

uint32_t CodePointAt(std::string_view text, size_t i, size_t n) {
  auto b = static_cast<uint8_t>(text[i]);
  if (n == 1) return b;
  // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. C2
  // A0 gives 2, then (2 << 6) | 0x20 = 0xA0, the no-break space.
  uint32_t cp = b & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
  return cp;
}

bool IsWhiteSpaceCodePoint(uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

// The first `count` characters of the text.
std::string_view Prefix(std::string_view text, size_t count) {
  size_t i = 0;
  for (size_t c = 0; c < count && i < text.size(); ++c) i += SequenceLength(text, i);
  return text.substr(0, i);
}

}  // namespace

std::string_view ColorValue(char code) {
  for (const auto& [c, value] : colorValues)
    if (c == code) return value;
  return {};
}

size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); i += SequenceLength(text, i)) ++count;
  return count;
}

std::string_view Trim(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    size_t n = SequenceLength(text, begin);
    if (!IsWhiteSpaceCodePoint(CodePointAt(text, begin, n))) break;
    begin += n;
  }
  // The end is found walking forward, because sequence lengths can only be read from lead bytes.
  // It moves past each character that is not white space, so blanks inside the text stay.
  size_t end = begin;
  for (size_t i = begin; i < text.size();) {
    size_t n = SequenceLength(text, i);
    i += n;
    if (!IsWhiteSpaceCodePoint(CodePointAt(text, i - n, n))) end = i;
  }
  return text.substr(begin, end - begin);
}

bool IsNullOrWhiteSpace(std::string_view text) { return Trim(text).empty(); }

// Splits at each '&' and takes the first character of a piece as its code: "a&cb" gives
// "a<color=#ff5555>b</color>". Text that is blank, under two characters or without '&' comes back
// unchanged.
std::string ParseColorCodes(std::string_view text) {
  if (IsNullOrWhiteSpace(text) || CharacterCount(text) < 2 ||
      text.find(colorDelimiter) == std::string_view::npos)
    return std::string(text);

  std::vector<std::string_view> pieces;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find(colorDelimiter, start);
    if (end == std::string_view::npos) end = text.size();
    // Empty pieces are dropped, so doubled or trailing delimiters leave nothing behind.
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }

  std::string out;
  // One pair of tags with its colour adds 23 bytes, so 24 per piece avoids regrowth.
  out.reserve(text.size() + pieces.size() * 24);
  size_t first = 0;
  // Text before the first '&' has no code and is copied as it is. When the text starts with '&',
  // piece 0 already carries a code.
  if (text.front() != colorDelimiter && !pieces.empty()) {
    out += pieces[0];
    first = 1;
  }
  for (size_t i = first; i < pieces.size(); ++i) {
    std::string_view piece = pieces[i];
    if (IsNullOrWhiteSpace(piece)) continue;
    char code = piece.front();
    if (code == 'f') {
      out += piece.substr(1);
    } else if (std::string_view color = ColorValue(code); !color.empty()) {
      out += "<color=";
      out += color;
      out += '>';
      out += piece.substr(1);
      out += "</color>";
    } else {
      // An unknown code keeps its character and loses only the '&': "x&zy" gives "xzy".
      out += piece;
    }
  }
  return out;
}

std::string CleanMessage(std::string_view text) {
  // The cut comes before the trim, so leading blanks use up part of the limit.
  std::string cut(Prefix(text, chatLength));
  // Replacing byte by byte cannot damage other characters, since every byte of a multi-byte UTF-8
  // sequence is 0x80 or above.
  for (char& c : cut)
    if (c == tagDelimiter || c == colorDelimiter) c = delimiterReplacement;
  return std::string(Trim(cut));
}

std::string CleanCredential(std::string_view text) {
  std::string clean(text);
  for (char& c : clean)
    if (c == stringDelimiter || c == '/' || c == tagDelimiter || c == colorDelimiter) c = space;
  // Trimming comes last so that blanks made from delimiters at the ends go too: "/bob" gives
  // "bob", while "a/b" gives "a b".
  return std::string(Trim(clean));
}

std::string CleanProfile(std::string_view text) {
  return std::string(Trim(Prefix(text, profileLength)));
}

bool ValidCredential(std::string_view text) {
  if (IsNullOrWhiteSpace(text)) return false;
  // Counts characters, not bytes, so accented or Cyrillic names get the same limits. Blanks at the
  // ends count as well.
  size_t length = CharacterCount(text);
  return length >= static_cast<size_t>(minCredential) &&
         length <= static_cast<size_t>(maxCredential);
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
  return Crc32(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

int GetPrefabIndex(const engine::GameObject& object) { return GetPrefabIndex(object.name()); }

std::string GetChecksum(std::span<const uint8_t> bytes) {
  return engine::Md5Hex(std::span<const unsigned char>(bytes.data(), bytes.size()));
}

std::string GetChecksum(std::string_view bytes) { return engine::Md5Hex(bytes); }

std::string RandomURL(std::string_view address) {
  std::string url(address);
  // Expects an address without a query, since the '?' is added in every case.
  url += "?p=";
  url += std::to_string(RandomRange(0, 999));
  return url;
}

std::string_view ShortTypeName(std::string_view type) {
  size_t dot = type.rfind('.');
  return dot == std::string_view::npos ? type : type.substr(dot + 1);
}

std::string PropertyScriptFromEntity(std::string_view entityType) {
  return "Quenwick.Properties." + std::string(ShortTypeName(entityType)) + "Properties";
}

std::string SerializedScriptFromProperty(std::string_view propertyType) {
  // The namespace must go first: in "Quenwick.Properties.ShGunProperties" the search would
  // otherwise hit the namespace segment. Here it gives "Quenwick.Entities.ShGun".
  std::string name(ShortTypeName(propertyType));
  constexpr std::string_view suffix = "Properties";
  if (size_t at = name.find(suffix); at != std::string::npos) name.erase(at, suffix.size());
  return "Quenwick.Entities." + name;
}

std::string EntityScriptFromReference(std::string_view referenceType) {
  std::string name(ShortTypeName(referenceType));
  constexpr std::string_view from = "Reference";
  // Replaces the first occurrence only; a name without it passes unchanged.
  if (size_t at = name.find(from); at != std::string::npos) name.replace(at, from.size(), "Entity");
  return "Quenwick.Entities." + name;
}

void WarnSkinNotFound(std::string_view name) {
  engine::Log::Warn("[MGR] Skin {0} not found", name);
}

void CopyToClipboard(std::string_view text) { engine::Clipboard::SetText(text); }

void LogEntityData(std::string_view objectName, std::string_view parentName, bool randomSpawn) {
  engine::Log::Error("[SVR] EntityData: {0} {1} {2}", objectName, parentName,
                     randomSpawn ? "True" : "False");
}

void LogPlayerData(std::string_view accountName, bool human, int jobIndex,
                   std::string_view mountName) {
  engine::Log::Error("[SVR] PlayerData: {0} {1} {2} {3}", accountName, human ? "True" : "False",
                     jobIndex, mountName);
}

}  // namespace qw::Util
