#include "entities/mapobjects/Heightmap.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/io/Picture.h"
#include "engine/io/PictureSize.h"
#include "engine/log/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Renderer.h"
#include "world/Parameters.h"
#include "world/ShManager.h"

namespace qw {

void Heightmap::Awake() { EnsureMaterial(); }

void Heightmap::OnDestroy() { DestroyHeightmap(); }

void Heightmap::EnsureMaterial() {
  if (material) return;
  if (auto* r = Go()->GetComponent<engine::MeshRenderer>(); r && !r->sharedMaterials.empty())
    material = r->sharedMaterials[0];
  if (!material)
    material = std::make_shared<engine::Material>("Terrain",
                                                  engine::Shader::Find(engine::Shader::kStandard));
}

void Heightmap::DestroyHeightmap() {
  if (!heightmap) return;
  // The material keeps no picture of a terrain that is gone.
  if (material && material->mainTexture == heightmap) material->mainTexture.reset();
  heightmap.reset();
  png_.reset();
  meshes.clear();
}

void Heightmap::CreateTerrain(std::shared_ptr<engine::Texture> image) {
  DestroyHeightmap();
  heightmap = image;
  // The previous chunks leave the hierarchy at once, so the new ones are
  // the only children even within this frame.
  engine::Transform* t = MainT();
  for (int i = t->childCount() - 1; i >= 0; --i) {
    engine::GameObject* child = t->GetChild(i)->gameObject();
    child->transform()->SetParent(nullptr, false);
    child->scene()->Destroy(child);
  }
  if (!image) return;
  EnsureMaterial();
  image->filterMode = engine::Texture::FilterMode::Point;
  material->mainTexture = image;

  const int width = image->width(), height = image->height();
  if (width < kChunk) return;
  const engine::Picture& pic = image->picture();
  if (static_cast<int64_t>(pic.rgba.size()) < int64_t{4} * width * height) return;
  // Texel (x, y) counts y from the bottom row; the picture's rows run from
  // the top. Samples on the far border of a picture whose size is a whole
  // number of chunks lie one texel outside it: they take the last texel.
  auto alpha = [&](int x, int y) {
    x = std::min(x, width - 1);
    y = std::min(y, height - 1);
    return pic.rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4 + 3] / 255.0f;
  };
  const bool display = !ShManager::isServer;
  for (int i = 0; i < width / kChunk; ++i) {
    for (int j = 0; j < height / kChunk; ++j) {
      auto mesh = std::make_shared<engine::Mesh>(kChunkName);
      mesh->vertices.reserve(kChunkVertices);
      mesh->uv.reserve(kChunkVertices);
      mesh->triangles.reserve(kChunkTriangles * 3);
      for (int k = 0; k <= kChunk; ++k) {
        for (int r = 0; r <= kChunk; ++r) {
          const int e = kChunk * i + k, g = kChunk * j + r;
          const float h = alpha(e, g) * kMaxHeight;
          const engine::Vector3 v{static_cast<float>(k), h, static_cast<float>(r)};
          const engine::Vector2 uv{static_cast<float>(e) / static_cast<float>(width),
                                   static_cast<float>(g) / static_cast<float>(height)};
          mesh->vertices.push_back(v);
          mesh->vertices.push_back(v);
          mesh->uv.push_back(uv);
          mesh->uv.push_back(uv);
          if (k >= 1 && r >= 1) {
            const uint32_t a = 130 * k + 2 * r;
            mesh->triangles.insert(mesh->triangles.end(),
                                   {a, a - 2, a - 132, a + 1, a - 131, a - 129});
          }
        }
      }
      engine::GameObject* chunk = Go()->scene()->CreateObject(kChunkName, t);
      chunk->transform()->SetLocalPosition(
          {kChunk * i - width * 0.5f, 0, kChunk * j - height * 0.5f});
      chunk->transform()->SetLocalScale({1, 1, 1});
      mesh->RecalculateBounds();
      mesh->RecalculateNormals();
      mesh->RecalculateTangents();
      meshes.push_back(mesh);
      if (display) {
        chunk->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
        chunk->AddComponent<engine::MeshRenderer>()->sharedMaterials = {material};
      }
      // No body: the collider is static and takes the exact triangles.
      auto data = std::make_shared<engine::MeshData>();
      data->vertices = mesh->vertices;
      data->indices.assign(mesh->triangles.begin(), mesh->triangles.end());
      chunk->AddComponent<engine::MeshCollider>()->mesh = std::move(data);
    }
  }
}

std::unique_ptr<qw::Parameters> Heightmap::Parameters() const {
  auto p = std::make_unique<HeightmapParameters>(*Go());
  if (png_) {
    p->pngBytes.bytes = png_;
  } else if (heightmap) {
    if (auto encoded = engine::EncodePng(heightmap->picture()))
      p->pngBytes.bytes = std::vector<uint8_t>(encoded->begin(), encoded->end());
  }
  return p;
}

void Heightmap::ApplyParameters(const qw::Parameters& record, MapScene&) {
  auto* r = dynamic_cast<const HeightmapParameters*>(&record);
  if (!r) return;
  // Without a picture nothing changes (the object's children stay).
  if (!r->pngBytes.bytes) return;
  // The size from the header first: a small file may hold a huge picture.
  const std::optional<engine::PictureSize> size = engine::ReadPictureSize(*r->pngBytes.bytes);
  if (size && (size->width > kMaxSide || size->height > kMaxSide)) {
    engine::Log::Warn("[SM] Heightmap image too large ({0} x {1}, at most {2}): {3}", size->width,
                      size->height, kMaxSide, Go()->name());
    return;
  }
  std::optional<engine::Picture> picture =
      size ? engine::DecodePicture(*r->pngBytes.bytes) : std::nullopt;
  if (!picture || picture->width > kMaxSide || picture->height > kMaxSide) {
    engine::Log::Warn("[SM] Heightmap image does not decode: {0}", Go()->name());
    return;
  }
  auto image = std::make_shared<engine::Texture>(Go()->name());
  image->SetPicture(std::move(*picture));
  CreateTerrain(std::move(image));
  png_ = r->pngBytes.bytes;
}

}  // namespace qw
