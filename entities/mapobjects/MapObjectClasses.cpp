/*
 * Fills the TemplateClasses singleton with C++ classes, each under a type name and the name of its
 * parent type. RegisterMapObjectClasses handles the map-stored objects first, then calls
 * RegisterZoneClasses and RegisterPropertyClasses, so one call to it covers all three groups. The
 * names are plain strings the compiler cannot check against the classes, so renaming a C++ class
 * leaves its registered name as it was.
 */
#include "entities/mapobjects/MapObjectClasses.h"

#include "engine/nav/NavModifier.h"
#include "engine/render/TextLabel.h"
#include "entities/mapobjects/AudioPlayer.h"
#include "entities/mapobjects/Destructible.h"
#include "entities/mapobjects/Door.h"
#include "entities/mapobjects/Heightmap.h"
#include "entities/mapobjects/Markers.h"
#include "entities/mapobjects/SplineNode.h"
#include "entities/mapobjects/Territory.h"
#include "entities/mapobjects/Vault.h"
#include "entities/mapobjects/Waypoint.h"
#include "entities/mapobjects/Zones.h"
#include "world/Serialized.h"
#include "world/TemplateClasses.h"

namespace qw {

void RegisterMapObjectClasses() {
  auto& r = TemplateClasses::Instance();
  // An empty parent name marks a type registered without a parent. Serialized is registered ahead
  // of the types below that name it as theirs.
  r.Register<Serialized>("Quenwick.World.Serialized", "");
  r.Register<engine::NavModifier>("Quenwick.World.NavModifier", "");
  r.Register<engine::TextLabel>("Quenwick.World.TextLabel", "");
  r.Register<Waypoint>("Quenwick.Entities.Waypoint", "Quenwick.World.Serialized");
  r.Register<Heightmap>("Quenwick.Entities.Heightmap", "Quenwick.World.Serialized");
  r.Register<SplineNode>("Quenwick.Entities.SplineNode", "Quenwick.World.Serialized");
  r.Register<Destructible>("Quenwick.Entities.Destructible", "Quenwick.World.Serialized");
  r.Register<SpawnLocation>("Quenwick.Entities.SpawnLocation", "Quenwick.World.Serialized");
  r.Register<MapMarker>("Quenwick.Entities.MapMarker", "Quenwick.World.Serialized");
  r.Register<AudioPlayer>("Quenwick.Entities.AudioPlayer", "Quenwick.World.Serialized");
  RegisterZoneClasses();
  RegisterPropertyClasses();
}

// RegisterMapObjectClasses already ends with this call, so calling both registers these names
// twice.
void RegisterPropertyClasses() {
  auto& r = TemplateClasses::Instance();
  // The entity bases are only named as parents here; this function does not register them.
  constexpr const char* kEntity = "Quenwick.Entities.ShEntity";
  constexpr const char* kSvEntity = "Quenwick.Entities.SvEntity";
  constexpr const char* kClEntity = "Quenwick.Entities.ClEntity";
  r.Register<ShScalable>("Quenwick.Entities.ShScalable", kEntity);
  r.Register<SvScalable>("Quenwick.Entities.SvScalable", kSvEntity);
  r.Register<ClScalable>("Quenwick.Entities.ClScalable", kClEntity);
  // Each role has its own parallel chain: ShApartment names ShDoor, which names ShScalable, which
  // names ShEntity, and the Sv and Cl names follow the same steps.
  r.Register<ShDoor>("Quenwick.Entities.ShDoor", "Quenwick.Entities.ShScalable");
  r.Register<SvDoor>("Quenwick.Entities.SvDoor", "Quenwick.Entities.SvScalable");
  r.Register<ClDoor>("Quenwick.Entities.ClDoor", "Quenwick.Entities.ClScalable");
  r.Register<ShApartment>("Quenwick.Entities.ShApartment", "Quenwick.Entities.ShDoor");
  r.Register<SvApartment>("Quenwick.Entities.SvApartment", "Quenwick.Entities.SvDoor");
  r.Register<ClApartment>("Quenwick.Entities.ClApartment", "Quenwick.Entities.ClDoor");
  r.Register<ShTerritory>("Quenwick.Entities.ShTerritory", kEntity);
  r.Register<SvTerritory>("Quenwick.Entities.SvTerritory", kSvEntity);
  r.Register<ClTerritory>("Quenwick.Entities.ClTerritory", kClEntity);
  r.Register<ShVault>("Quenwick.Entities.ShVault", kEntity);
  r.Register<SvVault>("Quenwick.Entities.SvVault", kSvEntity);
  r.Register<ClVault>("Quenwick.Entities.ClVault", kClEntity);
}

}  // namespace qw
