/*
 * Turns templates into thumbnail pictures and can write them to an SQLite file as PNGs. Render and
 * Pictured both instantiate a temporary copy and pass it through PictureBox, so they agree on
 * which templates have something to show. Render creates the shared preview camera on first use
 * and leaves it standing for the next picture, so whoever asks for pictures calls Cleanup after
 * the last one. UpdateSnapshots does this itself around its run over the scene manager's prefab
 * collection.
 */
#include "builder/AssetSnapshot.h"

#include <sqlite3.h>

#include <stdexcept>

#include "client/ClManager.h"
#include "engine/core/Scene.h"
#include "engine/core/Scenes.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/io/Picture.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "foundation/SceneObjectUtil.h"
#include "foundation/UtilMath.h"
#include "world/SceneManager.h"
#include "world/SnapshotRenderer.h"
#include "world/SnapshotStorage.h"

namespace qw::builder {

namespace {
// Filled by SetupPreviewCamera and emptied by Cleanup; while it is empty the next Render builds a
// new camera.
engine::Handle<engine::GameObject> preview;
constexpr const char* kPreviewName = "PreviewCamera";

// The pack templates' pictures: each drawn from a copy of its own, like a
// shipped template's.
class PackRenderer final : public SnapshotRenderer {
 public:
  std::shared_ptr<const engine::Texture> Render(const std::shared_ptr<const Template>& t) override {
    return AssetSnapshot::Render(t);
  }
  void Cleanup() override { AssetSnapshot::Cleanup(); }
};
}  // namespace

void AssetSnapshot::InstallPackRenderer() {
  // Static because Install receives its address, which must stay valid after this function
  // returns.
  static PackRenderer renderer;
  SnapshotRenderer::Install(&renderer);
}

int AssetSnapshot::rendered = 0;

bool AssetSnapshot::PictureBox(engine::GameObject& copy, engine::Bounds& box) {
  std::vector<engine::Renderer*> renderers;
  copy.GetComponentsInChildren<engine::Renderer>(renderers, true);
  if (renderers.empty()) return false;
  Util::GetMesh(&copy);
  // The union starts from a real renderer's box. Starting from a zero box at the origin would
  // stretch it: a mesh spanning x 4 to 6 would measure 0 to 6 and be framed off centre.
  box = renderers[0]->bounds();
  for (engine::Renderer* r : renderers) box.Encapsulate(r->bounds());
  return !Util::IsEmpty(box);
}

bool AssetSnapshot::Pictured(const std::shared_ptr<const Template>& t) {
  SceneManager* sm = SceneManager::Current();
  if (!sm || !t) return false;
  engine::GameObject* copy = sm->Instantiate(t, nullptr, {}, engine::Quaternion::Identity());
  if (!copy) return false;
  engine::Bounds box;
  const bool pictured = PictureBox(*copy, box);
  copy->scene()->DestroyImmediate(copy);
  return pictured;
}

engine::GameObject* AssetSnapshot::previewGO() { return preview.Get(); }

void AssetSnapshot::SetupPreviewCamera() {
  // Render calls this for each picture, so an existing camera is kept and fog is switched off only
  // when one is created. With no active scene the handle stays empty, which Render checks for.
  if (preview.Get()) return;
  engine::Scene* scene = engine::Scenes::Active();
  if (!scene) return;
  ClManager::SetFog(false);  // no fog in pictures
  engine::GameObject* o = scene->CreateObject(kPreviewName);
  o->SetLayer(previewLayer);
  o->AddComponent<engine::Light>()->intensity = 0.5f;
  auto* cam = o->AddComponent<engine::Camera>();
  cam->clearFlags = engine::Camera::ClearFlags::SolidColor;
  cam->backgroundColor = {0, 0, 0, 0};
  cam->fieldOfView = 30;
  cam->farClipPlane = 5000;
  cam->cullingMask = 1 << previewLayer;
  // The 45 degree pitch applies first, then the 135 degree turn about the vertical; swapped, the
  // horizon would tilt. Render sets only the position and relies on this rotation.
  o->transform()->SetRotation(engine::Quaternion::Euler(0, 135, 0) *
                              engine::Quaternion::Euler(45, 0, 0));
  cam->SetEnabled(false);  // it draws only when a picture is asked for
  preview = engine::Handle<engine::GameObject>(o);
}

void AssetSnapshot::Cleanup() {
  if (engine::GameObject* o = preview.Get()) o->scene()->DestroyImmediate(o);
  preview = {};
  ClManager::SetFog(true);  // back on only when the player's preference is
}

std::shared_ptr<engine::Texture> AssetSnapshot::Render(const std::shared_ptr<const Template>& t) {
  SceneManager* sm = SceneManager::Current();
  engine::SceneRenderer* renderer = ClManager::platform().renderer;
  if (!sm || !t || !renderer) return nullptr;
  engine::GameObject* copy = sm->Instantiate(t, nullptr, {}, engine::Quaternion::Identity());
  if (!copy) return nullptr;
  std::shared_ptr<engine::Texture> picture;
  engine::Bounds box;
  if (PictureBox(*copy, box)) {
    {
      // A template's pivot need not be its middle, so the box centre is subtracted: a copy at the
      // origin whose box centre is (0, 2, 0) moves to (0, -2, 0), which puts the box's centre on
      // the origin.
      copy->transform()->SetPosition(copy->transform()->position() - box.center);
      Util::SetLayer(copy, previewLayer);
      SetupPreviewCamera();
      engine::GameObject* camObject = preview.Get();
      auto* cam = camObject ? camObject->GetComponent<engine::Camera>() : nullptr;
      if (cam) {
        const float d = Util::MinDistanceToBounds(cam->fieldOfView, box.size);
        // Backs the camera away from the origin along its own view line, so it looks straight at
        // the centred copy. The position is absolute, so nothing carries over from the previous
        // template's size.
        camObject->transform()->SetPosition(camObject->transform()->forward() * -d);
        engine::RenderTexture target(dimensions, dimensions, 24);
        renderer->RenderToTexture(copy->scene() ? *copy->scene() : *engine::Scenes::Active(), *cam,
                                  target, engine::RenderSettings::Current());
        picture = std::make_shared<engine::Texture>(t->name());
        picture->SetPicture(target.texture->picture());
        ++rendered;
      }
    }
  }
  copy->SetActive(false);
  copy->scene()->DestroyImmediate(copy);
  return picture;
}

// Rows already in the file are kept, so a picture is redrawn only after its row is deleted. Each
// insert commits by itself: after a failure the result is -1, yet the pictures stored before it
// remain.
int AssetSnapshot::UpdateSnapshots(const std::filesystem::path& file) {
  SceneManager* sm = SceneManager::Current();
  if (!sm) return -1;
  sqlite3* db = nullptr;
  int stored = 0;
  try {
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
      throw std::runtime_error(db ? sqlite3_errmsg(db) : "cannot open " + file.string());
    // Position 13 is just past "CREATE TABLE " (6 + 1 + 5 + 1 characters), so kSchema must begin
    // with exactly that text.
    const std::string create = std::string(SnapshotStorage::kSchema).insert(13, "IF NOT EXISTS ");
    if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db));
    for (const auto& [index, path] : sm->prefabCollection) {
      std::shared_ptr<const Template> t = sm->GetPrefab(path);
      if (!t) continue;
      sqlite3_stmt* has = nullptr;
      sqlite3_prepare_v2(db, "SELECT 1 FROM snapshots WHERE name = ?", -1, &has, nullptr);
      sqlite3_bind_text(has, 1, t->name().c_str(), -1, SQLITE_TRANSIENT);
      // The name alone decides, so of two templates sharing a name only the first to get a picture
      // is stored.
      const bool exists = sqlite3_step(has) == SQLITE_ROW;
      sqlite3_finalize(has);
      if (exists) continue;
      std::shared_ptr<engine::Texture> picture = Render(t);
      // A template without a picture leaves no row and is tried again on the next run.
      if (!picture) continue;
      const std::optional<std::string> png = engine::EncodePng(picture->picture());
      if (!png) throw std::runtime_error("cannot encode the picture of " + t->name());
      sqlite3_stmt* put = nullptr;
      sqlite3_prepare_v2(db, "INSERT INTO snapshots (name, png) VALUES (?, ?)", -1, &put, nullptr);
      sqlite3_bind_text(put, 1, t->name().c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_blob(put, 2, png->data(), static_cast<int>(png->size()), SQLITE_TRANSIENT);
      const int rc = sqlite3_step(put);
      // Finalized before the throw, since sqlite3_close refuses to close a connection that still
      // has an open statement.
      sqlite3_finalize(put);
      if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
      ++stored;
    }
  } catch (const std::exception& e) {
    engine::Log::Error("[EDITOR] Snapshots error: {0}", e.what());
    stored = -1;
  }
  // Outside the try block, so the camera goes and the fog setting is restored after a failure too.
  Cleanup();
  if (db) {
    // In WAL mode this moves logged pages into the main database file.
    sqlite3_wal_checkpoint(db, nullptr);
    sqlite3_close(db);
  }
  return stored;
}

}  // namespace qw::builder
