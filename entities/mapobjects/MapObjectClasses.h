// Registers the map-object classes under the type names templates use
// (the base of map-stored objects, waypoints, heightmap terrain, road
// nodes, breakable props, audio players, spawn locations, map markers,
// doors, apartments, territories and vaults), so templates build them and the map code knows their
// record kinds. Called once at start-up, before the scene manager reads its catalogue. Main thread
// only.
#pragma once

namespace qw {

void RegisterMapObjectClasses();
// The scalables, doors, apartments, territories and vaults (also part of
// RegisterMapObjectClasses).
void RegisterPropertyClasses();

}  // namespace qw
