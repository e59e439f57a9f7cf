// SvPlayer: trade between two players, or with a computer-controlled
// character met at random. A trade is open while each side has the other
// open; each side's offer waits on its own table (tradeItems) until both
// tables change hands at once, or go back to their owners.
#include <algorithm>
#include <cstdint>

#include "engine/core/GameObject.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShItem.h"
#include "entities/core/ShPlayer.h"
#include "foundation/DeltaInv.h"
#include "foundation/messages/ToClientInventory.h"
#include "server/player/SvPlayer.h"
#include "world/SceneManager.h"
#include "world/TemplateClasses.h"

namespace qw {

namespace {

constexpr const char* kOffersChanged = "Trade changed - confirm again";

bool Roaming(const SvPlayer& s) {
  // Both conditions are needed: a randomly spawned character in another state, such as the Null
  // state during a trade, counts as busy.
  const int state = s.CurrentState();
  return s.randomSpawn && (state == static_cast<int>(StateIndex::Wander) ||
                           state == static_cast<int>(StateIndex::Waypoint));
}

}  // namespace

ShPlayer* SvPlayer::TradePartner() const {
  ShEntity* open = player ? player->otherEntity.Get() : nullptr;
  ShPlayer* other = open ? open->Player() : nullptr;
  // The link must hold both ways. If the other side has closed, or has someone else open, there is
  // no partner and the trade requests below do nothing.
  return other && other != player && other->otherEntity.Get() == player ? other : nullptr;
}

bool SvPlayer::IsBusy() const { return !Roaming(*this); }

void SvPlayer::SvTradeRequest(std::int32_t otherID) {
  ShPlayer* other = EntityCollections::FindByID<ShPlayer>(otherID);
  // A trade with oneself would hand the one table over twice.
  if (player->InventoryLocked() || !other || other == player ||
      !other->gameObject()->activeInHierarchy() || ShPlayer::IsDown(other->stance) ||
      other->otherEntity.Get() || other->Shop()) {
    SendGameMessage("Player is occupied");
    return;
  }
  SvPlayer* otherSv = SvPlayer::Of(other);
  if (!otherSv) return;
  // Remembers whom this player asked. Between humans the trade opens on the second request: A asks
  // B and B is told; when B then asks A, A's field already names B and both windows open.
  tradePlayer = other;
  if (other->isHuman) {
    if (otherSv->tradePlayer.Get() != player) {
      otherSv->SendGameMessage(player->username + " wants to trade");
      return;
    }
    SetTradePartner(other);
    return;
  }
  // A computer-controlled character is asked once and needs no answer, but it must be roaming.
  if (!Roaming(*otherSv)) return;
  const BuyerType* buyer = otherSv->buyerType;
  if (!buyer) return;
  SendGameMessage(buyer->buyMessage);
  // A buyer without a type of goods still says its line, and no trade is opened.
  if (buyer->type.empty()) return;
  SetTradePartner(other);
  // Stops its roaming for the trade, which also makes it busy for others. SvFinalizeTrade resets
  // its AI when the deal is done.
  otherSv->SetState(static_cast<int>(StateIndex::Null));
}

void SvPlayer::SetTradePartner(ShPlayer* otherPlayer) {
  SvPlayer* otherSv = SvPlayer::Of(otherPlayer);
  if (!otherSv || otherPlayer == player) return;
  // Both pending requests are used up here, so an old one cannot open another trade by itself
  // later.
  tradePlayer.Reset();
  otherSv->tradePlayer.Reset();
  // Both links are set before any message goes out, since TradePartner requires the pair.
  player->otherEntity = otherPlayer;
  otherPlayer->otherEntity = player;
  SetOpenMode(InventoryMode::Trade);
  otherSv->SetOpenMode(InventoryMode::Trade);
  Send(SvSendType::Self, Channel::Reliable, msg::cl::ShowTradeInventory{otherPlayer->ID});
  otherSv->Send(SvSendType::Self, Channel::Reliable, msg::cl::ShowTradeInventory{player->ID});
}

void SvPlayer::SvTransferTrade(std::uint8_t deltaType, std::int32_t itemIndex,
                               std::int32_t amount) {
  // The type comes with the request, so just the two moves between inventory and own table are let
  // through.
  if (deltaType != DeltaInv::MeToTrade && deltaType != DeltaInv::TradeToMe) return;
  ShPlayer* partner = TradePartner();
  // A player who has locked or confirmed may no longer alter the own table.
  if (!partner || player->lockedTrade || tradeConfirmed) return;
  // Noted so the count can be compared afterwards. A transfer that moved nothing does not cancel a
  // confirmation.
  const std::int32_t offered = player->TradeItemCount(itemIndex);
  player->TransferItem(deltaType, itemIndex, amount, true);
  SvPlayer* partnerSv = SvPlayer::Of(partner);
  // A computer-controlled partner adjusts its money at once, before the confirmations are looked
  // at.
  if (partnerSv && !partner->isHuman) partnerSv->RepriceOffer(*player);
  if (partnerSv && player->TradeItemCount(itemIndex) != offered) OffersChanged(*partnerSv);
}

void SvPlayer::OffersChanged(SvPlayer& partnerSv) {
  // A confirmation holds for the tables it saw: the partner confirms again.
  if (!tradeConfirmed && !partnerSv.tradeConfirmed) return;
  // Both are withdrawn together, so finishing takes two new confirmations.
  tradeConfirmed = partnerSv.tradeConfirmed = false;
  SendGameMessage(kOffersChanged);
  partnerSv.SendGameMessage(kOffersChanged);
}

void SvPlayer::RepriceOffer(ShPlayer& seller) {
  if (!buyerType || buyerType->type.empty()) return;
  SceneManager* scene = SceneManager::Current();
  const TemplateClasses& classes = TemplateClasses::Instance();
  // The full worth of the seller's table is worked out anew each time, in 64 bits. Goods of
  // another type than the buyer wants count for nothing but stay on the table.
  std::int64_t sum = 0;
  for (const auto& [index, entry] : seller.tradeItems) {
    const ShItem* item = scene ? scene->GetEntity<ShItem>(index) : nullptr;
    if (!item || !classes.ComponentIsA(*item, buyerType->type)) continue;
    sum += static_cast<std::int64_t>(entry.count) * player->GetTotalItemValue(item);
  }
  // The difference to the money already offered, limited by what the buyer has left. With goods
  // worth 300, 100 on the table and 150 in hand, 150 is added. If the worth falls to 50 with 100
  // on the table, the result is -50 and that much is taken back.
  const std::int64_t change =
      std::min<std::int64_t>(sum - player->TradeMoneyCount(), player->MyMoneyCount());
  if (change > 0)
    player->TransferMoney(DeltaInv::MeToTrade, static_cast<std::int32_t>(change), true);
  else if (change < 0)
    player->TransferMoney(DeltaInv::TradeToMe, static_cast<std::int32_t>(-change), true);
}

void SvPlayer::SvFinalizeTrade() {
  ShPlayer* partner = TradePartner();
  if (!partner || player->lockedTrade || partner->lockedTrade) return;
  // Between humans this locks one's own table and tells both sides; the exchange itself waits for
  // SvConfirmTrade. With a computer-controlled partner the trade is completed at once.
  if (partner->isHuman) {
    player->lockedTrade = true;
    Send(SvSendType::Self, Channel::Reliable, msg::cl::SelfFinalized{});
    if (SvPlayer* partnerSv = SvPlayer::Of(partner))
      partnerSv->Send(SvSendType::Self, Channel::Reliable, msg::cl::OtherFinalized{});
    return;
  }
  FinishTradeComplete(true, partner);
  if (partner->svPlayer) partner->svPlayer->ResetAI();
}

void SvPlayer::SvConfirmTrade() {
  ShPlayer* partner = TradePartner();
  SvPlayer* partnerSv = SvPlayer::Of(partner);
  if (!partnerSv) return;
  // The second confirmation carries out the exchange. The first is just recorded and shown to the
  // partner.
  if (partnerSv->tradeConfirmed) {
    FinishTradeComplete(true, partner);
    return;
  }
  tradeConfirmed = true;
  partnerSv->Send(SvSendType::Self, Channel::Reliable, msg::cl::OtherConfirmed{});
}

void SvPlayer::FinishTradeComplete(bool isGood, ShPlayer* otherPlayer) {
  SvPlayer* otherSv = SvPlayer::Of(otherPlayer);
  // The two receive before either table is emptied, and never twice.
  if (!otherSv || otherPlayer == player) return;
  // A trade either side cannot receive whole is called off: both tables go back.
  if (isGood &&
      (!player->CanTake(otherPlayer->tradeItems) || !otherPlayer->CanTake(player->tradeItems)))
    isGood = false;
  // Both sides settle before FinishTradeServer clears either table, because each one's goods lie
  // on the table of the other. Swapping these steps would lose an offer.
  player->FinishTrade(isGood);
  otherPlayer->FinishTrade(isGood);
  FinishTradeServer(isGood);
  otherSv->FinishTradeServer(isGood);
}

void SvPlayer::FinishTradeServer(bool isGood) {
  Send(SvSendType::Self, Channel::Reliable, msg::cl::FinishTrade{isGood});
  // Reset so that this confirmation does not count in the next trade.
  tradeConfirmed = false;
  // With the link gone, TradePartner gives null and late trade requests have no effect.
  player->otherEntity.Reset();
  SetOpenMode(InventoryMode::None);
  player->tradeItems.clear();
}

}  // namespace qw
