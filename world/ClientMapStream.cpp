#include "world/ClientMapStream.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "foundation/SceneObjectUtil.h"
#include "foundation/Util.h"
#include "world/EntityParameters.h"
#include "world/KeptRecord.h"
#include "world/MapWriter.h"
#include "world/RecordKinds.h"
#include "world/Serialized.h"

namespace qw {

using engine::Log;

std::string ClientMapStream::Hash(std::span<const uint8_t> stream) {
  return Util::GetChecksum(stream);
}

namespace {

// Only those that were on are listed, so turning the list back on leaves a
// modifier the map placed off as it was.
void DisableNavModifiers(engine::GameObject& o,
                         std::vector<engine::Handle<engine::NavModifier>>& disabled) {
  std::vector<engine::NavModifier*> found;
  o.GetComponentsInChildren(found, true);
  for (engine::NavModifier* m : found)
    if (m->enabled()) {
      m->SetEnabled(false);
      disabled.push_back(m);
    }
}

}  // namespace

bool ClientMapStream::Build(MapScene& scene, RecordWriter& w) {
  std::vector<engine::GameObject*> objects = MapWriter::AllPlacedObjects(scene.PlacesRoot());
  for (engine::GameObject* o : objects)
    if (auto* s = o->GetComponent<Serialized>(); s && !s->SendInitial())
      o->transform()->SetAsLastSibling();

  MapState& map = scene.map();
  w.SeekZero();
  try {
    for (engine::GameObject* o : objects) {
      auto* s = o->GetComponent<Serialized>();
      if (s && !s->SendInitial()) continue;
      if (!s) DisableNavModifiers(*o, map.disabledNavModifiers);
      std::unique_ptr<Parameters> record = MapWriter::RecordOf(*o);
      if (auto* h = dynamic_cast<const HeightmapParameters*>(record.get());
          h && h->pngBytes.bytes &&
          static_cast<int64_t>(h->pngBytes.bytes->size()) > HeightmapParameters::kMaxStreamedPng)
        Log::Error(
            "[SM] Heightmap image of {0} bytes is too large to stream, clients get no terrain: {1}",
            h->pngBytes.bytes->size(), o->name());
      record->WriteBytes(w);
      if (w.Position() > kMaxStreamBytes) throw WriteError("map stream too large");
    }
  } catch (const WriteError&) {
    w.SeekZero();
    map.mapData.clear();
    map.mapHash.clear();
    Log::Error("[SM] Map stream too large to serve: more than {0} bytes", kMaxStreamBytes);
    return false;
  }
  auto bytes = w.Written();
  map.mapData.assign(bytes.begin(), bytes.end());
  map.mapHash = Hash(map.mapData);
  return true;
}

engine::Routine ClientMapStream::BuildMap(MapScene& scene, MapReader& reader,
                                          std::function<void()> completion,
                                          std::function<void(const std::string&)> onError) {
  auto fail = [&](const std::string& text) {
    Log::Error("[CLIENT] {0}", text);
    if (onError) onError(text);
  };
  const std::vector<uint8_t>& data = scene.map().mapData;
  scene.ResetLoadingWindow(static_cast<int>(data.size()));
  // A reader of its own, bounded by the stream, over a buffer of the
  // receive buffer's size, so byte arrays are limited to half of that as
  // on the wire (not to half of a small stream). One copy for the whole
  // stream; every record is read in place.
  std::vector<uint8_t> buffer(std::max<size_t>(data.size(), Buffers::bufferSize));
  std::copy(data.begin(), data.end(), buffer.begin());
  RecordReader r(buffer, data.size());
  engine::Time& time = engine::Time::Get();
  double start = time.RealtimeNow();
  while (r.Remaining() > 0) {
    int begin = r.Position();
    try {
      int32_t index = r.ReadInt32();
      if (!scene.HasTemplate(index)) {
        Log::Error("[CLIENT] Cannot find prefab with index: {0}", index);
        // Records carry no length: reading on would misread every record
        // after this one.
        fail("Map stream holds template " + std::to_string(index) + " at byte " +
             std::to_string(begin) + ", which this client does not have");
        co_return;
      }
      const RecordKind& kind = reader.KindOf(index);
      std::unique_ptr<Parameters> record = RecordKinds::Create(kind.recordType);
      record->index = index;
      record->ReadBytes(r);
      // Below 0 is an object without a parent; only past the bound is wrong.
      if (record->placeIndex >= MapScene::kMaxPlaces) {
        fail("Map stream record at byte " + std::to_string(begin) + " has place index " +
             std::to_string(record->placeIndex) + " out of range");
        co_return;
      }
      engine::GameObject* object = scene.Instantiate(index, record->position, record->rotation);
      if (!object) {
        object = scene.scene().CreateObject(scene.TemplateName(index));
        auto* kept = object->AddComponent<KeptRecord>();
        kept->sendInitial = kind.sendInitial;
        kept->line = record->ToJson();
        kept->record = record->Clone();
      }
      record->UpdateObject(*object, scene);
      if (!dynamic_cast<const EntityParameters*>(record.get())) Util::ReplaceShader(object);
    } catch (const ReadError& e) {
      fail("Map stream ends inside the record at byte " + std::to_string(begin) + ": " + e.what());
      co_return;
    }
    scene.IncrementTransferProgress(r.Position() - begin);
    if (static_cast<int64_t>((time.RealtimeNow() - start) * 1000) > kSliceMilliseconds) {
      co_await engine::NextFrame{};
      start = time.RealtimeNow();
    }
  }
  reader.ProcessMap();
  if (completion) completion();
}

}  // namespace qw
