#include "server/Settings.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <system_error>
#include <type_traits>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/reflect/Fields.h"

namespace qw {

using engine::Json;

namespace {

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y && std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

// Reads listed fields from JSON whose keys may differ in letter case. A
// member that is absent or null keeps the field's default; a member of the
// wrong type or out of range is an error naming its dotted key.
class Reader {
 public:
  Reader(const Json& in, std::string prefix) : in_(in), prefix_(std::move(prefix)) {}

  template <class T>
  void operator()(const char* name, T& value) {
    const Json* member = FindKeyIgnoreCase(in_, name);
    if (!member || member->is_null()) return;
    Read(*member, value, prefix_ + name);
  }

  template <class T>
  static void Read(const Json& j, T& value, const std::string& key) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
      if (!j.is_boolean()) Fail(key, "expected true or false");
      value = j.get<bool>();
    } else if constexpr (std::is_integral_v<U>) {
      // 1e6 or 5557.0 name whole numbers too.
      if (!j.is_number() || (j.is_number_float() && j.get<double>() != std::floor(j.get<double>())))
        Fail(key, "expected a whole number");
      try {
        value = engine::JsonInteger<U>(j);
      } catch (const engine::FieldError&) {
        constexpr auto lo = std::numeric_limits<U>::min();
        constexpr auto hi = std::numeric_limits<U>::max();
        Fail(key, "out of range (" + std::to_string(+lo) + " to " + std::to_string(+hi) + ")");
      }
    } else if constexpr (std::is_floating_point_v<U>) {
      if (!j.is_number()) Fail(key, "expected a number");
      try {
        value = engine::JsonFloat<U>(j);
      } catch (const engine::FieldError&) {
        Fail(key, "out of range");
      }
    } else if constexpr (std::is_same_v<U, std::string>) {
      if (!j.is_string()) Fail(key, "expected a text");
      value = j.get<std::string>();
    } else if constexpr (std::is_same_v<U, std::optional<std::string>>) {
      if (!j.is_string()) Fail(key, "expected a text or null");
      value = j.get<std::string>();
    } else if constexpr (requires(Reader & r) { value.VisitFields(r); }) {
      if (!j.is_object()) Fail(key, "expected an object");
      Reader r(j, key + ".");
      value.VisitFields(r);
    } else {
      if (!j.is_array()) Fail(key, "expected an array");
      U out;
      for (size_t i = 0; i < j.size(); ++i) {
        typename U::value_type item{};
        if (!j[i].is_null()) Read(j[i], item, key + "[" + std::to_string(i) + "]");
        out.push_back(std::move(item));
      }
      value = std::move(out);
    }
  }

 private:
  [[noreturn]] static void Fail(const std::string& key, const std::string& why) {
    throw SettingsError("\"" + key + "\": " + why);
  }
  const Json& in_;
  std::string prefix_;
};

// Walks the text's structure with the parser's callback, which sees every
// key as written: the parsed value keeps only the last of two equal keys,
// and a number too large for any type has no value at all. Throws
// SettingsError naming the file and the dotted key for a key given twice
// (letter case aside, as keys match) and for such a number.
class KeyScan {
 public:
  explicit KeyScan(const std::string& source) : source_(source) {}

  void Run(const std::string& text) {
    try {
      Json walked = Json::parse(text, [this](int, Json::parse_event_t event, Json& parsed) {
        return Step(event, parsed);
      });
    } catch (const nlohmann::json::out_of_range&) {
      throw SettingsError(source_ + ": \"" + Path() + "\": number out of range");
    }
  }

 private:
  struct Frame {
    explicit Frame(bool isObject) : object(isObject) {}
    bool object;
    std::string key;                          // object: the current member
    std::map<std::string, std::string> seen;  // object: lower case to as written
    int done = 0;                             // array: elements read
  };

  bool Step(Json::parse_event_t event, Json& parsed) {
    using E = Json::parse_event_t;
    switch (event) {
      case E::object_start:
        frames_.emplace_back(true);
        break;
      case E::array_start:
        frames_.emplace_back(false);
        break;
      case E::object_end:
      case E::array_end:
        frames_.pop_back();
        Done();
        break;
      case E::value:
        Done();
        break;
      case E::key: {
        Frame& f = frames_.back();
        f.key = parsed.get<std::string>();
        std::string lower = f.key;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto [it, fresh] = f.seen.emplace(lower, f.key);
        if (!fresh)
          throw SettingsError(source_ + ": \"" + Path() + "\" is given twice (as \"" + it->second +
                              "\" and \"" + f.key + "\")");
        break;
      }
    }
    return true;
  }
  void Done() {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().done;
  }
  std::string Path() const {
    std::string path;
    for (const Frame& f : frames_) {
      if (!f.object)
        path += "[" + std::to_string(f.done) + "]";
      else if (!f.key.empty())
        path += (path.empty() ? "" : ".") + f.key;
    }
    return path;
  }

  const std::string& source_;
  std::vector<Frame> frames_;
};

}  // namespace

const Json* FindKeyIgnoreCase(const Json& object, const std::string& key) {
  if (!object.is_object()) return nullptr;
  const Json* found = nullptr;
  for (auto it = object.begin(); it != object.end(); ++it)
    if (EqualsIgnoreCase(it.key(), key)) found = &it.value();
  return found;
}

Settings Settings::Parse(const std::string& text, const std::string& source) {
  Json j;
  try {
    j = engine::ParseJson(text, source);
  } catch (const engine::JsonError& e) {
    throw SettingsError(e.what());
  } catch (const nlohmann::json::out_of_range&) {
    // A number beyond any type; the scan names its key.
  }
  KeyScan(source).Run(text);
  if (!j.is_object()) throw SettingsError(source + ": expected a JSON object");
  Settings s;
  try {
    Reader r(j, "");
    s.VisitFields(r);
  } catch (const SettingsError& e) {
    throw SettingsError(source + ": " + e.what());
  }
  // With no place, every player would be refused as the server being full.
  if (s.players < 1)
    throw SettingsError(source + ": \"players\": must be 1 or more, not " +
                        std::to_string(s.players));
  return s;
}

Json Settings::ToJson() {
  Json j = Json::object();
  engine::JsonWriteVisitor w(j);
  VisitFields(w);
  return j;
}

Settings Settings::Read(const std::filesystem::path& file, bool* created) {
  namespace fs = std::filesystem;
  // The type first, without opening: opening a FIFO would wait for a writer.
  std::error_code ec;
  fs::file_status status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) {
    Settings defaults;
    if (engine::WriteFileAtomic(file, defaults.ToJson().dump(2) + "\n"))
      engine::Log::Info("[SVR] {0} not found; wrote the defaults there", file.string());
    else
      engine::Log::Warn("[SVR] {0} not found and could not be written; using the defaults",
                        file.string());
    if (created) *created = true;
    return defaults;
  }
  if (ec) throw SettingsError(file.string() + ": cannot be read: " + ec.message());
  if (status.type() == fs::file_type::directory)
    throw SettingsError(file.string() + ": is a folder, not a settings file");
  if (status.type() != fs::file_type::regular)
    throw SettingsError(file.string() + ": is not a regular file");
  auto text = engine::ReadFile(file);
  if (!text) throw SettingsError(file.string() + ": cannot be read");
  return Parse(*text, file.string());
}

}  // namespace qw
