/*
 * Checks the descriptions that rendering works from, without drawing anything: world boxes of mesh
 * renderers, PNG encoding and decoding, lookup of resources by path, and which layers ignore each
 * other. Resources and CollisionMatrix are reached through static calls and keep their state
 * between tests, so the tests that change them also undo their changes.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/io/Picture.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/render/Renderer.h"
#include "engine/render/Resources.h"

namespace qw::engine {
namespace {

TEST(RenderDescription, WorldBoxesFollowPositionRotationAndScale) {
  Scene scene;
  GameObject* o = scene.CreateObject("crate");
  auto mesh = std::make_shared<Mesh>("crate");
  // Two opposite corners: x from -0.5 to 0.5, y from 0 to 2, z from -1 to 1. That gives centre (0,
  // 1, 0) and size (1, 2, 2).
  mesh->vertices = {{-0.5f, 0, -1}, {0.5f, 2, 1}};
  mesh->RecalculateBounds();
  EXPECT_EQ(mesh->bounds(), (Bounds({0, 1, 0}, {1, 2, 2})));
  o->AddComponent<MeshFilter>()->sharedMesh = mesh;
  auto* r = o->AddComponent<MeshRenderer>();
  o->transform()->SetPosition({10, 0, 0});
  o->transform()->SetRotation(Quaternion::AngleAxis(90, Vector3::Up()));
  o->transform()->SetLocalScale({3, 1, 1});
  // Scaling comes before turning: the size (1, 2, 2) becomes (3, 2, 2), and the quarter turn about
  // y swaps x and z to give (2, 2, 3). The rotation leaves rounding errors, hence the tolerances.
  Bounds b = r->bounds();
  EXPECT_NEAR(b.center.x, 10, 1e-5);
  EXPECT_NEAR(b.center.y, 1, 1e-5);
  EXPECT_NEAR(b.size.x, 2, 1e-5);  // the z extent turned onto x
  EXPECT_NEAR(b.size.y, 2, 1e-5);
  EXPECT_NEAR(b.size.z, 3, 1e-5);  // the scaled x extent turned onto z
}

TEST(RenderDescription, PicturesRoundTripAndGarbageIsRefused) {
  // Two pixels of four bytes. The second is half transparent, so its colours must survive without
  // being multiplied by alpha.
  Picture p{2, 1, {1, 2, 3, 255, 4, 5, 6, 128}};
  auto png = EncodePng(p);
  ASSERT_TRUE(png);
  auto back = DecodePicture(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(png->data()), png->size()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rgba, p.rgba);
  const uint8_t junk[] = {0x89, 'P', 'N', 'G', 0, 0};
  EXPECT_FALSE(DecodePicture(junk));
  EXPECT_FALSE(DecodePicture({}));
  // A 3 by 3 picture needs 36 bytes and this one has none, so encoding must refuse it before
  // reading pixels.
  EXPECT_FALSE(EncodePng(Picture{3, 3, {}}));
}

TEST(RenderDescription, RegisteredResourcesComeBeforeProviders) {
  auto lines = std::make_shared<Material>("Lines", Shader::Find(Shader::kUnlitColor));
  Resources::Register("Materials/Lines", lines);
  int asked = 0;
  // Returns null for "not found" and counts the calls, which shows when the lookup goes past the
  // registered resources.
  int id =
      Resources::AddProvider([&](const std::string&, std::type_index) -> std::shared_ptr<void> {
        ++asked;
        return nullptr;
      });
  EXPECT_EQ(Resources::Load<Material>("Materials/Lines"), lines);
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(Resources::Load<Texture>("Materials/Lines"));  // another kind
  EXPECT_EQ(asked, 1);
  // The provider holds a reference to the local counter, so it must be gone before the test
  // returns.
  Resources::RemoveProvider(id);
  Resources::Clear();
  EXPECT_FALSE(Resources::Load<Material>("Materials/Lines"));
}

TEST(CollisionMatrix, PairsAreSymmetric) {
  CollisionMatrix::IgnoreLayerCollision(3, 12);
  EXPECT_TRUE(CollisionMatrix::GetIgnoreLayerCollision(12, 3));
  EXPECT_FALSE(CollisionMatrix::GetIgnoreLayerCollision(12, 4));
  // Set as (3, 12) and lifted as (12, 3): both orders name the same pair. It also leaves the
  // shared matrix as other tests expect it.
  CollisionMatrix::IgnoreLayerCollision(12, 3, false);
  EXPECT_FALSE(CollisionMatrix::GetIgnoreLayerCollision(3, 12));
  EXPECT_TRUE(CollisionMatrix::GetIgnoreLayerCollision(3, 40));  // no such layer
}

}  // namespace
}  // namespace qw::engine
