// Writes the default map: make_default_map [FILE], FILE being
// content/Maps/Default.qwm when not given (run from the repository root).
#include <cstdio>
#include <filesystem>

#include "engine/io/Files.h"
#include "tools/DefaultMap.h"

int main(int argc, char** argv) {
  const std::filesystem::path path = argc > 1 ? argv[1] : "content/Maps/Default.qwm";
  const std::string text = qw::tools::DefaultMapText();
  if (!qw::engine::WriteFileAtomic(path, text)) {
    std::fprintf(stderr, "%s: cannot write the map\n", path.string().c_str());
    return 1;
  }
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  std::printf("%s: %zu records\n", path.string().c_str(), lines);
  return 0;
}
