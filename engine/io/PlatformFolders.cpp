/*
 * Works out the temporary cache folder, with an override shared under overrideMutex, and the
 * program's file name from /proc/self/exe.
 */
#include "engine/io/PlatformFolders.h"

#include <mutex>

#include "engine/state/ProcessState.h"

namespace qw::engine {

namespace {
std::mutex overrideMutex;
std::filesystem::path& CacheOverride() {
  static std::filesystem::path p;  // constructed before any start-up caller uses it
  // The comma expression turns the registration into a value for a static, so it runs once.
  // Callers hold overrideMutex here, so ProcessPiece must not run the callbacks while registering
  // them.
  static const bool joined = (ProcessPiece(
                                  "temporary cache folder override",
                                  [] {
                                    std::lock_guard<std::mutex> lock(overrideMutex);
                                    p.clear();
                                  },
                                  [] {
                                    std::lock_guard<std::mutex> lock(overrideMutex);
                                    return !p.empty();
                                  }),
                              true);
  (void)joined;
  return p;
}
}  // namespace

std::filesystem::path TemporaryCacheDir() {
  {
    std::lock_guard<std::mutex> lock(overrideMutex);
    // The copy to return is made before the lock is released.
    if (!CacheOverride().empty()) return CacheOverride();
  }
  std::error_code ec;
  std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
  // Taken when the system names no usable temporary folder.
  if (ec) tmp = "/tmp";
  return tmp / "Quenwick";
}

void SetTemporaryCacheDirOverride(const std::filesystem::path& dir) {
  std::lock_guard<std::mutex> lock(overrideMutex);
  CacheOverride() = dir;
}

std::string ProgramFileName() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // A fixed name stands in when the link cannot be read.
  if (ec || exe.filename().empty()) return "quenwick";
  return exe.filename().string();
}

}  // namespace qw::engine
