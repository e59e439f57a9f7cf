// What a player offers to the local player: the actions of its action
// menu and their tests.
#include "client/ClManager.h"
#include "client/ClPlayer.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"

namespace qw {

// ---- actions ----------------------------------------------------------------------

void ClPlayer::RefreshActions() {
  ClMovable::RefreshActions();
  auto add = [this](bool (ClPlayer::*test)() const, SvPacket packet) {
    actions->emplace_back(
        ButtonIndex::Player, [this, test] { return (this->*test)(); },
        [this, packet] { SendEntityRequest(packet); });
  };
  add(&ClPlayer::FollowerTest, SvPacket::Follower);
  add(&ClPlayer::InviteTest, SvPacket::Invite);
  add(&ClPlayer::KickOutTest, SvPacket::KickOut);
  add(&ClPlayer::GetJobTest, SvPacket::GetJob);
  add(&ClPlayer::QuitJobTest, SvPacket::QuitJob);
  add(&ClPlayer::TradeTest, SvPacket::TradeRequest);
  add(&ClPlayer::HandsUpTest, SvPacket::HandsUp);
  add(&ClPlayer::SearchTest, SvPacket::Search);
  add(&ClPlayer::FreeTest, SvPacket::Free);
  add(&ClPlayer::LawEnforcementTest, SvPacket::ShowCrimes);
  add(&ClPlayer::ShowHealthTest, SvPacket::ShowHealth);
  add(&ClPlayer::DisembarkTest, SvPacket::Disembark);
  add(&ClPlayer::JailCriminalTest, SvPacket::JailCriminal);
  add(&ClPlayer::LawEnforcementTest, SvPacket::DrugTest);
}

bool ClPlayer::FollowerTest() const { return player && player->CanFollow(); }

bool ClPlayer::InviteTest() const {
  const ShPlayer* local = LocalPlayer();
  if (!player || !local || !player->isHuman || !player->IsUp() || !local->IsMobile() ||
      local->InOwnApartment())
    return false;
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

bool ClPlayer::GetJobTest() const {
  const ClPlayer* local = LocalClPlayer();
  return player && local && player->boss && !player->IsDead() && jobIndex != local->jobIndex;
}

bool ClPlayer::QuitJobTest() const {
  const ClPlayer* local = LocalClPlayer();
  return player && local && player->boss && !player->IsDead() && jobIndex == local->jobIndex;
}

bool ClPlayer::TradeTest() const { return InventoryTest() && !entity->Shop(); }

bool ClPlayer::HandsUpTest() const {
  const ShPlayer* local = LocalPlayer();
  return player && local && player->IsMobile() && !player->IsSearchable() && local->IsMobile();
}

bool ClPlayer::SearchTest() const { return InventoryTest() && player->IsSearchable(); }

bool ClPlayer::FreeTest() const { return player && !player->IsDead() && player->IsRestrained(); }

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

bool ClPlayer::JailCriminalTest() const { return LawEnforcementTest() && player->IsRestrained(); }

bool ClPlayer::ShopTest() const { return player && !player->IsDead() && ClMovable::ShopTest(); }

}  // namespace qw
