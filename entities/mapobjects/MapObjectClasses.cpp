#include "entities/mapobjects/MapObjectClasses.h"

#include "entities/mapobjects/AudioPlayer.h"
#include "entities/mapobjects/Destructible.h"
#include "entities/mapobjects/Heightmap.h"
#include "entities/mapobjects/Jail.h"
#include "entities/mapobjects/Markers.h"
#include "entities/mapobjects/SplineNode.h"
#include "entities/mapobjects/Waypoint.h"
#include "world/Serialized.h"
#include "world/TemplateClasses.h"

namespace qw {

void RegisterMapObjectClasses() {
  auto& r = TemplateClasses::Instance();
  r.Register<Serialized>("Quenwick.World.Serialized", "");
  r.Register<Waypoint>("Quenwick.Entities.Waypoint", "Quenwick.World.Serialized");
  r.Register<Heightmap>("Quenwick.Entities.Heightmap", "Quenwick.World.Serialized");
  r.Register<SplineNode>("Quenwick.Entities.SplineNode", "Quenwick.World.Serialized");
  r.Register<Destructible>("Quenwick.Entities.Destructible", "Quenwick.World.Serialized");
  r.Register<SpawnLocation>("Quenwick.Entities.SpawnLocation", "Quenwick.World.Serialized");
  r.Register<MapMarker>("Quenwick.Entities.MapMarker", "Quenwick.World.Serialized");
  r.Register<Jail>("Quenwick.Entities.Jail", "Quenwick.World.Serialized");
  r.Register<AudioPlayer>("Quenwick.Entities.AudioPlayer", "Quenwick.World.Serialized");
}

}  // namespace qw
