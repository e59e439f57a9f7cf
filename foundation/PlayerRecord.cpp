#include "foundation/PlayerRecord.h"

#include <stdexcept>

namespace qw {

engine::Json PlayerRecord::ToJson() const {
  engine::Json j = engine::Json::object();
  j["username"] = username;
  j["IP"] = IP;
  j["time"] = engine::FormatDateTime(time);
  return j;
}

PlayerRecord PlayerRecord::FromJson(const engine::Json& j) {
  if (!j.is_object()) throw std::invalid_argument("player record: expected an object");
  PlayerRecord r;
  auto text = [&](const char* name) -> std::string {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return {};
    if (!it->is_string())
      throw std::invalid_argument(std::string("player record: \"") + name + "\" is not a text");
    return it->get<std::string>();
  };
  r.username = text("username");
  r.IP = text("IP");
  std::string time = text("time");
  if (!time.empty()) {
    auto t = engine::ParseDateTime(time);
    if (!t) throw std::invalid_argument("player record: bad time \"" + time + "\"");
    r.time = *t;
  }
  return r;
}

engine::Json ToJsonArray(const std::vector<PlayerRecord>& records) {
  engine::Json a = engine::Json::array();
  for (const auto& r : records) a.push_back(r.ToJson());
  return a;
}

}  // namespace qw
