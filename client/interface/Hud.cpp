/*
 * Shows the local player's state over the game: health and needs, job, experience, messages, ammo,
 * wanted stars, crosshair and map. Build makes the elements and must run before Initialize, which
 * binds them to the client manager, creates the map camera and baked map and fills in the first
 * values. After that the Update methods each refresh one part from the player or their argument.
 * The map travels through mapTexture_: RenderMap draws the scene into renderTexture and stores the
 * handle, and the map image asks for it when drawn.
 */
#include "client/interface/Hud.h"

#include <algorithm>
#include <cmath>

#include "client/ClManager.h"
#include "client/ClPlayer.h"
#include "client/ItemPresentation.h"
#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/io/Picture.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "entities/core/ClientPlayerService.h"
#include "entities/core/ShPlayer.h"
#include "foundation/ConstantSets.h"
#include "foundation/Util.h"
#include "foundation/UtilMath.h"

namespace qw {

namespace {

ui::Image* Piece(ui::Element& parent, const char* name, float x, float y, float w, float h,
                 ui::Color color = {1, 1, 1, 1}) {
  auto* image = parent.Add<ui::Image>(name, color);
  image->SetFixed(x, y, w, h);
  // HUD pieces are display only and must not catch the pointer in front of something clickable.
  image->raycastTarget = false;
  return image;
}

ui::Label* Text(ui::Element& parent, const char* name) {
  auto* label = parent.Add<ui::Label>(name);
  label->wrap = false;
  label->outline = true;
  label->raycastTarget = false;
  return label;
}

ui::Color ToUi(engine::Color c) { return {c.r, c.g, c.b, c.a}; }

// A strip of five yellow stars on a clear ground; the last columns stay
// clear, so the strip shifted out of view shows nothing.
engine::Picture StarStrip() {
  constexpr int kCell = 48, kStars = 5;
  engine::Picture p;
  p.width = kCell * kStars;
  p.height = kCell;
  p.rgba.assign(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4, 0);
  constexpr float kPi = 3.14159265f;
  for (int row = 0; row < p.height; ++row)
    for (int col = 0; col < p.width; ++col) {
      // Offsets are taken from the cell's centre to the pixel's centre, and y is flipped to point
      // up because row 0 is the top.
      const float x = static_cast<float>(col % kCell) + 0.5f - kCell / 2.0f;
      const float y = kCell / 2.0f - (static_cast<float>(row) + 0.5f);
      const float r = std::hypot(x, y);
      // A five-pointed star: the radius its outline reaches at this angle.
      const float a = std::atan2(x, y);
      // Arguments in this order measure the angle from straight up, so a point of the star faces
      // upward. The added full turn keeps fmod from getting a negative angle; the result is the
      // position within one 72 degree wedge, from 0 to 1.
      const float sector = std::fmod(a + 2 * kPi, 2 * kPi / 5) / (2 * kPi / 5);
      // The outline runs from radius 21 at a tip (sector 0 or 1) to 8 in the notch between tips
      // (sector 0.5). As 21 is less than half a cell, stars never touch and the strip's edge
      // columns stay clear.
      const float edge = 8 + 13 * std::abs(1 - 2 * sector);
      if (r > edge) continue;
      uint8_t* px = &p.rgba[(static_cast<size_t>(row) * static_cast<size_t>(p.width) +
                             static_cast<size_t>(col)) *
                            4];
      px[0] = 255;
      px[1] = 214;
      px[2] = 40;
      px[3] = 255;
    }
  return p;
}

}  // namespace

// ---- HealthVisual ----

void HealthVisual::Build(ui::Element& parent) {
  root = parent.Add<ui::Element>("HealthVisual");
  root->raycastTarget = false;
  // The silhouette, 60 x 120, at the left.
  headImage = Piece(*root, "Head", 22, 0, 16, 16);
  chestImage = Piece(*root, "Chest", 18, 18, 24, 26);
  abdomenImage = Piece(*root, "Abdomen", 18, 46, 24, 18);
  armLeftImage = Piece(*root, "ArmLeft", 6, 18, 10, 44);
  armRightImage = Piece(*root, "ArmRight", 44, 18, 10, 44);
  legLeftImage = Piece(*root, "LegLeft", 18, 66, 11, 54);
  legRightImage = Piece(*root, "LegRight", 31, 66, 11, 54);
  // The bars at its right: health, then the three needs.
  auto bar = [this](const char* name, float y, float h, ui::Color c) {
    Piece(*root, (std::string(name) + "Track").c_str(), 70, y, 180, h, {0, 0, 0, 0.45f});
    ui::Image* b = Piece(*root, name, 70, y, 180, h, c);
    // Scaling works around the pivot, so with it on the left edge a falling value shortens the bar
    // from the right.
    b->pivot = {0, 0.5f};
    return b;
  };
  healthBar = bar("HealthBar", 62, 16, {0.85f, 0.15f, 0.15f, 1});
  stats[0] = bar("Hunger", 84, 9, {0.95f, 0.6f, 0.15f, 1});
  stats[1] = bar("Thirst", 97, 9, {0.25f, 0.6f, 0.95f, 1});
  stats[2] = bar("Energy", 110, 9, {0.95f, 0.9f, 0.3f, 1});
}

// Only sets whose values are shown; the Update methods have to be called afterwards to redraw.
void HealthVisual::Initiailize(ShPlayer* viewed) { player = viewed; }

void HealthVisual::UpdateBodyVisual() {
  const ShPlayer* p = player.Get();
  if (!p || !headImage) return;
  auto colour = [p](BodyPart part) {
    // Injury counts to 100 and the colour function takes a fraction, so an injury of 50 asks for
    // the colour at 0.5.
    return ToUi(Util::FractionToColor(p->injuryAmount[static_cast<size_t>(part)] / 100.0f));
  };
  headImage->color = colour(BodyPart::Head);
  chestImage->color = colour(BodyPart::Chest);
  abdomenImage->color = colour(BodyPart::Abdomen);
  // Arms and legs have one injury value per pair, so both sides take the same colour.
  armLeftImage->color = armRightImage->color = colour(BodyPart::Arms);
  legLeftImage->color = legRightImage->color = colour(BodyPart::Legs);
}

// Stores a new level on the player, moves its bar and warns the local player when the level drops
// to the warning mark.
void HealthVisual::UpdateStat(int index, float level) {
  ShPlayer* p = player.Get();
  if (!p || index < 0 || index >= static_cast<int>(stats.size())) return;
  const auto i = static_cast<size_t>(index);
  // Compares with the old level, so it must come before the assignment below. The message appears
  // on the crossing from above and not again while the level stays low.
  if (level <= kStatWarning && p->stats[i] > kStatWarning && isLocal && isLocal(p) && showMessage)
    showMessage(statsMessage[i]);
  p->stats[i] = level;
  // Only the bar is limited to 0 to 1; the player keeps the level as given.
  if (stats[i]) stats[i]->scale = {std::clamp(level, 0.0f, 1.0f), 1};
}

void HealthVisual::UpdateStats() {
  const ShPlayer* p = player.Get();
  if (!p) return;
  // Passes each level back unchanged, so old and new are equal and no warning can fire; this just
  // redraws the bars.
  for (size_t i = 0; i < stats.size(); ++i) UpdateStat(static_cast<int>(i), p->stats[i]);
}

void HealthVisual::UpdateHealth() {
  const ShPlayer* p = player.Get();
  if (!p || !healthBar) return;
  // A maximum of zero gives an empty bar instead of a division by zero; 60 of 80 gives 0.75.
  const float f = p->maxStat > 0 ? p->health / p->maxStat : 0;
  healthBar->scale = {std::clamp(f, 0.0f, 1.0f), 1};
}

// ---- HUD ----

std::string HUD::JobLine(const std::string& jobName, int rank) {
  // Ranks count from 0 but are shown from 1: "Medic" with rank 0 reads "Medic 1". Widening first
  // keeps the addition from overflowing at the largest int.
  return jobName + " " + std::to_string(int64_t{rank} + 1);
}

std::string HUD::ExperienceLine(int experience) {
  return std::to_string(experience) + "/" + std::to_string(Util::maxExperience);
}

std::shared_ptr<engine::Texture> HUD::StarStripTexture() {
  auto stars = std::make_shared<engine::Texture>("Wanted Stars");
  stars->SetPicture(StarStrip());
  return stars;
}

std::string HUD::MessagesLine(int count) {
  // An empty line stands for no messages; 3 gives "3 Msg".
  return count <= 0 ? std::string() : std::to_string(count) + " Msg";
}

void HUD::Build(ui::Element& parent) {
  root = parent.Add<ui::Element>("HUD");
  root->layer = ui::layers::Display;
  root->raycastTarget = false;
  // The interface's y runs down: (0, 1) is the bottom left corner, where
  // the map stands over the game messages.
  minimapRect = root->Add<ui::Element>("MinimapRect");
  minimapRect->anchorMin = minimapRect->anchorMax = minimapRect->pivot = {0, 1};
  minimapRect->anchoredPosition = {12, -152};
  minimapRect->sizeDelta = {200, 200};
  minimapRect->background = {0, 0, 0, 0.6f};
  minimapRect->raycastTarget = false;
  mapRawImage = minimapRect->Add<ui::Image>("MapRawImage", ui::Color{0, 0, 0, 0});
  mapRawImage->SetStretch(2);
  mapRawImage->raycastTarget = false;
  // Asked for at drawing time, so the image follows each change of mapTexture_. It captures this,
  // which is why OnDestroy has to clear it.
  mapRawImage->renderTarget = [this] { return mapTexture_; };
  // The centre of the map, where the local player stands.
  auto* dot = Piece(*minimapRect, "Centre", 0, 0, 4, 4, {1, 1, 1, 0.8f});
  dot->anchorMin = dot->anchorMax = {0.5f, 0.5f};
  dot->anchoredPosition = {0, 0};

  auto* health = root->Add<ui::Element>("Health");
  health->anchorMin = health->anchorMax = health->pivot = {0, 1};
  health->anchoredPosition = {224, -152};
  health->sizeDelta = {250, 120};
  health->raycastTarget = false;
  healthVisual.Build(*health);
  healthVisual.root->SetStretch();

  auto* lines = root->Add<ui::Element>("Lines");
  lines->anchorMin = lines->anchorMax = lines->pivot = {0, 1};
  lines->anchoredPosition = {224, -276};
  // Three rows of 22 with gaps of 2 take 70 of these 72.
  lines->sizeDelta = {250, 3 * 24};
  lines->layout.kind = ui::LayoutGroup::Kind::Vertical;
  lines->layout.padding = 0;
  lines->layout.spacing = 2;
  lines->raycastTarget = false;
  job = Text(*lines, "Job");
  experience = Text(*lines, "Experience");
  messages = Text(*lines, "Messages");
  messages->color = {1, 0.85f, 0.3f, 1};
  for (ui::Label* l : {job, experience, messages}) l->sizeDelta = {0, 22};

  ammo = Text(*root, "Ammo");
  ammo->anchorMin = ammo->anchorMax = ammo->pivot = {1, 1};
  ammo->anchoredPosition = {-16, -84};
  ammo->sizeDelta = {200, 30};
  ammo->fontSize = 24;
  ammo->active = false;

  starsImage = root->Add<ui::Image>("Stars", ui::Color{0, 0, 0, 0});
  starsImage->anchorMin = starsImage->anchorMax = {0.5f, 0};
  starsImage->pivot = {0.5f, 0};
  starsImage->anchoredPosition = {0, 12};
  starsImage->sizeDelta = {160, 32};
  starsImage->raycastTarget = false;
  starsImage->texture = StarStripTexture();
  UpdateStars(0);

  // Four pieces out from the centre, right, down, left and up.
  const engine::Vector2 dirs[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (int k = 0; k < 4; ++k) {
    auto* piece = root->Add<ui::Image>("Crosshair " + std::to_string(k), ui::Color{1, 1, 1, 0.9f});
    piece->anchorMin = piece->anchorMax = {0.5f, 0.5f};
    // The pivot is the inner end, so rotation swings a piece about its point 6 from the centre.
    // Piece 2 sits at (-6, 0), turned 180 degrees, and runs further left.
    piece->pivot = {0, 0.5f};
    piece->anchoredPosition = {dirs[k].x * 6, dirs[k].y * 6};
    piece->sizeDelta = {kCrosshairLength, 2};
    piece->rotation = 90.0f * static_cast<float>(k);
    piece->raycastTarget = false;
    piece->active = false;
    crosshairs.push_back(piece);
  }
}

void HUD::Initialize(ClManager& manager) {
  clManager = &manager;
  ShPlayer* local = manager.myPlayer.Get();
  healthVisual.Initiailize(local);
  ClManager* m = &manager;
  healthVisual.showMessage = [m](const std::string& text) { m->ShowGameMessage(text); };
  // Looks the local player up at each call, so it still holds if the manager's player changes
  // later.
  healthVisual.isLocal = [m](const ShPlayer* p) { return p && p == m->myPlayer.Get(); };
  if (!alertSound) alertSound = engine::AudioClip::Tone("Message Alert", 880, 0.12f, 0.3f);
  if (local) MakeMapCamera(*local);
  MakeBakedMap();
  // The small map's place is remembered before the first SetMapFull, which restores it from these
  // fields.
  miniPosition = minimapRect->anchoredPosition;
  miniWidth = minimapRect->sizeDelta.x;
  miniHeight = minimapRect->sizeDelta.y;
  SetMapFull(false);
  UpdateJob();
  UpdateExperience();
  healthVisual.UpdateHealth();
  healthVisual.UpdateStats();
  healthVisual.UpdateBodyVisual();
  if (local) UpdateStars(local->wantedNormalized);
}

void HUD::MakeMapCamera(ShPlayer& local) {
  engine::Transform* parent = local.MainT();
  // Without this transform no map camera is made, and RenderMap then leaves the map empty.
  if (!parent) return;
  // As a child of the player's main transform the camera moves and turns with the player, without
  // any update here.
  engine::GameObject* o = gameObject()->scene()->CreateObject("Map Camera", parent);
  engine::Transform* t = o->transform();
  // Straight down, the player's forward at the top of the picture.
  t->SetLocalPosition(minimapOffset);
  t->SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
  auto* camera = o->AddComponent<engine::Camera>();
  camera->fieldOfView = kMapFieldOfView;
  camera->nearClipPlane = 10;
  // Measured from the full map's height, so the ground stays in range after SetMapFull raises the
  // camera.
  camera->farClipPlane = mapOffset.y + 2000;
  camera->clearFlags = engine::Camera::ClearFlags::SolidColor;
  camera->backgroundColor = {0.1f, 0.1f, 0.1f, 1};
  camera->cullingMask = MaskIndex::map;
  // Drawn only into the map's target, never as the window's view.
  camera->SetEnabled(false);
  mapCameraT = t;
  mapCamera = camera;
}

void HUD::MakeBakedMap() {
  const ClManager::BakedMap& baked = clManager->bakedMap;
  // Written as a negated comparison so that a size that is not a number is rejected along with
  // zero and negative ones.
  if (!baked.texture || !(baked.size.x > 0)) return;
  engine::GameObject* o = gameObject()->scene()->CreateObject("Baked Map");
  // The map camera's culling mask takes the map layer, so the quad has to be on it to appear.
  o->SetLayer(LayerIndex::map);
  engine::Transform* t = o->transform();
  // Face up at the ground's level of the bounds' centre, north (+z) at
  // the picture's top row: the baked camera looked down the same way.
  t->SetPosition({baked.center.x, baked.center.y, baked.center.z});
  t->SetRotation(engine::Quaternion::Euler(90, 0, 0));
  // The quad lies flat, so its own y axis runs along world z: size.x is the extent east and size.y
  // the extent north.
  t->SetLocalScale({baked.size.x, baked.size.y, 1});
  o->AddComponent<engine::MeshFilter>()->sharedMesh = std::make_shared<engine::Mesh>("quad");
  auto material = std::make_shared<engine::Material>(
      "Baked Map", engine::Shader::Find(engine::Shader::kUnlitTexture));
  material->mainTexture = baked.texture;
  material->receiveFog = false;
  auto* r = o->AddComponent<engine::MeshRenderer>();
  r->sharedMaterials = {std::move(material)};
  r->shadowCasting = engine::Renderer::ShadowCasting::Off;
  r->receiveShadows = false;
  bakedMapObject = engine::Handle<engine::GameObject>(o);
}

void HUD::ResetHUD() {
  SetCrosshairs();
  SetMapFull(false);
}

void HUD::SetCrosshairs() {
  const ShPlayer* local = clManager ? clManager->myPlayer.Get() : nullptr;
  // Shown in first person except while zooming; without a manager, player or client side the
  // pieces are hidden.
  const bool shown =
      local && local->clPlayer && local->clPlayer->FirstPerson() && local->mode != MoveMode::Zoom;
  for (ui::Image* c : crosshairs) c->active = shown;
}

void HUD::ScaleCrosshairs(float scale) {
  // Changes the length alone. Since each piece is anchored at its inner end, it grows outward and
  // the gap in the middle stays the same.
  for (ui::Image* c : crosshairs) c->sizeDelta.x = kCrosshairLength * scale;
}

void HUD::SetMapFull(bool full) {
  // Stops repeated calls from rebuilding the render target; only a real change of state goes on.
  if (full == isFullMap) return;
  engine::Transform* camT = mapCameraT.Get();
  if (full) {
    if (camT) camT->SetLocalPosition(mapOffset);
    minimapRect->anchorMin = minimapRect->anchorMax = minimapRect->pivot = {0.5f, 0.5f};
    minimapRect->anchoredPosition = {0, 0};
    minimapRect->sizeDelta = {mapSize, mapSize};
  } else {
    if (camT) camT->SetLocalPosition(minimapOffset);
    // The bottom left corner in the interface's y-down frame.
    minimapRect->anchorMin = minimapRect->anchorMax = minimapRect->pivot = {0, 1};
    minimapRect->anchoredPosition = miniPosition;
    minimapRect->sizeDelta = {miniWidth, miniHeight};
  }
  // The target must match the map's pixel size, so it is replaced with each switch. The handle is
  // cleared too, and the image shows no map until RenderMap has drawn into the new target.
  if (renderTexture) renderTexture->Release();
  mapTexture_ = 0;
  const int w = static_cast<int>(minimapRect->sizeDelta.x);
  const int h = static_cast<int>(minimapRect->sizeDelta.y);
  renderTexture = w > 0 && h > 0 ? std::make_unique<engine::RenderTexture>(w, h, 0) : nullptr;
  isFullMap = full;
}

void HUD::RenderMap(engine::SceneRenderer& renderer) {
  const engine::Camera* camera = mapCamera.Get();
  // A hidden HUD saves the extra scene pass.
  if (!camera || !renderTexture || !root || !root->ActiveInHierarchy()) {
    mapTexture_ = 0;
    return;
  }
  // Works on a copy, so turning fog off for the map leaves the main view's settings alone; seen
  // from this height, fog could cover the ground.
  engine::RenderSettings plain = engine::RenderSettings::Current();
  plain.fog = false;
  mapTexture_ =
      renderer.RenderToLiveTexture(*gameObject()->scene(), *camera, *renderTexture, plain);
}

void HUD::UpdatePrimaryAmmo(const std::string& text) {
  ammo->SetText(text);
  // An empty text hides the label, for example when there is no ammo to show.
  ammo->active = !text.empty();
}

void HUD::UpdateJob() {
  const ShPlayer* local = clManager ? clManager->myPlayer.Get() : nullptr;
  if (!local) return;
  const auto* cl = dynamic_cast<const ClPlayer*>(local->clPlayer);
  // Falls back to job 0 when the player has no client side of the expected type.
  const int index = cl ? cl->jobIndex : 0;
  std::string name;
  if (const engine::Json* j = clManager->Job(index)) {
    auto it = j->find("jobName");
    // A job without a textual name leaves the name blank, and the rank is still shown.
    if (it != j->end() && it->is_string()) name = it->get<std::string>();
  }
  job->SetText(JobLine(name, local->rank));
  engine::Color c{1, 1, 1, 1};
  // When the job has no colour the label keeps the one it had.
  if (clManager->JobColor(index, 1, c)) job->color = ToUi(c);
}

void HUD::UpdateExperience() {
  if (const ShPlayer* local = clManager ? clManager->myPlayer.Get() : nullptr)
    experience->SetText(ExperienceLine(local->experience));
}

void HUD::UpdateMessages(int count, bool playAlert) {
  messages->SetText(MessagesLine(count));
  if (count <= 0 || !playAlert) return;
  // Counted before the sound is tried, so the count also goes up where no audio output exists.
  ++alertsPlayed_;
  if (engine::AudioOutput* out = ClManager::platform().audio; out && alertSound)
    out->Play(alertSound, {}, false, 1, false);
}

void HUD::UpdateStars(float wantedNormalized) {
  engine::Rect uv;
  // Works out which window of the star strip to show for the wanted level. The texture itself
  // never changes, only the part of it that is visible.
  Util::UpdateCrimeVisual(uv, wantedNormalized);
  starsImage->uvRect = {uv.x, uv.y, uv.width, uv.height};
}

void HUD::OnDestroy() {
  // The elements go at the end of the canvas's frame: the image must not
  // ask a display that is gone.
  if (mapRawImage) mapRawImage->renderTarget = nullptr;
  if (root) root->Destroy();
  root = nullptr;
  if (engine::Scene* s = gameObject()->scene()) {
    // The map camera hangs on the player and the baked map stands alone in the scene, so neither
    // goes with the HUD's elements. The handles are checked because the player may have taken the
    // camera along already.
    if (engine::Transform* t = mapCameraT.Get()) s->Destroy(t->gameObject());
    if (engine::GameObject* o = bakedMapObject.Get()) s->Destroy(o);
  }
  renderTexture.reset();
}

}  // namespace qw
