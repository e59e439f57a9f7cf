// Gang territories: each territory entity owns a 200 m square of the
// exterior and belongs to one job (a gang); a gang attacks another's
// territory in a gang war, which ends when one side has lost its lives or
// the time runs out. The program keeps the war's bookkeeping, limits,
// timing and announcements and the clients' map colours; plugins decide
// who may start a war, count the kills and subscribe the players who see
// the territories (a territory is a private entity and joins no sector).
// Job indices from plugins are checked against the job list: a bad one is
// logged and refused. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/time/Routine.h"
#include "entities/core/ClEntity.h"
#include "entities/core/ShEntity.h"
#include "entities/core/SvEntity.h"
#include "foundation/Util.h"

namespace qw {

class ClTerritory;
class SvTerritory;

class ShTerritory : public ShEntity {
 public:
  ClTerritory* clTerritory = nullptr;
  SvTerritory* svTerritory = nullptr;
  uint8_t ownerIndex = 0;                     // owning job
  uint8_t attackerIndex = Util::invalidByte;  // attacking job; 255 outside a war

  template <class V>
  void VisitFields(V& v) {
    ShEntity::VisitFields(v);
    v("ownerIndex", ownerIndex);
  }
  void PreInitialize(int32_t id, ShManager* sharedManager, engine::Component* roleManager) override;

 protected:
  void Awake() override;
  void LinkTerritoryHalves();
};

class SvTerritory : public SvEntity {
 public:
  static constexpr double kDefendPeriod = 0.5;  // s between the war's tests

  ShTerritory* territory = nullptr;
  float endTime = 0;  // scene time at which the war runs out
  int32_t attackerLimit = 0;
  int32_t defenderLimit = 0;
  float attackTime = 0;  // template: the length of a war, s
  // Counted by plugins during a war.
  int32_t attackersKilled = 0;
  int32_t defendersKilled = 0;

  template <class V>
  void VisitFields(V& v) {
    SvEntity::VisitFields(v);
    v("attackTime", attackTime);
  }

  // An empty subscriber set, the registration for the cell of the
  // territory's position, then the entity's initialisation.
  void Initialize() override;
  // The owner and attacker bytes (elements 7 and 8), then the entity's.
  void RefreshActivateArgs(MyWriter& record) override;
  // Announces the change to every human, stores both indices and sends
  // SetTerritory. An owner outside the job list, or an attacker other than
  // 255 outside it, is logged and refused.
  bool SvSetTerritory(uint8_t owner, uint8_t attacker);
  // Starts a war of the attacking job on this territory, unless a war runs
  // anywhere (or an index is outside the job list).
  void StartGangWar(uint8_t attacker);
  // Clears the war flag and gives the territory to owner.
  void EndGangWar(uint8_t owner);
  // Defender lives, attacker lives and the whole seconds left, to every human.
  void SendTerritoryStats();
  // The game message announcing a change, or empty when an index has no
  // job.
  std::string Announcement(uint8_t owner, uint8_t attacker) const;

 private:
  static double Now();
  bool ValidJob(uint8_t index) const;
  engine::Routine Defend();
  int defendRoutine_ = 0;
  bool inDefend_ = false;
};

class ClTerritory : public ClEntity {
 public:
  static constexpr float kAlpha = 0.25f;

  ShTerritory* territory = nullptr;
  // The square shown on the map (template path; the territory's own
  // renderer without one).
  std::string spritePath;
  engine::Handle<engine::Renderer> sprite;
  // The sprite's own copy of its material, made on first colouring.
  std::shared_ptr<engine::Material> material;

  template <class V>
  void VisitFields(V& v) {
    ClEntity::VisitFields(v);
    v("sprite", spritePath);
  }

  // The entity's record, then the owner and attacker bytes.
  bool ClActivateEntity(MyReader& reader, engine::Transform* place) override;
  // The owner's colour; during a war a gang member is told to help and the
  // colours flash.
  void ClSetTerritory(uint8_t owner, uint8_t attacker);
  // The sprite's colour now; black without a sprite.
  engine::Color SpriteColor() const;
  void Destroy() override;

 protected:
  void Awake() override;

 private:
  engine::Routine FlashColors();
  engine::Color JobColor(uint8_t job) const;
  void SetSpriteColor(engine::Color colour);
  int flashRoutine_ = 0;
};

}  // namespace qw
