// The game scene of a client process: the shared manager, the scene
// manager with its templates, and the client manager, whose creation
// chooses the role and starts the client. The program builds it again
// after every disconnection; tests build it without a window.
// Main thread only.
#pragma once

#include "client/ClManager.h"
#include "engine/core/Scene.h"
#include "engine/time/FrameLoop.h"

namespace qw {

// The client half of players, registered by RegisterClientClasses.
inline constexpr const char* kClPlayerClass = "Quenwick.Entities.ClPlayer";

// Registers the template classes a client needs (those not registered yet).
void RegisterClientClasses();

// Fills an empty scene and returns its client manager.
ClManager* BuildClientScene(engine::Scene& scene, engine::FrameLoop* loop);

}  // namespace qw
