// The name tags and chat bubbles of the players, and the map's text labels
// (a marker's name), drawn over the world where their anchors appear
// through the view camera, centred, always facing the screen, under the
// menus. The presentation decides what is shown and when; this only draws
// it. Main thread only.
#pragma once

#include <optional>

#include "engine/math/Vector.h"

namespace qw {

namespace engine {
class Camera;
}

// Where a world point shows in a width x height view of the camera, in
// pixels from the top left; none when it is behind the camera or outside
// its depth range.
std::optional<engine::Vector2> ScreenPoint(const engine::Camera& camera, engine::Vector3 world,
                                           float width, float height);

// Draws every shown name tag and chat bubble through the camera, into the
// current interface frame's background.
void DrawFloatingTexts(const engine::Camera& camera, float width, float height);

}  // namespace qw
