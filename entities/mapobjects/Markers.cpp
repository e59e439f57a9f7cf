/*
 * Copies the names of spawn locations and map markers into their map records and back. Each
 * ApplyParameters casts to its own record type, so a record of another kind leaves the object
 * unchanged.
 */
#include "entities/mapobjects/Markers.h"

#include "engine/core/GameObject.h"
#include "engine/render/TextLabel.h"
#include "world/Parameters.h"

namespace qw {

std::unique_ptr<qw::Parameters> SpawnLocation::Parameters() const {
  auto p = std::make_unique<SpawnLocationParameters>(*Go());
  p->locationName = locationName;
  return p;
}

void SpawnLocation::ApplyParameters(const qw::Parameters& record, MapScene&) {
  if (auto* r = dynamic_cast<const SpawnLocationParameters*>(&record))
    locationName = r->locationName;
}

std::unique_ptr<qw::Parameters> MapMarker::Parameters() const {
  auto p = std::make_unique<MapMarkerParameters>(*Go());
  p->locationName = locationName;
  return p;
}

void MapMarker::ApplyParameters(const qw::Parameters& record, MapScene&) {
  auto* r = dynamic_cast<const MapMarkerParameters*>(&record);
  if (!r) return;
  // Stored before the label lookup, so Parameters can write the name back even where there is no
  // label.
  locationName = r->locationName;
  // The name is what the marker shows (a server has no label).
  if (auto* label = Go()->GetComponent<engine::TextLabel>()) label->text = locationName;
}

}  // namespace qw
