#include "world/KeptRecord.h"

#include "engine/reflect/Fields.h"

namespace qw {

std::unique_ptr<qw::Parameters> KeptRecord::Parameters() const {
  auto p = std::make_unique<KeptParameters>();
  qw::Parameters now(*Go());
  p->index = record ? record->index : now.index;
  p->placeIndex = now.placeIndex;
  p->position = now.position;
  p->rotation = now.rotation;
  p->line = line;
  // Only a moved object changes its line; an unmoved one is written back
  // as it was read.
  if (record && p->line.is_object()) {
    if (record->placeIndex != now.placeIndex) p->line["placeIndex"] = now.placeIndex;
    if (!(record->position == now.position)) engine::ToJsonValue(now.position, p->line["position"]);
    if (!(record->rotation == now.rotation)) engine::ToJsonValue(now.rotation, p->line["rotation"]);
  }
  if (placeholder || !record) {
    p->streamed = std::make_unique<PrefabParameters>(*Go());
  } else {
    p->streamed = record->Clone();
    p->streamed->placeIndex = now.placeIndex;
    p->streamed->position = now.position;
    p->streamed->rotation = now.rotation;
  }
  return p;
}

KeptParameters::KeptParameters(const KeptParameters& o)
    : Parameters(o), line(o.line), streamed(o.streamed ? o.streamed->Clone() : nullptr) {}

void KeptParameters::FromJson(const engine::Json& j) {
  Parameters::FromJson(j);
  line = j;
}

bool KeptParameters::UpdateObject(engine::GameObject& object, MapScene& scene) const {
  if (!Parameters::UpdateObject(object, scene)) return false;
  if (auto* kept = object.GetComponent<KeptRecord>()) {
    kept->line = line;
    if (streamed) kept->record = streamed->Clone();
  }
  return true;
}

void KeptParameters::WriteBytes(RecordWriter& w) const {
  if (streamed)
    streamed->WriteBytes(w);
  else
    Parameters::WriteBytes(w);
}

const char* KeptParameters::EditorType() const {
  return streamed ? streamed->EditorType() : Parameters::EditorType();
}

}  // namespace qw
