/*
 * Runs the client: it owns the window, sound, renderer and interface, lends them to the scene code
 * through ClManager::platform(), and drives one scene at a time. Run calls Frame, which polls
 * input, ticks the loop, renders the view with its overlay, draws the interface and saves
 * requested screenshots; Run then swaps the buffers and paces the frames. A scene change is only
 * noted during the tick and carried out by Rebuild after it. Rebuild leaves either clManager_ for
 * the game scene or other_ for another one, and Frame picks its path by other_.
 */
#include "client/ClientApp.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "client/ClientScene.h"
#include "client/World.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scenes.h"
#include "engine/io/Files.h"
#include "engine/io/Picture.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"
#include "foundation/ConstantSets.h"
#include "world/SceneManager.h"

namespace qw {

namespace {
constexpr const char* kCameraName = "Overview Camera";
}

// Frames the drawn world from behind and above. Environment objects and the map layer are left out
// of the bounds, and a renderer without a mesh counts as a point.
void PlaceOverviewCamera(engine::Transform& camera, const engine::Scene& scene) {
  using namespace engine;
  Bounds world;
  bool any = false;
  // What is drawn, from the render list and its kept world boxes: this runs
  // every frame until the player's camera takes over.
  RenderList& list = RenderList::Of(scene);
  list.Prepare();
  for (MeshRenderer* r : list.meshes()) {
    const GameObject& o = *r->gameObject();
    if (r->destroyed() || o.destroyed()) continue;
    if (o.CompareTag(World::kEnvironmentTag)) continue;
    if (o.layer() == LayerIndex::map) continue;  // not in its view
    MeshFilter* filter = r->filter();
    Bounds b = filter && filter->sharedMesh ? r->DrawBounds(filter->sharedMesh)
                                            : Bounds{r->transform()->position(), {}};
    if (!any)
      world = b;
    else
      world.Encapsulate(b);
    any = true;
  }
  // At least 10, so a tiny world does not pull the camera into it; with nothing drawn, 100 round
  // the origin.
  float size = any ? std::max({world.size.x, world.size.z, 10.0f}) : 100;
  Vector3 centre = any ? world.center : Vector3{};
  // The view's centre stays well inside the fog's clear range, so the world
  // shows behind the menus instead of a wall of fog colour.
  const RenderSettings& rs = RenderSettings::Current();
  if (rs.fog) {
    // Fog from 100 to 500 gives a reach of 220, which limits the size to about 351.
    const float reach = rs.fogStartDistance + (rs.fogEndDistance - rs.fogStartDistance) * 0.3f;
    size = std::min(size, std::max(10.0f, reach / 0.627f));  // 0.627: |(0.3, 0.55)|
  }
  // A size of 100 puts the camera 30 above and 55 behind the centre; the 28 degree pitch below is
  // close to that slope, so it looks at the centre.
  camera.SetLocalPosition(centre + Vector3{0, size * 0.3f, -size * 0.55f});
  camera.SetLocalRotation(Quaternion::Euler(28, 0, 0));
}

ClientApp::ClientApp(std::unique_ptr<engine::Window> window,
                     std::unique_ptr<engine::AudioOutput> audio)
    : window_(std::move(window)), audio_(std::move(audio)) {
  gui_ = std::make_unique<engine::Gui>(*window_);
  renderer_ =
      window_->hasGraphics() ? engine::CreateGlRenderer() : engine::CreateHeadlessRenderer();
  ClManager::platform().audio = audio_.get();
  ClManager::platform().renderer = renderer_.get();
  ClManager::platform().input = &input_;
  ClManager::platform().window = window_.get();
  // Only queues the file, because the picture can be read once the frame is drawn. Without
  // graphics it answers false and queues nothing.
  ClManager::platform().captureScreen = [this](const std::filesystem::path& file) {
    if (!window_->hasGraphics()) return false;
    shots_.push_back(file);
    return true;
  };
  ClManager::platform().processStartTime = engine::Time::Get().RealtimeNow();
  // Called from scene code, perhaps in the middle of a tick, so it must not destroy the scene
  // here. It leaves the index for Rebuild.
  SceneManager::SceneLoader() = [this](int index) {
    reload_ = true;
    nextScene_ = index;
  };
  Rebuild();
  lastFrame_ = engine::Time::Get().RealtimeNow();
}

ClientApp::~ClientApp() {
  // The loader holds this object and goes first. other_ was built on the scene and is released
  // before it, and the platform's plain pointers are cleared before the renderer and the gui they
  // belong with are destroyed.
  SceneManager::SceneLoader() = nullptr;
  other_.reset();
  scene_.reset();
  engine::Scenes::SetActive(nullptr);  // never a scene that is gone
  ClManager::platform() = {};
  renderer_.reset();
  gui_.reset();
}

void ClientApp::Rebuild() {
  other_.reset();
  scene_.reset();
  engine::Scenes::SetActive(nullptr);
  // Taking the index also resets it to 0, the game scene. An index without a maker falls through
  // to the game scene as well.
  const int index = std::exchange(nextScene_, 0);
  auto maker = ClientSceneMakers().find(index);
  if (index != 0 && maker != ClientSceneMakers().end() && maker->second) {
    scene_ = std::make_unique<engine::Scene>("Builder", index);
    loop_.SetScene(scene_.get());
    engine::Scenes::SetActive(scene_.get());
    // No manager exists beside other_, so code that uses clManager_ must run only after other_ has
    // been ruled out.
    clManager_ = nullptr;
    other_ = maker->second(*scene_, &loop_);
    return;
  }
  scene_ = std::make_unique<engine::Scene>("Game", 0);
  loop_.SetScene(scene_.get());
  clManager_ = BuildClientScene(*scene_, &loop_);
  engine::GameObject* cam = scene_->CreateObject(kCameraName);
  cam->SetTag("MainCamera");
  auto* overview = cam->AddComponent<engine::Camera>();
  overview->farClipPlane = 3000;
  // Matches the layer that PlaceOverviewCamera leaves out of its bounds.
  overview->cullingMask = ~MaskIndex::map;
}

bool ClientApp::OtherFrame() {
  if (input_.quitRequested()) return false;
  window_->SetPointerCaptured(false);
  loop_.Tick();
  if (reload_) {
    reload_ = false;
    ++reloads_;
    Rebuild();
    // Skips drawing for this frame, since Rebuild may have replaced or removed other_.
    return true;
  }
  const int w = window_->width(), h = window_->height();
  if (engine::Camera* view = other_->View()) {
    stats_ = renderer_->Render(*scene_, *view, w, h, engine::RenderSettings::Current());
    if (engine::Camera* over = other_->Overlay()) {
      const engine::FrameStats more =
          renderer_->Render(*scene_, *over, w, h, engine::RenderSettings::Current());
      stats_.meshes += more.meshes;
      stats_.lines += more.lines;
      stats_.triangles += more.triangles;
    }
  }
  const double now = engine::Time::Get().RealtimeNow();
  gui_->NewFrame(static_cast<float>(now - lastFrame_));
  lastFrame_ = now;
  other_->DrawInterface(w, h);
  gui_->Render();
  SaveShots();
  if (audio_) audio_->Update();
  return true;
}

bool ClientApp::Frame() {
  window_->PollEvents(input_);
  if (other_) return OtherFrame();
  if (input_.quitRequested() || clManager_->quitRequested) return false;
  // A negative value means that the focus did not change in this frame.
  if (input_.focusChange() >= 0) {
    focused_ = input_.focusChange() == 1;
    clManager_->OnFocusChanged(focused_);
  }
  RoutePointer();
  loop_.Tick();
  if (reload_) {
    reload_ = false;
    ++reloads_;
    Rebuild();
    // The new scene has no clManager_ to draw with; a rebuilt game scene goes on and is drawn in
    // this same frame.
    if (other_) return true;
  }
  engine::GameObject* cam = scene_->Find(kCameraName);
  // Once the local player is in the world the interface's camera shows it.
  engine::Camera* view = clManager_->ui ? clManager_->ui->ViewCamera() : nullptr;
  auto* overview = cam->GetComponent<engine::Camera>();
  // Exactly one camera serves as the main view: the overview steps in only while the interface
  // offers none.
  overview->SetEnabled(!view);
  if (!view) {
    PlaceOverviewCamera(*cam->transform(), *scene_);
    view = overview;
  }
  if (clManager_->ui) clManager_->ui->RenderTargets(*renderer_);
  stats_ = renderer_->Render(*scene_, *view, window_->width(), window_->height(),
                             engine::RenderSettings::Current());
  if (engine::Camera* over = clManager_->ui ? clManager_->ui->OverlayCamera() : nullptr) {
    const engine::FrameStats more = renderer_->Render(
        *scene_, *over, window_->width(), window_->height(), engine::RenderSettings::Current());
    stats_.meshes += more.meshes;
    stats_.lines += more.lines;
    stats_.triangles += more.triangles;
  }
  DrawStatus();
  // After the interface is drawn, so it appears in the picture, and before Run swaps the buffers.
  SaveShots();
  if (audio_) audio_->Update();
  return true;
}

void ClientApp::SaveShots() {
  if (shots_.empty()) return;
  // Empties the queue first, so each request is tried once. One read and one encoding serve all
  // the files of the frame.
  const auto shots = std::exchange(shots_, {});
  const engine::Picture frame = engine::ReadFrame(window_->width(), window_->height());
  const std::optional<std::string> png = engine::EncodePng(frame);
  for (const std::filesystem::path& file : shots)
    if (!png || !engine::WriteFileAtomic(file, *png))
      engine::Log::Warn("[CLIENT] Cannot save the screenshot {0}", file.string());
}

void ClientApp::RoutePointer() {
  SceneManager* sm = SceneManager::Current();
  if (!sm) return;
  const ClientInterface* ui = clManager_->ui;
  // The pointer is free while the window lacks focus, the interface wants it or the loading window
  // is open; otherwise the window captures it.
  const bool shown = !focused_ || (ui && ui->PointerWanted()) || sm->loadingWindowOpen();
  sm->SetClientCursor(shown);
  window_->SetPointerCaptured(!shown);
}

void ClientApp::DrawStatus() {
  double now = engine::Time::Get().RealtimeNow();
  // Each NewFrame needs its Render, so both ways out of this method call it.
  gui_->NewFrame(static_cast<float>(now - lastFrame_));
  lastFrame_ = now;
  if (ClientInterface* ui = clManager_->ui) {
    ui->Draw(window_->width(), window_->height());
    gui_->Render();
    return;
  }
  ImGui::SetNextWindowPos({8, 8});
  ImGui::SetNextWindowSize({520, 0});
  ImGui::SetNextWindowBgAlpha(0.6f);
  ImGui::Begin("Status", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs);
  ImGui::TextUnformatted(clManager_->statusLine.c_str());
  if (!clManager_->gameMessage.empty()) ImGui::TextUnformatted(clManager_->gameMessage.c_str());
  ImGui::End();
  gui_->Render();
}

void ClientApp::Run(const std::atomic<bool>& stop) {
  using clock = std::chrono::steady_clock;
  auto next = clock::now();
  while (!stop.load()) {
    if (!Frame()) break;
    window_->SwapBuffers();
    // The frame-rate limit of the settings paces the frames.
    int fps = loop_.targetFrameRate();
    if (fps <= 0) continue;
    // Counted from the previous deadline and not from now, so a slightly late frame is made up by
    // a shorter sleep. A limit of 60 adds about 16.7 ms.
    next += std::chrono::nanoseconds(1000000000LL / fps);
    auto now = clock::now();
    // More than 200 ms behind, the schedule starts afresh; otherwise a long stall would be
    // followed by a burst of frames without any sleep.
    if (next < now - std::chrono::milliseconds(200)) next = now;
    std::this_thread::sleep_until(next);
  }
}

}  // namespace qw
