// The engine's share of a client frame on a big map, without a window: a
// scene of 100000 buildings (a box each, with its filter and renderer, on
// the grid bench_client's big map uses) and a few hundred moving things
// with behaviours, and a camera among them; each frame runs the scene's
// phases and walks the headless renderer's draw list through the camera.
//   BM_ScenePhases  FixedUpdate, Update and LateUpdate alone;
//   BM_SceneDraw    the draw list and count alone;
//   BM_SceneFrame   both, with the camera turning a little each frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/render/Renderer.h"

namespace {

using namespace qw::engine;

constexpr int kBuildings = 100000;
constexpr int kMovers = 300;

// A behaviour that moves its object a little each frame.
struct Mover : Component {
  float phase = 0;
  void Update() override {
    phase += 0.01f;
    Vector3 p = transform()->localPosition();
    transform()->SetLocalPosition({p.x + 0.01f, p.y, p.z});
  }
};

struct City {
  Scene scene;
  Camera* camera = nullptr;
  City() {
    auto box = std::make_shared<Mesh>("box");
    box->SetBounds({{}, {1, 1, 1}});
    auto material = std::make_shared<Material>("Building", nullptr);
    material->color = {0.6f, 0.6f, 0.55f, 1};
    GameObject* exterior = scene.CreateObject("Exterior");
    for (int i = 1; i < kBuildings; ++i) {
      GameObject* o = scene.CreateObject("Building", exterior->transform());
      o->transform()->SetLocalPosition(
          {static_cast<float>((i % 316) * 6 - 950), 1, static_cast<float>((i / 316) * 6 - 950)});
      o->transform()->SetLocalScale({4, 2, 4});
      o->AddComponent<MeshFilter>()->sharedMesh = box;
      o->AddComponent<MeshRenderer>()->sharedMaterials.push_back(material);
    }
    for (int i = 0; i < kMovers; ++i) {
      GameObject* o = scene.CreateObject("Mover");
      o->transform()->SetLocalPosition({static_cast<float>(i % 20) * 3, 1, 10});
      o->AddComponent<MeshFilter>()->sharedMesh = box;
      o->AddComponent<MeshRenderer>()->sharedMaterials.push_back(material);
      o->AddComponent<Mover>();
    }
    GameObject* cam = scene.CreateObject("Camera");
    cam->transform()->SetLocalPosition({0, 20, -40});
    cam->transform()->SetLocalRotation(Quaternion::Euler(20, 0, 0));
    camera = cam->AddComponent<Camera>();
    // Awake and Start everything once, outside the timing.
    scene.Update();
    scene.EndFrame();
  }
};

City& TheCity() {
  static City city;
  return city;
}

void BM_ScenePhases(benchmark::State& state) {
  City& c = TheCity();
  for (auto _ : state) {
    c.scene.FixedUpdate();
    c.scene.Update();
    c.scene.LateUpdate();
    c.scene.EndFrame();
  }
}
BENCHMARK(BM_ScenePhases)->Unit(benchmark::kMillisecond);

void BM_SceneDraw(benchmark::State& state) {
  City& c = TheCity();
  auto renderer = CreateHeadlessRenderer();
  int meshes = 0;
  for (auto _ : state) meshes = renderer->Render(c.scene, *c.camera, 1280, 720, {}).meshes;
  state.counters["meshes"] = meshes;
}
BENCHMARK(BM_SceneDraw)->Unit(benchmark::kMillisecond);

void BM_SceneFrame(benchmark::State& state) {
  City& c = TheCity();
  auto renderer = CreateHeadlessRenderer();
  float yaw = 0;
  int meshes = 0;
  for (auto _ : state) {
    yaw += 0.5f;
    c.camera->transform()->SetLocalRotation(Quaternion::Euler(20, yaw, 0));
    c.scene.FixedUpdate();
    c.scene.Update();
    c.scene.LateUpdate();
    meshes = renderer->Render(c.scene, *c.camera, 1280, 720, {}).meshes;
    c.scene.EndFrame();
  }
  state.counters["meshes"] = meshes;
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
