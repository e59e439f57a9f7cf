// The handlers of the server messages that open the inventory, shop, search
// and trade views, drive the trade buttons, show a player's crimes and
// health, put a local chat line over a speaker, run the minigames and the
// votes, and start and stop progress. Messages for a menu act only while
// that menu is open and are dropped otherwise; blobs are checked before
// anything changes.
#include "client/ClManager.h"
#include "client/ClPlayer.h"
#include "client/handlers/PlayerRecords.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShEntity.h"
#include "entities/core/ShPlayer.h"
#include "world/ShManager.h"

namespace qw {

using engine::Log;

namespace {

// The entity's items or shop replaced by a blob; false (logged) for one
// that is no whole number of elements.
bool TakeBlob(ShEntity& e, const std::vector<uint8_t>& bytes, bool shop) {
  // An exception from either deserializer is turned into a false result here, so the view handlers
  // can return before they set otherEntity or open a menu.
  try {
    if (shop)
      e.DeserializeShop(&bytes);
    else
      e.DeserializeMyItems(&bytes);
  } catch (const std::exception& ex) {
    Log::Error("[CLIENT] Inventory of {0} dropped: {1}", e.ID, ex.what());
    return false;
  }
  return true;
}

// Both progress handlers go through here, one with true and the other with false. A player whose
// animator is missing or of another class is passed over.
void SetGesture(ShPlayer& p, bool on) {
  if (auto* a = dynamic_cast<engine::Animator*>(p.animator.Get())) a->SetBool("gesture", on);
}

// One template serves both the hacking and the cracking message, which only need to share these
// field names. The text fields are turned into strings here, and the message's menuID ends up in
// menuData.
template <class M>
MinigameArgs Minigame(const M& m) {
  MinigameArgs a;
  a.title = m.title.str();
  a.targetID = m.targetID;
  a.menuData = m.menuID.str();
  a.optionID = m.optionID.str();
  a.difficulty = m.difficulty;
  return a;
}

}  // namespace

void ClManager::ViewHandler(const msg::cl::View& m) {
  ShEntity* e = EntityCollections::FindByID(m.entityID);
  ShPlayer* local = myPlayer.Get();
  // The inventory has to pass valid() before vector() is read from it below.
  if (!e || !local || !m.inventory.valid()) return;
  if (!TakeBlob(*e, m.inventory.vector(), false)) return;
  // Set only once the blob has been taken, and before the menu is shown, so a dropped blob leaves
  // the earlier otherEntity in place. UpdateShopValueHandler later finds its entity through this
  // field.
  local->otherEntity = e;
  if (ui) ui->ShowInventoryMenu(InventoryView::View);
}

void ClManager::SearchingHandler(const msg::cl::Searching& m) {
  ShEntity* e = EntityCollections::FindByID(m.playerID);
  ShPlayer* local = myPlayer.Get();
  if (!e || !local || !m.inventory.valid()) return;
  if (!TakeBlob(*e, m.inventory.vector(), false)) return;
  local->otherEntity = e;
  if (ui) ui->ShowInventoryMenu(InventoryView::Searching);
}

void ClManager::ShoppingHandler(const msg::cl::Shopping& m) {
  ShEntity* e = EntityCollections::FindByID(m.entityID);
  ShPlayer* local = myPlayer.Get();
  if (!e || !local) return;
  if (!TakeBlob(*e, m.shop.array, true)) return;
  local->otherEntity = e;
  if (ui) ui->ShowInventoryMenu(InventoryView::Shopping);
}

// This message brings no item blob: only the partner is recorded, and the menu opens on the items
// that entity already holds here.
void ClManager::ShowTradeInventoryHandler(const msg::cl::ShowTradeInventory& m) {
  ShEntity* e = EntityCollections::FindByID(m.partnerID);
  ShPlayer* local = myPlayer.Get();
  if (!e || !local) return;
  local->otherEntity = e;
  if (ui) ui->ShowInventoryMenu(InventoryView::Trade);
}

void ClManager::ShowSearchedInventoryHandler(const msg::cl::ShowSearchedInventory&) {
  // Unlike the other inventory views, this one leaves otherEntity as it was.
  if (myPlayer.Get() && ui) ui->ShowInventoryMenu(InventoryView::Searched);
}

// The three trade messages below differ only in these two flags: OtherConfirmed passes false and
// true, SelfFinalized true and true, OtherFinalized false and false. The menu test comes first, so
// lockedTrade also stays unchanged when the trade menu is not open.
void ClManager::TradeButtons(bool waiting, bool locked) {
  ShPlayer* local = myPlayer.Get();
  if (!local || !ui || ui->CurrentMenu() != OpenMenu::Trade) return;
  ui->SetTradeButtons(waiting);
  local->lockedTrade = locked;
}

void ClManager::OtherConfirmedHandler(const msg::cl::OtherConfirmed&) { TradeButtons(false, true); }
void ClManager::SelfFinalizedHandler(const msg::cl::SelfFinalized&) { TradeButtons(true, true); }
void ClManager::OtherFinalizedHandler(const msg::cl::OtherFinalized&) {
  TradeButtons(false, false);
}

void ClManager::FinishTradeHandler(const msg::cl::FinishTrade& m) {
  ShPlayer* local = myPlayer.Get();
  if (!local) return;
  // FinishTrade runs while tradeItems is still filled; clearing the list first would leave it
  // nothing to work with.
  local->FinishTrade(m.isGood);
  local->tradeItems.clear();
  DestroyCurrentMenu("");
}

void ClManager::UpdateShopValueHandler(const msg::cl::UpdateShopValue& m) {
  ShPlayer* local = myPlayer.Get();
  // The message names an item but no entity, so the value goes to whichever entity otherEntity
  // currently points at.
  ShEntity* other = local ? local->otherEntity.Get() : nullptr;
  if (!other) return;
  // Looked up with find, so an index the entity does not hold is ignored instead of adding an
  // entry.
  auto it = other->myItems.find(m.itemIndex);
  if (it == other->myItems.end()) return;
  it->second.currentValue = m.value;
  if (ui) ui->RefreshInventory();
}

void ClManager::ShowCrimesHandler(const msg::cl::ShowCrimes& m) {
  ShPlayer* p = EntityCollections::FindByID<ShPlayer>(m.playerID);
  // The order of the tests matters: span() is reached only for a valid array, and the menu opens
  // only if the whole blob was applied. A refused blob therefore never shows a half-filled list.
  if (!p || !m.offenses.valid() || !player_records::ApplyOffenses(*p, m.offenses.span())) return;
  if (ui) ui->ShowCrimeMenu(*p);
}

void ClManager::ShowHealthHandler(const msg::cl::ShowHealth& m) {
  ShPlayer* p = EntityCollections::FindByID<ShPlayer>(m.playerID);
  if (!p || !m.health.valid() || !player_records::ApplyHealth(*p, m.health.span())) return;
  if (ui) ui->ShowHealthMenu(*p);
}

void ClManager::LocalChatMessageHandler(const msg::cl::LocalChatMessage& m) {
  auto* speaker = EntityCollections::FindByID<ShPlayer>(m.speakerID);
  if (!speaker) return;
  // The line is logged even when the speaker has no ClPlayer to show it.
  Log::Info("[CLIENT] {0} (local): {1}", speaker->username, m.text.str());
  if (auto* cl = dynamic_cast<ClPlayer*>(speaker->clPlayer)) cl->ClLocalChatMessage(m.text.str());
}

void ClManager::HackingMenuHandler(const msg::cl::HackingMenu& m) {
  if (ui) ui->ShowHackingMenu(Minigame(m));
}

void ClManager::CrackingMenuHandler(const msg::cl::CrackingMenu& m) {
  if (ui) ui->ShowCrackingMenu(Minigame(m));
}

void ClManager::HackingProbeHandler(const msg::cl::HackingProbe& m) {
  if (!ui || ui->CurrentMenu() != OpenMenu::Hacking) return;
  ui->HackingProbe(m.location, m.distance, m.discovered, m.probeID);
}

void ClManager::HackingMarkHandler(const msg::cl::HackingMark& m) {
  if (!ui || ui->CurrentMenu() != OpenMenu::Hacking) return;
  if (m.probeIDs.valid()) ui->HackingMark(m.location, m.probeIDs.vector());
}

void ClManager::CrackingAttemptHandler(const msg::cl::CrackingAttempt& m) {
  if (!ui || ui->CurrentMenu() != OpenMenu::Cracking) return;
  ui->CrackingAttempt(m.attempt, m.accuracy);
}

void ClManager::MinigameOverHandler(const msg::cl::MinigameOver& m, MyReader& r) {
  if (!ui) return;
  // One message ends either minigame, so both menus are accepted here.
  const OpenMenu open = ui->CurrentMenu();
  if (open != OpenMenu::Hacking && open != OpenMenu::Cracking) return;
  // The bug points that follow a lost hacking game: only whole points are
  // read, so a short tail is left alone instead of read past.
  std::vector<engine::Vector2> bugs;
  // This has to match the bytes that reading one BugLocation takes, since the loop uses it to
  // decide whether another point fits.
  constexpr size_t pointSize = 2 * sizeof(float);
  // With 20 bytes left, two points of 8 bytes are read and the last 4 stay unread. After a won
  // game the loop does not run, so the list passed on is empty.
  while (!m.successful && r.Remaining() >= pointSize) {
    msg::cl::BugLocation bug;
    msg::Read(r, bug);
    bugs.push_back(bug.location);
  }
  ui->MinigameOver(m.successful, bugs);
}

void ClManager::StartVoteHandler(const msg::cl::StartVote& m) {
  ShManager* sh = Shared();
  // With three votes the indices 0 to 2 pass; with an empty list none does. The size is cast to a
  // signed type so that both bounds are compared as signed numbers.
  if (!sh || m.voteIndex < 0 || m.voteIndex >= static_cast<int32_t>(sh->votes.size())) {
    Log::Error("[CLIENT] No vote {0}", m.voteIndex);
    return;
  }
  if (ui) ui->ShowVotePanel(m.voteIndex, m.ID);
}

void ClManager::VoteUpdateHandler(const msg::cl::VoteUpdate& m) {
  if (!ui || !ui->HasVotePanel()) return;
  ui->UpdateVote(m.yes, m.no);
}

void ClManager::StartProgressHandler(const msg::cl::StartProgress& m) {
  ShPlayer* p = EntityCollections::FindByID<ShPlayer>(m.playerID);
  if (!p) return;
  // The progress bar belongs to the local player alone, while the gesture is set on whichever
  // player the message names.
  if (p == myPlayer.Get() && ui) ui->StartProgress(m.duration);
  SetGesture(*p, true);
}

void ClManager::StopProgressHandler(const msg::cl::StopProgress& m) {
  ShPlayer* p = EntityCollections::FindByID<ShPlayer>(m.playerID);
  if (!p) return;
  // The same split as at the start: the bar goes only if the local player stopped, but the gesture
  // is cleared for any player named.
  if (p == myPlayer.Get() && ui) ui->DestroyProgressBar();
  SetGesture(*p, false);
}

}  // namespace qw
