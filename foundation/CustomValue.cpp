/*
 * Converts CustomForm trees to and from JSON and holds the checked number reads behind the typed
 * reads of the header. Both conversions recurse through lists and records. The custom_form readers
 * take any of the three number kinds, test the value against the limits the caller passes, and
 * fail with engine::FieldError, to which ReadVisitor adds the field name.
 */
#include "foundation/CustomValue.h"

#include <utility>

#include "engine/io/Json.h"

namespace qw {

const CustomForm* CustomForm::Find(std::string_view name) const {
  // A linear scan in stored order, so the first of two members with the same name is found.
  for (const auto& [key, value] : members)
    if (key == name) return &value;
  return nullptr;
}

CustomForm CustomForm::FromJson(const engine::Json& j) {
  CustomForm f;
  if (j.is_boolean()) {
    f.kind = Kind::Bool;
    f.flag = j.get<bool>();
  } else if (j.is_number_unsigned()) {
    // Tested before the signed case because is_number_integer is also true for unsigned numbers;
    // values above the int64_t maximum would otherwise turn negative.
    f.kind = Kind::Uint;
    f.unsignedWhole = j.get<uint64_t>();
  } else if (j.is_number_integer()) {
    f.kind = Kind::Int;
    f.whole = j.get<int64_t>();
  } else if (j.is_number_float()) {
    f.kind = Kind::Double;
    f.number = j.get<double>();
  } else if (j.is_string()) {
    f.kind = Kind::Text;
    f.text = j.get_ref<const std::string&>();
  } else if (j.is_array()) {
    f.kind = Kind::List;
    f.items.reserve(j.size());
    for (const auto& e : j) f.items.push_back(FromJson(e));
  } else if (j.is_object()) {
    f.kind = Kind::Record;
    f.members.reserve(j.size());
    for (const auto& [key, value] : j.items()) f.members.emplace_back(key, FromJson(value));
  }
  // A JSON null matches no branch and keeps the default Kind::Null.
  return f;
}

engine::Json CustomForm::ToJson() const {
  switch (kind) {
    case Kind::Null:
      return nullptr;
    case Kind::Bool:
      return flag;
    case Kind::Int:
      return whole;
    case Kind::Uint:
      return unsignedWhole;
    case Kind::Double:
      return number;
    case Kind::Text:
      return text;
    case Kind::List: {
      // Starting from an explicit array makes an empty list come out as [] instead of null; the
      // record case does the same with {}.
      engine::Json j = engine::Json::array();
      for (const CustomForm& e : items) j.push_back(e.ToJson());
      return j;
    }
    case Kind::Record: {
      engine::Json j = engine::Json::object();
      for (const auto& [key, value] : members) j[key] = value.ToJson();
      return j;
    }
  }
  return nullptr;
}

engine::Json CustomValue::ToJson() const { return Form().ToJson(); }

namespace custom_form {

CustomForm Record(std::initializer_list<std::pair<const char*, double>> members) {
  CustomForm f;
  f.kind = CustomForm::Kind::Record;
  for (const auto& [name, number] : members) {
    CustomForm n;
    n.kind = CustomForm::Kind::Double;
    n.number = number;
    f.members.emplace_back(name, std::move(n));
  }
  return f;
}

void Fail(const char* what) { throw engine::FieldError(what); }

// A fraction is cut off; a value that does not fit is an error, as
// converting it would be undefined.
int64_t WholeOf(const CustomForm& f, int64_t min, uint64_t max) {
  switch (f.kind) {
    case CustomForm::Kind::Uint:
      if (f.unsignedWhole > max) Fail("number out of range");
      return static_cast<int64_t>(f.unsignedWhole);
    case CustomForm::Kind::Int:
      // The sign is tested before the cast, since -1 as uint64_t would exceed any smaller max.
      if (f.whole < min || (f.whole > 0 && static_cast<uint64_t>(f.whole) > max))
        Fail("number out of range");
      return f.whole;
    case CustomForm::Kind::Double:
      // The upper bound is exclusive at max + 1: for int8_t, 127.9 passes and is cut to 127, while
      // 128 fails. For int64_t, max rounds up to 2^63 as a double, so >= still refuses 2^63.
      if (!std::isfinite(f.number) || f.number < static_cast<double>(min) ||
          f.number >= static_cast<double>(max) + 1.0)
        Fail("number out of range");
      return static_cast<int64_t>(f.number);
    default:
      Fail("expected a number");
  }
}

uint64_t UnsignedWholeOf(const CustomForm& f, uint64_t max) {
  switch (f.kind) {
    case CustomForm::Kind::Uint:
      if (f.unsignedWhole > max) Fail("number out of range");
      return f.unsignedWhole;
    case CustomForm::Kind::Int:
      if (f.whole < 0 || static_cast<uint64_t>(f.whole) > max) Fail("number out of range");
      return static_cast<uint64_t>(f.whole);
    case CustomForm::Kind::Double:
      // Any negative fraction fails, even -0.5, which would be cut to 0.
      if (!std::isfinite(f.number) || f.number < 0 || f.number >= static_cast<double>(max) + 1.0)
        Fail("number out of range");
      return static_cast<uint64_t>(f.number);
    default:
      Fail("expected a number");
  }
}

double NumberOf(const CustomForm& f, double max) {
  double d = 0;
  switch (f.kind) {
    case CustomForm::Kind::Uint:
      d = static_cast<double>(f.unsignedWhole);
      break;
    case CustomForm::Kind::Int:
      d = static_cast<double>(f.whole);
      break;
    case CustomForm::Kind::Double:
      d = f.number;
      break;
    default:
      Fail("expected a number");
  }
  // Written as a negated <= so that NaN, for which every comparison is false, fails too.
  if (!(std::fabs(d) <= max)) Fail("number out of range");
  return d;
}

float FloatMember(const CustomForm& f, const char* name, float fallback) {
  if (f.kind != CustomForm::Kind::Record) Fail("expected an object");
  const CustomForm* member = f.Find(name);
  // The float limit keeps the narrowing cast in range. Only an absent member gives the fallback;
  // one present as null fails in NumberOf.
  return member ? static_cast<float>(NumberOf(*member, std::numeric_limits<float>::max()))
                : fallback;
}

}  // namespace custom_form

}  // namespace qw
