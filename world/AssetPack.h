// One engine asset pack: the bytes of one entry of a ".qwa" archive, itself
// a ZIP holding "Templates/<name>.json" (templates in the shipped format,
// with property records in place of the halves), "Pictures/<name>.png"
// (or .jpg) and "Meshes/<name>.<ext>". docs/asset-packs.md describes it.
// Reading checks everything before anything is registered, so a broken
// pack registers nothing. Main thread only (callers are).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/io/Json.h"

namespace qw {

class AssetPackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PackTemplate {
  std::string source;  // entry name, for errors
  // The template with its records turned into halves (sh, sv, cl).
  engine::Json json;
  // The shipped template that completes this one: the shared or map-object
  // record's referencePrefab; empty when it names none.
  std::string referenceName;
};

struct AssetPackContent {
  std::vector<PackTemplate> templates;  // in the pack's order
  // Pictures (checked to decode) and meshes, by their name in the pack
  // ("Pictures/Wheel.png" is "Wheel.png").
  std::unordered_map<std::string, std::vector<std::uint8_t>> resources;
};

// A template reference of a record ("self" or a template name) to the name
// of the registered template it stands for; none when nothing of that name
// is registered.
using ReferenceResolver =
    std::function<std::optional<std::string>(const std::string& name, const std::string& self)>;

// A pack's picture may be at most this many pixels wide and high: its size
// is read from its header before any decode, so a small file that would
// unpack into gigabytes is refused.
inline constexpr int kMaxPackPictureSide = 4096;

// Throws AssetPackError when the bytes are no pack ("unable to load") and
// std::exception (AssetPackError, TemplateError) for a broken entry.
AssetPackContent ReadAssetPack(std::span<const std::uint8_t> bytes,
                               const ReferenceResolver& resolve);

// The archive's top-level entries: each name's text after its last '.' is
// its platform ("Car.WindowsPlayer" is "WindowsPlayer").
std::string EntryPlatform(const std::string& entryName);

}  // namespace qw
