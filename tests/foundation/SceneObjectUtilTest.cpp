/*
 * Checks helpers that build, measure, strip and re-shade trees of scene objects. Some test
 * components write to a shared list when they die, which lets a test compare the order of
 * destruction; components and children leave the tree at the end of a frame, so tests call
 * EndFrame before they count them. Objects live in the fixture's own scene, while layers,
 * collision matrix, client choices and builder hooks are global and are reset after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/RequiresCompanion.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/render/Canvas.h"
#include "engine/render/Renderer.h"
#include "foundation/Animations.h"
#include "foundation/ClientChoices.h"
#include "foundation/ConstantSets.h"
#include "foundation/Friction.h"
#include "foundation/SceneObjectUtil.h"
#include "foundation/WorldBuilderHooks.h"

namespace qw {
namespace {

using engine::Bounds;
using engine::GameObject;
using engine::Vector3;

// Records the order in which components of the test die.
std::vector<std::string>& Deaths() {
  static std::vector<std::string> deaths;
  return deaths;
}
struct Named : engine::Component {
  void OnDestroy() override { Deaths().push_back(gameObject()->name()); }
};
// DestroyExtras removes presentation components, while a plain component such as GameScript stays.
// Lamp and Decal stand for the first kind.
struct Lamp : engine::PresentationComponent {
  void OnDestroy() override { Deaths().push_back("lamp"); }
};
struct Decal : engine::PresentationComponent, engine::RequiresCompanion {
  void OnDestroy() override { Deaths().push_back("decal"); }
};
struct GameScript : engine::Component {};
struct BoxCollider : engine::Collider {
  Bounds box;
  engine::ShapeKind kind() const override { return engine::ShapeKind::Box; }
  Bounds bounds() const override { return box; }
};

std::shared_ptr<engine::Mesh> UnitCube() {
  auto mesh = std::make_shared<engine::Mesh>("cube");
  // Two opposite corners are enough for bounds of size 1 around the origin. There are no triangles
  // because the tests use just the bounds and the identity of the mesh.
  mesh->vertices = {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
  mesh->RecalculateBounds();
  return mesh;
}

class SceneObjects : public ::testing::Test {
 protected:
  void SetUp() override { Deaths().clear(); }
  void TearDown() override {
    engine::Layers::Reset();
    engine::CollisionMatrix::Reset();
    // The installed Level and FakeBuilder are locals of a test body and are gone by now, so the
    // global pointers must be cleared before another test can follow them.
    ClientChoices::Install(nullptr);
    WorldBuilderHooks::Install(nullptr);
  }
  engine::Scene scene;
};

TEST_F(SceneObjects, LimitChildrenDestroysTheOldestHigherIndexFirst) {
  GameObject* list = scene.CreateObject("list");
  for (int i = 0; i < 7; ++i) Util::AddChild(list, std::to_string(i))->AddComponent<Named>();
  Util::LimitChildren(list, 10);
  scene.EndFrame();
  EXPECT_EQ(list->transform()->childCount(), 7);
  // Seven children against a limit of 5 doom the two oldest, 0 and 1, and 1 goes first. If the
  // second call counted them again before the frame ends, it would doom 2 and 3 as well.
  Util::LimitChildren(list, 5);
  Util::LimitChildren(list, 5);  // the doomed ones no longer count
  scene.EndFrame();
  EXPECT_EQ(Deaths(), (std::vector<std::string>{"1", "0"}));
  ASSERT_EQ(list->transform()->childCount(), 5);
  EXPECT_EQ(list->transform()->GetChild(0)->gameObject()->name(), "2");
}

TEST_F(SceneObjects, AddChildSitsAtTheParentsOriginAndSetLayerReachesDescendants) {
  GameObject* parent = scene.CreateObject("parent");
  parent->transform()->SetPosition({1, 2, 3});
  GameObject* child = Util::AddChild(parent, "label");
  GameObject* grandchild = Util::AddChild(child, "text");
  EXPECT_EQ(child->transform()->position(), (Vector3{1, 2, 3}));
  // A child left at the world origin would have the local position (-1, -2, -3) here.
  EXPECT_EQ(child->transform()->localPosition(), Vector3::Zero());
  // The grandchild is two levels down, so SetLayer has to go beyond the direct children.
  Util::SetLayer(parent, 9);
  EXPECT_EQ(grandchild->layer(), 9);
}

TEST_F(SceneObjects, WorldBoundsFallBackFromMeshesToCollidersToAUnitBox) {
  GameObject* empty = scene.CreateObject("empty");
  empty->transform()->SetPosition({3, 4, 5});
  // Bounds takes a centre and a size, so this is a box of side 1 around the object's position.
  EXPECT_EQ(Util::GetWorldBounds(empty), (Bounds({3, 4, 5}, {1, 1, 1})));

  GameObject* car = scene.CreateObject("car");
  // A renderer without a mesh has nothing to measure and must not keep the search from falling
  // back to colliders.
  car->AddComponent<engine::MeshRenderer>();  // no mesh
  auto* collider = Util::AddChild(car, "hull")->AddComponent<BoxCollider>();
  collider->box = {{0, 1, 0}, {2, 2, 4}};
  collider->gameObject()->SetActive(false);  // inactive colliders count too
  EXPECT_EQ(Util::GetWorldBounds(car), collider->box);

  GameObject* body = Util::AddChild(car, "body");
  body->AddComponent<engine::MeshFilter>()->sharedMesh = UnitCube();
  body->AddComponent<engine::MeshRenderer>();
  body->transform()->SetLocalPosition({10, 0, 0});
  body->transform()->SetLocalScale({2, 2, 2});
  // Once a mesh is found the colliders no longer count. The unit cube scaled by 2 at x = 10 gives
  // size 2 around (10, 0, 0); including the hull's box would stretch the result back to x = -1.
  EXPECT_EQ(Util::GetWorldBounds(car), (Bounds({10, 0, 0}, {2, 2, 2})));
}

TEST_F(SceneObjects, LocalBoundsAreScaledByTheMainTransform) {
  GameObject* prop = scene.CreateObject("prop");
  prop->transform()->SetLocalScale({2, 3, 4});
  // There is no mesh to measure, so the unit box is used and its size multiplied by the object's
  // scale.
  EXPECT_EQ(Util::GetLocalBounds(prop, prop->transform(), false), (Bounds({0, 0, 0}, {2, 3, 4})));

  GameObject* part = Util::AddChild(prop, "part");
  part->AddComponent<engine::MeshFilter>()->sharedMesh = UnitCube();
  part->transform()->SetPosition({2, 0, 0});  // 1 m along x in the prop's space
  // The centre is given in the prop's space, 2 / 2 = 1 along x, while the size of the cube is
  // already multiplied by the scale to (2, 3, 4). A caller must not scale the size a second time.
  EXPECT_EQ(Util::GetLocalBounds(prop, prop->transform(), false), (Bounds({1, 0, 0}, {2, 3, 4})));
}

TEST_F(SceneObjects, SkinnedMeshesBecomePlainOnes) {
  GameObject* npc = scene.CreateObject("npc");
  auto* skinned = npc->AddComponent<engine::SkinnedMeshRenderer>();
  skinned->sharedMesh = UnitCube();
  skinned->localBounds = {{0, 1, 0}, {1, 2, 1}};
  auto material = std::make_shared<engine::Material>("skin", engine::Shader::Find("Standard"));
  skinned->sharedMaterials = {material};
  npc->AddComponent<engine::Cloth>();

  // A skinned mesh is measured by the localBounds of its renderer and not by the mesh, which is a
  // unit cube here. This has to be checked before GetMesh, which takes that renderer away.
  EXPECT_EQ(Util::GetLocalBounds(npc, npc->transform(), false), skinned->localBounds);
  // Besides returning the mesh, GetMesh changes the object: a filter and a plain renderer take
  // over mesh and materials, with shadows and motion vectors off. The skinned renderer and the
  // cloth are out of reach of GetComponent at once, even before the frame ends.
  auto mesh = Util::GetMesh(npc);
  EXPECT_EQ(mesh, skinned->sharedMesh);
  EXPECT_FALSE(npc->GetComponent<engine::SkinnedMeshRenderer>());
  EXPECT_FALSE(npc->GetComponent<engine::Cloth>());
  auto* renderer = npc->GetComponent<engine::MeshRenderer>();
  ASSERT_TRUE(renderer);
  EXPECT_EQ(renderer->sharedMaterials.front(), material);
  EXPECT_EQ(renderer->shadowCasting, engine::Renderer::ShadowCasting::Off);
  EXPECT_FALSE(renderer->receiveShadows);
  EXPECT_EQ(renderer->motionVectors, engine::Renderer::MotionVectors::ForceNone);
  EXPECT_EQ(npc->GetComponent<engine::MeshFilter>()->sharedMesh, mesh);
  // The count comes after the end of the frame, when the removed components have left the list.
  scene.EndFrame();
  EXPECT_EQ(npc->components().size(), 3u);  // transform, mesh holder, renderer
  EXPECT_EQ(Util::GetMesh(scene.CreateObject("bare")), nullptr);
}

TEST_F(SceneObjects, CollisionMaskStopsAtTheFirstUnnamedLayerAboveSeven) {
  engine::Layers::SetName(8, "onlyRaycast");
  engine::Layers::SetName(9, "player");
  engine::Layers::SetName(11, "simple");  // beyond the unnamed 10: never reached
  engine::CollisionMatrix::IgnoreLayerCollision(9, 1);
  engine::CollisionMatrix::IgnoreLayerCollision(9, 8);
  GameObject* body = scene.CreateObject("body");
  body->SetLayer(9);
  // Layers 0 to 7 count without a name, 8 and 9 have one, and 10 ends the walk, which leaves bits
  // 0 to 9, or 1023. Layer 9 ignores 1 and 8, so 2 and 256 are taken away: 765, the binary number
  // here.
  EXPECT_EQ(Util::GetCollisionMask(body), 0b1011111101);
  body->SetLayer(0);
  // The ignored pairs all involve layer 9, and neither pairs it with 0, so layer 0 keeps all ten
  // bits.
  EXPECT_EQ(Util::GetCollisionMask(body), 0b1111111111);
}

TEST_F(SceneObjects, TheGamesLayersKeepBulletMasksOnTheNamedLayers) {
  Util::NameLayers();
  GameObject* bullet = scene.CreateObject("bullet");
  bullet->SetLayer(LayerIndex::bullet);
  // Layer 15 has no name, so the walk ends there.
  EXPECT_EQ(Util::GetCollisionMask(bullet), (1 << 15) - 1);
  // The highest bit of allHitscan is 14, the last layer before the gap. Losing the name of an
  // earlier layer above 7 would end the walk sooner and cut layers off the mask.
  EXPECT_EQ(Util::GetCollisionMask(bullet) & MaskIndex::allHitscan, MaskIndex::allHitscan);
}

TEST_F(SceneObjects, SetTRSPlacesInWorldSpaceAndScalesLocally) {
  GameObject* parent = scene.CreateObject("parent");
  parent->transform()->SetPosition({10, 0, 0});
  parent->transform()->SetLocalScale({2, 2, 2});
  GameObject* child = Util::AddChild(parent, "child");
  const engine::Quaternion turn = engine::Quaternion::AngleAxis(90, Vector3::Up());
  // World (12, 4, 0) less the parent's (10, 0, 0), divided by its scale of 2, gives the local
  // position (1, 2, 0). The scale is set as it stands and not divided, so in the world the child
  // ends up 6 times its size.
  Util::SetTRS(child, TransformStruct({12, 4, 0}, turn, {3, 3, 3}));
  EXPECT_NEAR(child->transform()->position().x, 12, 1e-5);
  EXPECT_NEAR(child->transform()->position().y, 4, 1e-5);
  EXPECT_NEAR(child->transform()->localPosition().x, 1, 1e-5);
  // A dot product of 1 between unit quaternions means they are equal. The negated quaternion is
  // the same rotation but would give -1 and fail here.
  EXPECT_NEAR(engine::Quaternion::Dot(child->transform()->rotation(), turn), 1, 1e-5);
  EXPECT_EQ(child->transform()->localScale(), (Vector3{3, 3, 3}));
}

TEST(SceneTables, AnimationIdsAndFrictionCurves) {
  EXPECT_EQ(Animations::stance, -2097331396);
  EXPECT_EQ(Animations::fire, 1490946511);
  EXPECT_EQ(Animations::load, 621208605);
  EXPECT_EQ(Friction::sidewaysFrictionGrass, (engine::WheelFrictionCurve{0.5f, 1, 1, 1, 0.4f}));
  EXPECT_EQ(Friction::forwardFriction.stiffness, 0.8f);
}

struct Level : ClientChoices {
  // Serves as the index into Util::shaders, so level 1 makes the plain cases below expect
  // shaders[1].
  int level = 1;
  int languageIndex() const override { return 0; }
  int shaderLevel() const override { return level; }
};

TEST_F(SceneObjects, ShadersAreReplacedForTheQualityLevel) {
  Level level;
  ClientChoices::Install(&level);
  using engine::Color;
  using engine::Material;
  const engine::Shader* standard = engine::Shader::Find("Standard");
  const engine::Shader* specular = engine::Shader::Find("Standard (Specular setup)");
  const engine::Shader* unlit = engine::Shader::Find("Unlit/Texture");
  // The cases show which rule wins. A shader outside the lit family is left alone even on a red
  // material. The transparent material gets nullShader although it is red too, so transparency
  // goes before colour. A colour or the NonStatic tag leads to colorShader, and what remains gets
  // the shader of the quality level.
  struct Case {
    const char* what;
    const engine::Shader* shader;
    Color color;
    Material::BlendMode blend;
    bool nonStatic;
    const engine::Shader* expected;
  } cases[] = {
      {"white opaque", standard, Color::White(), Material::BlendMode::Opaque, false,
       Util::shaders[1]},
      {"lit family by name", specular, Color::White(), Material::BlendMode::Opaque, false,
       Util::shaders[1]},
      {"opaque colour",
       standard,
       {1, 0, 0, 1},
       Material::BlendMode::Opaque,
       false,
       Util::colorShader},
      {"tagged NonStatic", standard, Color::White(), Material::BlendMode::Opaque, true,
       Util::colorShader},
      {"transparent",
       standard,
       {1, 0, 0, 0.5f},
       Material::BlendMode::Fade,
       false,
       Util::nullShader},
      {"not of the lit family", unlit, {1, 0, 0, 1}, Material::BlendMode::Opaque, false, unlit},
  };
  GameObject* root = scene.CreateObject("root");
  for (const auto& c : cases) {
    GameObject* o = Util::AddChild(root, c.what);
    o->SetActive(false);  // inactive renderers are replaced too
    if (c.nonStatic) o->SetTag("NonStatic");
    auto m = std::make_shared<Material>(c.what, c.shader);
    m->color = c.color;
    m->blendMode = c.blend;
    // The null in the second slot checks that an empty material slot is skipped and not
    // dereferenced.
    o->AddComponent<engine::MeshRenderer>()->sharedMaterials = {m, nullptr};
  }
  Util::ReplaceShader(root);
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Children keep the order in which they were added, so child i belongs to case i.
    auto* r = root->transform()
                  ->GetChild(static_cast<int>(i))
                  ->gameObject()
                  ->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(r->sharedMaterials[0]->shader, cases[i].expected) << cases[i].what;
  }
  // The loop compares pointers, and two nulls would pass as equal. This rules that out for
  // nullShader and colorShader.
  ASSERT_TRUE(Util::nullShader && Util::colorShader && Util::shaders[0]);
  EXPECT_EQ(Util::nullShader->name(), "Null");
}

TEST_F(SceneObjects, DestroyExtrasKeepsExactlyTheSimulationParts) {
  GameObject* car = scene.CreateObject("car");
  car->AddComponent<GameScript>();
  car->AddComponent<BoxCollider>();
  car->AddComponent<Lamp>();
  car->AddComponent<Decal>();  // needs a companion: goes before the lamp
  car->AddComponent<engine::MeshFilter>();
  car->AddComponent<engine::MeshRenderer>();
  GameObject* wheel = Util::AddChild(car, "wheel");
  // The inactive wheel and the label below it show that stripping reaches inactive objects and
  // deeper levels.
  wheel->SetActive(false);
  wheel->AddComponent<engine::SkinnedMeshRenderer>();
  wheel->AddComponent<BoxCollider>();
  GameObject* label = Util::AddChild(wheel, "label");
  label->AddComponent<engine::Canvas>();
  label->AddComponent<engine::Graphic>();

  Util::DestroyExtras(car);
  scene.EndFrame();
  EXPECT_EQ(Deaths(), (std::vector<std::string>{"decal", "lamp"}));
  // Names each remaining component by the first matching type. A renderer, filter, canvas or
  // effect that survived would appear as other and fail the comparison. Transform comes first in
  // the list, followed by the rest in the order they were added.
  auto kinds = [](GameObject* o) {
    std::vector<std::string> out;
    for (const auto& c : o->components()) {
      if (dynamic_cast<engine::Transform*>(c.get()))
        out.push_back("transform");
      else if (dynamic_cast<GameScript*>(c.get()))
        out.push_back("script");
      else if (dynamic_cast<engine::Collider*>(c.get()))
        out.push_back("collider");
      else
        out.push_back("other");
    }
    return out;
  };
  EXPECT_EQ(kinds(car), (std::vector<std::string>{"transform", "script", "collider"}));
  EXPECT_EQ(kinds(wheel), (std::vector<std::string>{"transform", "collider"}));
  // Stripping takes components and not objects, so the label remains as a bare transform.
  EXPECT_EQ(kinds(label), (std::vector<std::string>{"transform"}));
}

TEST_F(SceneObjects, DecorationsGoWithTheirCanvasObject) {
  GameObject* item = scene.CreateObject("item");
  GameObject* panel = Util::AddChild(item, "panel");
  panel->AddComponent<engine::Canvas>();
  // The graphic sits below the canvas and not beside it, so the search has to climb from the icon
  // to the panel, and the panel is what gets destroyed.
  Util::AddChild(panel, "icon")->AddComponent<engine::Graphic>();
  GameObject* hidden = Util::AddChild(item, "hidden");
  hidden->AddComponent<engine::Canvas>();
  hidden->AddComponent<engine::Graphic>();
  hidden->SetActive(false);  // only active graphics count
  Util::DestroyDecorations(item->transform());
  // An object counts as destroyed from the moment it is marked, so no EndFrame is needed before
  // these checks.
  EXPECT_TRUE(panel->destroyed());
  EXPECT_FALSE(hidden->destroyed());
  EXPECT_FALSE(item->destroyed());
}

// Writes each call as text into one list, so kinds, targets and order are checked in a single
// comparison. AddBoundsHighlight returns the object's transform as a component the test can
// recognise, which shows that Util hands the result of the hook on.
struct FakeBuilder : WorldBuilderHooks {
  std::vector<std::string> calls;
  Bounds lastBox;
  void AddGizmoIcon(GameObject* o) override { calls.push_back("icon " + o->name()); }
  engine::Component* AddBoundsHighlight(GameObject* o, const Bounds& b) override {
    lastBox = b;
    calls.push_back("outline " + o->name());
    return o->transform();
  }
  void RemoveBoundsHighlight(GameObject* o) override { calls.push_back("remove " + o->name()); }
};

TEST_F(SceneObjects, BuilderIconsOnlyForObjectsWithoutRenderers) {
  GameObject* spawn = scene.CreateObject("spawn");
  GameObject* house = scene.CreateObject("house");
  GameObject* wall = Util::AddChild(house, "wall");
  wall->AddComponent<engine::MeshRenderer>();
  wall->SetActive(false);
  Util::AddGizmos(spawn);  // no builder: nothing happens
  // Without an installed builder there is no highlight to return, so callers have to expect null.
  EXPECT_EQ(Util::BoundsHighlightAdd(spawn, {}), nullptr);

  FakeBuilder builder;
  WorldBuilderHooks::Install(&builder);
  Util::AddGizmos(spawn);
  // The only renderer of the house is on its inactive wall, and that is enough for it to get no
  // icon.
  Util::AddGizmos(house);
  EXPECT_EQ(Util::BoundsHighlightAdd(house, {{1, 1, 1}, {2, 2, 2}}), house->transform());
  Util::BoundsHighlightRemove(house);
  EXPECT_EQ(builder.calls,
            (std::vector<std::string>{"icon spawn", "outline house", "remove house"}));
  EXPECT_EQ(builder.lastBox, (Bounds({1, 1, 1}, {2, 2, 2})));
}

}  // namespace
}  // namespace qw
