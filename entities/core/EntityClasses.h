// Registers the entity core's classes under their type names, so templates
// build them: the shared base and the player model, the server and client
// halves. Called once at start-up (and by tests, which remove them again).
// Main thread only.
#pragma once

#include <array>

namespace qw {

inline constexpr std::array<const char*, 16> kEntityCoreClasses = {
    "Quenwick.Entities.ShEntity",    "Quenwick.Entities.ShMountable",
    "Quenwick.Entities.ShPlayer",    "Quenwick.Entities.SvEntity",
    "Quenwick.Entities.ClEntity",    "Quenwick.Entities.ShDestroyable",
    "Quenwick.Entities.ShPhysical",  "Quenwick.Entities.ShMovable",
    "Quenwick.Entities.SvMountable", "Quenwick.Entities.SvDestroyable",
    "Quenwick.Entities.SvPhysical",  "Quenwick.Entities.SvMovable",
    "Quenwick.Entities.ClMountable", "Quenwick.Entities.ClDestroyable",
    "Quenwick.Entities.ClPhysical",  "Quenwick.Entities.ClMovable"};

void RegisterEntityClasses();

}  // namespace qw
