// The JSON documents of the user database's records. Records list their
// fields once with VisitFields; this codec walks that list. Vectors are
// stored as arrays [x, y, z] and rotations as [x, y, z, w] (numbers at
// double precision, read back as single precision; JSON has no NaN or
// infinity, so such a number is written as null, which reads back as 0),
// date-times as ISO 8601 text in UTC with offset, integer-keyed maps as
// objects with decimal keys.
// A member that is absent keeps the field's default; a member of the wrong
// type or out of the field's range is a FieldError naming it.
// Any thread; the database calls it on the main thread.
#pragma once

#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/io/Json.h"
#include "engine/math/Vector.h"
#include "engine/reflect/Fields.h"
#include "foundation/Util.h"

namespace qw {

using engine::FieldError;
using engine::Json;
using Util::DateTime;

// "2026-12-27T11:54:22.123+00:00".
std::string FormatDateTime(DateTime t);
// Reads the form above; also "Z" and any other offset. Throws FieldError.
DateTime ParseDateTime(const std::string& text);

class RecordJson {
 public:
  template <class T>
  static Json ToDocument(T& record) {
    Json j = Json::object();
    Writer w{j};
    record.VisitFields(w);
    return j;
  }

  template <class T>
  static void FromDocument(const Json& j, T& record) {
    if (!j.is_object()) throw FieldError("expected an object");
    Reader r{j};
    record.VisitFields(r);
  }

  template <class T>
  static void Write(Json& j, T& value) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_enum_v<U>) {
      j = static_cast<std::underlying_type_t<U>>(value);
    } else if constexpr (std::is_same_v<U, bool> || std::is_arithmetic_v<U> ||
                         std::is_same_v<U, std::string>) {
      j = value;
    } else if constexpr (std::is_same_v<U, engine::Vector3>) {
      j = Json::array({double(value.x), double(value.y), double(value.z)});
    } else if constexpr (std::is_same_v<U, engine::Quaternion>) {
      j = Json::array({double(value.x), double(value.y), double(value.z), double(value.w)});
    } else if constexpr (std::is_same_v<U, DateTime>) {
      j = FormatDateTime(value);
    } else if constexpr (engine::IsOptional<U>::value) {
      if (value)
        Write(j, *value);
      else
        j = nullptr;
    } else if constexpr (IsSharedPtr<U>::value) {
      if (value)
        Write(j, *value);
      else
        j = nullptr;
    } else if constexpr (IsIntMap<U>::value) {
      j = Json::object();
      for (auto& [key, v] : value) Write(j[std::to_string(key)], v);
    } else if constexpr (requires { ToRecordJson(value, j); }) {
      ToRecordJson(value, j);
    } else if constexpr (requires(Writer & w) { value.VisitFields(w); }) {
      j = Json::object();
      Writer w{j};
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

  template <class T>
  static void Read(const Json& j, T& value) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_enum_v<U>) {
      std::underlying_type_t<U> raw{};
      Read(j, raw);
      value = static_cast<U>(raw);
    } else if constexpr (std::is_same_v<U, bool>) {
      if (!j.is_boolean()) throw FieldError("expected true or false");
      value = j.get<bool>();
    } else if constexpr (std::is_integral_v<U>) {
      if (!j.is_number_integer()) throw FieldError("expected a whole number");
      value = engine::JsonInteger<U>(j);
    } else if constexpr (std::is_floating_point_v<U>) {
      if (j.is_null()) {
        value = 0;
        return;
      }
      if (!j.is_number()) throw FieldError("expected a number");
      value = static_cast<U>(j.get<double>());
    } else if constexpr (std::is_same_v<U, std::string>) {
      if (!j.is_string()) throw FieldError("expected a text");
      value = j.get<std::string>();
    } else if constexpr (std::is_same_v<U, engine::Vector3>) {
      float f[3];
      ReadFloats(j, f, 3);
      value = {f[0], f[1], f[2]};
    } else if constexpr (std::is_same_v<U, engine::Quaternion>) {
      float f[4];
      ReadFloats(j, f, 4);
      value = {f[0], f[1], f[2], f[3]};
    } else if constexpr (std::is_same_v<U, DateTime>) {
      if (!j.is_string()) throw FieldError("expected a date-time text");
      value = ParseDateTime(j.get<std::string>());
    } else if constexpr (engine::IsOptional<U>::value) {
      if (j.is_null()) {
        value.reset();
      } else {
        typename U::value_type v{};
        Read(j, v);
        value = std::move(v);
      }
    } else if constexpr (IsSharedPtr<U>::value) {
      if (j.is_null()) return;
      auto v = std::make_shared<typename U::element_type>();
      Read(j, *v);
      value = std::move(v);
    } else if constexpr (IsIntMap<U>::value) {
      if (!j.is_object()) throw FieldError("expected an object");
      value.clear();
      for (auto it = j.begin(); it != j.end(); ++it) {
        typename U::key_type key{};
        Json keyJson = ParseIntKey(it.key());
        Read(keyJson, key);
        Read(it.value(), value[key]);
      }
    } else if constexpr (requires { FromRecordJson(j, value); }) {
      FromRecordJson(j, value);
    } else if constexpr (requires(Reader & r) { value.VisitFields(r); }) {
      if (!j.is_object()) throw FieldError("expected an object");
      Reader r{j};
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
  template <class T>
  struct IsSharedPtr : std::false_type {};
  template <class T>
  struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
  template <class T>
  struct IsIntMap : std::false_type {};
  template <class K, class V>
  struct IsIntMap<std::map<K, V>> : std::is_integral<K> {};

  static void ReadFloats(const Json& j, float* out, size_t n);
  static Json ParseIntKey(const std::string& key);

  struct Writer {
    Json& out;
    template <class T>
    void operator()(const char* name, T& value) {
      Write(out[name], value);
    }
  };

  struct Reader {
    const Json& in;
    template <class T>
    void operator()(const char* name, T& value) {
      auto it = in.find(name);
      if (it == in.end()) return;
      try {
        if (it->is_null() && !engine::IsOptional<std::remove_cv_t<T>>::value) return;
        Read(*it, value);
      } catch (const FieldError& e) {
        throw FieldError(std::string(name) + ": " + e.what());
      } catch (const nlohmann::json::exception& e) {
        throw FieldError(std::string(name) + ": " + e.what());
      }
    }
  };
};

}  // namespace qw

#include "foundation/CustomData.h"

namespace qw {

// A bag is stored as its map of key to value; values come back as JSON
// values, which the bag's typed reads convert.
inline void ToRecordJson(const CustomData& bag, Json& j) { j = bag.ToJson()["Data"]; }
inline void FromRecordJson(const Json& j, CustomData& bag) {
  if (!j.is_object()) throw FieldError("expected an object");
  bag = CustomData::FromJson(Json{{"Data", j}});
}

}  // namespace qw
