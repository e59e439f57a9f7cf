#include "foundation/ServerData.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/reflect/Fields.h"

namespace qw {
namespace {

using engine::Json;

// Floats as their shortest decimal text, so 0.1f is written 0.1.
double ShortestDouble(float f) {
  char text[32];
  auto r = std::to_chars(text, text + sizeof text, f);
  double d = 0;
  std::from_chars(text, r.ptr, d);
  return d;
}

struct WriteVisitor {
  Json& out;
  template <class T>
  void operator()(const char* name, T& value) {
    out[name] = Write(value);
  }
  template <class T>
  static Json Write(T& value) {
    if constexpr (std::is_same_v<T, float>) {
      return std::isfinite(value) ? Json(ShortestDouble(value)) : Json(nullptr);
    } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
      return Json(value);
    } else if constexpr (requires(WriteVisitor & w) { value.VisitFields(w); }) {
      Json j = Json::object();
      WriteVisitor w{j};
      value.VisitFields(w);
      return j;
    } else {
      Json j = Json::array();
      for (auto& e : value) j.push_back(Write(e));
      return j;
    }
  }
};

struct ReadVisitor {
  const Json& in;
  template <class T>
  void operator()(const char* name, T& value) {
    auto it = in.find(name);
    if (it == in.end() || it->is_null()) return;
    Read(*it, value, name);
  }
  template <class T>
  static void Read(const Json& j, T& value, const std::string& where) {
    if constexpr (std::is_same_v<T, bool>) {
      if (!j.is_boolean()) Fail(where, "expected true or false");
      value = j.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
      // The engine's conversion checks the range; a fraction it would cut
      // off is refused here.
      if (j.is_number_float() && j.get<double>() != std::floor(j.get<double>()))
        Fail(where, "expected a whole number");
      try {
        value = engine::JsonInteger<T>(j);
      } catch (const engine::FieldError& e) {
        Fail(where, e.what());
      }
    } else if constexpr (std::is_floating_point_v<T>) {
      if (!j.is_number()) Fail(where, "expected a number");
      if (std::fabs(j.get<double>()) > double(std::numeric_limits<T>::max()))
        Fail(where, "number out of range");
      value = j.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!j.is_string()) Fail(where, "expected a text");
      value = j.get<std::string>();
    } else if constexpr (requires(ReadVisitor & r) { value.VisitFields(r); }) {
      if (!j.is_object()) Fail(where, "expected an object");
      ReadVisitor r{j};
      value.VisitFields(r);
    } else {
      if (!j.is_array()) Fail(where, "expected an array");
      value.clear();
      for (const auto& e : j) {
        if (e.is_null()) continue;
        typename T::value_type item{};
        Read(e, item, where + "[]");
        value.push_back(std::move(item));
      }
    }
  }
  [[noreturn]] static void Fail(const std::string& where, const char* what) {
    throw ServerDataError("server record member \"" + where + "\": " + what);
  }
};

}  // namespace

Json ServerData::ToJson() const {
  Json j = Json::object();
  WriteVisitor w{j};
  const_cast<ServerData*>(this)->VisitFields(w);
  return j;
}

ServerData ServerData::FromJson(const Json& j) {
  if (!j.is_object()) throw ServerDataError("server record: expected an object");
  ServerData d;
  ReadVisitor r{j};
  d.VisitFields(r);
  return d;
}

std::string ServerData::ToJsonText() const { return ToJson().dump(); }

ServerData ServerData::FromJsonText(std::string_view text) {
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) throw ServerDataError("server record: not JSON");
  return FromJson(j);
}

}  // namespace qw
