// The bag of named values that plugins attach to entities, the running
// server, saved characters, data records, groups and plugins. The system
// stores and announces the values; what the keys mean is the plugins'
// business. Keys compare exactly. Writing a key first announces (key, new,
// old) to the OnDataUpdate handlers, which still see the old value, then
// stores it; a handler's error leaves the old value in place. Written as
// JSON a bag is {"Data": {...}} in insertion order; values read back from
// JSON come back as generic forms (CustomForm), and the typed reads convert
// them. The JSON library itself stays in the .cpp files.
// Values are read and written on the main thread; subscribing and
// unsubscribing handlers is atomic and may happen on any thread.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/io/JsonFwd.h"
#include "engine/reflect/FieldError.h"
#include "foundation/CustomValue.h"
#include "foundation/MyCallback.h"

namespace qw {

// A value written under a key watched with OnUpdate<T> is not a T.
class CustomDataTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CustomData {
 public:
  using UpdateEvent = Callback<void, const std::string&, const CustomValue&, const CustomValue&>;
  template <class T>
  using Converter = std::function<T(const CustomValue&)>;

  CustomData() = default;
  // Copies the values, not the handlers (they watch the other bag).
  CustomData(const CustomData& other) : data_(other.data_), index_(other.index_) {}
  CustomData& operator=(const CustomData& other) {
    data_ = other.data_;
    index_ = other.index_;
    return *this;
  }

  // The value under the key; none when absent (absent and none read alike).
  CustomValue Item(const std::string& key) const;
  void Item(const std::string& key, CustomValue value) { AddOrUpdate(key, std::move(value)); }
  void AddOrUpdate(const std::string& key, CustomValue data);
  // True when the key was present. Announces nothing.
  bool TryRemoveCustomData(const std::string& key);

  // T's default when absent; the value itself when stored as a T; else the
  // converter's result, or ConvertData's.
  template <class T>
  T FetchCustomData(const std::string& key, const Converter<T>& converter = nullptr) const {
    T out{};
    TryFetchCustomData<T>(key, out, converter);
    return out;
  }
  template <class T>
  bool TryFetchCustomData(const std::string& key, T& data,
                          const Converter<T>& converter = nullptr) const {
    auto it = index_.find(key);
    if (it == index_.end()) {
      data = T{};
      return false;
    }
    const CustomValue& value = data_[it->second].second;
    if (const T* same = value.As<T>())
      data = *same;
    else if (converter)
      data = converter(value);
    else
      data = ConvertData<T>(value);
    return true;
  }

  // The value written in its JSON form and read back as a T (the rules of
  // the JSON field reader); none gives T's default. Errors of the reading
  // (engine::FieldError) reach the caller.
  template <class T>
  static T ConvertData(const CustomValue& value) {
    if (!value) return T{};
    CustomForm form = value.Form();
    if constexpr (!custom_form::Readable<T>()) {
      throw engine::FieldError(std::string("the type ") + typeid(T).name() +
                               " has no JSON form to convert to");
    } else {
      T out{};
      if (form.kind != CustomForm::Kind::Null) custom_form::Read(form, out);
      return out;
    }
  }

  // Watches one key: the handler gets the new and the old value as T
  // (null for none). Nothing is subscribed for an empty or blank key or an
  // empty handler (id 0); otherwise returns the id for Unsubscribe.
  template <class T>
  int OnUpdate(const std::string& key, std::function<void(const T*, const T*)> handler) {
    if (IsBlank(key) || !handler) return 0;
    return Subscribe(
        [key, handler](const std::string& k, const CustomValue& now, const CustomValue& before) {
          if (k != key) return;
          handler(Typed<T>(k, now), Typed<T>(k, before));
        });
  }

  int Subscribe(UpdateEvent::Target handler) { return OnDataUpdate.Add(std::move(handler)); }
  void Unsubscribe(int id) { OnDataUpdate.Remove(id); }

  size_t Count() const { return data_.size(); }
  // Keys and values in insertion order.
  const std::vector<std::pair<std::string, CustomValue>>& Data() const { return data_; }

  // {"Data": {...}}; a value without a JSON form is written as null, with a
  // warning naming its key.
  engine::Json ToJson() const;
  // Reads {"Data": {...}}; a missing or non-object "Data" gives an empty bag.
  static CustomData FromJson(const engine::Json& j);

  UpdateEvent OnDataUpdate;

 private:
  static bool IsBlank(const std::string& s);
  template <class T>
  static const T* Typed(const std::string& key, const CustomValue& v) {
    if (!v) return nullptr;
    if (const T* t = v.As<T>()) return t;
    throw CustomDataTypeError("custom data \"" + key + "\" is not of the watched type");
  }

  std::vector<std::pair<std::string, CustomValue>> data_;
  std::unordered_map<std::string, size_t> index_;
};

// JSON visitors of holders that list a bag among their fields.
void ToJsonValue(const CustomData& bag, engine::Json& j);
void FromJsonValue(const engine::Json& j, CustomData& bag);

}  // namespace qw
