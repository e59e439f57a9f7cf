#include "world/Parameters.h"

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "foundation/Util.h"
#include "world/EntityParameters.h"
#include "world/MapScene.h"
#include "world/Serialized.h"

namespace qw {

Parameters::Parameters(const engine::GameObject& object)
    : index(Util::GetPrefabIndex(object.name())),
      placeIndex(object.transform()->parent() ? object.transform()->parent()->GetSiblingIndex()
                                              : -1),
      position(object.transform()->position()),
      rotation(object.transform()->rotation()) {}

engine::Json Parameters::ToJson() const {
  engine::Json j = engine::Json::object();
  engine::JsonWriteVisitor w(j);
  // The visitors take fields by reference; writing does not change them.
  const_cast<Parameters*>(this)->WriteFields(w);
  return j;
}

void Parameters::FromJson(const engine::Json& line) {
  if (!line.is_object()) throw engine::FieldError("expected an object");
  engine::JsonReadVisitor r(line);
  ReadFields(r);
}

void Parameters::FromJson(const engine::FastJsonNode& line) {
  if (!line.is_object()) throw engine::FieldError("expected an object");
  engine::FastJsonReadVisitor r(line);
  ReadFields(r);
}

void Parameters::ApplyToScript(const Parameters& record, engine::GameObject& object,
                               MapScene& scene) {
  if (auto* s = object.GetComponent<Serialized>()) s->ApplyParameters(record, scene);
}

bool Parameters::UpdateObject(engine::GameObject& object, MapScene& scene) const {
  engine::Transform* parent = nullptr;
  if (placeIndex >= 0) {
    if (placeIndex >= MapScene::kMaxPlaces || !scene.SetMinInteriors(placeIndex)) return false;
    parent = scene.PlacesRoot()->GetChild(placeIndex);
  }
  engine::Transform* t = object.transform();
  if (t->parent() != parent) t->SetParent(parent, true);
  t->SetPositionAndRotation(position, rotation);
  ApplyToScript(*this, object, scene);
  return true;
}

void Parameters::WriteBytes(RecordWriter& w) const {
  w.WriteInt32(index);
  w.WriteInt32(placeIndex);
  w.WriteVector3(position);
  w.WriteQuaternion(rotation);
}

void Parameters::ReadBytes(RecordReader& r) {
  placeIndex = r.ReadInt32();
  position = r.ReadVector3();
  rotation = r.ReadQuaternion();
}

// ---- PrefabParameters ----

PrefabParameters::PrefabParameters(const engine::GameObject& object)
    : Parameters(object), scale(object.transform()->localScale()) {}

bool PrefabParameters::UpdateObject(engine::GameObject& object, MapScene& scene) const {
  // The scale goes first: the script that takes the kind's values may
  // build from it (a road node's mesh).
  engine::Vector3 old = object.transform()->localScale();
  object.transform()->SetLocalScale(scale);
  if (!Parameters::UpdateObject(object, scene)) {
    object.transform()->SetLocalScale(old);
    return false;
  }
  return true;
}

void PrefabParameters::WriteBytes(RecordWriter& w) const {
  Parameters::WriteBytes(w);
  w.WriteVector3(scale);
}

void PrefabParameters::ReadBytes(RecordReader& r) {
  Parameters::ReadBytes(r);
  scale = r.ReadVector3();
}

// ---- PngBytes: base64 in a map line ----

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::vector<uint8_t>& in) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    uint32_t n = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    for (int k = 18; k >= 0; k -= 6) out.push_back(kAlphabet[(n >> k) & 63]);
  }
  if (size_t rest = in.size() - i) {
    uint32_t n = in[i] << 16;
    if (rest == 2) n |= in[i + 1] << 8;
    out.push_back(kAlphabet[(n >> 18) & 63]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(n >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::vector<uint8_t> FromBase64(const std::string& in) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::vector<uint8_t> out;
  out.reserve(in.size() / 4 * 3);
  uint32_t n = 0;
  int bits = 0;
  for (char c : in) {
    if (c == '=') break;
    int v = value(c);
    if (v < 0) throw engine::FieldError("invalid base64 text");
    n = (n << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>((n >> bits) & 0xFF));
    }
  }
  return out;
}

}  // namespace

void ToJsonValue(const PngBytes& value, engine::Json& j) {
  if (value.bytes)
    j = Base64(*value.bytes);
  else
    j = nullptr;
}

void FromJsonValue(const engine::Json& j, PngBytes& value) {
  if (j.is_null()) {
    value.bytes.reset();
    return;
  }
  if (!j.is_string()) throw engine::FieldError("expected base64 text");
  value.bytes = FromBase64(j.get_ref<const std::string&>());
}

// ---- HeightmapParameters ----

void HeightmapParameters::WriteBytes(RecordWriter& w) const {
  PrefabParameters::WriteBytes(w);
  // No image, or one the reader would refuse: an empty array, which a
  // client reads as no terrain. ClientMapStream logs the refused image.
  if (pngBytes.bytes && static_cast<int64_t>(pngBytes.bytes->size()) <= kMaxStreamedPng)
    w.WriteByteArray(*pngBytes.bytes);
  else
    w.WriteInt32(0);
}

void HeightmapParameters::ReadBytes(RecordReader& r) {
  PrefabParameters::ReadBytes(r);
  pngBytes.bytes = r.ReadBytesAndSize();
  // A refused count leaves the reader off the record boundary.
  if (!pngBytes.bytes) throw ReadError("heightmap image size out of range");
  if (pngBytes.bytes->empty()) pngBytes.bytes.reset();
}

// ---- SplineNodeParameters ----

void SplineNodeParameters::WriteBytes(RecordWriter& w) const {
  PrefabParameters::WriteBytes(w);
  ChildIndex previous = hasPrevious ? previousIndex : ChildIndex{-1, -1};
  ChildIndex next = hasNext ? nextIndex : ChildIndex{-1, -1};
  w.WriteInt32(previous.interiorIndex);
  w.WriteInt32(previous.siblingIndex);
  w.WriteInt32(next.interiorIndex);
  w.WriteInt32(next.siblingIndex);
}

void SplineNodeParameters::ReadBytes(RecordReader& r) {
  PrefabParameters::ReadBytes(r);
  previousIndex.interiorIndex = r.ReadInt32();
  previousIndex.siblingIndex = r.ReadInt32();
  nextIndex.interiorIndex = r.ReadInt32();
  nextIndex.siblingIndex = r.ReadInt32();
  hasPrevious = previousIndex.interiorIndex >= 0;
  hasNext = nextIndex.interiorIndex >= 0;
}

void SplineNodeParameters::LinkNodes(MapScene& scene, std::function<void(Serialized*)> setPrevious,
                                     std::function<void(Serialized*)> setNext) const {
  auto& pairs = scene.map().childActionPairs;
  if (hasPrevious) pairs.push_back({previousIndex, std::move(setPrevious)});
  if (hasNext) pairs.push_back({nextIndex, std::move(setNext)});
}

// ---- SpeedBoostZoneParameters ----

void SpeedBoostZoneParameters::WriteBytes(RecordWriter& w) const {
  PrefabParameters::WriteBytes(w);
  w.WriteSingle(boost);
}

void SpeedBoostZoneParameters::ReadBytes(RecordReader& r) {
  PrefabParameters::ReadBytes(r);
  boost = r.ReadSingle();
}

// ---- AudioPlayerParameters ----

void AudioPlayerParameters::WriteBytes(RecordWriter& w) const {
  Parameters::WriteBytes(w);
  w.WriteSingle(maxDistance);
  w.WriteSingle(minDistance);
  w.WriteSingle(volume);
}

void AudioPlayerParameters::ReadBytes(RecordReader& r) {
  Parameters::ReadBytes(r);
  maxDistance = r.ReadSingle();
  minDistance = r.ReadSingle();
  volume = r.ReadSingle();
}

// ---- MapMarkerParameters ----

void MapMarkerParameters::WriteBytes(RecordWriter& w) const {
  Parameters::WriteBytes(w);
  w.WriteString(locationName);
}

void MapMarkerParameters::ReadBytes(RecordReader& r) {
  Parameters::ReadBytes(r);
  locationName = r.ReadString();
}

// ---- EntityParameters ----

std::vector<EntityParameters::ItemOption> EntityParameters::ResolveItemOptions(
    const engine::GameObject& object,
    const std::function<std::optional<std::string>(int32_t)>& itemName) const {
  std::vector<ItemOption> out;
  out.reserve(itemOptions.size());
  for (const auto& o : itemOptions) {
    if (auto name = itemName(o.optionIndex)) {
      out.push_back({*name, o.chance, o.minCount, o.maxCount});
    } else {
      engine::Vector3 p = object.transform()->position();
      engine::Log::Warn("[SM] Invalid inventory item: {0} ({1}, {2}, {3})", object.name(), p.x, p.y,
                        p.z);
    }
  }
  return out;
}

void EntityParameters::CaptureItemOptions(const std::vector<ItemOption>& options) {
  itemOptions.clear();
  for (const auto& o : options)
    itemOptions.push_back({Util::GetPrefabIndex(o.itemName), o.chance, o.minCount, o.maxCount});
}

// ---- DoorParameters ----

void DoorParameters::LinkOther(MapScene& scene, std::function<void(Serialized*)> action) const {
  if (hasOther) scene.map().childActionPairs.push_back({otherIndex, std::move(action)});
}

// ---- ScalableParameters ----

bool ScalableParameters::UpdateObject(engine::GameObject& object, MapScene& scene) const {
  if (!EntityParameters::UpdateObject(object, scene)) return false;
  auto* s = object.GetComponent<Serialized>();
  (s ? s->MainT() : object.transform())->SetLocalScale(scale);
  return true;
}

}  // namespace qw
