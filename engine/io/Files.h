// File helpers of the platform layer: the program's folder, the per-user
// folder, whole-file reading and crash-safe writing, MD5.
// Any thread may call these.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qw::engine {

namespace fs = std::filesystem;

// The folder that holds the running program.
fs::path ProgramDir();
// $XDG_DATA_HOME/Quenwick, else ~/.local/share/Quenwick (created on demand).
fs::path UserDir();
// Tests and tools point these elsewhere; an empty path restores the default.
void SetProgramDirOverride(const fs::path& dir);
void SetUserDirOverride(const fs::path& dir);

std::optional<std::string> ReadFile(const fs::path& path);
// Writes through a temporary file and a rename, so a crash never leaves a
// half-written file. perms, when given, applies before the rename.
bool WriteFileAtomic(const fs::path& path, std::string_view data,
                     std::optional<fs::perms> perms = std::nullopt);

// MD5 as 32 lower-case hexadecimal digits.
// Lower-case hexadecimal, two digits per byte.
std::string ToHex(std::span<const unsigned char> bytes);
std::string Md5Hex(std::span<const unsigned char> bytes);
std::string Md5Hex(std::string_view text);

}  // namespace qw::engine
