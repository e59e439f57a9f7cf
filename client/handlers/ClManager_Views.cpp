// The handlers of the server messages that open the inventory, shop, search
// and trade views, drive the trade buttons, show a player's crimes and
// health, put a local chat line over a speaker, run the minigames and the
// votes, and start and stop progress. Messages for a menu act only while
// that menu is open and read nothing otherwise; blobs are checked before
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

MyReader& R() { return Buffers::reader; }

// The entity's items or shop replaced by a blob; false (logged) for one
// that is no whole number of elements.
bool TakeBlob(ShEntity& e, const std::optional<std::vector<uint8_t>>& bytes, bool shop) {
  if (!bytes) return false;
  try {
    if (shop)
      e.DeserializeShop(&*bytes);
    else
      e.DeserializeMyItems(&*bytes);
  } catch (const std::exception& ex) {
    Log::Error("[CLIENT] Inventory of {0} dropped: {1}", e.ID, ex.what());
    return false;
  }
  return true;
}

void SetGesture(ShPlayer& p, bool on) {
  if (auto* a = dynamic_cast<engine::Animator*>(p.animator.Get())) a->SetBool("gesture", on);
}

MinigameArgs ReadMinigame() {
  MinigameArgs a;
  a.title = R().ReadString();
  a.targetID = R().ReadInt32();
  a.menuData = R().ReadString();
  a.optionID = R().ReadString();
  a.difficulty = R().ReadSingle();
  return a;
}

}  // namespace

void ClManager::ViewHandler() {
  ShEntity* e = EntityCollections::FindByID(R().ReadInt32());
  ShPlayer* local = myPlayer.Get();
  if (!e || !local) return;
  if (!TakeBlob(*e, R().ReadBytesAndSize(), false)) return;
  local->otherEntity = e;
  if (ui) ui->ShowInventoryMenu(InventoryView::View);
}

void ClManager::SearchingHandler() {
  ShEntity* e = EntityCollections::FindByID(R().ReadInt32());
  ShPlayer* local = myPlayer.Get();
  if (!e || !local) return;
  if (!TakeBlob(*e, R().ReadBytesAndSize(), false)) return;
  local->otherEntity = e;
  if (ui) ui->ShowInventoryMenu(InventoryView::Searching);
}

void ClManager::ShoppingHandler() {
  ShEntity* e = EntityCollections::FindByID(R().ReadInt32());
  ShPlayer* local = myPlayer.Get();
  if (!e || !local) return;
  if (!TakeBlob(*e, R().ReadBytesAndSize(), true)) return;
  local->otherEntity = e;
  if (ui) ui->ShowInventoryMenu(InventoryView::Shopping);
}

void ClManager::ShowTradeInventoryHandler() {
  ShEntity* e = EntityCollections::FindByID(R().ReadInt32());
  ShPlayer* local = myPlayer.Get();
  if (!e || !local) return;
  local->otherEntity = e;
  if (ui) ui->ShowInventoryMenu(InventoryView::Trade);
}

void ClManager::ShowSearchedInventoryHandler() {
  if (myPlayer.Get() && ui) ui->ShowInventoryMenu(InventoryView::Searched);
}

void ClManager::TradeButtons(bool waiting, bool locked) {
  ShPlayer* local = myPlayer.Get();
  if (!local || !ui || ui->CurrentMenu() != OpenMenu::Trade) return;
  ui->SetTradeButtons(waiting);
  local->lockedTrade = locked;
}

void ClManager::OtherConfirmedHandler() { TradeButtons(false, true); }
void ClManager::SelfFinalizedHandler() { TradeButtons(true, true); }
void ClManager::OtherFinalizedHandler() { TradeButtons(false, false); }

void ClManager::FinishTradeHandler() {
  const bool completed = R().ReadBoolean();
  ShPlayer* local = myPlayer.Get();
  if (!local) return;
  local->FinishTrade(completed);
  local->tradeItems.clear();
  DestroyCurrentMenu("");
}

void ClManager::UpdateShopValueHandler() {
  const int32_t item = R().ReadInt32();
  const int32_t value = R().ReadInt32();
  ShPlayer* local = myPlayer.Get();
  ShEntity* other = local ? local->otherEntity.Get() : nullptr;
  if (!other) return;
  auto it = other->myItems.find(item);
  if (it == other->myItems.end()) return;
  it->second.currentValue = value;
  if (ui) ui->RefreshInventory();
}

void ClManager::ShowCrimesHandler() {
  ShPlayer* p = EntityCollections::FindByID<ShPlayer>(R().ReadInt32());
  if (!p) return;
  const auto bytes = R().ReadBytesAndSize();
  if (!bytes || !player_records::ApplyOffenses(*p, *bytes)) return;
  if (ui) ui->ShowCrimeMenu(*p);
}

void ClManager::ShowHealthHandler() {
  ShPlayer* p = EntityCollections::FindByID<ShPlayer>(R().ReadInt32());
  if (!p) return;
  const auto bytes = R().ReadBytesAndSize();
  if (!bytes || !player_records::ApplyHealth(*p, *bytes)) return;
  if (ui) ui->ShowHealthMenu(*p);
}

void ClManager::LocalChatMessageHandler() {
  msg::cl::LocalChatMessage m;
  msg::Read(R(), m);
  auto* speaker = EntityCollections::FindByID<ShPlayer>(m.speakerID);
  if (!speaker) return;
  Log::Info("[CLIENT] {0} (local): {1}", speaker->username, m.text.str());
  if (auto* cl = dynamic_cast<ClPlayer*>(speaker->clPlayer)) cl->ClLocalChatMessage(m.text.str());
}

void ClManager::HackingMenuHandler() {
  const MinigameArgs a = ReadMinigame();
  if (ui) ui->ShowHackingMenu(a);
}

void ClManager::CrackingMenuHandler() {
  const MinigameArgs a = ReadMinigame();
  if (ui) ui->ShowCrackingMenu(a);
}

void ClManager::HackingProbeHandler() {
  if (!ui || ui->CurrentMenu() != OpenMenu::Hacking) return;
  const engine::Vector2 location{R().ReadSingle(), R().ReadSingle()};
  const float distance = R().ReadSingle();
  const bool discovered = R().ReadBoolean();
  const uint8_t probe = R().ReadByte();
  ui->HackingProbe(location, distance, discovered, probe);
}

void ClManager::HackingMarkHandler() {
  if (!ui || ui->CurrentMenu() != OpenMenu::Hacking) return;
  const engine::Vector2 location{R().ReadSingle(), R().ReadSingle()};
  const auto revealed = R().ReadBytesAndSize();
  if (revealed) ui->HackingMark(location, *revealed);
}

void ClManager::CrackingAttemptHandler() {
  if (!ui || ui->CurrentMenu() != OpenMenu::Cracking) return;
  const float solution = R().ReadSingle();
  const float accuracy = R().ReadSingle();
  ui->CrackingAttempt(solution, accuracy);
}

void ClManager::MinigameOverHandler() {
  if (!ui) return;
  const OpenMenu open = ui->CurrentMenu();
  if (open == OpenMenu::Hacking || open == OpenMenu::Cracking) ui->MinigameOver(R().ReadBoolean());
}

void ClManager::StartVoteHandler() {
  const int32_t vote = R().ReadInt32();
  const int32_t id = R().ReadInt32();
  ShManager* sh = Shared();
  if (!sh || vote < 0 || vote >= static_cast<int32_t>(sh->votes.size())) {
    Log::Error("[CLIENT] No vote {0}", vote);
    return;
  }
  if (ui) ui->ShowVotePanel(vote, id);
}

void ClManager::VoteUpdateHandler() {
  if (!ui || !ui->HasVotePanel()) return;
  const int32_t yes = R().ReadInt32();
  const int32_t no = R().ReadInt32();
  ui->UpdateVote(yes, no);
}

void ClManager::StartProgressHandler() {
  ShPlayer* p = EntityCollections::FindByID<ShPlayer>(R().ReadInt32());
  if (!p) return;
  const float duration = R().ReadSingle();
  if (p == myPlayer.Get() && ui) ui->StartProgress(duration);
  SetGesture(*p, true);
}

void ClManager::StopProgressHandler() {
  ShPlayer* p = EntityCollections::FindByID<ShPlayer>(R().ReadInt32());
  if (!p) return;
  if (p == myPlayer.Get() && ui) ui->DestroyProgressBar();
  SetGesture(*p, false);
}

}  // namespace qw
