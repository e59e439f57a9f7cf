// The forward renderer: draws the render description of a scene (the mesh
// renderers with their materials, the line renderers) through a camera, lit
// by the render settings' one sun and ambient light, with linear fog and a
// sky gradient. The OpenGL back end needs the window's context current; the
// headless back end walks the same draw list and draws nothing, so tests can
// count what would be drawn. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/gfx/Matrix4.h"
#include "engine/io/Picture.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"

namespace qw::engine {

class MeshRenderer;
class LineRenderer;

struct FrameStats {
  int meshes = 0;  // mesh renderers drawn
  int lines = 0;   // line segments drawn
  int triangles = 0;
};

// One mesh renderer's draw: what the back ends share.
struct DrawItem {
  const MeshRenderer* renderer = nullptr;
  const Mesh* mesh = nullptr;
  Matrix4 model;
  Vector3 scale;
  Vector3 position;
  Quaternion rotation;
  Color color;
  const Texture* texture = nullptr;
  bool lit = true;
  bool transparent = false;
  bool fog = true;
  int triangles = 0;
};

// The six planes of a view (inside is where every plane's side is not
// negative), taken from its view-projection matrix.
struct Frustum {
  std::array<std::array<float, 4>, 6> planes{};
  static Frustum Of(const Matrix4& viewProjection);
  // Whether any of the box may be in view.
  bool Intersects(const Bounds& box) const;
};

// The camera's projection times its view, for a width x height frame.
Matrix4 ViewProjection(const Camera& camera, int width, int height);

// Every active, enabled mesh renderer with a mesh on a layer of the mask,
// opaque ones first, in the scene's order.
std::vector<DrawItem> CollectDrawList(const Scene& scene, int cullingMask = ~0);
// The same through a camera: its mask, and only what its view may hold.
std::vector<DrawItem> CollectDrawList(const Scene& scene, const Camera& camera, int width,
                                      int height);
// A camera's mask takes the object's layer.
bool InMask(const GameObject& object, int cullingMask);
// A listed line strip that a camera with the mask draws.
bool DrawsLine(const LineRenderer& line, int cullingMask);

class SceneRenderer {
 public:
  virtual ~SceneRenderer() = default;
  // Clears and draws the scene through the camera into a width x height frame.
  virtual FrameStats Render(const Scene& scene, const Camera& camera, int width, int height,
                            const RenderSettings& settings) = 0;
  // Draws the scene through the camera into the target's size and leaves
  // the picture in the target's texture (the window's frame is untouched).
  virtual FrameStats RenderToTexture(const Scene& scene, const Camera& camera,
                                     RenderTexture& target, const RenderSettings& settings) = 0;
  // Draws the scene through the camera into a frame buffer kept on the
  // graphics side for the target (made at first use and again when its size
  // changes, dropped when the target's texture goes) and returns the name of
  // its colour texture in the current context, rows bottom up, for a picture
  // drawn every frame; nothing is read back. 0 without graphics.
  virtual unsigned RenderToLiveTexture(const Scene& /*scene*/, const Camera& /*camera*/,
                                       RenderTexture& /*target*/,
                                       const RenderSettings& /*settings*/) {
    return 0;
  }
};

std::unique_ptr<SceneRenderer> CreateGlRenderer();
std::unique_ptr<SceneRenderer> CreateHeadlessRenderer();

// The current frame of the window's back buffer, top row first (needs the
// OpenGL context current).
Picture ReadFrame(int width, int height);

}  // namespace qw::engine
