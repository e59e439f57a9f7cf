#include <gtest/gtest.h>

#include "../../world/FakeMapScene.h"
#include "engine/core/Scene.h"
#include "engine/io/Picture.h"
#include "engine/log/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "entities/mapobjects/Heightmap.h"
#include "world/Parameters.h"
#include "world/ShManager.h"

namespace qw {
namespace {

// A picture of that size whose alpha is given per texel (x, y from the
// bottom row).
template <class F>
std::shared_ptr<engine::Texture> Image(int width, int height, F alpha) {
  engine::Picture p;
  p.width = width;
  p.height = height;
  p.rgba.assign(static_cast<size_t>(width) * height * 4, 200);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      p.rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4 + 3] = alpha(x, y);
  auto t = std::make_shared<engine::Texture>("picture");
  t->SetPicture(std::move(p));
  return t;
}

struct HeightmapTest : ::testing::Test {
  engine::Scene scene;
  Heightmap* map = scene.CreateObject("Terrain")->AddComponent<Heightmap>();
  std::vector<engine::Transform*> Chunks() const { return map->transform()->children(); }
};

TEST_F(HeightmapTest, ChunkCountsAndPositionsFollowThePictureSize) {
  struct Case {
    int width, height;
    std::vector<engine::Vector3> positions;
  };
  const Case cases[] = {
      {64, 64, {{-32, 0, -32}}},
      {128, 64, {{-64, 0, -32}, {0, 0, -32}}},
      {100, 100, {{-50, 0, -50}}},
      {63, 200, {}},
      {200, 63, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    auto image = Image(c.width, c.height, [](int, int) { return 255; });
    map->CreateTerrain(image);
    std::vector<engine::Transform*> chunks = Chunks();
    ASSERT_EQ(chunks.size(), c.positions.size());
    ASSERT_EQ(map->meshes.size(), c.positions.size());
    for (size_t i = 0; i < chunks.size(); ++i) {
      EXPECT_EQ(chunks[i]->gameObject()->name(), "TerrainObject");
      EXPECT_EQ(chunks[i]->localPosition(), c.positions[i]);
      EXPECT_EQ(map->meshes[i]->vertices.size(), 8450u);
      EXPECT_EQ(map->meshes[i]->triangles.size(), 8192u * 3);
      EXPECT_NE(chunks[i]->gameObject()->GetComponent<engine::MeshCollider>(), nullptr);
    }
    // Even without a chunk the picture is the terrain's texture.
    EXPECT_EQ(map->material->mainTexture, image);
    EXPECT_EQ(image->filterMode, engine::Texture::FilterMode::Point);
    scene.EndFrame();
  }
}

TEST_F(HeightmapTest, HeightsUvsAndTrianglesFollowTheTexels) {
  // Alpha rises along x; the far border samples (x = 64, y = 64) lie one
  // texel outside the picture and take the last texel.
  map->CreateTerrain(Image(64, 64, [](int x, int) { return x * 4; }));
  const engine::Mesh& m = *map->meshes[0];
  auto sample = [&](int k, int r) { return m.vertices[130 * k + 2 * r]; };
  EXPECT_EQ(sample(0, 0), (engine::Vector3{0, 0, 0}));
  EXPECT_EQ(sample(10, 3), (engine::Vector3{10, 40 / 255.0f * 100, 3}));
  EXPECT_EQ(m.vertices[130 * 10 + 2 * 3 + 1], sample(10, 3));
  EXPECT_EQ(sample(64, 64).y, 252 / 255.0f * 100);
  EXPECT_EQ(m.uv[130 * 10 + 2 * 3], (engine::Vector2{10 / 64.0f, 3 / 64.0f}));
  // The first square: (a, a - 2, a - 132) and (a + 1, a - 131, a - 129) at a = 132.
  const std::vector<uint32_t> first(m.triangles.begin(), m.triangles.begin() + 6);
  EXPECT_EQ(first, (std::vector<uint32_t>{132, 130, 0, 133, 1, 3}));
  ASSERT_EQ(m.normals.size(), m.vertices.size());
  // The slope rises 400/255 m per metre along x: the normal leans back.
  const engine::Vector3 n = m.normals[130 * 10 + 2 * 3];
  const engine::Vector3 want = engine::Vector3{-400 / 255.0f, 1, 0}.Normalized();
  EXPECT_NEAR(n.x, want.x, 1e-5f);
  EXPECT_NEAR(n.y, want.y, 1e-5f);
  EXPECT_NEAR(n.z, 0, 1e-5f);
}

TEST_F(HeightmapTest, OpaquePictureIsFlatAtOneHundredMetresAndCollides) {
  map->CreateTerrain(Image(64, 64, [](int, int) { return 255; }));
  for (const auto& v : map->meshes[0]->vertices) ASSERT_EQ(v.y, 100);
  auto hit = scene.physics().Raycast({0, 200, 0}, {0, -1, 0}, 300, ~0);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 100, 1e-3f);
}

TEST_F(HeightmapTest, ANewPictureReplacesTheOldTerrainInTheSameFrame) {
  map->CreateTerrain(Image(128, 128, [](int, int) { return 0; }));
  ASSERT_EQ(Chunks().size(), 4u);
  auto second = Image(64, 64, [](int, int) { return 0; });
  map->CreateTerrain(second);
  EXPECT_EQ(Chunks().size(), 1u);
  EXPECT_EQ(map->meshes.size(), 1u);
  EXPECT_EQ(map->heightmap, second);
  map->CreateTerrain(nullptr);
  EXPECT_TRUE(Chunks().empty());
  EXPECT_TRUE(map->meshes.empty());
  // The destroyed picture is not left on the material either.
  EXPECT_EQ(map->material->mainTexture, nullptr);
}

TEST_F(HeightmapTest, ARecordWithoutPictureBytesChangesNothing) {
  test::FakeMapScene fake;
  map->CreateTerrain(Image(64, 64, [](int, int) { return 10; }));
  auto image = map->heightmap;
  scene.CreateObject("Sign", map->transform());
  ASSERT_EQ(Chunks().size(), 2u);
  HeightmapParameters record;
  map->ApplyParameters(record, fake);
  EXPECT_EQ(Chunks().size(), 2u);
  EXPECT_EQ(map->heightmap, image);
  EXPECT_EQ(map->meshes.size(), 1u);
}

TEST_F(HeightmapTest, AHugePictureIsRefusedFromItsHeaderBeforeDecoding) {
  // A PNG whose header gives 16000 x 16000 texels and whose data is a
  // stub: the size alone refuses it, where decoding would first reserve
  // a gigabyte for the texels.
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto chunk = [&](const char* type, std::vector<uint8_t> data) {
    const auto n = static_cast<uint32_t>(data.size());
    for (int shift : {24, 16, 8, 0}) png.push_back(static_cast<uint8_t>(n >> shift));
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    png.insert(png.end(), 4, 0);  // the check value, which the reader skips
  };
  chunk("IHDR", {0, 0, 0x3e, 0x80, 0, 0, 0x3e, 0x80, 8, 6, 0, 0, 0});
  chunk("IDAT", {0x78, 0x9c, 0x03, 0x00});
  chunk("IEND", {});
  test::FakeMapScene fake;
  HeightmapParameters record;
  record.pngBytes.bytes = png;
  engine::LogCapture log;
  map->ApplyParameters(record, fake);
  EXPECT_EQ(map->heightmap, nullptr);
  EXPECT_TRUE(
      log.Contains("[SM] Heightmap image too large (16000 x 16000, at most 2048): Terrain"));
}

TEST_F(HeightmapTest, RecordKeepsThePngBytesItWasReadFrom) {
  test::FakeMapScene fake;
  engine::Picture p;
  p.width = p.height = 64;
  p.rgba.assign(64 * 64 * 4, 128);
  auto encoded = engine::EncodePng(p);
  ASSERT_TRUE(encoded);
  HeightmapParameters record;
  record.pngBytes.bytes = std::vector<uint8_t>(encoded->begin(), encoded->end());
  // A byte that changes nothing once decoded would still change the file:
  // the record must hand back exactly what it read.
  record.pngBytes.bytes->push_back(0);
  map->ApplyParameters(record, fake);
  ASSERT_EQ(Chunks().size(), 1u);
  auto again = map->Parameters();
  EXPECT_EQ(dynamic_cast<HeightmapParameters&>(*again).pngBytes, record.pngBytes);

  // Bytes that do not decode leave the terrain as it was.
  HeightmapParameters broken;
  broken.pngBytes.bytes = std::vector<uint8_t>{1, 2, 3};
  engine::LogCapture log;
  map->ApplyParameters(broken, fake);
  EXPECT_EQ(Chunks().size(), 1u);
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(HeightmapTest, OversizedPictureIsRefused) {
  test::FakeMapScene fake;
  engine::Picture p;
  p.width = Heightmap::kMaxSide + 1;
  p.height = 1;
  p.rgba.assign(static_cast<size_t>(p.width) * 4, 255);
  auto encoded = engine::EncodePng(p);
  ASSERT_TRUE(encoded);
  HeightmapParameters record;
  record.pngBytes.bytes = std::vector<uint8_t>(encoded->begin(), encoded->end());
  engine::LogCapture log;
  map->ApplyParameters(record, fake);
  EXPECT_EQ(map->heightmap, nullptr);
  EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
}  // namespace qw
