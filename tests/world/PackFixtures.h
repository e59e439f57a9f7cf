// Builds asset packs for tests: an engine pack (the entry) from template
// texts, and a ".qwa" archive from named entries.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/Zip.h"

namespace qw::test {

inline std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// One engine pack holding "Templates/<name>.json" for each (name, json).
inline std::vector<std::uint8_t> PackEntry(
    const std::vector<std::pair<std::string, std::string>>& templates,
    std::vector<engine::ZipEntry> extra = {}) {
  std::vector<engine::ZipEntry> entries;
  for (const auto& [name, json] : templates)
    entries.push_back({"Templates/" + name + ".json", Bytes(json)});
  for (auto& e : extra) entries.push_back(std::move(e));
  return engine::WriteZip(entries);
}

inline std::vector<std::uint8_t> Archive(std::vector<engine::ZipEntry> entries) {
  return engine::WriteZip(entries);
}

}  // namespace qw::test
