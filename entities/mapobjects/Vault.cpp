/*
 * Runs a bank vault on both sides of the network around one state byte kept in the shared half. On
 * the server, SvSetVault stores the state, applies its side effects and sends it on, and a routine
 * started by Bombing later calls it again for Open and Locked. On a client, the state arrives
 * either in the activation record or as a later change, and both end in ClSetVault, which turns
 * the door and then sets the bomb model, sounds and particles. The halves find each other through
 * LinkVaultHalves, so linking has to come before any state change.
 */
#include "entities/mapobjects/Vault.h"

#include "engine/log/Log.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"
#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToClientProperty.h"
#include "foundation/messages/ToServerProperty.h"
#include "world/ShManager.h"
#include "world/Template.h"

namespace qw {

namespace {
// The component of type T on the node at the path (none for an empty
// path); templates name the nodes, so a node without one gets it.
template <class T>
T* Find(engine::Transform* root, const std::string& path) {
  // An empty path and a path that matches no node both give null, so callers have to test the
  // result. A component is added only to a node that exists.
  engine::Transform* node = path.empty() ? nullptr : root->Find(path);
  if (!node) return nullptr;
  T* found = node->gameObject()->template GetComponent<T>();
  return found ? found : node->gameObject()->template AddComponent<T>();
}
}  // namespace

// ---- ShVault ----

void ShVault::Awake() {
  ShEntity::Awake();
  LinkVaultHalves();
  // Without a door node the vault still works: SetVault keeps the state and skips the rotation.
  vaultTransform = vaultPath.empty() ? MainT() : MainT()->Find(vaultPath);
  if (!vaultTransform) engine::Log::Warn("[SM] {0} has no object {1}", Go()->name(), vaultPath);
}

void ShVault::PreInitialize(int32_t id, ShManager* sharedManager, engine::Component* roleManager) {
  ShEntity::PreInitialize(id, sharedManager, roleManager);
  LinkVaultHalves();
}

// Runs from both PreInitialize and Awake; repeating it only writes the same pointers again. The
// casts read svEntity and clEntity, so LinkHalves goes first. A half that is absent or of another
// class leaves its pointer null.
void ShVault::LinkVaultHalves() {
  LinkHalves();
  svVault = dynamic_cast<SvVault*>(svEntity);
  if (svVault) svVault->vault = this;
  clVault = dynamic_cast<ClVault*>(clEntity);
  if (clVault) clVault->vault = this;
}

void ShVault::SetVault(uint8_t state) {
  // Stored before the door test, because BombTest and RefreshActivateArgs read the state whether
  // or not there is a door to turn.
  vaultState = state;
  if (!vaultTransform) return;
  vaultTransform->SetLocalRotation(state == VaultState::Open
                                       ? engine::Quaternion::AngleAxis(90, engine::Vector3::Right())
                                       : engine::Quaternion::Identity());
}

// ---- SvVault ----

void SvVault::SvSetVault(uint8_t state) {
  // The state is stored before the side effects and the message. Locked has no side effect of its
  // own here, and the relock after an explosion comes from BombVault alone.
  vault->SetVault(state);
  if (state == VaultState::Open)
    ExplosionDamage(kExplosionRange, kExplosionDamage, thrower.Get());
  else if (state == VaultState::Bombing)
    StartRoutine(BombVault());
  Send(SvSendType::LocalOthers, Channel::Reliable, msg::cl::SetVault{entity->ID, state});
}

// Started by the Bombing state. With a bombTimer of 10 the vault opens 10 s after planting and
// locks at 130 s. Both steps go through SvSetVault, so each one is also sent out. Setting Open or
// Locked starts no new routine, so the sequence ends there.
engine::Routine SvVault::BombVault() {
  co_await engine::WaitSeconds{bombTimer};
  SvSetVault(VaultState::Open);
  co_await engine::WaitSeconds{kRelockSeconds};
  SvSetVault(VaultState::Locked);
}

void SvVault::RefreshActivateArgs(MyWriter& w) {
  // The base record is written first and the state byte after it; ClActivateEntity reads them in
  // this same order, so the two must change together.
  SvEntity::RefreshActivateArgs(w);
  msg::Append(w, msg::cl::VaultActivation{vault->vaultState});
}

// ---- ClVault ----

void ClVault::Awake() {
  ClEntity::Awake();
  engine::Transform* root = transform();
  engine::Transform* bombNode = bombPath.empty() ? nullptr : root->Find(bombPath);
  // Unlike the sounds and particles, a bomb node without a renderer gets none; the handle then
  // stays empty and ClSetVault skips the model.
  if (bombNode) bomb = bombNode->gameObject()->GetComponent<engine::Renderer>();
  alarmSound = Find<engine::AudioSource>(root, alarmPath);
  // Alarm and beep loop until a state change disables them; the explosion sound is left as a
  // one-shot.
  if (engine::AudioSource* a = alarmSound.Get()) a->loop = true;
  beepSound = Find<engine::AudioSource>(root, beepPath);
  if (engine::AudioSource* b = beepSound.Get()) b->loop = true;
  bombSound = Find<engine::AudioSource>(root, bombSoundPath);
  explosionParticles = Find<engine::ParticleSystem>(root, particlesPath);
  // Silent and without a bomb until the state arrives.
  for (engine::AudioSource* s : {alarmSound.Get(), beepSound.Get(), bombSound.Get()}) {
    if (s) s->playOnAwake = false;
    SetPlaying(s, false);
  }
  if (engine::Renderer* r = bomb.Get()) r->SetEnabled(false);
  if (engine::ParticleSystem* p = explosionParticles.Get()) {
    p->playOnAwake = false;
    p->Stop(true);
  }
}

bool ClVault::Playing(const engine::AudioSource* sound) { return sound && sound->enabled(); }

void ClVault::SetPlaying(engine::AudioSource* sound, bool playing) {
  // A source already in the wanted state is left alone, so a repeated state does not touch a
  // running alarm. It is also why a restart has to disable the source before enabling it.
  if (sound && sound->enabled() != playing) sound->SetEnabled(playing);
}

bool ClVault::BombTest() const {
  ShPlayer* p = LocalPlayer();
  ShManager* shared = ShManager::Current();
  if (!vault || !p || !shared || !shared->bomb || vault->vaultState != VaultState::Locked)
    return false;
  // The item is looked up by the prefab index of the shared bomb's name, which is why a missing
  // shared bomb already gave false above.
  return p->HasItem(Util::GetPrefabIndex(shared->bomb->name()));
}

void ClVault::BombAction() {
  // This only sends a request. The local state stays as it is until ClSetVault is called with a
  // new one.
  if (EntityClientService* s = Service(); s && entity)
    s->Send(Channel::Reliable, msg::sv::ProgressAction{entity->ID, 0});
}

void ClVault::RefreshActions() {
  actions->emplace_back(
      ButtonIndex::Vault, [this] { return BombTest(); }, [this] { BombAction(); });
  ClEntity::RefreshActions();
}

bool ClVault::ClActivateEntity(MyReader& r, engine::Transform* place) {
  // When the base fails, the state byte is not read and the vault keeps its earlier state.
  if (!ClEntity::ClActivateEntity(r, place)) return false;
  msg::cl::VaultActivation m;
  msg::Read(r, m);
  // Passing false makes a client that meets an already open vault show the open door and sound the
  // alarm, without replaying the explosion.
  ClSetVault(m.vaultState, false);
  return true;
}

void ClVault::ClSetVault(uint8_t state, bool newAction) {
  if (!vault) return;
  vault->SetVault(state);
  engine::Renderer* model = bomb.Get();
  switch (state) {
    case VaultState::Bombing:
      if (model) model->SetEnabled(true);
      SetPlaying(beepSound.Get(), true);
      SetPlaying(alarmSound.Get(), false);
      break;
    case VaultState::Locked:
      if (model) model->SetEnabled(false);
      SetPlaying(beepSound.Get(), false);
      SetPlaying(alarmSound.Get(), false);
      break;
    case VaultState::Open:
      if (model) model->SetEnabled(false);
      if (newAction) {
        if (engine::ParticleSystem* p = explosionParticles.Get()) p->Play();
        // A one-shot: enabling it again plays it from the start.
        SetPlaying(bombSound.Get(), false);
        SetPlaying(bombSound.Get(), true);
      }
      SetPlaying(beepSound.Get(), false);
      SetPlaying(alarmSound.Get(), true);
      break;
    // An unknown state has already been stored and has closed the door; bomb and sounds stay as
    // they were.
    default:
      break;
  }
}

}  // namespace qw
