#include "entities/mapobjects/MapObjectClasses.h"

#include "entities/mapobjects/Waypoint.h"
#include "world/Serialized.h"
#include "world/TemplateClasses.h"

namespace qw {

void RegisterMapObjectClasses() {
  auto& r = TemplateClasses::Instance();
  r.Register<Serialized>("Quenwick.World.Serialized", "");
  r.Register<Waypoint>("Quenwick.Entities.Waypoint", "Quenwick.World.Serialized");
}

}  // namespace qw
