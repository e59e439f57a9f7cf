// The short name of a C++ type ("SceneManager" for qw::SceneManager), for
// objects named after their class. Any thread.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

namespace qw::engine {

inline std::string ShortTypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  if (auto lt = name.find('<'); lt != std::string::npos) name.resize(lt);
  if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

template <class T>
std::string ShortTypeName() {
  return ShortTypeName(typeid(T));
}

}  // namespace qw::engine
