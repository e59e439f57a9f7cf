// Loading a shared library (".so") at run time and finding a symbol in it.
// A loaded library is never unloaded: code and objects it made may be
// referenced until the process ends. Symbols resolve at load (RTLD_NOW), so
// a library that needs a missing symbol fails to load with the loader's
// message; libraries stay local to each other (RTLD_LOCAL) and resolve the
// program's exported symbols. Main thread (the loader's error text is
// per-thread).
#pragma once

#include <filesystem>
#include <string>

namespace qw::engine {

class SharedLibrary {
 public:
  // Loads the library; on failure returns an empty library and sets error.
  static SharedLibrary Open(const std::filesystem::path& path, std::string& error);

  explicit operator bool() const { return handle_ != nullptr; }
  // The symbol's address, or nullptr with error set.
  void* Symbol(const char* name, std::string& error) const;

 private:
  void* handle_ = nullptr;
};

}  // namespace qw::engine
