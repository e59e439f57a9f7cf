// The map markers the client manager makes, headless with the interface
// installed: the local player's white arrow high above it on the map layer,
// every marker coloured on its own, the world view without them and a
// map camera with them, and a marker gone with its entity.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>

#include "client/ClPlayer.h"
#include "client/MapMarkerSprite.h"
#include "client/interface/MainCamera.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "foundation/ConstantSets.h"
#include "foundation/Util.h"
#include "tests/client/PlayerRecords.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "tests/support/Xvfb.h"

namespace qw {
namespace {

using engine::Color;
using engine::Quaternion;
using engine::Vector3;

struct MapMarkers : ::testing::Test {
  std::optional<test::Xvfb> x;  // outlives the client's window
  test::InterfaceFixture f;
  std::array<uint8_t, 4096> buffer{};

  void SetUp() override { Start(nullptr); }
  void Start(std::unique_ptr<engine::Window> window) {
    f.manager = &f.Start(std::move(window));
    f.Connect();
    ASSERT_TRUE(SceneManager::Current());
    ASSERT_TRUE(SceneManager::Current()->SetMinInteriors(1));
    SceneManager::Current()->BuildPlaces();
  }
  void TearDown() override { EntityCollections::ClearAll(); }

  template <class F>
  void Deliver(ClPacket id, F write) {
    MyWriter w(buffer);
    w.WriteByte(static_cast<uint8_t>(id));
    write(w);
    ASSERT_TRUE(Buffers::Receive(w.Written()));
    f.manager->Dispatch();
  }
  // A citizen added; main makes it the local player.
  ShPlayer* Add(int32_t id, bool main) {
    Deliver(ClPacket::AddEntity,
            [&](MyWriter& w) { test::WriteCitizen(w, id, main, "p" + std::to_string(id)); });
    return EntityCollections::FindByID<ShPlayer>(id);
  }
  // Shown in the exterior at a pose, standing, holding nothing.
  void Show(ShPlayer* p, Vector3 at, Quaternion facing) {
    Deliver(ClPacket::ActivateEntity,
            [&](MyWriter& w) { test::WritePlayerShown(w, p->ID, {.at = at, .facing = facing}); });
  }
  static ClEntity* Cl(ShPlayer* p) { return dynamic_cast<ClEntity*>(p->clPlayer); }
  static std::vector<engine::GameObject*> Markers(ShPlayer* p) {
    std::vector<engine::GameObject*> out;
    for (engine::Transform* c : p->MainT()->children())
      if (c->gameObject()->name() == MapMarkerTemplate::kName && !c->gameObject()->destroyed())
        out.push_back(c->gameObject());
    return out;
  }
  static engine::Material* MaterialOf(engine::GameObject* marker) {
    auto* r = marker->GetComponent<engine::MeshRenderer>();
    return r && !r->sharedMaterials.empty() ? r->sharedMaterials[0].get() : nullptr;
  }
  static bool Draws(const engine::Camera& camera, engine::GameObject* o) {
    for (const engine::DrawItem& d : engine::CollectDrawList(*o->scene(), camera.cullingMask))
      if (d.renderer->gameObject() == o) return true;
    return false;
  }
};

TEST_F(MapMarkers, TheLocalPlayerArrivesWithAWhiteArrowHighAboveItForTheMapOnly) {
  ShPlayer* me = Add(7, true);
  ASSERT_NE(me, nullptr);
  const std::vector<engine::GameObject*> markers = Markers(me);
  ASSERT_EQ(markers.size(), 1u);
  engine::GameObject* marker = markers[0];
  EXPECT_EQ(Cl(me)->mapMarkerSprite.Get(), marker);
  EXPECT_EQ(marker->layer(), LayerIndex::map);
  EXPECT_EQ(marker->GetComponentInChildren<engine::Collider>(), nullptr) << "nothing to hit";
  engine::Material* mat = MaterialOf(marker);
  ASSERT_NE(mat, nullptr);
  EXPECT_EQ(mat->color, Color::White());
  EXPECT_NE(mat->blendMode, engine::Material::BlendMode::Opaque) << "clear around the arrow";
  ASSERT_NE(mat->mainTexture, nullptr);
  EXPECT_EQ(mat->mainTexture->width(), MapMarkerTemplate::kPictureSize);

  // Shown facing east: the sprite lies face up tens of metres above the
  // player, its forward (texture v) along the player's heading.
  Show(me, {30, 2, -40}, Quaternion::Euler(0, 90, 0));
  f.Frames(1);
  ASSERT_TRUE(marker->activeInHierarchy());
  const engine::Transform* t = marker->transform();
  EXPECT_LT((t->position() - (me->MainT()->position() + Vector3{0, 50, 0})).Magnitude(), 0.01f);
  const Vector3 face = t->TransformDirection({0, 0, -1});  // the quad's front
  EXPECT_GT(face.y, 0.999f);
  const Vector3 ahead = t->TransformDirection({0, 1, 0});
  EXPECT_GT(Vector3::Dot(ahead, me->MainT()->forward()), 0.999f);
  EXPECT_GT(ahead.x, 0.999f);
  EXPECT_NEAR(t->lossyScale().x, MapMarkerTemplate::kSize, 1e-3f);
  EXPECT_NEAR(t->lossyScale().y, MapMarkerTemplate::kSize, 1e-3f);

  // The world view leaves it out in every camera mode; the first-person
  // overlay too. A camera that takes the map layer draws it.
  ASSERT_NE(f.ui().mainCamera(), nullptr);
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(mode);
    const engine::Camera* view = f.ui().ViewCamera();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(Draws(*view, marker));
    EXPECT_FALSE(engine::CollectDrawList(f.app->scene(), view->cullingMask).empty());
    if (const engine::Camera* over = f.ui().OverlayCamera()) {
      EXPECT_FALSE(Draws(*over, marker));
    }
    f.ui().CycleCamera();
  }
  engine::Camera map;
  map.cullingMask = MaskIndex::map;
  EXPECT_TRUE(Draws(map, marker));
}

TEST_F(MapMarkers, EveryMarkerTakesItsOwnColourAndGoesWithItsEntity) {
  ShPlayer* me = Add(7, true);
  ShPlayer* other = Add(8, false);
  ASSERT_TRUE(me && other);
  EXPECT_TRUE(Markers(other).empty()) << "only the own player starts one";
  Cl(other)->StartMapMarker({1, 0, 0, 1});
  Cl(me)->StartMapMarker({0, 0, 1, 1});
  ASSERT_EQ(Markers(me).size(), 1u) << "made once, coloured again";
  ASSERT_EQ(Markers(other).size(), 1u);
  engine::GameObject* mine = Markers(me)[0];
  engine::GameObject* theirs = Markers(other)[0];
  const engine::Handle<engine::GameObject> gone(theirs);
  EXPECT_EQ(MaterialOf(mine)->color, (Color{0, 0, 1, 1}));
  EXPECT_EQ(MaterialOf(theirs)->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(MaterialOf(mine)->mainTexture, MaterialOf(theirs)->mainTexture) << "one picture";

  // The other player leaves: its marker goes with its object, and the
  // handle to it reads empty; the own one stays.
  Deliver(ClPacket::DestroyEntity, [](MyWriter& w) { w.WriteInt32(8); });
  f.Frames(1);
  EXPECT_EQ(EntityCollections::FindByID(8), nullptr);
  EXPECT_EQ(gone.Get(), nullptr);
  EXPECT_EQ(Markers(me).size(), 1u);
  EXPECT_EQ(MaterialOf(mine)->color, (Color{0, 0, 1, 1}));
  Cl(me)->DestroyMapMarker();
  f.Frames(1);
  EXPECT_TRUE(Markers(me).empty());
  EXPECT_EQ(Cl(me)->mapMarkerSprite.Get(), nullptr);
}

// In a real window under Xvfb with Mesa's software OpenGL: straight down on
// the player facing east beside a twelve-metre block, once with the map
// layer and once with the world view's layers.
struct MapMarkersWindow : MapMarkers {
  void SetUp() override {
    x.emplace();
    ASSERT_TRUE(x->running());
    std::string error;
    engine::WindowOptions options;
    options.width = options.height = 320;
    auto window = engine::OpenWindow(options, error);
    ASSERT_TRUE(window) << error;
    Start(std::move(window));
  }
  engine::GameObject* Box(const char* name, Vector3 at, Vector3 size, Color color) {
    return test::UnlitBox(f.app->scene(), name, at, size, color);
  }
};

// Columns of white (the arrow's face) in a picture: its count per column.
std::vector<int> WhiteColumns(const engine::Picture& p) {
  std::vector<int> out(static_cast<size_t>(p.width));
  for (int y = 0; y < p.height; ++y)
    for (int col = 0; col < p.width; ++col) {
      const uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + col) * 4];
      if (px[0] > 230 && px[1] > 230 && px[2] > 230) ++out[static_cast<size_t>(col)];
    }
  return out;
}

TEST_F(MapMarkersWindow, TheMapCameraSeesTheArrowOverTheRoofPointingTheWayThePlayerFaces) {
  if (engine::GameObject* s = f.manager->menuScenery.Get()) s->SetActive(false);
  ShPlayer* me = Add(7, true);
  ASSERT_NE(me, nullptr);
  Show(me, {0, 0, 0}, Quaternion::Euler(0, 90, 0));
  f.Frames(1);
  Box("Ground", {0, -0.5f, 0}, {200, 1, 200}, {0.3f, 0.45f, 0.3f, 1});
  Box("Block", {3, 6, 2}, {10, 12, 10}, {0.55f, 0.4f, 0.35f, 1});

  engine::GameObject* camObject = f.app->scene().CreateObject("Top Camera");
  camObject->transform()->SetPosition(me->MainT()->position() + Vector3{0, 150, 0});
  camObject->transform()->SetRotation(Quaternion::Euler(90, 0, 0));  // north up
  auto* camera = camObject->AddComponent<engine::Camera>();
  camera->orthographic = true;
  camera->orthographicSize = 10;
  camera->farClipPlane = 300;
  camera->clearFlags = engine::Camera::ClearFlags::SolidColor;
  camera->backgroundColor = {0.1f, 0.1f, 0.1f, 1};
  camera->SetEnabled(false);  // drawn here only

  auto renderer = engine::CreateGlRenderer();
  engine::Window& w = f.app->window();
  auto draw = [&](int mask, const char* file) {
    camera->cullingMask = mask;
    test::DrawAtNoon();
    renderer->Render(f.app->scene(), *camera, w.width(), w.height(),
                     engine::RenderSettings::Current());
    engine::Picture p = engine::ReadFrame(w.width(), w.height());
    w.SwapBuffers();
    EXPECT_TRUE(test::SavePicture(p, file));
    return p;
  };
  const engine::Picture map = draw(~0, "map_marker_top.png");
  const std::vector<int> columns = WhiteColumns(map);
  int first = -1, last = -1, total = 0;
  for (int c = 0; c < map.width; ++c)
    if (columns[static_cast<size_t>(c)] > 0) {
      if (first < 0) first = c;
      last = c;
      total += columns[static_cast<size_t>(c)];
    }
  // 8 m of a 20 m view: a sprite of 128 pixels, its white face inside the
  // dark rim about 60 pixels long.
  EXPECT_GT(total, 700) << "the white arrow";
  ASSERT_GT(last - first, 45);
  // Facing east: wide wings on the west (left), the narrow tip east.
  const int span = last - first;
  EXPECT_GT(columns[static_cast<size_t>(first + span / 5)],
            2 * columns[static_cast<size_t>(last - span / 5)]);

  const engine::Picture world = draw(f.ui().ViewCamera()->cullingMask, "map_marker_world.png");
  int whiteInWorld = 0;
  for (int n : WhiteColumns(world)) whiteInWorld += n;
  EXPECT_LT(whiteInWorld, 50) << "the world view's layers leave it out";
}

TEST(MapMarkerPicture, TheArrowIsWideBehindAndPointedAhead) {
  const engine::Picture p = MapMarkerTemplate::ArrowPicture(64);
  ASSERT_EQ(p.rgba.size(), 64u * 64u * 4u);
  auto alpha = [&](int col, int row) { return p.rgba[(row * 64 + col) * 4 + 3]; };
  auto shade = [&](int col, int row) { return p.rgba[(row * 64 + col) * 4]; };
  auto width = [&](int row) {
    int n = 0;
    for (int col = 0; col < 64; ++col) n += alpha(col, row) > 127;
    return n;
  };
  // Rows run from the tip (the first rows) to behind (the last rows).
  EXPECT_GT(width(50), 2 * width(12));
  EXPECT_GT(width(12), 0);
  EXPECT_EQ(width(62), 0);
  EXPECT_EQ(width(1), 0) << "a clear border";
  EXPECT_EQ(alpha(32, 50), 0) << "the notch between the wings";
  // White inside a dark rim, so it shows on light and dark ground alike.
  EXPECT_EQ(alpha(32, 23), 255);
  EXPECT_EQ(shade(32, 23), 255);
  int row = 23, col = 32;
  while (col < 63 && alpha(col + 1, row) == 255) ++col;
  EXPECT_LT(shade(col, row), 60) << "the rim at the arrow's edge";
}

}  // namespace
}  // namespace qw
