// Field listing: every class that is stored, copied or inspected lists its
// fields once, base class first:
//
//   template <class V> void VisitFields(V& v) {
//     Base::VisitFields(v);
//     v("health", health);
//     v("owner", owner);
//   }
//
// Visitors call v(name, field) for each field. ToJson/FromJson below are the
// JSON visitors; map records, inspectors and asset packs add their own.
// A type that is not listed that way converts through ToJsonValue /
// FromJsonValue overloads found by argument-dependent lookup.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/io/FastJson.h"
#include "engine/io/Json.h"
#include "engine/math/Vector.h"
#include "engine/reflect/FieldError.h"

namespace qw::engine {

inline void ToJsonValue(const Vector2& v, Json& j) { j = Json{{"x", v.x}, {"y", v.y}}; }
inline void ToJsonValue(const Vector3& v, Json& j) { j = Json{{"x", v.x}, {"y", v.y}, {"z", v.z}}; }
inline void ToJsonValue(const Quaternion& q, Json& j) {
  j = Json{{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}};
}

// The two kinds of node a read visitor reads: a document's value (Json) and
// the fast reader's node of a map line (FastJsonNode). The access below is
// all that differs between them, so both readers follow one set of rules.
template <class N>
concept JsonNode = std::same_as<N, Json> || std::same_as<N, FastJsonNode>;

namespace json_node {

using Type = FastJsonNode::Type;

inline Type TypeOf(const FastJsonNode& j) { return j.type(); }
inline Type TypeOf(const Json& j) {
  if (j.is_boolean()) return Type::Bool;
  if (j.is_number_unsigned()) return Type::Uint64;
  if (j.is_number_integer()) return Type::Int64;
  if (j.is_number_float()) return Type::Double;
  if (j.is_string()) return Type::String;
  if (j.is_array()) return Type::Array;
  if (j.is_object()) return Type::Object;
  return Type::Null;
}
inline bool IsNumber(Type t) { return t == Type::Int64 || t == Type::Uint64 || t == Type::Double; }

inline bool GetBool(const FastJsonNode& j) { return j.GetBool(); }
inline bool GetBool(const Json& j) { return j.get<bool>(); }
inline int64_t GetInt64(const FastJsonNode& j) { return j.GetInt64(); }
inline int64_t GetInt64(const Json& j) { return j.get<int64_t>(); }
inline uint64_t GetUint64(const FastJsonNode& j) { return j.GetUint64(); }
inline uint64_t GetUint64(const Json& j) { return j.get<uint64_t>(); }
// Any number, converted.
inline double GetDouble(const FastJsonNode& j) { return j.GetDouble(); }
inline double GetDouble(const Json& j) { return j.get<double>(); }
inline std::string_view GetString(const FastJsonNode& j) { return j.GetString(); }
inline std::string_view GetString(const Json& j) { return j.get_ref<const std::string&>(); }

// An object's member, or none.
inline std::optional<FastJsonNode> Find(const FastJsonNode& j, const char* key) {
  return j.Find(key);
}
inline const Json* Find(const Json& j, const char* key) {
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

template <class F>
void ForEach(const FastJsonNode& j, F&& f) {
  j.ForEach(f);
}
template <class F>
void ForEach(const Json& j, F&& f) {
  for (const auto& e : j) f(e);
}

// The value as a document, for readers written for ParseJson's.
inline const Json& AsDocument(const Json& j) { return j; }
inline Json AsDocument(const FastJsonNode& j) { return j.ToJson(); }

}  // namespace json_node

// The JSON number as an integer of type I. A value that does not fit (or
// is not finite) is a FieldError: converting it would be undefined, and map
// and template files come from outside. A fraction is cut off.
template <class I, JsonNode N>
I JsonInteger(const N& j) {
  using json_node::Type;
  switch (json_node::TypeOf(j)) {
    case Type::Uint64: {
      auto u = json_node::GetUint64(j);
      if (!std::in_range<I>(u)) throw FieldError("number out of range");
      return static_cast<I>(u);
    }
    case Type::Int64: {
      auto v = json_node::GetInt64(j);
      if (!std::in_range<I>(v)) throw FieldError("number out of range");
      return static_cast<I>(v);
    }
    case Type::Double: {
      double d = json_node::GetDouble(j);
      if (!std::isfinite(d) || d < static_cast<double>(std::numeric_limits<I>::min()) ||
          d >= static_cast<double>(std::numeric_limits<I>::max()) + 1.0)
        throw FieldError("number out of range");
      return static_cast<I>(d);
    }
    default:
      throw FieldError("expected a number");
  }
}

// The JSON number as a float or double. One beyond the type's range is a
// FieldError: converting it would be undefined.
template <class F, JsonNode N>
F JsonFloat(const N& j) {
  if (!json_node::IsNumber(json_node::TypeOf(j))) throw FieldError("expected a number");
  const double d = json_node::GetDouble(j);
  if (!(std::fabs(d) <= std::numeric_limits<F>::max())) throw FieldError("number out of range");
  return static_cast<F>(d);
}

// A number member of an object; fallback when it is missing.
template <JsonNode N>
float FloatMember(const N& j, const char* key, float fallback) {
  if (json_node::TypeOf(j) != json_node::Type::Object) throw FieldError("expected an object");
  auto it = json_node::Find(j, key);
  return it ? JsonFloat<float>(*it) : fallback;
}

template <JsonNode N>
void FromJsonValue(const N& j, Vector2& v) {
  v = {FloatMember(j, "x", 0.0f), FloatMember(j, "y", 0.0f)};
}
template <JsonNode N>
void FromJsonValue(const N& j, Vector3& v) {
  v = {FloatMember(j, "x", 0.0f), FloatMember(j, "y", 0.0f), FloatMember(j, "z", 0.0f)};
}
template <JsonNode N>
void FromJsonValue(const N& j, Quaternion& q) {
  q = {FloatMember(j, "x", 0.0f), FloatMember(j, "y", 0.0f), FloatMember(j, "z", 0.0f),
       FloatMember(j, "w", 1.0f)};
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

class JsonWriteVisitor {
 public:
  explicit JsonWriteVisitor(Json& out) : out_(out) {
    if (!out_.is_object()) out_ = Json::object();
  }
  template <class T>
  void operator()(const char* name, T& value) {
    Write(out_[name], value);
  }

  template <class T>
  static void Write(Json& j, T& value) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_enum_v<U>) {
      j = static_cast<std::underlying_type_t<U>>(value);
    } else if constexpr (std::is_arithmetic_v<U> || std::is_same_v<U, std::string>) {
      j = value;
    } else if constexpr (IsOptional<U>::value) {
      if (value)
        Write(j, *value);
      else
        j = nullptr;
    } else if constexpr (requires { ToJsonValue(value, j); }) {
      ToJsonValue(value, j);
    } else if constexpr (requires(JsonWriteVisitor & w) { value.VisitFields(w); }) {
      j = Json::object();
      JsonWriteVisitor w(j);
      value.VisitFields(w);
    } else {
      j = Json::array();
      for (auto& e : value) {
        Json item;
        Write(item, e);
        j.push_back(std::move(item));
      }
    }
  }

 private:
  Json& out_;
};

// Reads what the JSON holds; a missing member keeps the field's value, a
// member of the wrong type is a FieldError naming it. One visitor for both
// readers: JsonReadVisitor over a document, FastJsonReadVisitor over the
// fast reader's nodes. A type read only by a FromJsonValue overload for
// documents is handed the fast node as a document.
template <JsonNode N>
class BasicJsonReadVisitor {
 public:
  explicit BasicJsonReadVisitor(const N& in) : in_(in) {}
  template <class T>
  void operator()(const char* name, T& value) {
    auto it = json_node::Find(in_, name);
    if (!it || json_node::TypeOf(*it) == json_node::Type::Null) return;
    try {
      Read(*it, value);
    } catch (const nlohmann::json::exception& e) {
      throw FieldError(std::string("field \"") + name + "\": " + e.what());
    } catch (const FieldError& e) {
      throw FieldError(std::string("field \"") + name + "\": " + e.what());
    }
  }

  template <class T>
  static void Read(const N& j, T& value) {
    using U = std::remove_cv_t<T>;
    using json_node::Type;
    // Looked at only where a branch needs it: on the fast reader a call.
    [[maybe_unused]] auto type = [&j] { return json_node::TypeOf(j); };
    if constexpr (std::is_enum_v<U>) {
      value = static_cast<U>(JsonInteger<std::underlying_type_t<U>>(j));
    } else if constexpr (std::is_same_v<U, bool>) {
      if (type() != Type::Bool) throw FieldError("expected true or false");
      value = json_node::GetBool(j);
    } else if constexpr (std::is_integral_v<U>) {
      value = JsonInteger<U>(j);
    } else if constexpr (std::is_arithmetic_v<U>) {
      value = JsonFloat<U>(j);
    } else if constexpr (std::is_same_v<U, std::string>) {
      if (type() != Type::String) throw FieldError("expected a text");
      value.assign(json_node::GetString(j));
    } else if constexpr (IsOptional<U>::value) {
      if (type() == Type::Null) {
        value.reset();
      } else {
        typename U::value_type inner{};
        Read(j, inner);
        value = std::move(inner);
      }
    } else if constexpr (requires { FromJsonValue(j, value); }) {
      FromJsonValue(j, value);
    } else if constexpr (requires(const Json& d) { FromJsonValue(d, value); }) {
      FromJsonValue(json_node::AsDocument(j), value);
    } else if constexpr (requires(BasicJsonReadVisitor & r) { value.VisitFields(r); }) {
      if (type() != Type::Object) throw FieldError("expected an object");
      BasicJsonReadVisitor r(j);
      value.VisitFields(r);
    } else {
      if (type() != Type::Array) throw FieldError("expected an array");
      value.clear();
      json_node::ForEach(j, [&](const N& e) {
        typename U::value_type item{};
        Read(e, item);
        value.push_back(std::move(item));
      });
    }
  }

 private:
  const N& in_;
};

using JsonReadVisitor = BasicJsonReadVisitor<Json>;
using FastJsonReadVisitor = BasicJsonReadVisitor<FastJsonNode>;

template <class T>
Json ToJson(T& object) {
  Json j = Json::object();
  JsonWriteVisitor w(j);
  object.VisitFields(w);
  return j;
}

template <class T>
void FromJson(const Json& j, T& object) {
  if (!j.is_object()) throw FieldError("expected an object");
  JsonReadVisitor r(j);
  object.VisitFields(r);
}

// Collects the names of the listed fields in order (inspectors, tests).
struct FieldNameVisitor {
  std::vector<std::string> names;
  template <class T>
  void operator()(const char* name, T&) {
    names.emplace_back(name);
  }
};

}  // namespace qw::engine
