/*
 * Words the errors for mismatched event arguments: Mismatch describes both sides through
 * ParamType::Name, which uses TypeName for enumerations and objects.
 */
#include "foundation/EventArg.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace qw {

std::string TypeName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, so std::free must release it; on failure the
  // raw type name is used.
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string ParamType::Name() const {
  switch (kind) {
    case ArgKind::None:
      return "none";
    case ArgKind::Int:
      return "int";
    case ArgKind::Byte:
      return "byte";
    case ArgKind::Bool:
      return "bool";
    case ArgKind::Float:
      return "float";
    case ArgKind::Vector:
      return "vector";
    case ArgKind::Text:
      return "text";
    case ArgKind::Json:
      return "JSON value";
    case ArgKind::Enum:
    case ArgKind::Object:
      return type ? TypeName(*type) : "object";
  }
  return "?";
}

// Returns the error for the caller to throw. Positions count from 0, so position 0 reads "argument
// 1".
EventArgumentError EventArg::Mismatch(size_t position, const ParamType& expected) const {
  return EventArgumentError("argument " + std::to_string(position + 1) + " is " + Type().Name() +
                            ", the handler takes " + expected.Name());
}

}  // namespace qw
