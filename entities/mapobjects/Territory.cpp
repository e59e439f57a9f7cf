/*
 * Keeps a territory's owner and attacker in step between server and clients, and runs the gang war
 * fought over it. StartGangWar claims the world's single war flag, sets the kill limits and end
 * time, and starts Defend, which polls until one side has won and calls EndGangWar. Both go
 * through SvSetTerritory, which announces the change, stores it and sends it. On the client,
 * activation data passes through ClSetTerritory, which colours the sprite and flashes it while an
 * attacker is set.
 */
#include "entities/mapobjects/Territory.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "entities/core/ClientPlayerService.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Buffers.h"
#include "foundation/Enums.h"
#include "foundation/SharedWriterGuard.h"
#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToClientProperty.h"

namespace qw {

// ---- ShTerritory ----

void ShTerritory::Awake() {
  ShEntity::Awake();
  LinkTerritoryHalves();
}

void ShTerritory::PreInitialize(int32_t id, ShManager* sharedManager,
                                engine::Component* roleManager) {
  ShEntity::PreInitialize(id, sharedManager, roleManager);
  LinkTerritoryHalves();
}

// Runs from both Awake and PreInitialize, and repeating it only sets the same pointers again. The
// server and client halves reach the shared owner and attacker through the back pointers set here,
// so it must run before they use them.
void ShTerritory::LinkTerritoryHalves() {
  LinkHalves();
  svTerritory = dynamic_cast<SvTerritory*>(svEntity);
  if (svTerritory) svTerritory->territory = this;
  clTerritory = dynamic_cast<ClTerritory*>(clEntity);
  if (clTerritory) clTerritory->territory = this;
}

// ---- SvTerritory ----

double SvTerritory::Now() { return engine::Time::Get().time(); }

void SvTerritory::Initialize() {
  // Private before the base initialisation, so it joins no sector.
  if (!subscribers) subscribers = std::make_unique<IDCollection<ShPlayer>>();
  if (svManager) svManager->SetTerritory(entity->GetPosition(), territory);
  SvEntity::Initialize();
}

void SvTerritory::RefreshActivateArgs(MyWriter& w) {
  SvEntity::RefreshActivateArgs(w);
  // Appended after the base arguments; ClActivateEntity reads them back in the same order.
  msg::Append(w, msg::cl::TerritoryActivation{territory->ownerIndex, territory->attackerIndex});
}

// An index counts only if it is in range and has a name. Without a server manager no job is valid,
// so SvSetTerritory then refuses every change.
bool SvTerritory::ValidJob(uint8_t index) const {
  return svManager && index < svManager->JobCount() && svManager->JobName(index);
}

// Compares the new values with those still stored, so it must run before they are overwritten. If
// job A attacks B, the lines are "A Attacking B", then "B Defended Against A" or "A Won Against
// B". A missing name on either side gives an empty line.
std::string SvTerritory::Announcement(uint8_t owner, uint8_t attacker) const {
  auto name = [this](uint8_t job) -> std::string {
    const std::string* n = ValidJob(job) ? svManager->JobName(job) : nullptr;
    return n ? *n : std::string();
  };
  auto joined = [](const std::string& a, const char* middle, const std::string& b) {
    return a.empty() || b.empty() ? std::string() : a + middle + b;
  };
  if (attacker != Util::invalidByte) return joined(name(attacker), " Attacking ", name(owner));
  if (owner == territory->ownerIndex)
    return joined(name(owner), " Defended Against ", name(territory->attackerIndex));
  return joined(name(owner), " Won Against ", name(territory->ownerIndex));
}

// Changes only owner and attacker; the war flag, the limits and the routine are left to
// StartGangWar and EndGangWar. On a bad index it returns false with nothing stored or sent.
bool SvTerritory::SvSetTerritory(uint8_t owner, uint8_t attacker) {
  if (!ValidJob(owner) || (attacker != Util::invalidByte && !ValidJob(attacker))) {
    engine::Log::Error("[SVR] Territory {0}: no job of index {1} or {2}", entity->ID, owner,
                       attacker);
    return false;
  }
  // Outside a war, keeping the owner defends against nobody: nothing to say.
  const std::string line = Announcement(owner, attacker);
  if (!line.empty()) svManager->ChatSendToAll(line);
  territory->ownerIndex = owner;
  territory->attackerIndex = attacker;
  Send(SvSendType::LocalOthers, Channel::Reliable,
       msg::cl::SetTerritory{entity->ID, owner, attacker});
  return true;
}

void SvTerritory::StartGangWar(uint8_t attacker) {
  bool* war = svManager ? svManager->GangWar() : nullptr;
  if (!war || *war) return;
  // Checked before the flag is claimed, since a refusal afterwards would leave it set with no war
  // to release it.
  if (attacker == Util::invalidByte || !ValidJob(attacker) || !ValidJob(territory->ownerIndex)) {
    engine::Log::Error("[SVR] Territory {0}: no gang war of job {1} on job {2}", entity->ID,
                       attacker, territory->ownerIndex);
    return;
  }
  *war = true;
  int total = 0, owned = 0;
  for (ShTerritory* t : svManager->Territories()) {
    ++total;
    if (t->ownerIndex == attacker) ++owned;
  }
  attackersKilled = 0;
  defendersKilled = 0;
  // The limits favour whichever side holds less. With 10 territories, 3 of them the attacker's,
  // the attackers must kill 5 defenders, and the defenders must kill ceil(7 * 0.25) = 2 attackers.
  defenderLimit = owned + 2;
  attackerLimit = static_cast<int32_t>(std::ceil((total - owned) * 0.25));
  endTime = static_cast<float>(Now() + attackTime);
  SvSetTerritory(territory->ownerIndex, attacker);
  defendRoutine_ = StartRoutine(Defend());
  SendTerritoryStats();
}

// Ends the war with the given owner, whether called by Defend or from outside. On a territory
// without a war it still sets the owner, but leaves the flag to the war that holds it.
void SvTerritory::EndGangWar(uint8_t owner) {
  // Only this territory's own war frees the one war the world allows.
  const bool running = defendRoutine_ != 0 || inDefend_;
  // When Defend itself is the caller, its routine is still executing and must not be stopped; it
  // returns on its own right after this call.
  if (defendRoutine_ && !inDefend_) StopRoutine(defendRoutine_);
  defendRoutine_ = 0;
  if (bool* war = svManager ? svManager->GangWar() : nullptr; war && running) *war = false;
  SvSetTerritory(owner, Util::invalidByte);
}

void SvTerritory::SendTerritoryStats() {
  // The stats name no entity, so they reach every human, not only the
  // territory's subscribers.
  SharedWriterGuard::Scope scope;
  // Sends what is left, not the totals: with a limit of 5 and 2 killed, the client gets 3. Seconds
  // are cut to whole numbers, 59.8 to 59. The message is encoded once, and the scope stays open
  // while every send uses the shared writer.
  msg::Encode(Buffers::writer, msg::cl::TerritoryStats{defenderLimit - defendersKilled,
                                                       attackerLimit - attackersKilled,
                                                       static_cast<int32_t>(endTime - Now())});
  for (ShPlayer* human : EntityCollections::Humans())
    if (human->svEntity) human->svEntity->SendToPlayer(human, Channel::Reliable);
}

engine::Routine SvTerritory::Defend() {
  // A war whose routine ends without its outcome (the territory goes away)
  // must not keep every other war from starting.
  // The server core is held weakly: at shutdown it may be gone first.
  struct Flag {
    engine::Handle<engine::Component> core;
    bool ended = false;
    // Destroying the coroutine frame runs this even if the routine was suspended in its wait, and
    // the flag is then released because ended is still false.
    ~Flag() {
      auto* service = dynamic_cast<EntityCoreService*>(core.Get());
      bool* war = service ? service->GangWar() : nullptr;
      if (!ended && war) *war = false;
    }
  } flag{dynamic_cast<engine::Component*>(svManager)};
  for (;;) {
    // Time and attacker losses are tested first, so if both limits are reached within one polling
    // period, the owner keeps the territory.
    if (Now() < endTime && attackersKilled < attackerLimit) {
      if (defendersKilled < defenderLimit) {
        co_await engine::WaitSeconds{kDefendPeriod};
        continue;
      }
      // Set before EndGangWar, which releases the flag itself; otherwise the destructor would
      // clear it a second time, even if another war had claimed it by then.
      flag.ended = true;
      inDefend_ = true;
      EndGangWar(territory->attackerIndex);
    } else {
      flag.ended = true;
      inDefend_ = true;
      EndGangWar(territory->ownerIndex);
    }
    inDefend_ = false;
    co_return;
  }
}

// ---- ClTerritory ----

void ClTerritory::Awake() {
  ClEntity::Awake();
  // An empty path means the renderer sits on this object itself. If no renderer is found,
  // SetSpriteColor does nothing.
  engine::Transform* node = spritePath.empty() ? transform() : transform()->Find(spritePath);
  if (node) sprite = node->gameObject()->GetComponent<engine::Renderer>();
}

bool ClTerritory::ClActivateEntity(MyReader& r, engine::Transform* place) {
  if (!ClEntity::ClActivateEntity(r, place)) return false;
  msg::cl::TerritoryActivation m;
  msg::Read(r, m);
  // Uses the same path as a live change, so a client that activates the territory during a war
  // also sees the flashing and the gang message.
  ClSetTerritory(m.ownerIndex, m.attackerIndex);
  return true;
}

engine::Color ClTerritory::JobColor(uint8_t job) const {
  engine::Color c{0, 0, 0, kAlpha};
  if (EntityClientService* s = Service()) s->JobColor(job, kAlpha, c);
  return c;
}

void ClTerritory::SetSpriteColor(engine::Color colour) {
  engine::Renderer* r = sprite.Get();
  if (!r) return;
  // The first call copies the renderer's material and puts the copy in slot 0, so colouring this
  // territory does not recolour others sharing the original. Later calls change only the copy's
  // colour.
  if (!material) {
    material = r->sharedMaterials.empty() || !r->sharedMaterials[0]
                   ? std::make_shared<engine::Material>()
                   : std::make_shared<engine::Material>(*r->sharedMaterials[0]);
    if (r->sharedMaterials.empty())
      r->sharedMaterials.push_back(material);
    else
      r->sharedMaterials[0] = material;
  }
  material->color = colour;
}

engine::Color ClTerritory::SpriteColor() const {
  return material ? material->color : engine::Color{0, 0, 0, 0};
}

void ClTerritory::ClSetTerritory(uint8_t owner, uint8_t attacker) {
  if (!territory) return;
  // The job colour of an index outside the client's job list is black.
  SetSpriteColor(JobColor(owner));
  if (attacker != Util::invalidByte) {
    EntityClientService* s = Service();
    ShPlayer* local = LocalPlayer();
    // A job of -1 stands for no service and is excluded before the group lookup.
    const int job = s ? s->LocalJobIndex() : -1;
    if (s && local && local->clPlayer && job >= 0 &&
        s->JobGroup(job) == static_cast<int>(GroupIndex::Gang)) {
      if (job == attacker)
        local->clPlayer->ShowGameMessage("Help your gang attack!");
      else if (job == owner)
        local->clPlayer->ShowGameMessage("Help your gang defend!");
    }
  }
  // Stored before the routine starts, because FlashColors reads both indices from the territory.
  // Clearing the attacker here is also what ends a running flash.
  territory->ownerIndex = owner;
  territory->attackerIndex = attacker;
  if (attacker != Util::invalidByte) {
    // The running routine holds the colours of the earlier pair, so it is replaced; two at once
    // would overwrite each other's colour.
    if (flashRoutine_) StopRoutine(flashRoutine_);
    flashRoutine_ = StartRoutine(FlashColors());
  }
}

engine::Routine ClTerritory::FlashColors() {
  co_await engine::NextFrame{};
  if (!territory) co_return;
  // Both colours are looked up once, not per frame.
  const engine::Color from = JobColor(territory->ownerIndex);
  const engine::Color to = JobColor(territory->attackerIndex);
  while (territory->attackerIndex != Util::invalidByte) {
    const double t = engine::Time::Get().time();
    // The fraction of the current second is the blend factor: at 12.25 s it is 0.25, so a red of
    // 0.2 going to 1.0 shows as 0.4. At each full second the colour jumps back to the owner's.
    const float f = static_cast<float>(t - std::floor(t));
    SetSpriteColor({from.r + (to.r - from.r) * f, from.g + (to.g - from.g) * f,
                    from.b + (to.b - from.b) * f, from.a + (to.a - from.a) * f});
    co_await engine::NextFrame{};
  }
}

void ClTerritory::Destroy() {
  ClEntity::Destroy();
  // Drops only this object's reference; the renderer's slot holds its own.
  material.reset();
}

}  // namespace qw
