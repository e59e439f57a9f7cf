// What a player offers to the local player: the actions of its action
// menu and their tests.
#include "client/ClManager.h"
#include "client/ClPlayer.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"
#include "foundation/messages/ToServerCrime.h"
#include "foundation/messages/ToServerInventory.h"
#include "foundation/messages/ToServerJobs.h"
#include "foundation/messages/ToServerMovement.h"
#include "foundation/messages/ToServerNpc.h"
#include "foundation/messages/ToServerProperty.h"

namespace qw {

// ---- actions ----------------------------------------------------------------------

void ClPlayer::RefreshActions() {
  ClMovable::RefreshActions();
  // The message argument only tells the compiler which M to send; its contents are never read. The
  // test is kept as a member pointer and runs whenever the action is asked, so an entry follows
  // the state of both players without a new call here.
  auto add = [this]<class M>(bool (ClPlayer::*test)() const, M) {
    actions->emplace_back(
        ButtonIndex::Player, [this, test] { return (this->*test)(); },
        [this] { SendEntityRequest<M>(); });
  };
  add(&ClPlayer::FollowerTest, msg::sv::Follower{});
  add(&ClPlayer::InviteTest, msg::sv::Invite{});
  add(&ClPlayer::KickOutTest, msg::sv::KickOut{});
  add(&ClPlayer::GetJobTest, msg::sv::GetJob{});
  add(&ClPlayer::QuitJobTest, msg::sv::QuitJob{});
  add(&ClPlayer::TradeTest, msg::sv::TradeRequest{});
  add(&ClPlayer::HandsUpTest, msg::sv::HandsUp{});
  add(&ClPlayer::SearchTest, msg::sv::Search{});
  add(&ClPlayer::FreeTest, msg::sv::Free{});
  add(&ClPlayer::LawEnforcementTest, msg::sv::ShowCrimes{});
  add(&ClPlayer::ShowHealthTest, msg::sv::ShowHealth{});
  add(&ClPlayer::DisembarkTest, msg::sv::Disembark{});
  add(&ClPlayer::JailCriminalTest, msg::sv::JailCriminal{});
  add(&ClPlayer::LawEnforcementTest, msg::sv::DrugTest{});
}

bool ClPlayer::FollowerTest() const { return player && player->CanFollow(); }

// Needs one apartment of the local player close to the target, while the local player stands
// outside their own. KickOutTest asks for the reverse, so the two never pass together.
bool ClPlayer::InviteTest() const {
  const ShPlayer* local = LocalPlayer();
  if (!player || !local || !player->isHuman || !player->IsUp() || !local->IsMobile() ||
      local->InOwnApartment())
    return false;
  // Both sides are squared, which spares a square root, and a target exactly at the limit still
  // passes. Null keys are skipped.
  for (const auto& [apartment, copy] : local->ownedApartments)
    if (apartment && (apartment->GetPosition() - player->GetPosition()).SqrMagnitude() <=
                         Util::inviteDistanceSqr)
      return true;
  return false;
}

bool ClPlayer::KickOutTest() const {
  const ShPlayer* local = LocalPlayer();
  return player && local && player->isHuman && player->IsUp() && !player->IsOutside() &&
         local->IsMobile() && local->InOwnApartment();
}

// Same conditions as QuitJobTest except for the last one, so a living boss offers exactly one of
// the two. With a boss of job 3, a local player of job 3 may quit and one of job 5 may join.
bool ClPlayer::GetJobTest() const {
  const ClPlayer* local = LocalClPlayer();
  return player && local && player->boss && !player->IsDead() && jobIndex != local->jobIndex;
}

bool ClPlayer::QuitJobTest() const {
  const ClPlayer* local = LocalClPlayer();
  return player && local && player->boss && !player->IsDead() && jobIndex == local->jobIndex;
}

bool ClPlayer::TradeTest() const { return InventoryTest() && !entity->Shop(); }

// Stops being offered once the target is searchable, which is when SearchTest can begin to pass.
bool ClPlayer::HandsUpTest() const {
  const ShPlayer* local = LocalPlayer();
  return player && local && player->IsMobile() && !player->IsSearchable() && local->IsMobile();
}

bool ClPlayer::SearchTest() const { return InventoryTest() && player->IsSearchable(); }

bool ClPlayer::FreeTest() const { return player && !player->IsDead() && player->IsRestrained(); }

// The group is that of the local player's job; the target only has to be alive.
bool ClPlayer::LawEnforcementTest() const {
  const ClPlayer* local = LocalClPlayer();
  const ClManager* m = Manager();
  return player && m && local && !player->IsDead() &&
         m->JobGroup(local->jobIndex) == static_cast<int>(GroupIndex::LawEnforcement);
}

bool ClPlayer::ShowHealthTest() const { return player && !player->IsDead(); }

bool ClPlayer::DisembarkTest() const {
  const ShPlayer* local = LocalPlayer();
  return player && local && !local->IsRestrained() && player->IsMounted() && player->IsRestrained();
}

// LawEnforcementTest comes first because it also rules out a null player.
bool ClPlayer::JailCriminalTest() const { return LawEnforcementTest() && player->IsRestrained(); }

bool ClPlayer::ShopTest() const { return player && !player->IsDead() && ClMovable::ShopTest(); }

}  // namespace qw
