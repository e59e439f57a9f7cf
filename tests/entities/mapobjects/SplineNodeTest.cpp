#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/time/FrameLoop.h"
#include "engine/time/Time.h"
#include "entities/mapobjects/SplineNode.h"
#include "world/ShManager.h"

namespace qw {
namespace {

using engine::Vector3;

// A 2 m wide, 1 m high slab along z from 0 to 10: eight corners.
std::shared_ptr<engine::Mesh> Slab(float length = 10) {
  auto m = std::make_shared<engine::Mesh>("slab");
  for (float z : {0.0f, length})
    for (float y : {0.0f, 1.0f})
      for (float x : {-1.0f, 1.0f}) m->vertices.push_back({x, y, z});
  m->triangles = {0, 1, 4, 1, 5, 4};
  m->RecalculateNormals();
  return m;
}

struct SplineNodeTest : ::testing::Test {
  engine::Scene scene;
  SplineNode* Node(Vector3 at, std::shared_ptr<engine::Mesh> mesh = Slab()) {
    engine::GameObject* o = scene.CreateObject("RoadNode");
    o->SetActive(false);
    o->transform()->SetPosition(at);
    o->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
    o->AddComponent<engine::MeshCollider>();
    auto* n = o->AddComponent<SplineNode>();
    o->SetActive(true);
    return n;
  }
  static void Link(SplineNode* a, SplineNode* b) {
    a->next = b;
    b->previous = a;
  }
  static const engine::Mesh* Shown(SplineNode* n) { return n->meshFilter->sharedMesh.get(); }
};

TEST_F(SplineNodeTest, StraightSegmentKeepsTheTemplateCrossSection) {
  // Both face +z (along the line from the first to the second), scale 1.
  SplineNode* a = Node({0, 0, 0});
  SplineNode* b = Node({0, 0, 30});
  Link(a, b);
  a->Compute();
  const engine::Mesh* m = Shown(a);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->vertices.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    const Vector3 t = a->vertices[i].position;
    // z 0 maps to this node, z 10 (the largest) to the next one.
    const Vector3 want{t.x, t.y, t.z == 0 ? 0.0f : 30.0f};
    EXPECT_NEAR(m->vertices[i].x, want.x, 1e-4f);
    EXPECT_NEAR(m->vertices[i].y, want.y, 1e-4f);
    EXPECT_NEAR(m->vertices[i].z, want.z, 1e-4f);
  }
  // The middle of the curve lies on the line.
  SplineNode::Info mid = a->GetInfo(0.5f);
  EXPECT_NEAR(mid.position.x, 0, 1e-5f);
  EXPECT_NEAR(mid.position.z, 15, 1e-4f);
  EXPECT_EQ(a->meshCollider->mesh->vertices, m->vertices);
}

TEST_F(SplineNodeTest, ChainOfThreeShowsTwoSegmentsAndScalesBetweenNodes) {
  SplineNode* a = Node({0, 0, 0});
  SplineNode* b = Node({0, 0, 20});
  SplineNode* c = Node({0, 0, 40});
  b->transform()->SetLocalScale({3, 1, 1});
  Link(a, b);
  Link(b, c);
  for (SplineNode* n : {a, b, c}) n->Compute();
  EXPECT_NE(Shown(a), nullptr);
  EXPECT_NE(Shown(b), nullptr);
  EXPECT_EQ(Shown(c), nullptr);
  EXPECT_EQ(c->meshCollider->mesh, nullptr);
  // Width 1 at a, 3 at b, two thirds of the way between at a quarter.
  EXPECT_NEAR(a->GetInfo(0.25f).scale.x, 1.5f, 1e-6f);
  EXPECT_NEAR(a->GetInfo(1).scale.x, 3, 1e-6f);
  // In b's local space its own start is 3 wide on the world, 1 locally.
  EXPECT_NEAR(Shown(b)->vertices[1].x, 1, 1e-4f);
}

TEST_F(SplineNodeTest, TemplateWithoutLengthBuildsNothingAndSaysSo) {
  SplineNode* a = Node({0, 0, 0}, Slab(0));
  SplineNode* b = Node({0, 0, 20});
  Link(a, b);
  engine::LogCapture log;
  a->Compute();
  a->Compute();
  EXPECT_EQ(Shown(a), nullptr);
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(SplineNodeTest, CheckSaveNamesANodeWithoutLinks) {
  SplineNode* a = Node({1, 2, 3});
  SplineNode* b = Node({0, 0, 20});
  engine::LogCapture log;
  a->CheckSave();
  Link(a, b);
  a->CheckSave();
  b->CheckSave();
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("[BLDR] RoadNode missing previous & next node references "),
            std::string::npos);
}

TEST_F(SplineNodeTest, BuilderRebuildsAMovedNodeAndItsPreviousAndClampsScale) {
  ShManager::isBuilder = true;
  SplineNode* a = Node({0, 0, 0});
  SplineNode* b = Node({0, 0, 20});
  SplineNode* c = Node({0, 0, 40});
  ShManager::isBuilder = false;
  Link(a, b);
  Link(b, c);
  a->Compute();
  b->Compute();
  engine::FrameLoop loop{&scene};
  loop.Tick();
  loop.Tick();
  b->transform()->SetPosition({5, 0, 20});
  b->transform()->SetLocalScale({0.01f, 1, 1});
  loop.Tick();
  EXPECT_EQ(b->transform()->localScale().x, SplineNode::kMinScale);
  // a's segment now ends at b's new place, b's starts there.
  float maxX = 0;
  for (const Vector3& v : Shown(a)->vertices) maxX = std::max(maxX, v.x);
  EXPECT_GT(maxX, 4.9f);
  EXPECT_NEAR(Shown(b)->vertices[1].x, 1, 1e-3f);

  // Moved with what holds it, its local pose unchanged: rebuilt as well.
  engine::GameObject* holder = scene.CreateObject("Holder");
  c->transform()->SetParent(holder->transform(), true);
  loop.Tick();
  holder->transform()->SetPosition({-6, 0, 0});
  EXPECT_EQ(c->transform()->localPosition(), (Vector3{0, 0, 40}));
  EXPECT_EQ(c->transform()->position(), (Vector3{-6, 0, 40}));
  loop.Tick();
  // b's segment, in b's frame (b stands at x 5), reaches c at x -6 now.
  float minX = 0;
  for (const Vector3& v : Shown(b)->vertices) minX = std::min(minX, v.x);
  EXPECT_LT(minX, -11.9f) << "b's segment ends at c's new place";
}

}  // namespace
}  // namespace qw
