// One value of a custom data bag: any copyable value, or none. It remembers
// the type it was stored as, so a typed read of the same type gets it back
// unchanged, and it can write itself as JSON when its type can be (numbers,
// booleans, texts, enumerations, JSON values, vectors and other types with a
// ToJsonValue overload or a VisitFields list, and lists of those).
// Values read back from JSON text are stored as engine::Json.
// Immutable once made; copies share the value.
#pragma once

#include <memory>
#include <ranges>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/io/Json.h"
#include "engine/reflect/Fields.h"

namespace qw {

template <class T>
constexpr bool IsJsonWritable() {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, engine::Json> || std::is_arithmetic_v<U> || std::is_enum_v<U> ||
                std::is_same_v<U, std::string>)
    return true;
  else if constexpr (requires(const U& v, engine::Json& j) { ToJsonValue(v, j); })
    return true;
  else if constexpr (requires(U & v, engine::JsonWriteVisitor & w) { v.VisitFields(w); })
    return true;
  else if constexpr (std::ranges::range<U>)
    return IsJsonWritable<std::ranges::range_value_t<U>>();
  else
    return false;
}

template <class T>
constexpr bool IsJsonReadable() {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, engine::Json> || std::is_arithmetic_v<U> || std::is_enum_v<U> ||
                std::is_same_v<U, std::string>)
    return std::is_default_constructible_v<U>;
  else if constexpr (requires(const engine::Json& j, U& v) { FromJsonValue(j, v); })
    return std::is_default_constructible_v<U>;
  else if constexpr (requires(U & v, engine::JsonReadVisitor & r) { v.VisitFields(r); })
    return std::is_default_constructible_v<U>;
  else if constexpr (requires(U & v) {
                       v.clear();
                       typename U::value_type;
                       v.push_back(std::declval<typename U::value_type>());
                     })
    return IsJsonReadable<typename U::value_type>();
  else
    return false;
}

class CustomValue {
 public:
  CustomValue() = default;
  CustomValue(std::nullptr_t) {}                                     // NOLINT: none
  CustomValue(const char* text) : CustomValue(std::string(text)) {}  // NOLINT
  template <class T>
  requires(!std::is_same_v<std::decay_t<T>, CustomValue> &&
           !std::is_same_v<std::decay_t<T>, std::nullptr_t> &&
           !std::is_same_v<std::decay_t<T>, const char*> &&
           !std::is_same_v<std::decay_t<T>, char*> && std::is_copy_constructible_v<std::decay_t<T>>)
      CustomValue(T&& value)  // NOLINT: any value converts, as it does for a bag
      : holder_(std::make_shared<Typed<std::decay_t<T>>>(std::forward<T>(value))) {}

  bool has_value() const { return holder_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  // typeid(void) for none.
  const std::type_info& type() const { return holder_ ? holder_->type() : typeid(void); }
  // The value when it is stored as exactly T, else null.
  template <class T>
  const T* As() const {
    return holder_ && holder_->type() == typeid(T) ? static_cast<const T*>(holder_->get())
                                                   : nullptr;
  }
  // null for none; engine::FieldError when the type has no JSON form.
  engine::Json ToJson() const { return holder_ ? holder_->ToJson() : engine::Json(); }

 private:
  struct Holder {
    virtual ~Holder() = default;
    virtual const std::type_info& type() const = 0;
    virtual const void* get() const = 0;
    virtual engine::Json ToJson() const = 0;
  };
  template <class T>
  struct Typed final : Holder {
    template <class A>
    explicit Typed(A&& a) : value(std::forward<A>(a)) {}
    const std::type_info& type() const override { return typeid(T); }
    const void* get() const override { return &value; }
    engine::Json ToJson() const override {
      if constexpr (std::is_same_v<T, engine::Json>) {
        return value;
      } else if constexpr (IsJsonWritable<T>()) {
        engine::Json j;
        T copy = value;
        engine::JsonWriteVisitor::Write(j, copy);
        return j;
      } else {
        throw engine::FieldError(std::string("a value of type ") + typeid(T).name() +
                                 " has no JSON form");
      }
    }
    T value;
  };

  std::shared_ptr<const Holder> holder_;
};

}  // namespace qw
