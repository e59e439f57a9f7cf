/*
 * Presents transports on the client: engine sound, lights, damage effects, rotors, skids, wheels
 * and sirens, plus the player's action buttons. TurnOn starts a routine that calls MoveOn once a
 * frame while there is a controller, and each subclass adds its own work there and passes on to
 * its base. TurnOff and OnDisable give voices and pooled effects back. Button actions only send
 * requests; the lock state and siren shown here change when the server's word arrives. Nodes are
 * looked up by path in Initialize, and a missing one just leaves its feature out.
 */
#include "entities/transports/ClTransport.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "entities/core/ItemClientService.h"
#include "entities/core/ShPlayer.h"
#include "entities/transports/ShAircraft.h"
#include "entities/transports/ShWheeled.h"
#include "foundation/Buffers.h"
#include "foundation/Util.h"
#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToServerProperty.h"
#include "foundation/messages/ToServerTransport.h"
#include "world/ShManager.h"

namespace qw {

namespace {

// The progress kinds of a ProgressAction request.
constexpr int32_t kRepairProgress = 1;
constexpr int32_t kLockpickProgress = 2;

// An empty path means the template names no node; callers treat that like a node that was not
// found.
engine::Transform* FindPath(engine::Transform* root, const std::string& path) {
  return path.empty() ? nullptr : root->Find(path);
}

// An item template that is not set counts as not carried.
bool Carries(const ShPlayer& p, const std::shared_ptr<const Template>& item) {
  return item && p.MyItemCount(Util::GetPrefabIndex(item->name())) > 0;
}

}  // namespace

// ---- ClTransport ----------------------------------------------------------------

float ClTransport::NextRPM(float rpm, float v, int gearCount, float ratio, float dt) {
  // Splits the speed range into equal gears and moves the value towards the point reached within
  // the current gear. With 4 gears, ratio 2 and v = 0.6 the gear is ceil(2.4) = 3, the position in
  // it 0.6 / 0.75 = 0.8 and the target 2.6. Just past v = 0.75 the fourth gear begins and the
  // target falls from 3 to about 2.5, which is the audible shift.
  const int n = std::max(gearCount, 1);
  // The lower clamp matters at rest: gear 0 would make the division below 0 / 0. With gear 1 the
  // target is the idle value 1. Above full speed the top gear stays in.
  const float gear = std::clamp(std::ceil(v * static_cast<float>(n)), 1.0f, static_cast<float>(n));
  const float target = ratio * (v / (gear / static_cast<float>(n))) + 1;
  return rpm + dt * (target - rpm);
}

void ClTransport::Initialize() {
  if (transport) {
    engine::Transform* root = transport->MainT();
    engineTransform = FindPath(root, engineTransformPath);
    // Effects and sounds always have a node to follow: the root stands in for an engine node that
    // is missing.
    if (!engineTransform) engineTransform = root;
    if (engine::Transform* t = FindPath(root, lightsObjectPath)) lightsObject = t->gameObject();
    if (engine::Transform* t = FindPath(root, engineSoundPath))
      engineSound = t->gameObject()->GetComponent<engine::AudioSource>();
    // Lights start dark; TurnOn lights them once there is a driver.
    if (lightsObject) lightsObject->SetActive(false);
  }
  ClMovable::Initialize();
}

void ClTransport::ClTransportState(EntityState newState) {
  if (transport) transport->state = newState;
}

// Null when the client manager is absent or lacks the transport effects, so callers test the
// result before use.
TransportClientService* ClTransport::Effects() const {
  return dynamic_cast<TransportClientService*>(clManager);
}

void ClTransport::Explode() {
  if (TransportClientService* s = Effects(); s && transport)
    s->PlayDestroyEffect(DestroyEffect::BoomBig, transport->GetPosition(),
                         transport->GetRotation());
}

void ClTransport::MoveOn() {
  if (!transport) return;
  // The absolute value makes reversing sound like driving forward, and a transport without a top
  // speed idles instead of dividing by zero.
  const float v =
      transport->maxSpeed > 0 ? std::abs(transport->forwardVelocity / transport->maxSpeed) : 0.0f;
  currentRPM = NextRPM(currentRPM, v, gears, gearRatio, engine::Time::Get().deltaTime());
  if (!engineSound) return;
  // Volume follows the engine value: with ratio 4 an idling engine plays at 1 / 4 = 0.25. The
  // value itself serves as the pitch.
  engineSound->volume = gearRatio != 0 ? currentRPM / gearRatio : 0;
  if (ItemClientService* out = ItemClientService::Current(); out && engineVoice) {
    out->MoveSound(engineVoice, engineSound->transform()->position(), engineSound->volume);
    out->SetSoundPitch(engineVoice, currentRPM);
  }
}

// Checks both pointers again after each frame, and so ends by itself once the controller is gone.
engine::Routine ClTransport::DriveRoutine() {
  while (transport && transport->controller) {
    MoveOn();
    co_await engine::NextFrame{};
  }
}

// May be called again while the engine runs. The flag keeps the engine value from dropping back to
// 0, and the voice test keeps a second sound from starting over the first.
void ClTransport::TurnOn() {
  if (!enginePlaying) {
    enginePlaying = true;
    currentRPM = 0;
  }
  ItemClientService* out = ItemClientService::Current();
  if (engineSound && out && engineSound->enabled() && !out->SoundPlaying(engineVoice))
    engineVoice = out->PlaySound(*engineSound);
  if (lightsObject) lightsObject->SetActive(true);
  // The seat and the server both report a new driver: one routine, not two.
  StopRoutine(driveRoutine_);
  driveRoutine_ = StartRoutine(DriveRoutine());
}

// Voice 0 means none is playing. The number is cleared even without a sound service, so a stale
// one is never used later.
void ClTransport::StopEngineVoice() {
  if (!engineVoice) return;
  if (ItemClientService* out = ItemClientService::Current()) out->StopSound(engineVoice);
  engineVoice = 0;
}

void ClTransport::TurnOff() {
  enginePlaying = false;
  StopEngineVoice();
  if (lightsObject) lightsObject->SetActive(false);
}

void ClTransport::OnDisable() {
  TurnOff();
  // The pools take their effects back at once, before another vehicle can.
  if (TransportClientService* s = Effects()) {
    if (smokeObject.Get())
      s->ReleaseEffect(TransportClientService::Effect::Smoke, smokeObject.Get());
    if (fireObject.Get()) s->ReleaseEffect(TransportClientService::Effect::Fire, fireObject.Get());
  }
  // The handles are emptied even when no service could take the effects back, so that a later
  // health update can attach new ones.
  smokeObject = {};
  fireObject = {};
  ClMovable::OnDisable();
}

// Leaves at most one of the two effects on: fire when dead, smoke below half health, neither
// otherwise. With a maxStat of 100, health 49 smokes and 50 does not. A repair therefore clears
// the smoke through this same path.
void ClTransport::ClUpdateHealth(float newHealth, bool activate, float hitAngle) {
  ClMovable::ClUpdateHealth(newHealth, activate, hitAngle);
  if (!transport) return;
  TransportClientService* s = Effects();
  using Effect = TransportClientService::Effect;
  auto release = [s](engine::Handle<engine::GameObject>& effect, Effect kind) {
    if (effect.Get() && s) s->ReleaseEffect(kind, effect.Get());
    effect = {};
  };
  // Without an engine node the effects follow the body.
  engine::Transform* follow = engineTransform ? engineTransform : transport->MainT();
  // An effect still alive is kept, so repeated updates don't stack copies. One whose object has
  // gone reads as null and is replaced.
  auto attach = [s, follow](engine::Handle<engine::GameObject>& effect, Effect kind) {
    if (!effect.Get() && s)
      effect = engine::Handle<engine::GameObject>(s->AttachEffect(kind, follow));
  };
  if (transport->IsDead()) {
    release(smokeObject, Effect::Smoke);
    attach(fireObject, Effect::Fire);
  } else if (transport->health < transport->maxStat * 0.5f) {
    attach(smokeObject, Effect::Smoke);
    release(fireObject, Effect::Fire);
  } else {
    release(smokeObject, Effect::Smoke);
    release(fireObject, Effect::Fire);
  }
}

bool ClTransport::ClActivateEntity(MyReader& r, engine::Transform* place) {
  if (!ClMovable::ClActivateEntity(r, place)) return false;
  msg::cl::TransportActivation m;
  msg::Read(r, m);
  // The byte is checked against the last accepted state before the cast. A larger value leaves the
  // state as it was and the engine off, but the record has been read either way.
  if (transport && m.state <= static_cast<uint8_t>(EntityState::ForSale)) {
    transport->state = static_cast<EntityState>(m.state);
    // A transport that comes into view already driven starts its engine here.
    if (transport->controller) TurnOn();
  }
  return true;
}

bool ClTransport::BuyEntityTest() const {
  return transport && transport->state == EntityState::ForSale;
}

bool ClTransport::LockTest() const {
  const ShPlayer* p = LocalPlayer();
  return transport && p && transport->state == EntityState::Unlocked && transport->Owner() == p;
}

bool ClTransport::UnlockTest() const {
  const ShPlayer* p = LocalPlayer();
  return transport && p && transport->state == EntityState::Locked && transport->Owner() == p;
}

// The carried item is checked last, after the manager is known to exist, because its template is
// read through the manager.
bool ClTransport::LockpickTest() const {
  const ShPlayer* p = LocalPlayer();
  return transport && p && transport->state != EntityState::Unlocked && transport->Owner() != p &&
         !transport->controller && !p->IsRestrained() && transport->manager &&
         Carries(*p, transport->manager->lockpick);
}

// A wreck can't be repaired, and neither can a transport at full health.
bool ClTransport::RepairTest() const {
  const ShPlayer* p = LocalPlayer();
  return transport && p && !transport->IsDead() && transport->health < transport->maxStat &&
         transport->manager && Carries(*p, transport->manager->toolkit);
}

bool ClTransport::ParkInsideTest() const {
  const ShPlayer* p = LocalPlayer();
  // GetSuitableGarage fills both in, but only its yes or no matters for showing the button.
  ShEntity* apartment = nullptr;
  ApartmentPlace* place = nullptr;
  return transport && p && !transport->IsDead() &&
         transport->GetSuitableGarage(*p, apartment, place);
}

bool ClTransport::ParkOutsideTest() const {
  const ShPlayer* p = LocalPlayer();
  return transport && p && !transport->IsDead() && p->InOwnApartment();
}

// Sends the wish and leaves the local state alone, so the button changes only when
// ClTransportState delivers the new state.
void ClTransport::SendLock(bool locked) {
  if (EntityClientService* s = ClEntity::Service(); s && transport)
    s->Send(Channel::Reliable, msg::sv::TransportState{transport->ID, locked});
}

void ClTransport::SendProgress(int32_t progressIndex) {
  if (EntityClientService* s = ClEntity::Service(); s && transport)
    s->Send(Channel::Reliable, msg::sv::ProgressAction{transport->ID, progressIndex});
}

void ClTransport::RefreshActions() {
  // Base actions come first in the list. All entries are added whatever the current state, since
  // the tests decide later which ones apply; lock and unlock exclude each other because they need
  // different states.
  ClMovable::RefreshActions();
  actions->emplace_back(
      ButtonIndex::Transport, [this] { return BuyEntityTest(); },
      [this] { SendEntityRequest<msg::sv::BuyTransport>(); });
  actions->emplace_back(
      ButtonIndex::Transport, [this] { return LockTest(); }, [this] { SendLock(true); });
  actions->emplace_back(
      ButtonIndex::Transport, [this] { return UnlockTest(); }, [this] { SendLock(false); });
  actions->emplace_back(
      ButtonIndex::Transport, [this] { return LockpickTest(); },
      [this] { SendProgress(kLockpickProgress); });
  actions->emplace_back(
      ButtonIndex::Transport, [this] { return RepairTest(); },
      [this] { SendProgress(kRepairProgress); });
  actions->emplace_back(
      ButtonIndex::Transport, [this] { return ParkInsideTest(); },
      [this] { SendEntityRequest<msg::sv::ParkInside>(); });
  actions->emplace_back(
      ButtonIndex::Transport, [this] { return ParkOutsideTest(); },
      [this] { SendEntityRequest<msg::sv::ParkOutside>(); });
}

// ---- aircraft -----------------------------------------------------------------------

void ClAircraft::Initialize() {
  // Each hub is looked up once here; a rotor whose hub is not found keeps a null pointer and is
  // skipped when turning.
  if (transport)
    for (Rotor& r : rotors) r.rotorHubT = FindPath(transport->MainT(), r.rotorHub);
  ClTransport::Initialize();
}

// Multiplying on the right turns each hub about its own axis, on top of the rotation it already
// has. The rotors use the engine value of the previous call, as the base class updates it
// afterwards.
void ClAircraft::MoveOn() {
  for (Rotor& r : rotors)
    if (r.rotorHubT)
      r.rotorHubT->SetLocalRotation(
          r.rotorHubT->localRotation() *
          engine::Quaternion::AngleAxis(currentRPM * kRotorDegreesPerRPM, r.axis));
  ClTransport::MoveOn();
}

// ---- steerables ------------------------------------------------------------------------

float ClSteerable::SkidValue(float force, float forwardSlip, float sidewaysSlip) {
  // Weighs slip by load: a force of 3000 with slips of 0.2 and -0.1 gives 900. Absolute values
  // keep opposite slips from cancelling out.
  return force * (std::abs(forwardSlip) + std::abs(sidewaysSlip));
}

std::optional<float> ClSteerable::SkidVolume(float sum, float threshold) {
  // Written as a negation so that a sum that is not a number also counts as no skid. A sum equal
  // to the threshold is silent too.
  if (!(sum > threshold)) return std::nullopt;
  return std::min((sum - threshold) * kSkidVolumeScale, 1.0f);
}

void ClSteerable::Initialize() {
  if (steerable) {
    if (engine::Transform* t = FindPath(steerable->MainT(), skidSoundPath))
      skidSound = t->gameObject()->GetComponent<engine::AudioSource>();
    // Enabled is playing: a source that does not play on its own waits
    // for the first drive.
    if (skidSound && !skidSound->playOnAwake) skidSound->SetEnabled(false);
    const size_t n = steerable->wheels.size();
    skidValues.assign(n, 0);
    const float mass = steerable->positionRB ? steerable->positionRB->mass() : 0;
    // The threshold is a share of the load one wheel carries: at a mass of 1200 on four wheels,
    // 300 times kSkidLoadShare. Without wheels it is 0, which avoids the division. Smoke appears
    // at half of it.
    soundThreshold = n ? mass * kSkidLoadShare / static_cast<float>(n) : 0;
    smokeThreshold = soundThreshold * 0.5f;
  }
  ClWheeled::Initialize();
}

void ClSteerable::TurnOn() {
  // Old skid values are wiped so that a new drive does not start from the last one.
  std::fill(skidValues.begin(), skidValues.end(), 0.0f);
  if (skidSound) skidSound->SetEnabled(true);
  TransportClientService* s = Effects();
  if (steerable && s) {
    const size_t n = steerable->wheels.size();
    // The three lists grow together and share the wheel's index; TurnOff relies on them having
    // equal length.
    skidTrails.resize(n);
    skidParticles.resize(n, nullptr);
    skidTransforms.resize(n, nullptr);
    engine::Transform* body = steerable->MainT();
    for (size_t i = 0; i < n; ++i) {
      // A wheel that still holds its trail keeps it, so a repeated TurnOn takes no second one from
      // the pool.
      if (skidTrails[i].Get()) continue;
      engine::GameObject* trail = s->TakeSkidMark();
      // The pool may have none to give; that wheel then drives without a trail and the next TurnOn
      // tries again.
      if (!trail) continue;
      skidTrails[i] = engine::Handle<engine::GameObject>(trail);
      skidParticles[i] = trail->GetComponent<engine::ParticleSystem>();
      skidTransforms[i] = trail->transform();
      const engine::WheelCollider* w = steerable->wheels[i];
      engine::Vector3 p;
      engine::Quaternion r;
      w->GetWorldPose(p, r);
      // Puts the trail at the bottom of the wheel, its centre less one radius along the body's up
      // axis, so that it starts at this car and not where it was last used.
      skidTransforms[i]->SetPositionAndRotation(
          p - body->up() * w->radius,
          engine::Quaternion::LookRotation(body->up(), body->forward()));
      if (skidParticles[i]) skidParticles[i]->Stop(true);
    }
  }
  // Comes last because it starts the drive routine, whose MoveOn uses the lists filled above.
  ClWheeled::TurnOn();
}

// Starts the voice on first need and afterwards only moves it and sets its volume. A disabled
// source stays silent.
void ClSteerable::PlaySkidVoice() {
  ItemClientService* out = ItemClientService::Current();
  if (!skidSound || !out || !skidSound->enabled()) return;
  if (!skidVoice) skidVoice = out->PlaySound(*skidSound);
  if (skidVoice) out->MoveSound(skidVoice, skidSound->transform()->position(), skidSound->volume);
}

void ClSteerable::StopSkidVoice() {
  if (!skidVoice) return;
  if (ItemClientService* out = ItemClientService::Current()) out->StopSound(skidVoice);
  skidVoice = 0;
}

void ClSteerable::TurnOff() {
  StopSkidVoice();
  if (skidSound) {
    skidSound->volume = 0;
    skidSound->SetEnabled(false);
  }
  TransportClientService* s = Effects();
  for (size_t i = 0; i < skidTrails.size(); ++i) {
    // Emission stops before the trail goes back. The pointers are cleared with it, as the pool may
    // lend the same trail to another vehicle.
    if (skidParticles[i]) skidParticles[i]->Stop();
    if (engine::GameObject* trail = skidTrails[i].Get(); trail && s) s->ReleaseSkidMark(trail);
    skidTrails[i] = {};
    skidParticles[i] = nullptr;
    skidTransforms[i] = nullptr;
  }
  ClWheeled::TurnOff();
}

// Measures each wheel's skid, moves its trail and smoke, then sets one sound for the whole car
// from the sum of all wheels. The wheel that skids most chooses the clip.
void ClSteerable::MoveOn() {
  if (steerable) {
    float sum = 0;
    float largest = 0;
    const engine::Collider* skidGround = nullptr;
    engine::Transform* body = steerable->MainT();
    engine::WheelHit hit;
    // Bounded by both lists, because the values were sized in Initialize and stay empty if that
    // has not run.
    for (size_t i = 0; i < steerable->wheels.size() && i < skidValues.size(); ++i) {
      engine::ParticleSystem* particles = i < skidParticles.size() ? skidParticles[i] : nullptr;
      engine::Transform* node = i < skidTransforms.size() ? skidTransforms[i] : nullptr;
      if (!skidTrails.empty() && i < skidTrails.size() && !skidTrails[i].Get()) {
        particles = nullptr;  // the trail went with its scene
        node = nullptr;
      }
      // A wheel in the air adds nothing to the sum, and its smoke stops, but its trail stays where
      // it last touched the ground.
      if (!steerable->wheels[i]->GetGroundHit(hit)) {
        skidValues[i] = 0;
        if (particles) particles->Stop();
        continue;
      }
      skidValues[i] = SkidValue(hit.force, hit.forwardSlip, hit.sidewaysSlip);
      sum += skidValues[i];
      if (node)
        node->SetPositionAndRotation(hit.point + hit.normal * 0.1f,
                                     engine::Quaternion::LookRotation(hit.normal, body->forward()));
      if (particles) {
        // Smoke is judged wheel by wheel, while the sound below is judged by the sum. Play is
        // called only when not yet emitting, so a running effect is not started anew each frame.
        if (skidValues[i] > smokeThreshold) {
          if (!particles->isEmitting()) particles->Play();
        } else {
          particles->Stop();
        }
      }
      // The first wheel on the ground is taken even at 0, then only a larger value replaces it.
      // Values of 0, 40 and 25 pick the second wheel's ground.
      if (!skidGround || skidValues[i] > largest) {
        largest = skidValues[i];
        skidGround = hit.collider;
      }
    }
    if (skidSound) {
      const std::optional<float> volume = SkidVolume(sum, soundThreshold);
      if (volume && skidGround) {
        TransportClientService* s = Effects();
        const std::string clip = s ? s->SkidClip(skidGround->gameObject()->tag()) : std::string();
        // A ground without a clip of its own keeps the current one, and an unchanged clip is not
        // restarted.
        if (!clip.empty() && clip != skidSound->clip) {
          StopSkidVoice();  // the new ground's clip starts over
          skidSound->clip = clip;
          skidSound->SetEnabled(true);
        }
      }
      // Without a skid the volume drops to 0 but the voice goes on, ready for the next skid;
      // TurnOff is what stops it.
      skidSound->volume = volume.value_or(0.0f);
      PlaySkidVoice();
    }
  }
  ClWheeled::MoveOn();
}

// ---- cars ------------------------------------------------------------------------------

void ClVehicle::Initialize() {
  // Emptied first, so that a second Initialize does not append the wheels again.
  wheelsModels.clear();
  colliderTransforms.clear();
  if (vehicle) {
    for (size_t i = 0; i < wheelsModelPaths.size() && i < vehicle->wheels.size(); ++i) {
      // A model that is not found is still added as null, which keeps the index equal to the
      // wheel's index in both lists.
      wheelsModels.push_back(FindPath(vehicle->MainT(), wheelsModelPaths[i]));
      colliderTransforms.push_back(vehicle->wheels[i]->transform());
    }
  }
  ClSteerable::Initialize();
}

// Copies the simulated pose of each wheel collider onto its visible model before the skids are
// handled.
void ClVehicle::MoveOn() {
  if (vehicle)
    for (size_t i = 0; i < wheelsModels.size(); ++i) {
      if (!wheelsModels[i]) continue;
      engine::Vector3 p;
      engine::Quaternion r;
      vehicle->wheels[i]->GetWorldPose(p, r);
      wheelsModels[i]->SetPositionAndRotation(p, r);
    }
  ClSteerable::MoveOn();
}

// Once the drive ends, each model goes back to the pose of its collider's node, as MoveOn no
// longer updates it.
void ClVehicle::TurnOff() {
  ClSteerable::TurnOff();
  for (size_t i = 0; i < wheelsModels.size(); ++i)
    if (wheelsModels[i] && colliderTransforms[i])
      wheelsModels[i]->SetPositionAndRotation(colliderTransforms[i]->position(),
                                              colliderTransforms[i]->rotation());
}

// ---- emergency vehicles -------------------------------------------------------------------

void ClEmergencyVehicle::Initialize() {
  if (emergencyVehicle)
    if (engine::Transform* t = FindPath(emergencyVehicle->MainT(), policeLightsPath))
      policeLightsObject = t->gameObject();
  // The lights start dark, in step with a siren that is off, until an activation record or a later
  // call says otherwise.
  if (policeLightsObject) policeLightsObject->SetActive(false);
  ClVehicle::Initialize();
}

// Sets the flag and the lights together; go through here rather than setting siren alone, or the
// two drift apart.
void ClEmergencyVehicle::SetSiren(bool setting) {
  if (emergencyVehicle) emergencyVehicle->siren = setting;
  if (policeLightsObject) policeLightsObject->SetActive(setting);
}

// Only the player at the controls gets a siren button, and the flag makes sure that just one of
// the two tests passes.
bool ClEmergencyVehicle::SirenOnTest() const {
  const ShPlayer* p = LocalPlayer();
  return emergencyVehicle && p && emergencyVehicle->controller == p && !emergencyVehicle->siren;
}

bool ClEmergencyVehicle::SirenOffTest() const {
  const ShPlayer* p = LocalPlayer();
  return emergencyVehicle && p && emergencyVehicle->controller == p && emergencyVehicle->siren;
}

void ClEmergencyVehicle::RefreshActions() {
  ClVehicle::RefreshActions();
  // The entries copy this small function, so they stay valid after RefreshActions returns. The
  // request names no vehicle, only the wanted setting.
  auto send = [this](bool setting) {
    if (EntityClientService* s = ClEntity::Service())
      s->Send(Channel::Reliable, msg::sv::SetSiren{setting});
  };
  actions->emplace_back(
      ButtonIndex::EmergencyVehicle, [this] { return SirenOnTest(); }, [send] { send(true); });
  actions->emplace_back(
      ButtonIndex::EmergencyVehicle, [this] { return SirenOffTest(); }, [send] { send(false); });
}

bool ClEmergencyVehicle::ClActivateEntity(MyReader& r, engine::Transform* place) {
  // The transport part of the record has to be read first. If that fails, the siren is neither
  // read nor changed.
  if (!ClVehicle::ClActivateEntity(r, place)) return false;
  msg::cl::EmergencyVehicleActivation m;
  msg::Read(r, m);
  SetSiren(m.siren);
  return true;
}

}  // namespace qw
