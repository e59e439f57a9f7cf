// Bank vaults: a world entity with a heavy door that a player blows open
// with a bomb item. The server player's bomb progress action plants the
// bomb (Bombing); after the bomb's timer the vault explodes open, hurting
// everything within 12 m, and sounds its alarm; 120 s later it locks
// again by itself. Clients show the door, the bomb, the beep, the alarm
// and the explosion. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/render/Effects.h"
#include "engine/render/Renderer.h"
#include "engine/time/Routine.h"
#include "entities/core/ClEntity.h"
#include "entities/core/ShEntity.h"
#include "entities/core/SvEntity.h"
#include "foundation/ConstantSets.h"

namespace qw {

class ClVault;
class SvVault;

class ShVault : public ShEntity {
 public:
  ClVault* clVault = nullptr;
  SvVault* svVault = nullptr;
  // The door's node (template path; the vault itself without one).
  std::string vaultPath;
  engine::Transform* vaultTransform = nullptr;
  uint8_t vaultState = VaultState::Locked;

  template <class V>
  void VisitFields(V& v) {
    ShEntity::VisitFields(v);
    v("vaultTransform", vaultPath);
  }

  // Stores the state and turns the door: open is 90 degrees about its
  // local x axis, any other state closed.
  void SetVault(uint8_t state);
  void PreInitialize(int32_t id, ShManager* sharedManager, engine::Component* roleManager) override;

 protected:
  void Awake() override;
  void LinkVaultHalves();
};

class SvVault : public SvEntity {
 public:
  static constexpr float kExplosionRange = 12;    // m
  static constexpr float kExplosionDamage = 400;  // at the vault, falling to 0 at the range
  static constexpr double kRelockSeconds = 120;

  ShVault* vault = nullptr;
  float bombTimer = 0;  // template: s from planting to the explosion

  template <class V>
  void VisitFields(V& v) {
    SvEntity::VisitFields(v);
    v("bombTimer", bombTimer);
  }

  // The door; Open hurts everything around with the bomber (thrower) as
  // attacker, Bombing starts the countdown; then SetVault to the others.
  void SvSetVault(uint8_t state);
  // The state byte (element 7), then the entity's.
  void RefreshActivateArgs(MyWriter& record) override;

 private:
  engine::Routine BombVault();
};

class ClVault : public ClEntity {
 public:
  ShVault* vault = nullptr;
  // Template paths of the bomb model, the three sounds and the particles
  // (none without a path); a named node without its sound or particles
  // gets them.
  std::string bombPath, alarmPath, beepPath, bombSoundPath, particlesPath;
  engine::Handle<engine::Renderer> bomb;
  engine::Handle<engine::AudioSource> alarmSound;
  engine::Handle<engine::AudioSource> beepSound;
  engine::Handle<engine::AudioSource> bombSound;
  engine::Handle<engine::ParticleSystem> explosionParticles;

  template <class V>
  void VisitFields(V& v) {
    ClEntity::VisitFields(v);
    v("bomb", bombPath);
    v("alarmSound", alarmPath);
    v("beepSound", beepPath);
    v("bombSound", bombSoundPath);
    v("explosionParticles", particlesPath);
  }

  // Bomb (Vault) while locked and the own player carries a bomb, then the
  // entity's actions.
  void RefreshActions() override;
  bool BombTest() const;
  // Sends ProgressAction {vault ID, 0}.
  void BombAction();
  // The entity's record, then the state byte.
  bool ClActivateEntity(MyReader& reader, engine::Transform* place) override;
  // The door, then the bomb, sounds and, for a new explosion, particles.
  void ClSetVault(uint8_t state, bool newAction);

  // A sound plays while its source is enabled (the audio back end plays
  // enabled sources).
  static bool Playing(const engine::AudioSource* sound);
  static void SetPlaying(engine::AudioSource* sound, bool playing);

 protected:
  void Awake() override;
};

}  // namespace qw
