// SvPlayer: timed actions (the built-in bomb, repair and lockpick, and the
// recipes of processing stations) and the two markers the server keeps
// for a player: a goal marker following an entity, shown to the player
// only, and a self marker showing the player to chosen players for 30 s.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShDestroyable.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvDestroyable.h"
#include "entities/items/ShFurniture.h"
#include "entities/mapobjects/Vault.h"
#include "entities/transports/ShTransport.h"
#include "entities/transports/SvTransport.h"
#include "foundation/DeltaInv.h"
#include "foundation/Util.h"
#include "foundation/messages/ToClientCrime.h"
#include "server/SvManager.h"
#include "server/player/SvPlayer.h"
#include "world/Place.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"
#include "world/TemplateClasses.h"

namespace qw {

namespace {

constexpr float kSelfMarkerLife = 30;  // s
constexpr float kMarkerStep = 1;       // s between marker moves
constexpr const char* kTransportClass = "Quenwick.Entities.ShTransport";
constexpr const char* kGoalMarkerTemplate = "GoalMarker";
constexpr const char* kSelfMarkerTemplate = "SelfMarker";

// Progress deadlines and the self marker's lifetime are measured on this unscaled clock, so a
// change of time scale does not stretch or shorten them.
double Clock() { return engine::Time::Get().unscaledTime(); }

// The entity of that ID when a component of it is of the class.
ShEntity* FindOfClass(std::int32_t id, const char* className) {
  // The class is matched by name against the components of the entity's game object, so callers
  // still need a dynamic_cast to reach the C++ type and must handle null from either step.
  ShEntity* e = EntityCollections::FindByID(id);
  if (!e || !e->gameObject()) return nullptr;
  const TemplateClasses& classes = TemplateClasses::Instance();
  for (const auto& c : e->gameObject()->components())
    if (classes.ComponentIsA(*c, className)) return e;
  return nullptr;
}

// A null template gives index 0 instead of being dereferenced.
std::int32_t IndexOf(const std::shared_ptr<const Template>& t) {
  return t ? Util::GetPrefabIndex(t->name()) : 0;
}

const ShManager* Shared() { return ShManager::Current(); }

}  // namespace

// Rebuilds the list from empty, so calling it again replaces the entries instead of doubling them.
// The hands' name is read once here and stored in each entry. The callbacks hold a raw this, so
// they must not outlive this SvPlayer.
void SvPlayer::InitializeProgressActions() {
  progressHandler.clear();
  const Template* hands = player ? player->HandsOrDefault() : nullptr;
  const std::string tool = hands ? hands->name() : std::string();
  auto make = [&](bool (SvPlayer::*test)(std::int32_t), void (SvPlayer::*action)(std::int32_t)) {
    auto p = std::make_shared<ProgressAction>();
    p->equipableName = tool;
    p->TestMethod = [this, test](std::int32_t id) { return (this->*test)(id); };
    p->ActionMethod = [this, action](std::int32_t id) { (this->*action)(id); };
    progressHandler.push_back(std::move(p));
  };
  // The order is a contract with SvProgressAction, whose progressIndex picks by position: 0 is
  // bomb, 1 repair, 2 lockpick.
  make(&SvPlayer::BombTest, &SvPlayer::BombAction);
  make(&SvPlayer::RepairTest, &SvPlayer::RepairAction);
  make(&SvPlayer::LockpickTest, &SvPlayer::LockpickAction);
}

// ---- starting ------------------------------------------------------------------------

void SvPlayer::SvProgressAction(std::int32_t entityID, std::int32_t progressIndex) {
  // A non-null currentProgress means an action is running, and a second request is dropped, not
  // queued. The empty check also protects the clamp below, which needs an upper bound of at least
  // 0.
  if (currentProgress || progressHandler.empty()) return;
  ShEntity* target = EntityCollections::FindByID(entityID);
  if (!target) return;
  const auto last = static_cast<std::int32_t>(progressHandler.size()) - 1;
  // Out-of-range indexes are pulled to the nearest entry: with three entries last is 2, so 7
  // becomes 2 and -1 becomes 0. The field must be set before StartRoutine, because the routine
  // takes its action from it.
  currentProgress = progressHandler[static_cast<std::size_t>(std::clamp(progressIndex, 0, last))];
  StartRoutine(ProgressRoutine(engine::Handle<ShEntity>(target)));
}

// Builds a one-off action for the chosen recipe and runs it through the same routine as the
// built-in ones, sharing their one-at-a-time guard.
void SvPlayer::SvProcessAction(std::int32_t entityID, std::int32_t processIndex) {
  if (currentProgress || !player) return;
  auto* station = dynamic_cast<ShProcessor*>(EntityCollections::FindByID(entityID));
  if (!station || station->processOptions.empty()) return;
  const auto last = static_cast<std::int32_t>(station->processOptions.size()) - 1;
  // The clamped index is captured by value in both callbacks, so the test and the action refer to
  // the same recipe.
  const int index = std::clamp(processIndex, 0, last);
  auto p = std::make_shared<ProgressAction>();
  p->equipableName = station->processOptions[static_cast<std::size_t>(index)].equipableName;
  // A recipe that names no tool is worked with the player's hands.
  if (Util::IsNullOrWhiteSpace(p->equipableName)) {
    const Template* hands = player->HandsOrDefault();
    p->equipableName = hands ? hands->name() : std::string();
  }
  // The station is looked up again each time: it may go while the player works.
  p->TestMethod = [this, index](std::int32_t id) {
    auto* s = dynamic_cast<ShProcessor*>(EntityCollections::FindByID(id));
    return s && player && s->ProcessTest(*player, index);
  };
  p->ActionMethod = [this, index](std::int32_t id) {
    if (auto* s = dynamic_cast<ShProcessor*>(EntityCollections::FindByID(id)); s && player)
      s->ProcessAction(*player, index);
  };
  currentProgress = std::move(p);
  StartRoutine(ProgressRoutine(engine::Handle<ShEntity>(station)));
}

// Runs one action from start to finish: it announces the progress, equips the tool, then checks
// every frame until the time is up or a condition fails. Every exit from the loop is a break, so
// the stop message and the release of currentProgress follow on success and on cancellation alike.
engine::Routine SvPlayer::ProgressRoutine(engine::Handle<ShEntity> target) {
  // Kept alive for the routine: the player may drop it from its fields.
  const std::shared_ptr<ProgressAction> action = currentProgress;
  ShEntity* e = target.Get();
  const float duration = e ? e->ProcessDuration() : 0;
  const double end = Clock() + duration;
  // The callbacks get the ID, not the pointer, and look the entity up themselves. The 0 for a
  // missing target is never passed on, because the loop breaks first.
  const std::int32_t id = e ? e->ID : 0;
  Send(SvSendType::Local, Channel::Reliable, msg::cl::StartProgress{player->ID, duration});
  const std::int32_t tool = Util::GetPrefabIndex(action->equipableName);
  SvTrySetEquipable(tool, false);
  for (;;) {
    // The handle is resolved again after each suspension, since the target may have gone between
    // frames.
    e = target.Get();
    if (!e || e->destroyed() || !player->IsUp() || !player->InActionRange(*e)) break;
    // The test is repeated right before the action, so goods or a target state lost since the last
    // frame stop it. A duration of 0 gets here on the first pass.
    if (Clock() >= end) {
      if (action->TestMethod(id)) action->ActionMethod(id);
      break;
    }
    const ShMountable* held = player->HeldItem();
    // Switching to another item cancels the action. A failing test also ends the loop at once, so
    // its game message is sent once and not every frame.
    if (!held || held->index != tool || !action->TestMethod(id)) break;
    co_await engine::NextFrame{};
  }
  Send(SvSendType::Local, Channel::Reliable, msg::cl::StopProgress{player->ID});
  // Only now can a new action start.
  currentProgress.reset();
}

// ---- the built-in callbacks ------------------------------------------------------------

bool SvPlayer::RepairTest(std::int32_t transportID) {
  auto* t = dynamic_cast<ShDestroyable*>(FindOfClass(transportID, kTransportClass));
  const ShManager* shared = Shared();
  // Health must be strictly below the maximum: 80 of 100 can be repaired, 100 of 100 is refused.
  if (t && !t->IsDead() && t->health < t->maxStat && shared &&
      player->MyItemCount(IndexOf(shared->toolkit)) > 0)
    return true;
  SendGameMessage("Cannot repair for some reason");
  return false;
}

void SvPlayer::RepairAction(std::int32_t transportID) {
  auto* t = dynamic_cast<ShDestroyable*>(FindOfClass(transportID, kTransportClass));
  auto* sv = t ? dynamic_cast<SvDestroyable*>(t->svEntity) : nullptr;
  const ShManager* shared = Shared();
  // Leaves before anything is healed or spent.
  if (!sv || !shared) return;
  // The toolkit is spent only on a repair that healed something.
  if (sv->SvHeal(t->maxStat, player))
    player->TransferItem(DeltaInv::RemoveFromMe, IndexOf(shared->toolkit), 1, true);
}

bool SvPlayer::LockpickTest(std::int32_t transportID) {
  auto* t = dynamic_cast<ShMountable*>(FindOfClass(transportID, kTransportClass));
  const ShManager* shared = Shared();
  int seat = 0;
  if (t && shared && player->CanMount(*t, false, true, seat) &&
      player->MyItemCount(IndexOf(shared->lockpick)) > 0)
    return true;
  SendGameMessage("Cannot lockpick for some reason");
  return false;
}

void SvPlayer::LockpickAction(std::int32_t transportID) {
  auto* t = dynamic_cast<ShTransport*>(FindOfClass(transportID, kTransportClass));
  const ShManager* shared = Shared();
  int seat = 0;
  // The seat found by LockpickTest was local to it, so CanMount is asked again here, and its seat
  // is the one passed to SvMount. A refusal leaves the lockpick unspent.
  if (!t || !shared || !player->CanMount(*t, false, true, seat)) return;
  player->TransferItem(DeltaInv::RemoveFromMe, IndexOf(shared->lockpick), 1, true);
  // The new state is set before SendTransportState, so that the send comes after the change.
  t->state = EntityState::Unlocked;
  if (t->svTransport) t->svTransport->SendTransportState();
  SvMount(t, static_cast<std::uint8_t>(seat));
  SvAddCrime(CrimeIndex::AutoTheft, static_cast<ShEntity*>(nullptr));
}

bool SvPlayer::BombTest(std::int32_t vaultID) {
  const auto* v = dynamic_cast<const ShVault*>(EntityCollections::FindByID(vaultID));
  const ShManager* shared = Shared();
  // Only a locked vault qualifies, so one already in the Bombing state cannot be bombed again.
  if (v && v->vaultState == VaultState::Locked && shared &&
      player->MyItemCount(IndexOf(shared->bomb)) > 0)
    return true;
  SendGameMessage("Cannot bomb for some reason");
  return false;
}

void SvPlayer::BombAction(std::int32_t vaultID) {
  auto* v = dynamic_cast<ShVault*>(EntityCollections::FindByID(vaultID));
  auto* sv = v ? dynamic_cast<SvVault*>(v->svEntity) : nullptr;
  const ShManager* shared = Shared();
  // Both are checked before the bomb is taken, so a failed lookup costs the player nothing.
  if (!sv || !shared) return;
  player->TransferItem(DeltaInv::RemoveFromMe, IndexOf(shared->bomb), 1, true);
  Send(SvSendType::Self, Channel::Reliable, msg::cl::ShowTimer{sv->bombTimer});
  SvAddCrime(CrimeIndex::Bombing, static_cast<ShEntity*>(nullptr));
  // The explosion is credited to the bomber.
  sv->thrower = player;
  // Comes last, once the thrower is set, so the vault knows its bomber when it enters the new
  // state.
  sv->SvSetVault(VaultState::Bombing);
}

// ---- markers ---------------------------------------------------------------------------

void SvPlayer::StartGoalMarker(ShEntity* goal) {
  DestroyGoalMarker();
  SvManager* manager = Manager();
  SceneManager* scene = SceneManager::Current();
  if (!goal || !manager || !scene) return;
  // Must follow DestroyGoalMarker, which resets this handle, and precede StartRoutine, whose loop
  // ends when the handle is empty.
  goalEntity = goal;
  ShEntity* marker = manager->AddNewEntity(
      scene->GetEntity(kGoalMarkerTemplate), scene->ExteriorPlace(), goal->GetPosition(),
      engine::Quaternion::Identity(), std::vector<ShPlayer*>{player});
  goalMarker = marker;
  // The loop reads the marker from the fields, so an old routine still waiting would pick up the
  // new marker and run beside the new routine.
  if (goalMarkerRoutine_) StopRoutine(goalMarkerRoutine_);
  goalMarkerRoutine_ = StartRoutine(HandleGoalMarker());
}

// Moves the marker to the goal once a second, so it can trail a moving goal by about that long. It
// ends when either entity is gone and then removes what is left.
engine::Routine SvPlayer::HandleGoalMarker() {
  for (;;) {
    ShEntity* marker = goalMarker.Get();
    ShEntity* goal = goalEntity.Get();
    if (!marker || marker->destroyed() || !goal || goal->destroyed()) break;
    if (marker->svEntity)
      marker->svEntity->SvRelocate(goal->GetPosition(), engine::Quaternion::Identity(), nullptr);
    co_await engine::WaitRealtime{kMarkerStep};
  }
  // Cleared so that a later StartGoalMarker does not try to stop a routine that has already
  // finished.
  goalMarkerRoutine_ = 0;
  DestroyGoalMarker();
}

// Can be called with no marker present. It does not stop the routine, which finds the empty
// handles at its next wake-up and ends by itself.
void SvPlayer::DestroyGoalMarker() {
  ShEntity* marker = goalMarker.Get();
  // The handles are emptied before Destroy, so the fields no longer refer to the marker while it
  // is being destroyed.
  goalMarker.Reset();
  goalEntity.Reset();
  if (marker && !marker->destroyed()) marker->Destroy();
}

// Replaces any earlier marker and its routine, so each call gives a fresh full lifetime. The
// viewers are fixed at creation.
void SvPlayer::StartSelfMarker(const IDCollection<ShPlayer>& subscribedPlayers) {
  DestroySelfMarker();
  SvManager* manager = Manager();
  SceneManager* scene = SceneManager::Current();
  if (!manager || !scene) return;
  std::vector<ShPlayer*> viewers;
  for (ShPlayer* p : subscribedPlayers) viewers.push_back(p);
  selfMarker =
      manager->AddNewEntity(scene->GetEntity(kSelfMarkerTemplate), scene->ExteriorPlace(),
                            player->GetPosition(), engine::Quaternion::Identity(), viewers);
  if (selfMarkerRoutine_) StopRoutine(selfMarkerRoutine_);
  selfMarkerRoutine_ = StartRoutine(HandleSelfMarker());
}

engine::Routine SvPlayer::HandleSelfMarker() {
  // A marker started at clock 100 has its deadline at 130. Started again at 110, the old routine
  // is stopped and the new deadline is 140.
  const double kill = Clock() + kSelfMarkerLife;
  for (;;) {
    ShEntity* marker = selfMarker.Get();
    // The deadline is checked once per step, so removal can come up to about a second late.
    if (!marker || marker->destroyed() || Clock() >= kill) break;
    if (marker->svEntity)
      marker->svEntity->SvRelocate(player->GetPosition(), engine::Quaternion::Identity(), nullptr);
    co_await engine::WaitRealtime{kMarkerStep};
  }
  selfMarkerRoutine_ = 0;
  DestroySelfMarker();
}

void SvPlayer::DestroySelfMarker() {
  ShEntity* marker = selfMarker.Get();
  selfMarker.Reset();
  if (marker && !marker->destroyed()) marker->Destroy();
}

}  // namespace qw
