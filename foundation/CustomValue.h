// One value of a custom data bag: any copyable value, or none. It remembers
// the type it was stored as, so a typed read of the same type gets it back
// unchanged, and it can give its stored form (the shape of its JSON text)
// when its type has one: numbers, booleans, texts, enumerations, optionals,
// the engine's vectors and quaternions, types with a VisitFields list, lists
// of those, and forms themselves. Values read back from JSON text are
// stored as a CustomForm. The JSON library stays out of this header: the
// form is turned into JSON and back in CustomValue.cpp.
// Immutable once made; copies share the value.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/io/JsonFwd.h"
#include "engine/math/Vector.h"
#include "engine/reflect/FieldError.h"

namespace qw {

// A value as its JSON text has it, without the JSON library: none, a flag,
// a whole number (signed or not), a number, a text, a list, or a record of
// named members in order.
struct CustomForm {
  enum class Kind : uint8_t { Null, Bool, Int, Uint, Double, Text, List, Record };
  Kind kind = Kind::Null;
  bool flag = false;
  int64_t whole = 0;
  uint64_t unsignedWhole = 0;
  double number = 0;
  std::string text;
  std::vector<CustomForm> items;
  std::vector<std::pair<std::string, CustomForm>> members;

  bool operator==(const CustomForm&) const = default;
  // A record's member, or null.
  const CustomForm* Find(std::string_view name) const;
  // The form of a JSON document and back (CustomValue.cpp).
  static CustomForm FromJson(const engine::Json& j);
  engine::Json ToJson() const;
};

namespace custom_form {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class U>
constexpr bool IsMath = std::is_same_v<U, engine::Vector2> || std::is_same_v<U, engine::Vector3> ||
                        std::is_same_v<U, engine::Quaternion>;

struct WriteVisitor;
struct ReadVisitor;

template <class T>
constexpr bool Writable() {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, CustomForm> || std::is_same_v<U, engine::Json> ||
                std::is_arithmetic_v<U> || std::is_enum_v<U> || std::is_same_v<U, std::string> ||
                IsMath<U>)
    return true;
  else if constexpr (IsOptional<U>::value)
    return Writable<typename U::value_type>();
  else if constexpr (requires(U & v, WriteVisitor & w) { v.VisitFields(w); })
    return true;
  else if constexpr (std::ranges::range<U>)
    return Writable<std::ranges::range_value_t<U>>();
  else
    return false;
}

template <class T>
constexpr bool Readable() {
  using U = std::remove_cvref_t<T>;
  if constexpr (!std::is_default_constructible_v<U>)
    return false;
  else if constexpr (std::is_same_v<U, CustomForm> || std::is_same_v<U, engine::Json> ||
                     std::is_arithmetic_v<U> || std::is_enum_v<U> ||
                     std::is_same_v<U, std::string> || IsMath<U>)
    return true;
  else if constexpr (IsOptional<U>::value)
    return Readable<typename U::value_type>();
  else if constexpr (requires(U & v, ReadVisitor & r) { v.VisitFields(r); })
    return true;
  else if constexpr (requires(U & v) {
                       v.clear();
                       typename U::value_type;
                       v.push_back(std::declval<typename U::value_type>());
                     })
    return Readable<typename U::value_type>();
  else
    return false;
}

CustomForm Record(std::initializer_list<std::pair<const char*, double>> members);

template <class T>
void Write(CustomForm& f, const T& value);

struct WriteVisitor {
  CustomForm& out;
  template <class T>
  void operator()(const char* name, T& value) {
    out.members.emplace_back(name, CustomForm{});
    Write(out.members.back().second, value);
  }
};

// The same rules as the JSON writer of field lists.
template <class T>
void Write(CustomForm& f, const T& value) {
  using U = std::remove_cvref_t<T>;
  using Kind = CustomForm::Kind;
  if constexpr (std::is_same_v<U, CustomForm>) {
    f = value;
  } else if constexpr (std::is_same_v<U, engine::Json>) {
    f = CustomForm::FromJson(value);
  } else if constexpr (std::is_same_v<U, bool>) {
    f.kind = Kind::Bool;
    f.flag = value;
  } else if constexpr (std::is_enum_v<U>) {
    Write(f, static_cast<std::underlying_type_t<U>>(value));
  } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
    f.kind = Kind::Int;
    f.whole = value;
  } else if constexpr (std::is_integral_v<U>) {
    f.kind = Kind::Uint;
    f.unsignedWhole = value;
  } else if constexpr (std::is_floating_point_v<U>) {
    f.kind = Kind::Double;
    f.number = value;
  } else if constexpr (std::is_same_v<U, std::string>) {
    f.kind = Kind::Text;
    f.text = value;
  } else if constexpr (IsOptional<U>::value) {
    if (value)
      Write(f, *value);
    else
      f = {};
  } else if constexpr (std::is_same_v<U, engine::Vector2>) {
    f = Record({{"x", value.x}, {"y", value.y}});
  } else if constexpr (std::is_same_v<U, engine::Vector3>) {
    f = Record({{"x", value.x}, {"y", value.y}, {"z", value.z}});
  } else if constexpr (std::is_same_v<U, engine::Quaternion>) {
    f = Record({{"x", value.x}, {"y", value.y}, {"z", value.z}, {"w", value.w}});
  } else if constexpr (requires(U & v, WriteVisitor & w) { v.VisitFields(w); }) {
    f = {};
    f.kind = Kind::Record;
    U copy = value;  // field lists take their object by reference
    WriteVisitor w{f};
    copy.VisitFields(w);
  } else {
    f = {};
    f.kind = Kind::List;
    for (const auto& e : value) Write(f.items.emplace_back(), e);
  }
}

// The JSON reader's errors and range checks (engine/reflect/Fields.h).
[[noreturn]] void Fail(const char* what);
int64_t WholeOf(const CustomForm& f, int64_t min, uint64_t max);
uint64_t UnsignedWholeOf(const CustomForm& f, uint64_t max);
double NumberOf(const CustomForm& f, double max);
float FloatMember(const CustomForm& f, const char* name, float fallback);

template <class T>
void Read(const CustomForm& f, T& value);

struct ReadVisitor {
  const CustomForm& in;
  template <class T>
  void operator()(const char* name, T& value) {
    const CustomForm* member = in.Find(name);
    if (!member || member->kind == CustomForm::Kind::Null) return;
    try {
      Read(*member, value);
    } catch (const engine::FieldError& e) {
      throw engine::FieldError(std::string("field \"") + name + "\": " + e.what());
    }
  }
};

template <class T>
void Read(const CustomForm& f, T& value) {
  using U = std::remove_cv_t<T>;
  using Kind = CustomForm::Kind;
  if constexpr (std::is_same_v<U, CustomForm>) {
    value = f;
  } else if constexpr (std::is_same_v<U, engine::Json>) {
    value = f.ToJson();
  } else if constexpr (std::is_enum_v<U>) {
    std::underlying_type_t<U> n{};
    Read(f, n);
    value = static_cast<U>(n);
  } else if constexpr (std::is_same_v<U, bool>) {
    if (f.kind != Kind::Bool) Fail("expected true or false");
    value = f.flag;
  } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
    value = static_cast<U>(WholeOf(f, std::numeric_limits<U>::min(),
                                   static_cast<uint64_t>(std::numeric_limits<U>::max())));
  } else if constexpr (std::is_integral_v<U>) {
    value = static_cast<U>(UnsignedWholeOf(f, std::numeric_limits<U>::max()));
  } else if constexpr (std::is_floating_point_v<U>) {
    value = static_cast<U>(NumberOf(f, static_cast<double>(std::numeric_limits<U>::max())));
  } else if constexpr (std::is_same_v<U, std::string>) {
    if (f.kind != Kind::Text) Fail("expected a text");
    value = f.text;
  } else if constexpr (IsOptional<U>::value) {
    if (f.kind == Kind::Null) {
      value.reset();
    } else {
      typename U::value_type inner{};
      Read(f, inner);
      value = std::move(inner);
    }
  } else if constexpr (std::is_same_v<U, engine::Vector2>) {
    value = {FloatMember(f, "x", 0), FloatMember(f, "y", 0)};
  } else if constexpr (std::is_same_v<U, engine::Vector3>) {
    value = {FloatMember(f, "x", 0), FloatMember(f, "y", 0), FloatMember(f, "z", 0)};
  } else if constexpr (std::is_same_v<U, engine::Quaternion>) {
    value = {FloatMember(f, "x", 0), FloatMember(f, "y", 0), FloatMember(f, "z", 0),
             FloatMember(f, "w", 1)};
  } else if constexpr (requires(U & v, ReadVisitor & r) { v.VisitFields(r); }) {
    if (f.kind != Kind::Record) Fail("expected an object");
    ReadVisitor r{f};
    value.VisitFields(r);
  } else {
    if (f.kind != Kind::List) Fail("expected an array");
    value.clear();
    for (const CustomForm& e : f.items) {
      typename U::value_type item{};
      Read(e, item);
      value.push_back(std::move(item));
    }
  }
}

}  // namespace custom_form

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
  // A null form for none; engine::FieldError when the type has no form.
  CustomForm Form() const { return holder_ ? holder_->Form() : CustomForm{}; }
  // The form as JSON (CustomValue.cpp).
  engine::Json ToJson() const;

 private:
  struct Holder {
    virtual ~Holder() = default;
    virtual const std::type_info& type() const = 0;
    virtual const void* get() const = 0;
    virtual CustomForm Form() const = 0;
  };
  template <class T>
  struct Typed final : Holder {
    template <class A>
    explicit Typed(A&& a) : value(std::forward<A>(a)) {}
    const std::type_info& type() const override { return typeid(T); }
    const void* get() const override { return &value; }
    CustomForm Form() const override {
      if constexpr (custom_form::Writable<T>()) {
        CustomForm f;
        custom_form::Write(f, value);
        return f;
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
