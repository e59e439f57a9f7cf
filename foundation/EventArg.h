// One positional argument of a game event or named event, and the typed
// reading of it by a handler's parameter. Raisers build the argument list on
// the stack (no allocation per event); a handler whose parameters do not match
// the list in count or type fails with EventArgumentError, which propagates to
// the raiser like any other handler failure.
//
// Argument kinds: 32-bit int, byte, bool, 32-bit float, Vector3, text, a JSON
// value (or none), an enumeration value, and a reference to a live object of
// any class (or none). Texts and JSON values are borrowed for the call only.
// Any thread; an argument list never outlives the raising call.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Object.h"
#include "engine/io/Json.h"
#include "engine/math/Vector.h"

namespace qw {

class EventArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class ArgKind : uint8_t { None, Int, Byte, Bool, Float, Vector, Text, Json, Enum, Object };

// Readable name of a C++ type ("qw::ShPlayer"), for messages.
std::string TypeName(const std::type_info& type);

// The declared type of one parameter (or argument): its kind and, for
// enumerations and objects, the C++ type.
struct ParamType {
  ArgKind kind = ArgKind::None;
  const std::type_info* type = nullptr;
  std::string Name() const;
};

class EventArg {
 public:
  EventArg() = default;

  ArgKind kind() const { return kind_; }
  // The raiser's static type of an enumeration or object argument.
  const std::type_info* type() const { return type_; }
  ParamType Type() const { return {kind_, type_}; }

  static EventArg None() { return {}; }
  static EventArg Int(int32_t v) {
    EventArg a(ArgKind::Int);
    a.i_ = v;
    return a;
  }
  static EventArg Byte(uint8_t v) {
    EventArg a(ArgKind::Byte);
    a.i_ = v;
    return a;
  }
  static EventArg Bool(bool v) {
    EventArg a(ArgKind::Bool);
    a.i_ = v ? 1 : 0;
    return a;
  }
  static EventArg Float(float v) {
    EventArg a(ArgKind::Float);
    a.f_ = v;
    return a;
  }
  static EventArg Vector(const engine::Vector3& v) {
    EventArg a(ArgKind::Vector);
    a.v_ = v;
    return a;
  }
  static EventArg Text(std::string_view v) {
    EventArg a(ArgKind::Text);
    a.text_ = v;
    return a;
  }
  // A JSON value, or none when json is null.
  static EventArg JsonValue(const engine::Json* json) {
    EventArg a(ArgKind::Json);
    a.ptr_ = const_cast<engine::Json*>(json);
    return a;
  }
  template <class E>
  requires std::is_enum_v<E>
  static EventArg Enum(E v) {
    EventArg a(ArgKind::Enum);
    a.i_ = static_cast<int64_t>(v);
    a.type_ = &typeid(E);
    return a;
  }
  // A reference to an object (may be none); S is the raiser's static type.
  template <class S>
  requires std::is_class_v<S>
  static EventArg Object(S* object) {
    EventArg a(ArgKind::Object);
    a.ptr_ = const_cast<void*>(static_cast<const void*>(object));
    a.type_ = &typeid(S);
    a.throwAs_ = &ThrowAs<std::remove_cv_t<S>>;
    if constexpr (std::is_base_of_v<engine::Object, S>)
      a.engineObject_ = const_cast<engine::Object*>(static_cast<const engine::Object*>(object));
    return a;
  }

  int32_t AsInt() const { return static_cast<int32_t>(i_); }
  int64_t AsEnumValue() const { return i_; }
  float AsFloat() const { return f_; }
  const engine::Vector3& AsVector() const { return v_; }
  std::string_view AsText() const { return text_; }
  const engine::Json* AsJson() const { return static_cast<const engine::Json*>(ptr_); }
  bool IsNullObject() const { return kind_ == ArgKind::Object && ptr_ == nullptr; }

  // The object as a T*: null for none; an error when it is not a T.
  template <class T>
  T* AsObject(size_t position) const {
    if (kind_ == ArgKind::None || IsNullObject()) return nullptr;
    if (kind_ == ArgKind::Object) {
      if (*type_ == typeid(T)) return static_cast<T*>(ptr_);
      if constexpr (std::is_polymorphic_v<T> && std::is_base_of_v<engine::Object, T>) {
        // Engine objects convert by their run-time class, like a handler
        // taking an entity that receives a player.
        if (engineObject_) {
          if (T* t = dynamic_cast<T*>(engineObject_)) return t;
          throw Mismatch(position, {ArgKind::Object, &typeid(T)});
        }
      }
      // Any other class converts to its public bases: let the language's
      // own pointer conversion decide.
      try {
        throwAs_(ptr_);
      } catch (T* t) {
        return t;
      } catch (...) {
      }
    }
    throw Mismatch(position, {ArgKind::Object, &typeid(T)});
  }

  EventArgumentError Mismatch(size_t position, const ParamType& expected) const;

 private:
  explicit EventArg(ArgKind kind) : kind_(kind) {}
  template <class S>
  [[noreturn]] static void ThrowAs(void* p) {
    throw static_cast<S*>(p);
  }

  ArgKind kind_ = ArgKind::None;
  int64_t i_ = 0;
  float f_ = 0;
  engine::Vector3 v_{};
  std::string_view text_;
  void* ptr_ = nullptr;
  const std::type_info* type_ = nullptr;
  void (*throwAs_)(void*) = nullptr;
  engine::Object* engineObject_ = nullptr;
};

using EventArgs = std::span<const EventArg>;

// The argument a raiser's C++ value becomes. int32_t, uint8_t, bool, float,
// Vector3, texts, Json (or const Json*), enumerations, object pointers and
// nullptr; anything else (a double, say) does not compile.
template <class T>
EventArg ToEventArg(const T& value) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool>)
    return EventArg::Bool(value);
  else if constexpr (std::is_same_v<U, int32_t>)
    return EventArg::Int(value);
  else if constexpr (std::is_same_v<U, uint8_t>)
    return EventArg::Byte(value);
  else if constexpr (std::is_same_v<U, float>)
    return EventArg::Float(value);
  else if constexpr (std::is_same_v<U, engine::Vector3>)
    return EventArg::Vector(value);
  else if constexpr (std::is_same_v<U, std::nullptr_t>)
    return EventArg::None();
  else if constexpr (std::is_same_v<U, engine::Json>)
    return EventArg::JsonValue(&value);
  else if constexpr (std::is_same_v<U, engine::Json*> || std::is_same_v<U, const engine::Json*>)
    return EventArg::JsonValue(value);
  else if constexpr (std::is_pointer_v<U> && std::is_convertible_v<const U&, std::string_view>)
    return EventArg::Text(value ? std::string_view(value) : std::string_view());
  else if constexpr (std::is_convertible_v<const U&, std::string_view>)
    return EventArg::Text(std::string_view(value));
  else if constexpr (std::is_enum_v<U>)
    return EventArg::Enum(value);
  else if constexpr (std::is_pointer_v<U> && std::is_class_v<std::remove_pointer_t<U>>)
    return EventArg::Object(value);
  else
    static_assert(sizeof(U) == 0, "not a game event argument type");
}

// The declared type that a handler parameter of C++ type P expects.
template <class P>
ParamType ParamTypeOf() {
  using U = std::remove_cvref_t<P>;
  if constexpr (std::is_same_v<U, bool>)
    return {ArgKind::Bool, nullptr};
  else if constexpr (std::is_same_v<U, int32_t>)
    return {ArgKind::Int, nullptr};
  else if constexpr (std::is_same_v<U, uint8_t>)
    return {ArgKind::Byte, nullptr};
  else if constexpr (std::is_same_v<U, float>)
    return {ArgKind::Float, nullptr};
  else if constexpr (std::is_same_v<U, engine::Vector3>)
    return {ArgKind::Vector, nullptr};
  else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>)
    return {ArgKind::Text, nullptr};
  else if constexpr (std::is_same_v<U, const engine::Json*>)
    return {ArgKind::Json, nullptr};
  else if constexpr (std::is_enum_v<U>)
    return {ArgKind::Enum, &typeid(U)};
  else if constexpr (std::is_pointer_v<U> && std::is_class_v<std::remove_pointer_t<U>>)
    return {ArgKind::Object, &typeid(std::remove_cv_t<std::remove_pointer_t<U>>)};
  else
    static_assert(sizeof(U) == 0, "not a handler parameter type");
}

// Reads argument `position` as a handler parameter of C++ type P.
template <class P>
decltype(auto) ReadEventArg(const EventArg& arg, size_t position) {
  using U = std::remove_cvref_t<P>;
  auto expect = [&](ArgKind kind) {
    if (arg.kind() != kind) throw arg.Mismatch(position, ParamTypeOf<P>());
  };
  if constexpr (std::is_same_v<U, bool>) {
    expect(ArgKind::Bool);
    return arg.AsInt() != 0;
  } else if constexpr (std::is_same_v<U, int32_t>) {
    expect(ArgKind::Int);
    return arg.AsInt();
  } else if constexpr (std::is_same_v<U, uint8_t>) {
    expect(ArgKind::Byte);
    return static_cast<uint8_t>(arg.AsInt());
  } else if constexpr (std::is_same_v<U, float>) {
    expect(ArgKind::Float);
    return arg.AsFloat();
  } else if constexpr (std::is_same_v<U, engine::Vector3>) {
    expect(ArgKind::Vector);
    return arg.AsVector();
  } else if constexpr (std::is_same_v<U, std::string_view>) {
    expect(ArgKind::Text);
    return arg.AsText();
  } else if constexpr (std::is_same_v<U, std::string>) {
    expect(ArgKind::Text);
    return std::string(arg.AsText());
  } else if constexpr (std::is_same_v<U, const engine::Json*>) {
    if (arg.kind() == ArgKind::None) return static_cast<const engine::Json*>(nullptr);
    expect(ArgKind::Json);
    return arg.AsJson();
  } else if constexpr (std::is_enum_v<U>) {
    if (arg.kind() != ArgKind::Enum || *arg.type() != typeid(U))
      throw arg.Mismatch(position, ParamTypeOf<P>());
    return static_cast<U>(arg.AsEnumValue());
  } else {
    return arg.template AsObject<std::remove_cv_t<std::remove_pointer_t<U>>>(position);
  }
}

}  // namespace qw
