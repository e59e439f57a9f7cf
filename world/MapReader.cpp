#include "world/MapReader.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/log/Log.h"
#include "engine/reflect/Fields.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"
#include "world/KeptRecord.h"
#include "world/MapLine.h"
#include "world/MapPlacement.h"
#include "world/Serialized.h"

namespace qw {

using engine::Log;

MapError::MapError(int lineNumber, const std::string& reason)
    : std::runtime_error("line " + std::to_string(lineNumber) + ": " + reason),
      lineNumber_(lineNumber),
      reason_(reason) {}

const RecordKind& MapReader::KindOf(int32_t index) {
  auto it = kinds_.find(index);
  if (it != kinds_.end()) return *it->second;
  const RecordKind* kind = &RecordKinds::Prop();
  if (scene_.HasTemplate(index)) kind = &RecordKinds::ForChain(scene_.SerializedChain(index));
  kinds_.emplace(index, kind);
  return *kind;
}

namespace {

// The two indices must be 32-bit integers; a wider number would wrap.
bool FitsInt32(const engine::Json& j) {
  return j.is_number_integer() &&
         (j.is_number_unsigned() ? j.get<uint64_t>() <= INT32_MAX
                                 : j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX);
}
bool FitsInt32(const engine::FastJsonNode& j) {
  using T = engine::FastJsonNode::Type;
  return j.type() == T::Int64 && j.GetInt64() >= INT32_MIN && j.GetInt64() <= INT32_MAX;
}
int32_t Int32(const engine::Json& j) { return j.get<int32_t>(); }
int32_t Int32(const engine::FastJsonNode& j) { return static_cast<int32_t>(j.GetInt64()); }

// A member that is there and not null.
const engine::Json* Member(const engine::Json& line, const char* key) {
  auto it = line.find(key);
  return it == line.end() || it->is_null() ? nullptr : &*it;
}
std::optional<engine::FastJsonNode> Member(const engine::FastJsonNode& line, const char* key) {
  auto it = line.Find(key);
  if (it && it->is_null()) return std::nullopt;
  return it;
}

}  // namespace

template <class Line>
void MapReader::ReadRecord(const Line& line, int lineNumber, Entry& entry) {
  if (!line.is_object()) throw MapError(lineNumber, "not a JSON object");
  for (const char* key : {"index", "placeIndex"}) {
    const auto value = Member(line, key);
    if (value && !FitsInt32(*value))
      throw MapError(lineNumber, std::string("field \"") + key + "\": expected a 32-bit integer");
  }
  // The index alone decides the kind the whole line is read as. A null
  // index reads as a missing one, as every field does.
  const auto found = Member(line, "index");
  const int32_t index = found ? Int32(*found) : 0;
  const RecordKind& kind = KindOf(index);
  entry.record = RecordKinds::Create(kind.recordType);
  try {
    entry.record->FromJson(line);
  } catch (const engine::FieldError& e) {
    throw MapError(lineNumber, e.what());
  }
  // A place index below 0 (or none: the default -1) means no parent. The
  // bound keeps a line from making unbounded places.
  int32_t place = entry.record->placeIndex;
  if (place >= MapScene::kMaxPlaces)
    throw MapError(lineNumber, "place index " + std::to_string(place) + " out of range: at most " +
                                   std::to_string(MapScene::kMaxPlaces - 1));
}

bool MapReader::ReadFast(std::string_view text, int lineNumber, Entry& entry) {
  const std::optional<engine::FastJsonNode> line = fast_.Parse(text);
  if (!line) return false;
  ReadRecord(*line, lineNumber, entry);
  entry.text = text;
  return true;
}

MapReader::Entry MapReader::ReadLine(std::string_view text, int lineNumber) {
  if (engine::JsonTooDeepAt(text, kMaxNesting))
    throw MapError(lineNumber, "nested deeper than " + std::to_string(kMaxNesting) + " levels");
  Entry entry;
  if (ReadFast(text, lineNumber, entry)) return entry;
  try {
    entry.line = engine::Json::parse(text.begin(), text.end());
  } catch (const engine::Json::exception& e) {
    throw MapError(lineNumber, e.what());
  }
  ReadRecord(entry.line, lineNumber, entry);
  return entry;
}

engine::GameObject* MapReader::Hold(engine::GameObject* object, Entry& entry,
                                    const RecordKind& kind, bool placeholder) {
  auto* kept = object->AddComponent<KeptRecord>();
  kept->placeholder = placeholder;
  kept->sendInitial = kind.sendInitial;
  if (auto* k = dynamic_cast<KeptParameters*>(entry.record.get())) {
    kept->line = k->line;
    kept->record = k->streamed ? k->streamed->Clone() : entry.record->Clone();
  } else {
    // The line as it was: a line read by the fast reader is parsed again,
    // which only lines kept as data pay.
    if (!entry.line.is_null())
      kept->line = std::move(entry.line);
    else if (!entry.text.empty())
      kept->line = engine::Json::parse(entry.text.begin(), entry.text.end());
    else
      kept->line = entry.record->ToJson();
    kept->record = entry.record->Clone();
  }
  return object;
}

void MapReader::Place(Entry& entry) {
  Parameters& r = *entry.record;
  if (r.placeIndex >= MapScene::kMaxPlaces || !scene_.SetMinInteriors(r.placeIndex)) {
    Log::Error("[SM] Place index out of range: {0} (index {1})", r.placeIndex, r.index);
    return;
  }
  engine::GameObject* object = nullptr;
  if (!scene_.HasTemplate(r.index)) {
    Log::Error("[SM] Cannot find prefab with index: {0}", r.index);
    object = scene_.InstantiateNull(r.position, r.rotation);
    if (!object) object = scene_.scene().CreateObject(MapScene::kNullObject);
    Hold(object, entry, RecordKinds::Prop(), true);
    // The placeholder takes the slot; the record is not applied to it.
    engine::Transform* t = object->transform();
    t->SetParent(r.placeIndex >= 0 ? scene_.PlacesRoot()->GetChild(r.placeIndex) : nullptr, true);
    t->SetPositionAndRotation(r.position, r.rotation);
  } else {
    object = scene_.Instantiate(r.index, r.position, r.rotation);
    if (!object) {
      // A class of the template is not built yet: keep the line as data.
      object = scene_.scene().CreateObject(scene_.TemplateName(r.index));
      Hold(object, entry, KindOf(r.index), false);
    }
    if (!r.UpdateObject(*object, scene_)) {
      Log::Error("[SM] Place index out of range: {0}", r.placeIndex);
      scene_.scene().Destroy(object);
      return;
    }
  }
  if (scene_.IsBuilder()) MapPlacement::InitializeObject(scene_, object);
}

void MapReader::DeserializeLevel(std::vector<Entry>& records) {
  for (auto& e : records)
    if (e.record) Place(e);
}

void MapReader::DeserializeLevel(std::vector<std::unique_ptr<Parameters>>& records) {
  for (auto& r : records) {
    if (!r) continue;
    Entry e{std::move(r), nullptr};
    Place(e);
  }
}

void MapReader::ProcessMap() {
  MapState& map = scene_.map();
  auto pairs = std::move(map.childActionPairs);
  map.childActionPairs.clear();
  engine::Transform* root = scene_.PlacesRoot();
  for (auto& pair : pairs) {
    const ChildIndex& c = pair.childIndex;
    engine::Transform* place = c.interiorIndex >= 0 && c.interiorIndex < root->childCount()
                                   ? root->GetChild(c.interiorIndex)
                                   : nullptr;
    engine::Transform* target = place && c.siblingIndex >= 0 && c.siblingIndex < place->childCount()
                                    ? place->GetChild(c.siblingIndex)
                                    : nullptr;
    if (!target) {
      Log::Error("[SM] Error Post-Processing map: no object at place {0}, child {1}",
                 c.interiorIndex, c.siblingIndex);
      continue;
    }
    if (pair.action) pair.action(target->gameObject()->GetComponent<Serialized>());
  }
  // A zero box at the origin, grown by every mesh renderer under the
  // exterior's objects, active or not.
  engine::Bounds bounds;
  if (root->childCount() > 0) {
    std::vector<engine::MeshRenderer*> renderers;
    for (engine::Transform* child : root->GetChild(0)->children()) {
      renderers.clear();
      child->gameObject()->GetComponentsInChildren<engine::MeshRenderer>(renderers, true);
      for (engine::MeshRenderer* r : renderers) bounds.Encapsulate(r->bounds());
    }
  }
  map.bounds = bounds;
}

engine::Routine MapReader::ReadLevel(std::filesystem::path path, std::function<void()> completion,
                                     std::function<void(const std::string&)> onError) {
  auto fail = [&](const std::string& text) {
    if (onError) onError(text);
  };
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::string why = std::strerror(errno);
      Log::Error("[BLDR] Error reading {0}: {1}", path.string(), why);
      fail("Error reading " + path.string() + ": " + why);
      co_return;
    }
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) {
      Log::Error("[BLDR] Error reading {0}: {1}", path.string(), "read failed");
      fail("Error reading " + path.string() + ": read failed");
      co_return;
    }
    text = std::move(s).str();
  }
  std::vector<std::string_view> lines = MapLine::Split(text);
  if (lines.empty()) {
    Log::Error("[BLDR] Map file is empty");
    fail("Map file is empty: " + path.string());
    co_return;
  }
  bool server = scene_.IsServer();
  if (!server) scene_.ResetLoadingWindow(static_cast<int>(lines.size()));

  engine::Time& time = engine::Time::Get();
  std::vector<Entry> batch;
  double start = time.RealtimeNow();
  for (size_t i = 0; i < lines.size(); ++i) {
    int lineNumber = static_cast<int>(i) + 1;
    std::string_view line = lines[i];
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
      // Not a record: it holds no slot, so the sibling indices stay right.
      Log::Warn("[SM] Skipped empty map line {0} in {1}", lineNumber, path.string());
    } else {
      try {
        batch.push_back(ReadLine(line, lineNumber));
      } catch (const MapError& e) {
        Log::Error("[SM] Malformed map line {0} in {1}: {2}", lineNumber, path.string(),
                   e.reason());
        fail("Malformed map line " + std::to_string(lineNumber) + " in " + path.string() + ": " +
             e.reason());
        co_return;
      }
    }
    // Whole milliseconds, strictly more than the slice.
    if (static_cast<int64_t>((time.RealtimeNow() - start) * 1000) > kSliceMilliseconds) {
      DeserializeLevel(batch);
      batch.clear();
      co_await engine::NextFrame{};
      start = time.RealtimeNow();
    }
    if (!server) scene_.IncrementTransferProgress(1);
  }
  DeserializeLevel(batch);
  batch.clear();
  ProcessMap();
  co_await engine::NextFrame{};
  if (completion) completion();
}

}  // namespace qw
