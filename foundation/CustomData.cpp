/*
 * Stores values in a vector, which keeps insertion order, with a hash map from key to vector
 * position for lookup. Every change must keep the two in step, since positions are used unchecked.
 */
#include "foundation/CustomData.h"

#include <algorithm>
#include <cctype>

#include "engine/io/Json.h"
#include "engine/log/Log.h"

namespace qw {

CustomValue CustomData::Item(const std::string& key) const {
  auto it = index_.find(key);
  return it == index_.end() ? CustomValue() : data_[it->second].second;
}

void CustomData::AddOrUpdate(const std::string& key, CustomValue data) {
  if (OnDataUpdate) OnDataUpdate(key, data, Item(key));
  // Looked up only after the handlers have run, so a position is not outdated if a handler changed
  // the bag.
  if (auto it = index_.find(key); it != index_.end()) {
    data_[it->second].second = std::move(data);
    return;
  }
  index_.emplace(key, data_.size());
  data_.emplace_back(key, std::move(data));
}

bool CustomData::TryRemoveCustomData(const std::string& key) {
  auto it = index_.find(key);
  if (it == index_.end()) return false;
  size_t at = it->second;
  index_.erase(it);
  data_.erase(data_.begin() + static_cast<std::ptrdiff_t>(at));
  // Closes the gap in the positions: after removing position 1, the entry at 2 becomes 1. This
  // makes removal linear in the bag's size.
  for (auto& [k, i] : index_)
    if (i > at) --i;
  return true;
}

bool CustomData::IsBlank(const std::string& s) {
  // An empty string counts as blank. The unsigned char parameter keeps bytes above 0x7F from
  // reaching isspace as negative numbers.
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

engine::Json CustomData::ToJson() const {
  engine::Json map = engine::Json::object();
  for (const auto& [key, value] : data_) {
    try {
      map[key] = value.ToJson();
    } catch (const engine::FieldError& e) {
      engine::Log::Warn("Custom data \"{}\" cannot be stored: {}", key, e.what());
      map[key] = nullptr;
    }
  }
  engine::Json j = engine::Json::object();
  j["Data"] = std::move(map);
  return j;
}

CustomData CustomData::FromJson(const engine::Json& j) {
  CustomData bag;
  if (!j.is_object()) return bag;
  auto it = j.find("Data");
  if (it == j.end() || !it->is_object()) return bag;
  for (const auto& [key, value] : it->items()) {
    bag.index_.emplace(key, bag.data_.size());
    bag.data_.emplace_back(
        key, value.is_null() ? CustomValue() : CustomValue(CustomForm::FromJson(value)));
  }
  return bag;
}

void ToJsonValue(const CustomData& bag, engine::Json& j) { j = bag.ToJson(); }
// The assignment replaces the values but keeps the handlers already subscribed to this bag, and
// announces nothing to them.
void FromJsonValue(const engine::Json& j, CustomData& bag) { bag = CustomData::FromJson(j); }

}  // namespace qw
