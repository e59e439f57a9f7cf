// The hit-direction marker's rule and the drawing of the interface's mesh
// graphics. The marker is a red bar beside the screen's centre, turned
// toward where a hit on the watched player came from, that shrinks to
// nothing in 0.4 s (InterfaceManager::StartDamageMarker runs it on an
// instance of the damage-marker pool). Main thread only.
#pragma once

#include "engine/math/Vector.h"

namespace qw {

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace damage_marker {
inline constexpr float kDuration = 0.4f;        // s
inline constexpr float kLengthPerSecond = 200;  // half length per remaining second
inline constexpr float kHalfThickness = 10;
inline constexpr engine::Vector2 kPosition{300, 0};
// The marker's turn about the screen's axis, in degrees, for a hit from
// the world angle (radians) as the view sees it (no view: the world's).
float ScreenAngle(float angle, const engine::Transform* view);
}  // namespace damage_marker

// Draws the active mesh graphics under the root into the interface frame's
// background: interface units with y up from the screen's centre, turned
// with their object about the screen's axis.
void DrawMeshGraphics(const engine::GameObject& root, float width, float height);

}  // namespace qw
