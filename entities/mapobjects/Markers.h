// Map objects that only mark a spot by name: player spawn locations (on
// the server only) and named map markers (also in the client map stream).
// Their names live in their map records. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "world/Serialized.h"

namespace qw {

class SpawnLocation : public Serialized {
 public:
  std::string locationName = "Location";

  template <class V>
  void VisitFields(V& v) {
    v("locationName", locationName);
  }
  bool SendInitial() const override { return false; }
  std::unique_ptr<qw::Parameters> Parameters() const override;
  void ApplyParameters(const qw::Parameters& record, MapScene& scene) override;
};

class MapMarker : public Serialized {
 public:
  std::string locationName;

  template <class V>
  void VisitFields(V& v) {
    v("locationName", locationName);
  }
  std::unique_ptr<qw::Parameters> Parameters() const override;
  void ApplyParameters(const qw::Parameters& record, MapScene& scene) override;
};

}  // namespace qw
