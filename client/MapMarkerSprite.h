// The client's map marker template: a flat arrow lying face up high above
// its entity on the map layer, so that only a camera looking down on the
// map sees it, over the roofs, pointing where the entity faces. Everything
// is made in code; every marker has a material of its own, so colouring one
// leaves the others as they are. Main thread only.
#pragma once

#include <memory>

#include "engine/io/Picture.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace qw {

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class MapMarkerTemplate {
 public:
  static constexpr const char* kName = "MapMarker";
  static constexpr float kHeight = 50;     // metres above the entity
  static constexpr float kSize = 8;        // metres across, at any parent scale
  static constexpr int kPictureSize = 64;  // pixels, square

  // A new marker under parent, white; null without a parent.
  engine::GameObject* Instantiate(engine::Transform* parent);

  // The arrow every marker shows: white with a dark rim on a clear ground,
  // its tip toward the first row. Pictures stand upright on a mesh (the top
  // row at v = 1), which the marker lays ahead of the entity, so the tip
  // points forward.
  static engine::Picture ArrowPicture(int size);
  const std::shared_ptr<engine::Texture>& Arrow();

 private:
  std::shared_ptr<engine::Texture> arrow_;
  std::shared_ptr<engine::Mesh> quad_;
};

}  // namespace qw
