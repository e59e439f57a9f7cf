/*
 * Wraps dlopen and dlsym, turning the loader's error state into text for the caller.
 */
#include "engine/io/SharedLibrary.h"

#include <dlfcn.h>

namespace qw::engine {

SharedLibrary SharedLibrary::Open(const std::filesystem::path& path, std::string& error) {
  SharedLibrary lib;
  // Clears any older error, so that the text read below belongs to this call.
  dlerror();
  lib.handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib.handle_) {
    const char* why = dlerror();
    error = why ? why : "cannot load " + path.string();
  }
  return lib;
}

void* SharedLibrary::Symbol(const char* name, std::string& error) const {
  if (!handle_) {
    error = "no library";
    return nullptr;
  }
  dlerror();
  void* address = dlsym(handle_, name);
  if (!address) {
    const char* why = dlerror();
    // A symbol may resolve to a null address without a loader error.
    error = why ? why : std::string("no symbol ") + name;
  }
  return address;
}

}  // namespace qw::engine
