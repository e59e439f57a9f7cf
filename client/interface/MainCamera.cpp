/*
 * Places the client's cameras each late frame and derives field of view, fog and injury effects
 * from the target's state. Awake makes the missing cameras and starts the menu flight, which ends
 * once a target is set or the client connects. LateUpdate then calls SetCamera when the view kind
 * has changed, applies the camera buttons outside first person or places the item camera inside
 * it, and ends with the fog. Whether the view is attached to a head is not stored: it is read from
 * the world camera's parent, so code that reparents that camera affects the switching.
 */
#include "client/interface/MainCamera.h"

#include <algorithm>
#include <cmath>

#include "client/ClManager.h"
#include "client/ClPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderSettings.h"
#include "engine/time/Time.h"
#include "entities/core/ClEquipable.h"
#include "entities/core/ClientPlayerService.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShPlayer.h"
#include "foundation/ConstantSets.h"
#include "foundation/Paths.h"
#include "world/PerlinNoise.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
engine::Color ToColor(engine::Vector4 v) { return {v.x, v.y, v.z, v.w}; }

}  // namespace

// Rules.

float MainCamera::TargetFieldOfView(float fov, uint8_t moveMode, float itemZoom) {
  // A zoom of 4 turns 60 degrees into 15; a zoom of zero or less leaves the default and avoids the
  // division.
  if (moveMode == MoveMode::Zoom) return itemZoom > 0 ? fov / itemZoom : fov;
  if (moveMode == MoveMode::Positive) return fov * 1.1f;
  return fov;
}

float MainCamera::StepFieldOfView(float current, float target, float dt) {
  // Covers a share of the remaining gap: at dt 0.02 that is 16 percent, so 60 toward 15 gives
  // 52.8. The clamp makes frames of 0.125 s or longer land on the target instead of passing it.
  return current + (target - current) * Clamp01(8 * dt);
}

Quaternion MainCamera::ClampViewAngle(Quaternion item, Quaternion view, float maxAngle) {
  float angle = Quaternion::Angle(item, view);
  if (angle <= maxAngle) return item;
  // The fraction is the excess over the whole angle: 40 degrees with a limit of 25 turns back
  // 15/40 = 0.375, leaving 25. The early return keeps a zero angle out of the division.
  return Quaternion::Slerp(item, view, std::min(1.0f, (angle - maxAngle) / angle));
}

MainCamera::Fog MainCamera::FogFor(bool underwaterOutside, engine::Color water, engine::Color sky,
                                   float cloudFraction) {
  if (underwaterOutside)
    return {{water.r * 0.5f, water.g * 0.5f, water.b * 0.5f, water.a * 0.5f}, 0, kUnderwaterFogEnd};
  // Without clouds fog starts at 230.4, with a fraction of 0.5 at 115.2 and under full cloud at 0.
  return {sky, kFogEnd * (1 - cloudFraction) * 0.9f, kFogEnd};
}

int MainCamera::NextScreenshotNumber(const std::filesystem::path& folder, int from) {
  // A folder with gaps or other files must not lose a picture to a new one.
  std::error_code ec;
  // With 5.png and 6.png present, a start of 5 gives 7. The error-code overload does not throw; a
  // failed check reads as "not there" and ends the search.
  int n = from;
  while (std::filesystem::exists(folder / (std::to_string(n) + ".png"), ec)) ++n;
  return n;
}

// Creation.

void MainCamera::Awake() {
  engine::Scene* s = scene();
  if (!worldCamera) {
    engine::GameObject* w = s->CreateObject("World Camera", transform());
    w->SetTag(kWorldCameraTag);
    auto* c = w->AddComponent<engine::Camera>();
    c->farClipPlane = 3000;
    c->cullingMask = ~MaskIndex::map;
    worldCamera = c;
  }
  worldCameraT = worldCamera->transform();
  // Without its own sky camera the world camera serves as both, so the loops that set the field of
  // view write the same finished value to it twice.
  if (!skyCamera) skyCamera = worldCamera;
  engine::GameObject* fp = s->CreateObject("First Person Camera");
  auto* fpc = fp->AddComponent<engine::Camera>();
  fpc->nearClipPlane = 0.05f;
  // Held items in first person are drawn over the world view, so they never
  // sink into a wall the player stands against.
  fpc->clearFlags = engine::Camera::ClearFlags::DepthOnly;
  fpc->cullingMask = MaskIndex::firstPerson;
  // Stays off until SetCamera finds the target in first person.
  fpc->SetEnabled(false);
  firstPersonObject_ = fp;
  firstPersonT = fp->transform();
  firstPersonCamera = fpc;
  // Read from the camera itself, so a template camera's own angle becomes the base for zoom and
  // GetZoomFactor.
  defaultFOV = worldCamera->fieldOfView;
  processOptions = {ProcessOption{"Occlusion", false}, ProcessOption{"Bloom", false}};
  // Generated tones fill in for clips the template did not supply; the consumable ones rise from
  // 300 in steps of 90 to 570.
  if (!equipClip) equipClip = engine::AudioClip::Tone("Equip", 660, 0.08f, 0.3f);
  if (!clickClip) clickClip = engine::AudioClip::Tone("Click", 1200, 0.03f, 0.3f);
  if (!deathClip) deathClip = engine::AudioClip::Tone("Death", 110, 0.8f, 0.4f);
  for (size_t i = 0; i < consumableClips.size(); ++i)
    if (!consumableClips[i])
      consumableClips[i] =
          engine::AudioClip::Tone("Consume", 300 + 90 * static_cast<float>(i), 0.15f, 0.3f);
  if (!globalSound) globalSound = ClManager::platform().audio;
  StartRoutine(MainMenuAnimation());
}

void MainCamera::OnDestroy() {
  // The first-person camera was created without this object as its parent, so it has to be
  // destroyed explicitly.
  if (engine::GameObject* fp = firstPersonObject_.Get()) fp->scene()->Destroy(fp);
}

void MainCamera::Initialize(ClManager* manager, ShPlayer* localPlayer) {
  clManager = manager;
  target = localPlayer;
}

engine::Routine MainCamera::MainMenuAnimation() {
  // Until the client connects or the camera follows a player.
  while (!ShManager::isClient && !target) {
    // Fetched again each frame because the camera may be destroyed while the routine waits.
    Transform* w = worldCameraT.Get();
    if (!w) co_return;
    float time = SceneManager::Current() ? SceneManager::Current()->time
                                         : static_cast<float>(engine::Time::Get().time());
    // Subtracting 0.5 lets the noise turn the view either way; the same value tilts the up vector
    // below, so the camera banks as it turns.
    float a = PerlinNoise::Sample(time * 0.1f, 0) - 0.5f;
    w->SetRotation(Quaternion::AngleAxis(a * 1.5f, w->up()) * w->rotation());
    Vector3 f = w->forward();
    f.y = 0;
    Vector3 right = w->right() * (1.2f * a);
    right.y = 0;
    // A view straight up or down has no horizontal part to normalize, so the rotation is then left
    // as it is.
    if (f.SqrMagnitude() > 1e-8f)
      w->SetRotation(Quaternion::LookRotation(f.Normalized(), Vector3::Up() + right));
    Vector3 p = w->position() + w->forward() * (15 * engine::Time::Get().deltaTime());
    p.y = 20;
    w->SetPosition(p);
    co_await engine::NextFrame{};
  }
}

// Retargeting.

bool MainCamera::IsFirstPerson(const ShPlayer& p) const {
  // A supplied callback decides alone; camera mode and the player's state are then not consulted.
  if (firstPerson) return firstPerson(p);
  if (cameraMode != CameraMode::FirstPerson || !p.IsUp()) return false;
  // A player without a client half counts as first person once the mode and IsUp allow it.
  return p.clPlayer ? p.clPlayer->FirstPerson() : true;
}

void MainCamera::SetCamera() {
  // Kept so that the player being left also gets its layer updated after the target changes.
  ShPlayer* previous = target.Get();
  if (watched)
    if (ShPlayer* w = watched()) target = w;
  ShPlayer* t = target.Get();
  Transform* w = worldCameraT.Get();
  if (!t || !w) return;
  if (IsFirstPerson(*t)) {
    Transform* origin = t->originT ? t->originT : t->GetRotationT();
    // The local pose is zeroed after attaching, so the camera sits exactly on the origin and moves
    // with it.
    w->SetParent(origin, false);
    w->SetLocalPosition({});
    w->SetLocalRotation(Quaternion());
  } else {
    // Detaching keeps the world pose, so the rotation carries over and GetCameraInputs eases it
    // toward the target.
    w->SetParent(nullptr, true);
    ShMountable* m = t->GetMount();
    const ShEntity* e = m ? static_cast<const ShEntity*>(m) : t;
    w->SetPosition(GetFocus(true));
    Vector3 forward = e->GetRotationT()->forward();
    // Static mode puts the camera ahead of the subject: a velocity of 10 straight forward places
    // it 14 units in front of the raised focus. Otherwise it starts behind, by the mount's
    // distance or 7.
    if (cameraMode == CameraMode::Static)
      w->SetPosition(w->position() + e->Velocity() + forward * 4);
    else
      w->SetPosition(w->position() - forward * (m ? m->CameraDistance() : 7));
  }
  if (resetHUD) resetHUD();
  if (t->clPlayer) t->clPlayer->SetLayer();
  if (previous && previous != t && previous->clPlayer) previous->clPlayer->SetLayer();
  const bool firstPersonView = IsFirstPerson(*t);
  // In first person the world camera skips the item layer, because the first-person camera draws
  // it on top.
  if (engine::Camera* c = worldCamera.Get())
    c->cullingMask = firstPersonView ? ~(MaskIndex::firstPerson | MaskIndex::map) : ~MaskIndex::map;
  if (engine::Camera* c = firstPersonCamera.Get()) c->SetEnabled(firstPersonView);
}

void MainCamera::CycleCamera() {
  cameraMode = Next(cameraMode);
  SetCamera();
}

float MainCamera::GetZoomFactor() const {
  // Below 1 while zoomed in: 15 degrees against a default of 60 gives 0.25. Without a camera or a
  // positive default it is 1.
  return worldCamera && defaultFOV > 0 ? worldCamera->fieldOfView / defaultFOV : 1;
}

Vector3 MainCamera::GetFocus(bool offset) const {
  const ShPlayer* t = target.Get();
  if (!t) return {};
  if (ShMountable* m = t->IsMounted() ? t->GetMount() : nullptr) {
    // The extent is half the mount's height: with 1 the focus is 3 above the origin with the
    // offset and 2 without.
    float half = m->bounds.extents().y;
    return m->GetOrigin() + Vector3{0, (offset ? 3.0f : 2.0f) * half, 0};
  }
  Transform* head = t->GetRotationT();
  Vector3 p = head ? head->position() : t->GetPosition();
  return p + Vector3{0, (offset ? 1.0f : 0.0f) * t->bounds.extents().y, 0};
}

// The late frame.

void MainCamera::LateUpdate() {
  ShPlayer* t = target.Get();
  if (t) {
    // Cleared before AimAssist can run, so an aim target lasts until the next late frame unless it
    // is found again.
    if (clManager) clManager->aimTarget = {};
    Transform* w = worldCameraT.Get();
    // Awake puts a camera it creates under this object's own transform, so that parent does not
    // count as being attached to a head.
    bool parented = w && w->parent() && w->parent() != transform();
    if (IsFirstPerson(*t) != parented) SetCamera();
    GetCameraInputs();
    float h = t->injuryAmount[static_cast<size_t>(BodyPart::Head)];
    // Head injury drives both effects: 40 gives a vignette of 0.4 and a reverb level of 400.
    vignetteActive = reverbEnabled = h > 0;
    vignetteIntensity = h > 0 ? h * 0.01f : 0;
    reverbLevel = h > 0 ? h * 10 : 0;
    if (IsFirstPerson(*t)) FirstPersonView(*t);
  }
  ApplyFog();
}

void MainCamera::FirstPersonView(ShPlayer& t) {
  Transform* w = worldCameraT.Get();
  Transform* fp = firstPersonT.Get();
  if (!w || !fp) return;
  const float dt = engine::Time::Get().deltaTime();
  const ShEquipable* held = t.curEquipable.Get();
  const ClEquipable* item = held ? held->clEquipable : nullptr;
  const Transform* z = item ? item->ZoomT() : nullptr;
  const float itemZoom = item ? item->ZoomFactor() : 1;
  // A fixed forward stance copies the view exactly, without lag.
  if (t.stance.fixedForward) {
    fp->SetPosition(w->position());
    fp->SetRotation(w->rotation());
  } else if (!z) {
    // Without a held item's sight the view follows the head with a lag.
    fp->SetPosition(w->position());
    fp->SetRotation(Quaternion::Slerp(fp->rotation(), w->rotation(), 20 * dt));
    transformAmount = std::max(0.0f, transformAmount - 4 * dt);
  } else {
    const auto* cl = dynamic_cast<const ClPlayer*>(t.clPlayer);
    // Without a ClPlayer the cast gives null and the item counts as not aimed.
    const bool aimed = cl && cl->EquipmentAimed();
    float b = 4 * dt, turn = 20 * dt;
    Vector3 toward = w->position();
    Quaternion turnTo = w->rotation();
    if (t.mode == MoveMode::Zoom) {
      if (aimed) {
        AimAssist(t);
        toward = z->position();
        turnTo = z->rotation();
        // Firing while aimed doubles both rates, so a full raise of the sight takes 0.125 s
        // instead of 0.25 s.
        if (clManager && clManager->fire) {
          b *= 2;
          turn *= 2;
        }
      }
      transformAmount = std::min(1.0f, transformAmount + b);
    } else {
      // The sight stays the far end of the blend while the amount falls, so leaving zoom glides
      // back to the head instead of jumping.
      if (aimed) toward = z->position();
      transformAmount = std::max(0.0f, transformAmount - b);
    }
    fp->SetPosition(w->position() + (toward - w->position()) * Clamp01(transformAmount));
    fp->SetRotation(Quaternion::Slerp(fp->rotation(), turnTo, turn));
  }
  float fov = StepFieldOfView(worldCamera->fieldOfView,
                              TargetFieldOfView(defaultFOV, t.mode, itemZoom), dt);
  for (engine::Camera* c : {worldCamera.Get(), firstPersonCamera.Get(), skyCamera.Get()})
    if (c) c->fieldOfView = fov;
  // Runs after the rotation is set in each branch above, so neither lag nor a sight can exceed the
  // limit.
  fp->SetRotation(ClampViewAngle(fp->rotation(), w->rotation()));
}

void MainCamera::AimAssist(ShPlayer& t) {
  // Assistance is for the local player with the option on; a spectated player gets none.
  if (!clManager || !clManager->autoaim || clManager->myPlayer.Get() != &t) return;
  engine::Scene* scene = t.gameObject()->scene();
  const Transform* view = t.originT ? t.originT : t.ViewT();
  if (!scene || !view) return;
  // A sphere of radius 1 instead of a thin ray lets a near miss still find a player.
  const auto hit = engine::Physics::SphereCast(*scene, view->position(), 1, t.ViewT()->forward(),
                                               kVisibleRange, kAutoAimMask);
  if (!hit || !hit->collider) return;
  // The collider may sit on a child object, so the player is looked for up the parents.
  ShPlayer* other = hit->collider->gameObject()->GetComponentInParent<ShPlayer>();
  if (other && other != &t && other->IsUp()) clManager->aimTarget = engine::Handle<ShPlayer>(other);
}

void MainCamera::GetCameraInputs() {
  ShPlayer* t = target.Get();
  Transform* w = worldCameraT.Get();
  if (!t || !w || IsFirstPerson(*t)) return;
  const float dt = engine::Time::Get().deltaTime();
  Vector3 f = GetFocus(false);
  Vector3 v = f - w->position();
  // Movement scales with the distance to the focus: from 7 units away at dt 0.01 a step is 0.07,
  // so the camera slows as it closes in.
  float s = dt * v.Magnitude();
  auto held = [this](InputType i) { return buttonHeld && buttonHeld(i); };
  Vector3 move;
  if (held(InputType::CameraUp))
    move.y += s;
  else if (held(InputType::CameraDown))
    move.y -= s;
  if (held(InputType::CameraLeft))
    move.x -= s;
  else if (held(InputType::CameraRight))
    move.x += s;
  if (held(InputType::CameraIn))
    move.z += s;
  else if (held(InputType::CameraOut))
    move.z -= s;
  // The steps are along the camera's own axes and are turned into world space here. With opposite
  // buttons held, the one tested first wins.
  w->SetPosition(w->position() + w->TransformDirection(move));
  if (worldCamera) {
    // Zoom steps are proportional to the current angle: 60 degrees at dt 0.01 changes by 0.6.
    float step = dt * worldCamera->fieldOfView;
    float fov = worldCamera->fieldOfView;
    if (held(InputType::CameraZoomIn))
      fov -= step;
    else if (held(InputType::CameraZoomOut))
      fov += step;
    for (engine::Camera* c : {worldCamera.Get(), skyCamera.Get()})
      if (c) c->fieldOfView = fov;
  }
  if (cameraMode == CameraMode::ThirdPerson) {
    ShMountable* m = t->IsMounted() ? t->GetMount() : nullptr;
    float c = m ? m->CameraDistance() : 7;
    Vector3 focus = GetFocus(true);
    Vector3 d = focus - w->position();
    float dist = d.Magnitude();
    // Works as a leash: 10 units away with a limit of 7 moves 3/10 of the way to the focus. A
    // camera already nearer is not pushed out.
    if (dist > c) w->SetPosition(w->position() + d * ((dist - c) / dist));
  }
  // With the camera on the focus there is no direction to look in, so the rotation is kept.
  if (v.SqrMagnitude() > 1e-8f)
    w->SetRotation(
        Quaternion::Slerp(w->rotation(), Quaternion::LookRotation(v.Normalized()), 6 * dt));
}

void MainCamera::ApplyFog() {
  SceneManager* sm = SceneManager::Current();
  if (!sm || !worldCameraT) return;
  Vector3 p = worldCameraT->position();
  ShPlayer* t = target.Get();
  // The camera's height decides, not the player's: a view dipping below the surface gets water fog
  // even if the player's head is above it.
  bool under = t && t->IsOutside() && p.y < sm->WaterLevel(p);
  Fog fog = FogFor(under, ToColor(sm->curWaterColor), ToColor(sm->curSkyColor), sm->cloudFraction);
  engine::RenderSettings& rs = engine::RenderSettings::Current();
  rs.fogColor = fog.color;
  rs.fogStartDistance = fog.start;
  rs.fogEndDistance = fog.end;
  // The background takes the fog's colour so that distant objects fade into it without an edge.
  if (engine::Camera* sky = skyCamera.Get()) sky->backgroundColor = fog.color;
}

void MainCamera::Screenshot() {
  // Runs on first use. A folder set beforehand is neither created nor counted here, and numbering
  // then starts from the current counter.
  if (screenshotFolder.empty()) {
    screenshotFolder = (engine::ProgramDir() / "Screenshots").string();
    std::error_code ec;
    std::filesystem::create_directories(screenshotFolder, ec);
    int files = 0;
    for (auto it = std::filesystem::directory_iterator(screenshotFolder, ec);
         !ec && it != std::filesystem::directory_iterator(); ++it)
      ++files;
    screenshotCounter = files;
  }
  // Checked for each picture, since files may have appeared in the folder since the last one.
  screenshotCounter = NextScreenshotNumber(screenshotFolder, screenshotCounter);
  std::filesystem::path file =
      std::filesystem::path(screenshotFolder) / (std::to_string(screenshotCounter) + ".png");
  if (captureScreen && !captureScreen(file))
    engine::Log::Warn("[CLIENT] Cannot save the screenshot {0}", file.string());
  ++screenshotCounter;
}

void MainCamera::PlayerConsumeSound(ConsumableType type) {
  // The unsigned cast turns a negative value into a huge index, which the bound check rejects.
  auto i = static_cast<size_t>(type);
  if (i < consumableClips.size()) Play(consumableClips[i]);
}

void MainCamera::Play(const std::shared_ptr<const engine::AudioClip>& clip) {
  if (globalSound && clip) globalSound->Play(clip, {}, false, 1, false);
}

}  // namespace qw
