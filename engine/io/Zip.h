// ZIP archives read and written in memory through libzip. Nothing is ever
// extracted to disk, so an entry named "../x" or "/etc/x" cannot write
// outside anywhere; readers look at entry names as plain keys. Any thread
// (each call works on its own archive).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qw::engine {

struct ZipEntry {
  std::string name;  // as stored, '/' between folder names
  std::vector<std::uint8_t> data;
};

struct ZipLimits {
  // Archives come from outside: the sum of the entries' sizes is capped so
  // a small archive cannot unpack into all memory.
  std::uint64_t maxTotalBytes = std::uint64_t{1} << 30;
  std::uint64_t maxEntries = 65536;
};

// Every file entry (folders are skipped) in archive order; none, with the
// reason in error, when the bytes are no readable archive or an entry
// fails its check sum or a limit.
std::optional<std::vector<ZipEntry>> ReadZip(std::span<const std::uint8_t> bytes,
                                             std::string* error = nullptr,
                                             const ZipLimits& limits = {});

// An archive holding the entries in order, compressed with deflate.
std::vector<std::uint8_t> WriteZip(const std::vector<ZipEntry>& entries);

}  // namespace qw::engine
