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
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/io/FastJson.h"
#include "engine/io/Json.h"
#include "engine/math/Vector.h"

namespace qw::engine {

class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline void ToJsonValue(const Vector2& v, Json& j) { j = Json{{"x", v.x}, {"y", v.y}}; }
inline void ToJsonValue(const Vector3& v, Json& j) { j = Json{{"x", v.x}, {"y", v.y}, {"z", v.z}}; }
inline void ToJsonValue(const Quaternion& q, Json& j) {
  j = Json{{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}};
}

// The JSON number as an integer of type I. A value that does not fit (or
// is not finite) is a FieldError: converting it would be undefined, and map
// and template files come from outside. A fraction is cut off.
template <class I>
I JsonInteger(const Json& j) {
  if (j.is_number_unsigned()) {
    auto u = j.get<uint64_t>();
    if (!std::in_range<I>(u)) throw FieldError("number out of range");
    return static_cast<I>(u);
  }
  if (j.is_number_integer()) {
    auto v = j.get<int64_t>();
    if (!std::in_range<I>(v)) throw FieldError("number out of range");
    return static_cast<I>(v);
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    if (!std::isfinite(d) || d < static_cast<double>(std::numeric_limits<I>::min()) ||
        d >= static_cast<double>(std::numeric_limits<I>::max()) + 1.0)
      throw FieldError("number out of range");
    return static_cast<I>(d);
  }
  throw FieldError("expected a number");
}

// The JSON number as a float or double. One beyond the type's range is a
// FieldError: converting it would be undefined.
template <class F>
F JsonFloat(const Json& j) {
  if (!j.is_number()) throw FieldError("expected a number");
  const double d = j.get<double>();
  if (!(std::fabs(d) <= std::numeric_limits<F>::max())) throw FieldError("number out of range");
  return static_cast<F>(d);
}

// A number member of an object; fallback when it is missing.
inline float FloatMember(const Json& j, const char* key, float fallback) {
  if (!j.is_object()) throw FieldError("expected an object");
  auto it = j.find(key);
  return it == j.end() ? fallback : JsonFloat<float>(*it);
}

inline void FromJsonValue(const Json& j, Vector2& v) {
  v = {FloatMember(j, "x", 0.0f), FloatMember(j, "y", 0.0f)};
}
inline void FromJsonValue(const Json& j, Vector3& v) {
  v = {FloatMember(j, "x", 0.0f), FloatMember(j, "y", 0.0f), FloatMember(j, "z", 0.0f)};
}
inline void FromJsonValue(const Json& j, Quaternion& q) {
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
// member of the wrong type is a FieldError naming it.
class JsonReadVisitor {
 public:
  explicit JsonReadVisitor(const Json& in) : in_(in) {}
  template <class T>
  void operator()(const char* name, T& value) {
    auto it = in_.find(name);
    if (it == in_.end() || it->is_null()) return;
    try {
      Read(*it, value);
    } catch (const nlohmann::json::exception& e) {
      throw FieldError(std::string("field \"") + name + "\": " + e.what());
    } catch (const FieldError& e) {
      throw FieldError(std::string("field \"") + name + "\": " + e.what());
    }
  }

  template <class T>
  static void Read(const Json& j, T& value) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_enum_v<U>) {
      value = static_cast<U>(JsonInteger<std::underlying_type_t<U>>(j));
    } else if constexpr (std::is_same_v<U, bool>) {
      if (!j.is_boolean()) throw FieldError("expected true or false");
      value = j.get<bool>();
    } else if constexpr (std::is_integral_v<U>) {
      value = JsonInteger<U>(j);
    } else if constexpr (std::is_arithmetic_v<U>) {
      value = JsonFloat<U>(j);
    } else if constexpr (std::is_same_v<U, std::string>) {
      if (!j.is_string()) throw FieldError("expected a text");
      value = j.get<std::string>();
    } else if constexpr (IsOptional<U>::value) {
      if (j.is_null()) {
        value.reset();
      } else {
        typename U::value_type inner{};
        Read(j, inner);
        value = std::move(inner);
      }
    } else if constexpr (requires { FromJsonValue(j, value); }) {
      FromJsonValue(j, value);
    } else if constexpr (requires(JsonReadVisitor & r) { value.VisitFields(r); }) {
      if (!j.is_object()) throw FieldError("expected an object");
      JsonReadVisitor r(j);
      value.VisitFields(r);
    } else {
      if (!j.is_array()) throw FieldError("expected an array");
      value.clear();
      for (const auto& e : j) {
        typename U::value_type item{};
        Read(e, item);
        value.push_back(std::move(item));
      }
    }
  }

 private:
  const Json& in_;
};

// JsonInteger and JsonFloat over the fast reader's nodes: the same rules
// and the same errors.
template <class I>
I JsonInteger(const FastJsonNode& j) {
  switch (j.type()) {
    case FastJsonNode::Type::Uint64: {
      auto u = j.GetUint64();
      if (!std::in_range<I>(u)) throw FieldError("number out of range");
      return static_cast<I>(u);
    }
    case FastJsonNode::Type::Int64: {
      auto v = j.GetInt64();
      if (!std::in_range<I>(v)) throw FieldError("number out of range");
      return static_cast<I>(v);
    }
    case FastJsonNode::Type::Double: {
      double d = j.GetDouble();
      if (!std::isfinite(d) || d < static_cast<double>(std::numeric_limits<I>::min()) ||
          d >= static_cast<double>(std::numeric_limits<I>::max()) + 1.0)
        throw FieldError("number out of range");
      return static_cast<I>(d);
    }
    default:
      throw FieldError("expected a number");
  }
}

template <class F>
F JsonFloat(const FastJsonNode& j) {
  if (!j.is_number()) throw FieldError("expected a number");
  const double d = j.GetDouble();
  if (!(std::fabs(d) <= std::numeric_limits<F>::max())) throw FieldError("number out of range");
  return static_cast<F>(d);
}

inline float FloatMember(const FastJsonNode& j, const char* key, float fallback) {
  if (!j.is_object()) throw FieldError("expected an object");
  auto it = j.Find(key);
  return it ? JsonFloat<float>(*it) : fallback;
}

inline void FromFastJsonValue(const FastJsonNode& j, Vector2& v) {
  v = {FloatMember(j, "x", 0.0f), FloatMember(j, "y", 0.0f)};
}
inline void FromFastJsonValue(const FastJsonNode& j, Vector3& v) {
  v = {FloatMember(j, "x", 0.0f), FloatMember(j, "y", 0.0f), FloatMember(j, "z", 0.0f)};
}
inline void FromFastJsonValue(const FastJsonNode& j, Quaternion& q) {
  q = {FloatMember(j, "x", 0.0f), FloatMember(j, "y", 0.0f), FloatMember(j, "z", 0.0f),
       FloatMember(j, "w", 1.0f)};
}

// JsonReadVisitor over the fast reader's nodes, with the same rules and
// errors. A type read by a FromJsonValue overload is handed the node as a
// document.
class FastJsonReadVisitor {
 public:
  explicit FastJsonReadVisitor(const FastJsonNode& in) : in_(in) {}
  template <class T>
  void operator()(const char* name, T& value) {
    auto it = in_.Find(name);
    if (!it || it->is_null()) return;
    try {
      Read(*it, value);
    } catch (const nlohmann::json::exception& e) {
      throw FieldError(std::string("field \"") + name + "\": " + e.what());
    } catch (const FieldError& e) {
      throw FieldError(std::string("field \"") + name + "\": " + e.what());
    }
  }

  template <class T>
  static void Read(const FastJsonNode& j, T& value) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_enum_v<U>) {
      value = static_cast<U>(JsonInteger<std::underlying_type_t<U>>(j));
    } else if constexpr (std::is_same_v<U, bool>) {
      if (!j.is_boolean()) throw FieldError("expected true or false");
      value = j.GetBool();
    } else if constexpr (std::is_integral_v<U>) {
      value = JsonInteger<U>(j);
    } else if constexpr (std::is_arithmetic_v<U>) {
      value = JsonFloat<U>(j);
    } else if constexpr (std::is_same_v<U, std::string>) {
      if (!j.is_string()) throw FieldError("expected a text");
      value.assign(j.GetString());
    } else if constexpr (IsOptional<U>::value) {
      if (j.is_null()) {
        value.reset();
      } else {
        typename U::value_type inner{};
        Read(j, inner);
        value = std::move(inner);
      }
    } else if constexpr (requires { FromFastJsonValue(j, value); }) {
      FromFastJsonValue(j, value);
    } else if constexpr (requires(const Json& d) { FromJsonValue(d, value); }) {
      FromJsonValue(j.ToJson(), value);
    } else if constexpr (requires(FastJsonReadVisitor & r) { value.VisitFields(r); }) {
      if (!j.is_object()) throw FieldError("expected an object");
      FastJsonReadVisitor r(j);
      value.VisitFields(r);
    } else {
      if (!j.is_array()) throw FieldError("expected an array");
      value.clear();
      j.ForEach([&](const FastJsonNode& e) {
        typename U::value_type item{};
        Read(e, item);
        value.push_back(std::move(item));
      });
    }
  }

 private:
  const FastJsonNode& in_;
};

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
