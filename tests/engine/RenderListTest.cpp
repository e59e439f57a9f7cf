// The renderers' own lists: a renderer is drawn while it is active and
// enabled, its world box follows its transform and its mesh, and what the
// camera cannot see is left out; in the real window too, under a private
// Xvfb with Mesa's software OpenGL, the frame read back and checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Input.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderList.h"
#include "engine/render/Renderer.h"
#include "tests/support/Xvfb.h"

namespace qw::engine {
namespace {

GameObject* AddBox(Scene& scene, const std::string& name, Vector3 pos, Color c,
                   Transform* parent = nullptr, const Shader* shader = nullptr) {
  GameObject* o = scene.CreateObject(name, parent);
  o->transform()->SetLocalPosition(pos);
  o->AddComponent<MeshFilter>()->sharedMesh = std::make_shared<Mesh>("box");
  auto material = std::make_shared<Material>("m", shader);
  material->color = c;
  o->AddComponent<MeshRenderer>()->sharedMaterials.push_back(material);
  return o;
}

Camera* AddCamera(Scene& scene, Vector3 pos, Quaternion rot) {
  GameObject* o = scene.CreateObject("Camera");
  o->transform()->SetLocalPosition(pos);
  o->transform()->SetLocalRotation(rot);
  auto* cam = o->AddComponent<Camera>();
  cam->farClipPlane = 100;
  return cam;
}

std::vector<std::string> Drawn(const Scene& scene, const Camera& cam) {
  std::vector<std::string> out;
  for (const DrawItem& d : CollectDrawList(scene, cam, 320, 240))
    out.push_back(d.renderer->gameObject()->name());
  return out;
}

using Names = std::vector<std::string>;

TEST(RenderList, HoldsTheActiveEnabledRenderersInTheScenesOrder) {
  Scene scene;
  GameObject* a = AddBox(scene, "a", {}, Color::White());
  GameObject* b = AddBox(scene, "b", {}, Color::White());
  GameObject* c = AddBox(scene, "c", {}, Color::White());
  auto* line = scene.CreateObject("line")->AddComponent<LineRenderer>();
  line->positions = {{0, 0, 0}, {1, 0, 0}};
  auto names = [&] {
    Names out;
    for (const DrawItem& d : CollectDrawList(scene))
      out.push_back(d.renderer->gameObject()->name());
    return out;
  };
  EXPECT_EQ(names(), (Names{"a", "b", "c"}));
  // Leaving and coming back keeps the order of the scene, not of joining.
  a->GetComponent<MeshRenderer>()->SetEnabled(false);
  b->SetActive(false);
  EXPECT_EQ(names(), (Names{"c"}));
  b->SetActive(true);
  a->GetComponent<MeshRenderer>()->SetEnabled(true);
  EXPECT_EQ(names(), (Names{"a", "b", "c"}));
  EXPECT_EQ(RenderList::Of(scene).lines().size(), 1u);
  // Marked for destruction: no longer drawn, listed until the frame ends.
  scene.Destroy(b);
  scene.Destroy(c->GetComponent<MeshRenderer>());
  scene.Destroy(line);
  EXPECT_EQ(names(), (Names{"a"}));
  auto headless = CreateHeadlessRenderer();
  Camera* cam = AddCamera(scene, {0, 0, -5}, Quaternion::Identity());
  EXPECT_EQ(headless->Render(scene, *cam, 320, 240, {}).lines, 0);
  scene.EndFrame();
  EXPECT_EQ(names(), (Names{"a"}));
  EXPECT_TRUE(RenderList::Of(scene).lines().empty());
  // Many leaving at once close up.
  for (int i = 0; i < 100; ++i) AddBox(scene, "x", {}, Color::White());
  for (auto* t : std::vector<Transform*>(scene.roots()))
    if (t->gameObject()->name() == "x") scene.Destroy(t->gameObject());
  scene.EndFrame();
  EXPECT_EQ(names(), (Names{"a"}));
  EXPECT_EQ(RenderList::Of(scene).meshes().size(), 1u);
}

TEST(RenderList, LeavesOutWhatTheCameraCannotSee) {
  Scene scene;
  // A camera at the origin looking along +z, 60 degrees high, 100 m deep.
  Camera* cam = AddCamera(scene, {}, Quaternion::Identity());
  struct Case {
    const char* name;
    Vector3 at;
    bool seen;
  } cases[] = {
      {"ahead", {0, 0, 10}, true},
      {"behind", {0, 0, -10}, false},
      {"far left", {-50, 0, 10}, false},
      {"its edge in the left border", {-8.4f, 0, 10}, true},  // 4/3 * tan 30 * 10.5 = 8.08
      {"above", {0, 30, 10}, false},
      {"past the far plane", {0, 0, 101}, false},
      {"crossing the far plane", {0, 0, 100.4f}, true},
      {"around the eye", {0, 0, 0}, true},
  };
  for (const Case& c : cases) AddBox(scene, c.name, c.at, Color::White());
  Names seen;
  for (const Case& c : cases)
    if (c.seen) seen.push_back(c.name);
  EXPECT_EQ(Drawn(scene, *cam), seen);
  // The camera's own list (no view) keeps everything.
  EXPECT_EQ(CollectDrawList(scene).size(), std::size(cases));
  // Headless counts what the view holds too.
  EXPECT_EQ(CreateHeadlessRenderer()->Render(scene, *cam, 320, 240, {}).meshes,
            static_cast<int>(seen.size()));
  // A narrow orthographic view from above sees the two below it only.
  Camera* top = AddCamera(scene, {0, 50, 10}, Quaternion::Euler(90, 0, 0));
  top->orthographic = true;
  top->orthographicSize = 1;
  EXPECT_EQ(Drawn(scene, *top), (Names{"ahead", "above"}));
}

TEST(RenderList, WorldBoxesFollowTheTransformAboveAndTheMesh) {
  Scene scene;
  Camera* cam = AddCamera(scene, {}, Quaternion::Identity());
  GameObject* parent = scene.CreateObject("parent");
  GameObject* box = AddBox(scene, "box", {0, 0, -10}, Color::White(), parent->transform());
  EXPECT_EQ(Drawn(scene, *cam), Names{});
  // Moving the parent moves the box into view, and its rotation back out.
  parent->transform()->SetLocalPosition({0, 0, 20});
  EXPECT_EQ(Drawn(scene, *cam), Names{"box"});
  parent->transform()->SetLocalRotation(Quaternion::Euler(0, 180, 0));
  EXPECT_EQ(Drawn(scene, *cam), Names{"box"});  // (0, 0, 30)
  parent->transform()->SetLocalPosition({0, 0, 0});
  EXPECT_EQ(Drawn(scene, *cam), Names{"box"});  // (0, 0, 10)
  parent->transform()->SetLocalRotation(Quaternion::Identity());
  EXPECT_EQ(Drawn(scene, *cam), Names{});
  // Grown big enough, it reaches into view; the same from a bigger mesh.
  box->transform()->SetLocalScale({30, 30, 30});
  EXPECT_EQ(Drawn(scene, *cam), Names{"box"});
  box->transform()->SetLocalScale({1, 1, 1});
  EXPECT_EQ(Drawn(scene, *cam), Names{});
  auto big = std::make_shared<Mesh>("big");
  big->vertices = {{-20, -1, -1}, {20, -1, 20}, {0, 1, 20}};
  big->triangles = {0, 1, 2};
  box->GetComponent<MeshFilter>()->sharedMesh = big;
  EXPECT_EQ(Drawn(scene, *cam), Names{"box"});
  big->vertices = {{-1, -1, -1}, {1, -1, -1}, {0, 1, -1}};  // changed in place
  big->MarkChanged();
  EXPECT_EQ(Drawn(scene, *cam), Names{});
  // Moved while it was out of the list: its box is redone when it comes back.
  box->SetActive(false);
  box->transform()->SetLocalPosition({0, 0, 20});
  box->SetActive(true);
  EXPECT_EQ(Drawn(scene, *cam), Names{"box"});
}

struct Rgb {
  int r, g, b;
};

Rgb PixelAt(const Picture& p, int x, int y) {
  const uint8_t* px = p.rgba.data() + (static_cast<size_t>(y) * p.width + x) * 4;
  return {px[0], px[1], px[2]};
}

TEST(GlWindow, DrawsABoxBehindTheCameraOnlyOnceTheCameraTurnsToIt) {
  test::Xvfb x;
  ASSERT_TRUE(x.running()) << "Xvfb did not start";
  std::string error;
  WindowOptions options;
  options.width = 320;
  options.height = 240;
  auto window = OpenWindow(options, error);
  ASSERT_TRUE(window) << error;
  Scene scene;
  AddBox(scene, "red", {0, 0, -8}, {0.9f, 0.1f, 0.1f, 1}, nullptr,
         Shader::Find(Shader::kUnlitColor))
      ->transform()
      ->SetLocalScale({3, 3, 3});
  Camera* cam = AddCamera(scene, {}, Quaternion::Identity());
  cam->clearFlags = Camera::ClearFlags::SolidColor;
  cam->backgroundColor = {0.1f, 0.2f, 0.8f, 1};
  auto renderer = CreateGlRenderer();
  InputState input;
  std::filesystem::create_directories(QW_TEST_OUTPUT);
  auto frame = [&](const char* file, FrameStats& stats) {
    window->PollEvents(input);
    stats = renderer->Render(scene, *cam, window->width(), window->height(), RenderSettings{});
    Picture p = ReadFrame(window->width(), window->height());
    window->SwapBuffers();
    auto png = EncodePng(p);
    if (png) std::ofstream(std::filesystem::path(QW_TEST_OUTPUT) / file, std::ios::binary) << *png;
    return p;
  };
  FrameStats away, turned;
  Picture before = frame("renderer_cull_away.png", away);
  EXPECT_EQ(away.meshes, 0) << "the box behind is not drawn";
  Rgb sky = PixelAt(before, 160, 120);
  EXPECT_GT(sky.b, sky.r + 100) << "the view ahead is the clear colour";

  cam->transform()->SetLocalRotation(Quaternion::Euler(0, 180, 0));
  Picture after = frame("renderer_cull_turned.png", turned);
  EXPECT_EQ(turned.meshes, 1) << "turned to it, the box is drawn";
  Rgb box = PixelAt(after, 160, 120);
  EXPECT_GT(box.r, box.b + 40) << "the red box in the middle";
  Rgb edge = PixelAt(after, 4, 4);
  EXPECT_GT(edge.b, edge.r + 100) << "the clear colour around it";
}

}  // namespace
}  // namespace qw::engine
