// What every player shows: the view smoothing and animator parameters of
// each frame, eased stances, the ragdoll and the blend out of it, mounting
// and the visibility of drivers, the name tag and chat bubble, footsteps
// and the hurt and heal sounds.
#include <algorithm>
#include <cmath>
#include <random>

#include "client/ClManager.h"
#include "client/ClPlayer.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/ShWearable.h"
#include "foundation/MyConverter.h"
#include "foundation/Util.h"
#include "foundation/UtilMath.h"
#include "world/SceneManager.h"

namespace qw {

using engine::Quaternion;
using engine::Vector3;

namespace {

float Now() { return static_cast<float>(engine::Time::Get().unscaledTime()); }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// The clock that Update compares with the timestamps of received states, unlike Now(), which times
// the effects of this client.
float SceneClock() {
  SceneManager* sm = SceneManager::Current();
  return sm ? sm->time : 0.0f;
}

// A value moved toward its target with a damping time over one frame.
void Damp(engine::Animator& a, const char* name, float target, float dt) {
  engine::AnimatorParameter* p = a.FindParameter(name, engine::AnimatorParameterType::Float);
  if (!p) return;
  // The exponential makes the result independent of the frame rate: two steps of half the length
  // end where one full step does. A step of 0.1 s covers about 63 percent of the gap.
  p->floatValue += (target - p->floatValue) * (1 - std::exp(-dt / 0.1f));
}

}  // namespace

// ---- bones ----------------------------------------------------------------------

void ClPlayer::Bone::UpdatePosition(float w) {
  // A weight of 1 gives the stored position and 0 leaves the current one.
  if (transform)
    transform->SetPosition(transform->position() + (storedPosition - transform->position()) * w);
}

void ClPlayer::Bone::UpdateRotation(float w) {
  if (transform)
    transform->SetRotation(Quaternion::Slerp(transform->rotation(), storedRotation, w));
}

// Stored in world space, so the pose stays where it lay even if the parents move afterwards.
void ClPlayer::Bone::UpdateStoredTransform() {
  if (!transform) return;
  storedPosition = transform->position();
  storedRotation = transform->rotation();
}

// ---- each frame -----------------------------------------------------------------

float ClPlayer::ViewVertical(Vector3 d) { return std::atan2(d.y, d.z) / -1.5707964f; }

// Zero when the direction lies straight ahead, negative to the right and positive to the left.
float ClPlayer::ViewHorizontal(Vector3 e) { return std::atan2(e.x, e.z) / -2.1048672f; }

// The exponent below 1 lifts slow movement: half of the full speed gives about 0.64 instead of
// 0.5.
float ClPlayer::Locomotion(float component, float scale) {
  return static_cast<float>(Util::SafePow(component / scale, 0.65));
}

void ClPlayer::Update() {
  if (!player || !player->IsUp()) return;
  ShPlayer* local = LocalPlayer();
  // Players this client steers turn as it turns them.
  if (!(local && player->controller == local) && latestState.timestamp > 0) {
    // Playback runs one send interval behind the scene clock. From that point the turn takes an
    // eighth of a second, and the clamp then holds the latest rotation instead of turning past it.
    const float t = Clamp01((SceneClock() - Util::sendInterval - previousState.timestamp) * 8);
    player->ViewT()->SetRotation(
        Quaternion::Slerp(previousState.rotation, latestState.rotation, t));
  }
  // Follows the view's rotation and precedes Animate, which measures the view against the body.
  player->SetBody();
  Animate();
}

void ClPlayer::Animate() {
  engine::Animator* a = Animator();
  if (!a) return;
  engine::Transform* body = player->MainT();
  engine::Transform* view = player->ViewT();
  // In the body's space a view straight up gives -1, a level one 0 and one straight down 1.
  a->SetFloat("viewVertical", ViewVertical(body->InverseTransformDirection(view->forward())));
  if (player->stance.fixedForward) {
    Vector3 f = body->forward();
    const Vector3 up = view->up();
    // Removes the part of the body's forward that runs along the view's up, leaving only the
    // sideways turn to measure. The length test keeps the division from zero.
    if (up.SqrMagnitude() > 1.1920929e-7f) f = f - up * (Vector3::Dot(f, up) / up.SqrMagnitude());
    a->SetFloat("viewHorizontal", ViewHorizontal(view->InverseTransformDirection(f)));
  }
  const float dt = engine::Time::Get().deltaTime();
  const Vector3 v = player->relativeVelocity;
  if (v.SqrMagnitude() >= Util::animateSpeedSqr) {
    // Vertical speed is dropped, so a fall or a jump does not play as walking.
    const Vector3 h{v.x, 0, v.z};
    const Vector3 l = body->InverseTransformDirection(h);
    // The speed expected of this stance, used to scale the measured one. Near zero it can't serve
    // as a divisor, so the parameters are then set to 0 at once instead of being damped.
    const float s = player->stance.input * player->maxSpeed * Util::fastInput;
    if (s > 0.1f) {
      Damp(*a, "velocityForward", Locomotion(l.z, s), dt);
      Damp(*a, "velocityRight", Locomotion(l.x, s), dt);
    } else {
      a->SetFloat("velocityForward", 0);
      a->SetFloat("velocityRight", 0);
    }
  } else {
    Damp(*a, "velocityForward", 0, dt);
    Damp(*a, "velocityRight", 0, dt);
  }
  a->SetBool("sprint", player->mode == MoveMode::Positive);
  a->SetBool("zoom", player->mode == MoveMode::Zoom);
  a->SetBool("point", player->pointing);
}

void ClPlayer::SetVelocities() {
  if (!player || !player->positionRB) return;
  // The speed that closes the gap in 1 / sendRate seconds: a gap of 0.5 at a rate of 10 would give
  // 5. Beyond the limit the player is placed at the target, with no velocity set.
  const Vector3 v = (latestState.position - player->GetPosition()) * Util::sendRate;
  if (v.SqrMagnitude() > Util::maxFloatSqr)
    player->SetPosition(latestState.position);
  else
    player->positionRB->SetVelocity(v);
}

void ClPlayer::LateUpdate() {
  if (!player || player->stance.index != StanceIndex::Recovering) return;
  // Stays at 1 until half a second before the blend ends, then falls evenly to 0; with 0.25 s left
  // it is 0.5.
  const float w = Clamp01((blendFinishTime - Now()) * 2);
  for (size_t i = 0; i < bones.size(); ++i) {
    // Only the first bone is moved. The others take a rotation alone, which keeps their distances
    // within the skeleton.
    if (i == 0) bones[i].UpdatePosition(w);
    bones[i].UpdateRotation(w);
  }
}

// While the ragdoll is on, draws its first body toward the player's position, so the simulated
// body does not drift away from where the player is taken to be.
void ClPlayer::FixedUpdate() {
  if (!player || !ragdollForced_) return;
  if (!player->stance.ragdoll) {
    ragdollForced_ = false;
    return;
  }
  // The first step after the ragdoll came on only lets it settle.
  if (ragdollWait_) {
    ragdollWait_ = false;
    return;
  }
  if (ragdollBodies.empty() || skeleton.empty()) return;
  // The pull grows with the distance and is given as an acceleration, so the mass of the body does
  // not weaken it.
  ragdollBodies.front()->AddForce(
      (player->GetPosition() - skeleton.front()->position()) * kRagdollPull,
      engine::ForceMode::Acceleration);
}

// ---- stances and the ragdoll -----------------------------------------------------

void ClPlayer::ClSetStance(StanceIndex s) {
  // A stance takes one of three ways: a ragdoll row applies at once, an active player eases into
  // the row through SmoothStance, and an inactive one gets it directly.
  if (!player) return;
  const int i = static_cast<int>(s);
  // The index comes from the server: a row outside the table is refused.
  if (i < 0 || i >= ShPlayer::kStanceCount) {
    engine::Log::Warn("[CLIENT] No stance {0}", i);
    return;
  }
  const StanceType& r = player->stances[static_cast<size_t>(i)];
  engine::Animator* a = Animator();
  if (r.ragdoll) {
    // Skipped when the ragdoll is already on, so a repeated ragdoll stance does not restart the
    // settling step.
    if (!player->stance.ragdoll) SetRagdoll(true);
    player->SetStance(s);
    return;
  }
  float ease = kStanceEase;
  if (s == StanceIndex::Recovering) {
    blendFinishTime = Now() + blendTime;
    // Has to happen before SetRagdoll(false) below, which puts the bones back to their original
    // local positions. Afterwards the pose that LateUpdate blends from would be lost.
    for (Bone& b : bones) b.UpdateStoredTransform();
    // The first bone's forward pointing upward means that the body lies on its back, which selects
    // the matching way to get up.
    const bool back = !skeleton.empty() && skeleton.front()->forward().y > 0;
    if (a) a->SetTrigger(back ? "getUpBack" : "getUpFront");
    ease = kRecoverEase;
  }
  if (player->stance.ragdoll) SetRagdoll(false);
  if (enabled() && gameObject()->activeInHierarchy()) {
    // The row is set before the routine starts, because SmoothStance gives up as soon as the
    // current index differs from its own.
    player->stance = r;
    StartRoutine(SmoothStance(s, ease));
    if (a) {
      a->SetInteger("stance", i);
      a->SetTrigger("changeStance");
      a->SetBool("fixedForward", r.fixedForward);
    }
    return;
  }
  player->SetStance(s);
}

engine::Routine ClPlayer::SmoothStance(StanceIndex s, float d) {
  const float start = Now();
  const float end = start + d;
  engine::Transform* view = player->ViewT();
  // Read before the first wait, so the movement begins at the present offset even if an earlier
  // easing was cut short halfway.
  const Vector3 fromOffset = view->localPosition();
  float fromHeight = 0;
  // A capsule along axis 1 stands upright and its height counts; along another axis its radius is
  // used as the starting height.
  if (engine::CapsuleCollider* c = player->capsule)
    fromHeight = c->direction == 1 ? c->height : c->radius;
  while (true) {
    co_await engine::NextFrame{};
    // Another stance has taken over during the wait. Its own routine moves the view and the
    // capsule now, so this one leaves without touching them.
    if (!player || player->stance.index != s) co_return;
    const StanceType& r = player->stances[static_cast<size_t>(s)];
    const float now = Now();
    const float t = Clamp01((now - start) / d);
    view->SetLocalPosition(fromOffset + (r.offset - fromOffset) * t);
    player->SetCapsuleHeight(fromHeight + (r.capsuleHeight - fromHeight) * t);
    if (now >= end) {
      // Ends with the regular SetStance, so the complete row applies and not only the two eased
      // values.
      player->SetStance(s);
      co_return;
    }
  }
}

// Switches between animator and physics: exactly one of them drives the bones. Turning it on also
// arms FixedUpdate, with the wait flag set so that the pull begins a step later.
void ClPlayer::SetRagdoll(bool on) {
  if (engine::Animator* a = Animator()) a->SetEnabled(!on);
  for (engine::Rigidbody* b : ragdollBodies) {
    b->SetKinematic(!on);
    b->SetFreezeRotation(!on);
  }
  for (engine::Collider* c : ragdollColliders) c->SetEnabled(on);
  if (on) {
    ragdollForced_ = ragdollWait_ = true;
  } else {
    ragdollForced_ = false;
    ResetBones();
  }
}

void ClPlayer::ResetBones() {
  // Only positions are restored; the rotations are left for the animator and the recovery blend.
  for (Bone& b : bones)
    if (b.transform) b.transform->SetLocalPosition(b.originalPosition);
}

// ---- mounting ---------------------------------------------------------------------

void ClPlayer::ClMount(ShMountable* mount, int seat) {
  // Clamped before the narrowing, as a seat of 256 would otherwise wrap round to 0, the driver's.
  if (mount) ClMount(mount->ID, static_cast<uint8_t>(std::clamp(seat, 0, 255)), mount->currentClip);
}

void ClPlayer::ClMount(int32_t mountID, uint8_t seat, int32_t ammo) {
  auto* mount = EntityCollections::FindByID<ShMountable>(mountID);
  if (!player || !mount || seat >= mount->seats.size()) return;
  player->Mount(mount, seat);
  // Mount reports no result, so the current mount is read back; if it is not this one, nothing
  // below may run.
  if (player->curMount.Get() != mount) return;
  // Seat 0 alone switches the mount on, decides whether its interior shows and takes over the
  // ammunition count.
  if (seat == 0) {
    if (mount->clMountable && mount->clMountable->isActiveAndEnabled())
      mount->clMountable->TurnOn();
    if (mount->hideInterior) mount->hideInterior->SetActive(!(SpecMain() && FirstPerson()));
    mount->currentClip = ammo;
  }
  // A dead player keeps the present stance, so a ragdoll is not ended by a seat.
  if (!player->IsDead()) {
    ClSetStance(mount->seats[seat].stanceIndex);
    if (engine::Animator* a = Animator()) a->SetTrigger("startSwitch");
  }
  SetVisibility();
  if (ClManager* m = isMain ? Manager() : nullptr) m->RefreshAmmoDisplays();
  // The mount's health line.
  if (ClManager* m = isMain ? Manager() : nullptr) m->UpdateMountHealth();
}

void ClPlayer::ClDismount() {
  if (!player) return;
  ShMountable* mount = player->curMount.Get();
  if (!mount) return;
  // Mount and seat are read before Dismount, since the steps below still need the values from
  // before it.
  const uint8_t seat = player->seat;
  player->Dismount();
  if (seat == 0) {
    if (mount->clMountable && mount->clMountable->isActiveAndEnabled())
      mount->clMountable->TurnOff();
    // Shown again without a condition, undoing whatever ClMount chose for the view at that time.
    if (mount->hideInterior) mount->hideInterior->SetActive(true);
    if (isMain)
      if (auto* body = dynamic_cast<ClPhysical*>(mount->clMountable)) body->ForceLatestState();
  }
  if (!player->IsDead()) {
    ClSetStance(StanceIndex::Stand);
    if (engine::Animator* a = Animator()) a->SetTrigger("startSwitch");
  }
  SetVisibility();
  if (ClManager* m = isMain ? Manager() : nullptr) m->RefreshAmmoDisplays();
  // The mount's health line.
  if (ClManager* m = isMain ? Manager() : nullptr) m->UpdateMountHealth();
}

void ClPlayer::SetVisibility() {
  if (!player) return;
  // One answer serves all renderers, and only those in the wrong state are touched: with hidden
  // true, the enabled ones are switched off.
  const bool hidden = player->IsHiddenInterior();
  std::vector<engine::Renderer*> renderers;
  player->gameObject()->GetComponentsInChildren(renderers, true);
  // The body, the held item with its attachments and the worn items are
  // all under the player's object; its floating texts are not renderers.
  for (engine::Renderer* r : renderers)
    if (r->enabled() == hidden) r->SetEnabled(!hidden);
}

void ClPlayer::SetLayer() {
  if (!player) return;
  if (headBone) {
    // A head scaled to zero can't block the first-person view. Other views get the full size back,
    // so this must run again when the view changes.
    const float s = SpecMain() && FirstPerson() ? 0.0f : 1.0f;
    headBone->SetLocalScale({s, s, s});
  }
  // Runs before the layer is read below, so that the items copy the updated value.
  player->UpdateColliderLayer();
  // The body's layer: the capsule's object carries it, which a template may
  // put below the player's root.
  const engine::GameObject* body =
      player->capsule ? player->capsule->gameObject() : player->gameObject();
  const int layer = body->layer();
  for (auto& w : player->curWearables)
    if (ShWearable* worn = w.Get()) worn->gameObject()->SetLayer(layer);
  if (ShEquipable* e = player->curEquipable.Get()) {
    // Walks the whole tree of the held item with its own stack, so attachments at any depth get
    // the layer. Worn items get it on their own object only.
    std::vector<engine::Transform*> open{e->transform()};
    while (!open.empty()) {
      engine::Transform* t = open.back();
      open.pop_back();
      t->gameObject()->SetLayer(layer);
      for (engine::Transform* c : t->children()) open.push_back(c);
    }
  }
}

// ---- names, wearables and texts ---------------------------------------------------

bool ClPlayer::AssignToActor(std::vector<engine::Transform*>& wearableBones) {
  // A wearable from an asset pack may carry a longer skeleton than the body.
  if (wearableBones.size() > skeleton.size()) {
    engine::Log::Warn("[CLIENT] A wearable has {0} bones, the body {1}", wearableBones.size(),
                      skeleton.size());
    // Refused before any entry is changed, so the caller's list is still intact.
    return false;
  }
  // Bones are matched by index alone, so both lists must be in the same order. A wearable with 20
  // bones takes the first 20 of the body.
  for (size_t i = 0; i < wearableBones.size(); ++i) wearableBones[i] = skeleton[i];
  return true;
}

bool ClPlayer::NameShown() const {
  const engine::GameObject* o = nameObject.Get();
  return o && o->activeSelf();
}

bool ClPlayer::MessageShown() const {
  const engine::GameObject* o = messageObject.Get();
  return o && o->activeSelf();
}

std::string ClPlayer::NameText() const {
  const engine::GameObject* o = nameObject.Get();
  const FloatingText* t = o ? o->GetComponent<FloatingText>() : nullptr;
  return t ? t->text : std::string();
}

void ClPlayer::RefreshName() {
  if (engine::GameObject* o = nameObject.Get())
    if (FloatingText* t = o->GetComponent<FloatingText>(); t && player)
      t->text = Util::ParseColorCodes(ShownName(*player));
}

std::string ClPlayer::MessageText() const {
  const engine::GameObject* o = messageObject.Get();
  const FloatingText* t = o ? o->GetComponent<FloatingText>() : nullptr;
  return t ? t->text : std::string();
}

engine::Color ClPlayer::NameColor() const {
  const engine::GameObject* o = nameObject.Get();
  const FloatingText* t = o ? o->GetComponent<FloatingText>() : nullptr;
  return t ? t->color : engine::Color{1, 1, 1, 1};
}

engine::Routine ClPlayer::ShowName() {
  // Set before the first wait, so LookAt sees the routine as running and only extends
  // nameExpireTime. The loop reads that time anew at each check, so the tag can stay up to one
  // check longer than asked.
  nameRoutine_ = true;
  RefreshName();
  if (engine::GameObject* o = nameObject.Get()) o->SetActive(true);
  while (nameExpireTime > Now()) co_await engine::WaitRealtime{kNameCheck};
  // Looked up again, since the object may have gone during the wait.
  if (engine::GameObject* o = nameObject.Get()) o->SetActive(false);
  nameRoutine_ = false;
}

void ClPlayer::ClLocalChatMessage(const std::string& text) {
  if (engine::GameObject* o = messageObject.Get())
    if (FloatingText* t = o->GetComponent<FloatingText>()) t->text = text;
  // Set before the routine starts, which would otherwise find an expired time and hide the text at
  // once. A message that arrives while one is shown replaces the text and prolongs the same
  // bubble.
  messageExpireTime = Now() + kMessageTime;
  if (!messageRoutine_) StartRoutine(ClearMessage());
}

engine::Routine ClPlayer::ClearMessage() {
  messageRoutine_ = true;
  if (engine::GameObject* o = messageObject.Get()) o->SetActive(true);
  while (messageExpireTime > Now()) co_await engine::WaitRealtime{kMessageCheck};
  if (engine::GameObject* o = messageObject.Get()) o->SetActive(false);
  messageRoutine_ = false;
}

// ---- health and footsteps -------------------------------------------------------

std::shared_ptr<const engine::AudioClip> ClPlayer::HealthClip(float before, float after) const {
  ClManager* m = Manager();
  if (!m || after == before) return nullptr;
  // A change of exactly kHurtThreshold still counts as minor, for losses and gains alike.
  if (after < before) return before - after <= kHurtThreshold ? m->playerHurtMinor : m->playerHurt;
  return after - before <= kHurtThreshold ? m->playerHealMinor : m->playerHeal;
}

void ClPlayer::PlayClip(const std::shared_ptr<const engine::AudioClip>& clip, float volume) {
  engine::AudioOutput* out = ClManager::platform().audio;
  if (out && clip && entity) out->Play(clip, entity->GetPosition(), true, volume, false);
}

void ClPlayer::ClUpdateHealth(float health, bool activate, float hitAngle) {
  if (!player) return;
  if (!activate) {
    // Compares with the old health, so it comes before the base receives the new value. An
    // activating update is silent and leaves lastHurtClip as it was.
    lastHurtClip = HealthClip(player->health, health);
    PlayClip(lastHurtClip, 1);
  }
  ClMovable::ClUpdateHealth(health, activate, hitAngle);
  if (isMain)
    if (ClManager* m = Manager(); m && m->ui) m->ui->UpdateHealth();
  // Other players show their health in the colour of the name tag: 25 of 100 passes 0.75 to
  // FractionToColor.
  if (!isMain)
    if (engine::GameObject* o = nameObject.Get())
      if (FloatingText* t = o->GetComponent<FloatingText>())
        t->color = Util::FractionToColor(1 - player->health / player->maxStat);
}

void ClPlayer::Footsteps() {
  StopRoutine(footstepRoutine_);
  footstepRoutine_ = StartRoutine(FootstepsRoutine());
}

engine::Routine ClPlayer::FootstepsRoutine() {
  // One generator for all players, with a fixed seed, so a run does not start from a random state.
  static std::minstd_rand random{7};
  while (player && !player->IsDead()) {
    ClManager* m = Manager();
    engine::Collider* ground = player->ground.Get();
    // Without a manager or ground the iterator is an empty one, which may not be compared with
    // end(). The condition below therefore tests m and ground first.
    auto clips = m && ground ? m->footsteps.find(ground->gameObject()->tag())
                             : decltype(m->footsteps.end()){};
    if (m && ground && player->IsUp() && !player->IsMounted() && clips != m->footsteps.end() &&
        !clips->second.empty() && player->maxSpeed > 0) {
      // The share of full speed sets both loudness and pace: at full speed a step comes every 0.5
      // s, at half speed about every 0.67 s. At 0.2 or less nothing sounds, but the wait still
      // applies.
      const float volume = Clamp01(player->relativeVelocity.Magnitude() / player->maxSpeed);
      if (volume > 0.2f) PlayClip(clips->second[random() % clips->second.size()], volume);
      co_await engine::WaitSeconds{1 / (volume + 1)};
    } else {
      // Off the ground or mounted there is no step to time, so the next frame looks again and a
      // landing is heard promptly.
      co_await engine::NextFrame{};
    }
  }
}

}  // namespace qw
