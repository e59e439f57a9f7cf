// Ground built from one picture: the alpha of each texel is the height
// (0 to 100 m), the picture itself (point-filtered) the terrain's colour
// texture. The terrain is cut into chunks of 64 x 64 texels, each a child
// "TerrainObject" with its mesh and a static mesh collider, centred on the
// heightmap object. The picture travels in the map record as PNG bytes, so
// server, clients and builder build the same ground. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "world/Serialized.h"

namespace qw {

class Heightmap : public Serialized {
 public:
  static constexpr int kChunk = 64;            // texels per chunk side
  static constexpr float kMaxHeight = 100;     // m at alpha 1
  static constexpr int kSamples = kChunk + 1;  // samples per chunk side
  static constexpr int kChunkVertices = kSamples * kSamples * 2;
  static constexpr int kChunkTriangles = kChunk * kChunk * 2;
  // Pictures wider or taller than this are refused: a map line or stream
  // record of a few kilobytes could otherwise ask for gigabytes of meshes.
  static constexpr int kMaxSide = 2048;
  static constexpr const char* kChunkName = "TerrainObject";

  // The terrain material (its main texture becomes the picture); the
  // object's own renderer's first material, else a plain one.
  std::shared_ptr<engine::Material> material;
  std::shared_ptr<engine::Texture> heightmap;
  // The chunk meshes, owned here.
  std::vector<std::shared_ptr<engine::Mesh>> meshes;

  // Replaces the terrain with one built from the image (none: no terrain).
  void CreateTerrain(std::shared_ptr<engine::Texture> image);
  void DestroyHeightmap();

  std::unique_ptr<qw::Parameters> Parameters() const override;
  void ApplyParameters(const qw::Parameters& record, MapScene& scene) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void EnsureMaterial();
  // The PNG bytes the current image was read from, so a load and a save
  // give back the same bytes; empty after the builder picks a new image.
  std::optional<std::vector<uint8_t>> png_;
};

}  // namespace qw
