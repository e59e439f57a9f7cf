/*
 * Maps a map-stored script class to the record type that holds its data, and makes empty records
 * by type name. ForChain looks the class chain up in a constant table and falls back to the plain
 * prop; the recordType of the kind it returns can go straight to Create. Create and RecordTypes
 * share one registry, filled on first use, while the table needs no set-up. The two are kept in
 * step by hand: a record type named in a new table row also needs a registration, or Create won't
 * know it.
 */
#include "world/RecordKinds.h"

#include <array>

#include "engine/reflect/ClassRegistry.h"
#include "world/EntityParameters.h"

namespace qw {

namespace {

// The empty class name is never compared, because ForChain searches only kKinds; this kind is
// reached as the fallback or through Prop().
constexpr RecordKind kProp{"", PrefabParameters::kTypeName, true};

// The map-stored classes and their records. Entity classes that the table
// does not name reach ShEntity through their chain.
constexpr std::array kKinds{
    RecordKind{"Serialized", Parameters::kTypeName, true},
    RecordKind{"Destructible", Parameters::kTypeName, true},
    RecordKind{"Jail", PrefabParameters::kTypeName, false},
    RecordKind{"RestrictedArea", PrefabParameters::kTypeName, false},
    RecordKind{"ThrowableTarget", PrefabParameters::kTypeName, false},
    RecordKind{"TransportZone", PrefabParameters::kTypeName, true},
    RecordKind{"RearmZone", PrefabParameters::kTypeName, true},
    RecordKind{"RepairZone", PrefabParameters::kTypeName, true},
    RecordKind{"Heightmap", HeightmapParameters::kTypeName, true},
    RecordKind{"SplineNode", SplineNodeParameters::kTypeName, true},
    RecordKind{"SpeedBoostZone", SpeedBoostZoneParameters::kTypeName, true},
    RecordKind{"AudioPlayer", AudioPlayerParameters::kTypeName, true},
    RecordKind{"MapMarker", MapMarkerParameters::kTypeName, true},
    RecordKind{"SpawnLocation", SpawnLocationParameters::kTypeName, false},
    RecordKind{"Waypoint", WaypointParameters::kTypeName, false},
    RecordKind{"ShPlayer", PlayerParameters::kTypeName, false},
    RecordKind{"ShApartment", ApartmentParameters::kTypeName, false},
    RecordKind{"ShDoor", DoorParameters::kTypeName, false},
    RecordKind{"ShTrigger", TriggerParameters::kTypeName, false},
    RecordKind{"ShScalable", ScalableParameters::kTypeName, false},
    RecordKind{"ShTransport", TransportParameters::kTypeName, false},
    RecordKind{"ShEntity", EntityParameters::kTypeName, false},
};

using Registry = engine::ClassRegistry<Parameters>;

// The function-local static runs the registrations once, on the first call to Create or
// RecordTypes.
Registry& Records() {
  static Registry& registry = []() -> Registry& {
    // A registry of its own type would be shared with other users of
    // ClassRegistry<Parameters>; registering twice keeps the first.
    Registry& r = Registry::Instance();
    // Each record class is registered after the one it names as its parent, with Parameters as the
    // top and so without a parent. Keep that order when adding one.
    r.Register<Parameters>(Parameters::kTypeName, "");
    r.Register<PrefabParameters>(PrefabParameters::kTypeName, Parameters::kTypeName);
    r.Register<HeightmapParameters>(HeightmapParameters::kTypeName, PrefabParameters::kTypeName);
    r.Register<SplineNodeParameters>(SplineNodeParameters::kTypeName, PrefabParameters::kTypeName);
    r.Register<SpeedBoostZoneParameters>(SpeedBoostZoneParameters::kTypeName,
                                         PrefabParameters::kTypeName);
    r.Register<AudioPlayerParameters>(AudioPlayerParameters::kTypeName, Parameters::kTypeName);
    r.Register<SpawnLocationParameters>(SpawnLocationParameters::kTypeName, Parameters::kTypeName);
    r.Register<MapMarkerParameters>(MapMarkerParameters::kTypeName, Parameters::kTypeName);
    r.Register<WaypointParameters>(WaypointParameters::kTypeName, Parameters::kTypeName);
    r.Register<EntityParameters>(EntityParameters::kTypeName, Parameters::kTypeName);
    r.Register<PlayerParameters>(PlayerParameters::kTypeName, EntityParameters::kTypeName);
    r.Register<ScalableParameters>(ScalableParameters::kTypeName, EntityParameters::kTypeName);
    r.Register<DoorParameters>(DoorParameters::kTypeName, ScalableParameters::kTypeName);
    r.Register<ApartmentParameters>(ApartmentParameters::kTypeName, DoorParameters::kTypeName);
    r.Register<TriggerParameters>(TriggerParameters::kTypeName, ScalableParameters::kTypeName);
    r.Register<TransportParameters>(TransportParameters::kTypeName, EntityParameters::kTypeName);
    return r;
  }();
  return registry;
}

}  // namespace

// Cuts after the last dot: in "Quenwick.Entities.ShDoor" that dot is at position 17, so the view
// starts at 18 and reads "ShDoor". The result points into the argument's characters and must not
// outlive them.
std::string_view RecordKinds::ShortName(std::string_view className) {
  auto dot = className.rfind('.');
  return dot == std::string_view::npos ? className : className.substr(dot + 1);
}

const RecordKind& RecordKinds::Prop() { return kProp; }

// The returned reference is to a constant, so it stays valid for the whole run.
const RecordKind& RecordKinds::ForChain(const std::vector<std::string>& chain) {
  // The chain is the outer loop so that its order decides, not the table's. With the table
  // outside, "Serialized" in the first row would win for any chain that contains it. For the same
  // reason the chain must come most derived first; the top-first list of
  // PropertyRecords::ScriptChain would have to be reversed.
  for (const auto& name : chain) {
    std::string_view shortName = ShortName(name);
    for (const auto& k : kKinds)
      if (shortName == k.className) return k;
  }
  return kProp;
}

std::unique_ptr<Parameters> RecordKinds::Create(const std::string& recordType) {
  return Records().Create(recordType);
}

const std::vector<std::string>& RecordKinds::RecordTypes() { return Records().Names(); }

}  // namespace qw
