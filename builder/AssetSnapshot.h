// Template thumbnails: a copy of a template placed at the origin, centred,
// framed by a preview camera from above at an angle and drawn into a 128 x
// 128 picture on a layer only that camera sees; and the development run
// that fills the shipped "snapshots.db" with the picture of every built-in
// template it does not hold yet. Needs a window back end's renderer (none:
// no pictures). Main thread only.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/math/Bounds.h"
#include "engine/render/Texture.h"
#include "world/Template.h"

namespace qw::builder {

class AssetSnapshot {
 public:
  static constexpr int dimensions = 128;
  static constexpr int previewLayer = 31;

  // The picture of the template, or null when it has no renderer or its
  // renderers have an empty box.
  static std::shared_ptr<engine::Texture> Render(const std::shared_ptr<const Template>& t);
  // Whether the template gets a picture (without drawing one).
  static bool Pictured(const std::shared_ptr<const Template>& t);
  // The union of the renderers' boxes of a copy; false when it has none
  // or the union is empty.
  static bool PictureBox(engine::GameObject& copy, engine::Bounds& box);
  static void SetupPreviewCamera();
  static void Cleanup();
  static engine::GameObject* previewGO();
  // Pictures rendered since the start (tests count them).
  static int rendered;

  // Fills the file with a PNG per built-in template it lacks; the number
  // stored, or -1 after a failure (logged "[EDITOR] Snapshots error: ").
  static int UpdateSnapshots(const std::filesystem::path& file);

  // Makes these pictures the scene manager's thumbnails of asset packs'
  // own templates (drawn when the packs are finished, in any scene).
  static void InstallPackRenderer();
};

}  // namespace qw::builder
