// A fresh temporary folder per test, removed with everything in it.
// Tests run in parallel processes, so nothing may share a fixed path.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/io/Files.h"

namespace qw::test {

struct TempDir {
  std::filesystem::path path;
  explicit TempDir(const std::string& prefix = "qwtest") {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!mkdtemp(tmpl.data()))
      throw std::filesystem::filesystem_error("mkdtemp",
                                              std::error_code(errno, std::generic_category()));
    path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Writes a file at a path relative to the folder, making the folders on
  // the way; false when it cannot be written.
  bool Write(const std::string& rel, const std::string& text) const {
    return engine::WriteFileAtomic(path / rel, text);
  }
};

}  // namespace qw::test
