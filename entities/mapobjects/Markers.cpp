#include "entities/mapobjects/Markers.h"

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
  if (auto* r = dynamic_cast<const MapMarkerParameters*>(&record)) locationName = r->locationName;
}

}  // namespace qw
