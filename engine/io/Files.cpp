/*
 * Finds the program and user folders, reads and writes whole files, and hashes bytes. Both folder
 * functions look first at an override path guarded by overrideMutex, and ask the system when it is
 * empty. The override accessors take no lock themselves, so their callers must hold it. Writing
 * goes to a temporary neighbour that is renamed over the target.
 */
#include "engine/io/Files.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <utility>

#include "engine/state/ProcessState.h"

namespace qw::engine {

namespace {
std::mutex overrideMutex;
// Function-local, so code that runs while the program starts (the file
// locations are made then) finds them constructed.
// Each joins the process state; its reset takes the lock as the setters do.
fs::path& Override(fs::path& p, const char* name) {
  // The first call comes with overrideMutex held and the mutex is not recursive, so ProcessPiece
  // must not run these callbacks while registering them.
  ProcessPiece(
      name,
      [&p] {
        std::lock_guard<std::mutex> lock(overrideMutex);
        p.clear();
      },
      [&p] {
        std::lock_guard<std::mutex> lock(overrideMutex);
        return !p.empty();
      });
  return p;
}
fs::path& ProgramOverride() {
  static fs::path p;
  // The initialiser of a static runs once, so the path is registered on the first call and not
  // again.
  static fs::path& joined = Override(p, "program folder override");
  return joined;
}
fs::path& UserOverride() {
  static fs::path p;
  static fs::path& joined = Override(p, "user folder override");
  return joined;
}
}  // namespace

void SetProgramDirOverride(const fs::path& dir) {
  std::lock_guard<std::mutex> lock(overrideMutex);
  ProgramOverride() = dir;
}

void SetUserDirOverride(const fs::path& dir) {
  std::lock_guard<std::mutex> lock(overrideMutex);
  UserOverride() = dir;
}

fs::path ProgramDir() {
  {
    std::lock_guard<std::mutex> lock(overrideMutex);
    if (!ProgramOverride().empty()) return ProgramOverride();
  }
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Without a readable link the working folder stands in.
  if (ec) return fs::current_path();
  return exe.parent_path();
}

fs::path UserDir() {
  fs::path dir;
  {
    std::lock_guard<std::mutex> lock(overrideMutex);
    dir = UserOverride();
  }
  if (dir.empty()) {
    // A variable that is set but empty counts as unset. With HOME=/home/u and no XDG_DATA_HOME the
    // result is /home/u/.local/share/Quenwick.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
      dir = fs::path(xdg) / "Quenwick";
    else if (const char* home = std::getenv("HOME"); home && *home)
      dir = fs::path(home) / ".local" / "share" / "Quenwick";
    else
      dir = fs::temp_directory_path() / "Quenwick";
  }
  std::error_code ec;
  // Applies to an override too. A failure is not reported here; the path is returned all the same.
  fs::create_directories(dir, ec);
  return dir;
}

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  // An empty file gives an empty string, not none: inserting no characters sets the fail bit on
  // ss, not on in.
  if (in.bad()) return std::nullopt;
  return std::move(ss).str();  // takes the buffer instead of copying it
}

bool WriteFileAtomic(const fs::path& path, std::string_view data, std::optional<fs::perms> perms) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  // One generator per thread, so concurrent writers need no lock.
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  fs::path tmp = path;
  // Appended to the full name, so the temporary file sits in the target's folder, as rename cannot
  // cross file systems.
  tmp += ".tmp" + std::to_string(rng() % 1000000);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    // Done while the file is still empty, before any data goes in.
    if (perms) fs::permissions(tmp, *perms, ec);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Brings out a late write error, such as a full disk, while the old file is still in place.
    out.flush();
    if (!out) {
      fs::remove(tmp, ec);
      return false;
    }
  }
  // The stream was closed at the end of the block above, so the file is complete when it takes the
  // name.
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

std::string ToHex(std::span<const unsigned char> bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    // High half first: 0x3f gives "3", then "f".
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

std::string Md5Hex(std::span<const unsigned char> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr);
  // len is 16 for MD5, hence 32 digits; the rest of the buffer is unused.
  return ToHex({digest, len});
}

std::string Md5Hex(std::string_view text) {
  return Md5Hex(std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()),
                                               text.size()));
}

}  // namespace qw::engine
