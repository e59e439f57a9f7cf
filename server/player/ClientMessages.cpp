// The table of client messages, row N for message N (a test pins it
// against the ids). Handlers read through the message definitions.
#include "server/player/ClientMessages.h"

#include <cmath>

#include "entities/core/ShPlayer.h"
#include "foundation/Buffers.h"
#include "foundation/GameEvents.h"
#include "foundation/messages/ToServer.h"
#include "foundation/messages/ToServerCrime.h"
#include "foundation/messages/ToServerPlayer.h"
#include "foundation/messages/ToServerProperty.h"
#include "server/player/SvPlayer.h"

namespace qw {

namespace {

using Needs = MessageNeeds;
constexpr std::optional<PermEnum> kNone = std::nullopt;
// Answered by the server loop before the connection has a player.
constexpr void (*kHandshake)(SvPlayer&) = nullptr;
// The operation comes with a later part; the message is logged as unhandled.
constexpr void (*kLater)(SvPlayer&) = nullptr;

template <class M>
M Read() {
  M m;
  msg::Read(Buffers::reader, m);
  return m;
}

void CrackStart(SvPlayer& s) {
  const auto m = Read<msg::sv::CrackStart>();
  GameEvents::Raise(GameSourceEvent::PlayerCrackStart, s.player, m.entityID);
}

void UpdateRotation(SvPlayer& s) {
  const auto m = Read<msg::sv::UpdateRotation>();
  const engine::Quaternion q = m.rotation;
  const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  // A rotation that is no rotation never reaches the body.
  if (!std::isfinite(n) || n < 1e-6f) return;
  s.player->SetRotation(q.Normalized());
}

void GlobalMessage(SvPlayer& s) {
  s.SvGlobalChatMessage(Read<msg::sv::GlobalMessage>().message.str());
}

void LocalMessage(SvPlayer& s) {
  s.SvLocalChatMessage(Read<msg::sv::LocalMessage>().message.str());
}

void RequestServerInfo(SvPlayer& s) {
  Read<msg::sv::RequestServerInfo>();
  s.SendServerInfo();
}

void Initialized(SvPlayer& s) {
  Read<msg::sv::Initialized>();
  s.Initialized();
}

void OptionAction(SvPlayer& s) {
  const auto m = Read<msg::sv::OptionAction>();
  s.SvOptionAction(m.targetID, m.menuID.str(), m.optionID.str(), m.actionID.str());
}

void TextPanelButton(SvPlayer& s) {
  const auto m = Read<msg::sv::TextPanelButton>();
  s.SvTextPanelButton(m.menuID.str(), m.optionID.str());
}

void SubmitInput(SvPlayer& s) {
  const auto m = Read<msg::sv::SubmitInput>();
  s.SvSubmitInput(m.targetID, m.menuID.str(), m.input.str());
}

void MenuClosed(SvPlayer& s) {
  const auto m = Read<msg::sv::MenuClosed>();
  s.SvMenuClosed(m.menuID.str(), m.manualClose);
}

// Crime, timed actions and named actions.

void ShowCrimes(SvPlayer& s) { s.SvShowCrimes(Read<msg::sv::ShowCrimes>().playerID); }

void Free(SvPlayer& s) { s.SvFree(Read<msg::sv::Free>().restrainedID); }

void JailCriminal(SvPlayer& s) { s.SvJailCriminal(Read<msg::sv::JailCriminal>().criminalID); }

void DrugTest(SvPlayer& s) { s.SvDrugTest(Read<msg::sv::DrugTest>().testeeID); }

void HandsUp(SvPlayer& s) { s.SvHandsUp(Read<msg::sv::HandsUp>().victimID); }

void StartProgressAction(SvPlayer& s) {
  const auto m = Read<msg::sv::ProgressAction>();
  s.SvProgressAction(m.entityID, m.progressIndex);
}

void ProcessAction(SvPlayer& s) {
  const auto m = Read<msg::sv::ProcessAction>();
  s.SvProcessAction(m.entityID, m.processIndex);
}

void TriggerEvent(SvPlayer& s) {
  const auto m = Read<msg::sv::TriggerEvent>();
  s.SvTriggerEvent(m.eventName.str(), m.jsonString.str());
}

void EntityAction(SvPlayer& s) {
  const auto m = Read<msg::sv::EntityAction>();
  s.SvEntityAction(m.targetID, m.eventName.str());
}

void SelfAction(SvPlayer& s) { s.SvSelfAction(Read<msg::sv::SelfAction>().eventName.str()); }

}  // namespace

// id, the state it needs, the permission, the handler.
const std::array<ClientMessageRow, kClientMessageCount> kClientMessages{{
    {SvPacket::Ready, Needs::Initial, kNone, kHandshake},
    {SvPacket::Cache, Needs::Ready, kNone, kHandshake},
    {SvPacket::ResetPacketCounter, Needs::ReceivedCache, kNone, kHandshake},
    {SvPacket::Register, Needs::LoadedMap, kNone, kHandshake},
    {SvPacket::Login, Needs::LoadedMap, kNone, kHandshake},
    {SvPacket::Loaded, Needs::ReceivedCache, kNone, kHandshake},
    {SvPacket::TransferView, Needs::Player, kNone, kLater},
    {SvPacket::TransferSearch, Needs::Player, kNone, kLater},
    {SvPacket::TransferShop, Needs::Player, kNone, kLater},
    {SvPacket::TransferTrade, Needs::Player, kNone, kLater},
    {SvPacket::View, Needs::Player, kNone, kLater},
    {SvPacket::Drop, Needs::Player, kNone, kLater},
    {SvPacket::TradeRequest, Needs::Player, kNone, kLater},
    {SvPacket::FinalizeTrade, Needs::Player, kNone, kLater},
    {SvPacket::ConfirmTrade, Needs::Player, kNone, kLater},
    {SvPacket::GetItemValue, Needs::Player, kNone, kLater},
    {SvPacket::StopInventory, Needs::Player, kNone, kLater},
    {SvPacket::CrackStart, Needs::Player, kNone, &CrackStart},
    {SvPacket::MinigameStop, Needs::Player, kNone, kLater},
    {SvPacket::HackingProbe, Needs::Player, kNone, kLater},
    {SvPacket::HackingMark, Needs::Player, kNone, kLater},
    {SvPacket::CrackAttempt, Needs::Player, kNone, kLater},
    {SvPacket::Reload, Needs::Player, kNone, kLater},
    {SvPacket::Underbarrel, Needs::Player, kNone, kLater},
    {SvPacket::Mount, Needs::Player, kNone, kLater},
    {SvPacket::GetEntityValue, Needs::Player, kNone, kLater},
    {SvPacket::BuyTransport, Needs::Player, kNone, kLater},
    {SvPacket::BuyApartment, Needs::Player, kNone, kLater},
    {SvPacket::SellApartment, Needs::Player, kNone, kLater},
    {SvPacket::ShowCrimes, Needs::Player, kNone, &ShowCrimes},
    {SvPacket::ShowHealth, Needs::Player, kNone, kLater},
    {SvPacket::Search, Needs::Player, kNone, kLater},
    {SvPacket::Shop, Needs::Player, kNone, kLater},
    {SvPacket::GetJob, Needs::Player, kNone, kLater},
    {SvPacket::QuitJob, Needs::Player, kNone, kLater},
    {SvPacket::BuyFurniture, Needs::Player, kNone, kLater},
    {SvPacket::Dismount, Needs::Player, kNone, kLater},
    {SvPacket::Free, Needs::Player, kNone, &Free},
    {SvPacket::TriggerEvent, Needs::Player, kNone, &TriggerEvent},
    {SvPacket::EntityAction, Needs::Player, kNone, &EntityAction},
    {SvPacket::SelfAction, Needs::Player, kNone, &SelfAction},
    {SvPacket::UpdateInput, Needs::Player, kNone, kLater},
    {SvPacket::UpdatePlayer, Needs::Player, kNone, kLater},
    {SvPacket::UpdatePlayerWater, Needs::Player, kNone, kLater},
    {SvPacket::UpdatePlayerOffset, Needs::Player, kNone, kLater},
    {SvPacket::UpdatePhysical, Needs::Player, kNone, kLater},
    {SvPacket::UpdatePhysicalWater, Needs::Player, kNone, kLater},
    {SvPacket::UpdatePhysicalOffset, Needs::Player, kNone, kLater},
    {SvPacket::UpdateRotation, Needs::Player, kNone, &UpdateRotation},
    {SvPacket::Jump, Needs::Player, kNone, kLater},
    {SvPacket::Embark, Needs::Player, kNone, kLater},
    {SvPacket::Disembark, Needs::Player, kNone, kLater},
    {SvPacket::JailCriminal, Needs::Player, kNone, &JailCriminal},
    {SvPacket::GlobalMessage, Needs::Player, kNone, &GlobalMessage},
    {SvPacket::LocalMessage, Needs::Player, kNone, &LocalMessage},
    {SvPacket::ProgressAction, Needs::Player, kNone, &StartProgressAction},
    {SvPacket::ProcessAction, Needs::Player, kNone, &ProcessAction},
    {SvPacket::SetSiren, Needs::Player, kNone, kLater},
    {SvPacket::TrySetEquipable, Needs::Player, kNone, kLater},
    {SvPacket::StartVote, Needs::Player, PermEnum::VoteStart, kLater},
    {SvPacket::VoteYes, Needs::Player, kNone, kLater},
    {SvPacket::VoteNo, Needs::Player, kNone, kLater},
    {SvPacket::DrugTest, Needs::Player, kNone, &DrugTest},
    {SvPacket::KillSelf, Needs::Player, kNone, kLater},
    {SvPacket::Crouch, Needs::Player, kNone, kLater},
    {SvPacket::Collect, Needs::Player, kNone, kLater},
    {SvPacket::Consume, Needs::Player, kNone, kLater},
    {SvPacket::TimeScale, Needs::Player, PermEnum::TimeScale, kLater},
    {SvPacket::Kick, Needs::Player, PermEnum::Kick, kLater},
    {SvPacket::Ban, Needs::Player, PermEnum::Ban, kLater},
    {SvPacket::Restrain, Needs::Player, PermEnum::Restrain, kLater},
    {SvPacket::Teleport, Needs::Player, PermEnum::Teleport, kLater},
    {SvPacket::Summon, Needs::Player, PermEnum::Summon, kLater},
    {SvPacket::RemoveJob, Needs::Player, PermEnum::RemoveJob, kLater},
    {SvPacket::StopServer, Needs::Player, PermEnum::StopServer, kLater},
    {SvPacket::GodMode, Needs::Player, PermEnum::GodMode, kLater},
    {SvPacket::Follower, Needs::Player, kNone, kLater},
    {SvPacket::Invite, Needs::Player, kNone, kLater},
    {SvPacket::KickOut, Needs::Player, kNone, kLater},
    {SvPacket::Point, Needs::Player, kNone, kLater},
    {SvPacket::Alert, Needs::Player, kNone, kLater},
    {SvPacket::SellFurniture, Needs::Player, kNone, kLater},
    {SvPacket::ServiceCall, Needs::Player, kNone, kLater},
    {SvPacket::SetWearable, Needs::Player, kNone, kLater},
    {SvPacket::Deploy, Needs::Player, kNone, kLater},
    {SvPacket::Help, Needs::Player, kNone, kLater},
    {SvPacket::SaveAll, Needs::Player, PermEnum::Save, kLater},
    {SvPacket::Fire, Needs::Player, kNone, kLater},
    {SvPacket::RequestServerInfo, Needs::Player, kNone, &RequestServerInfo},
    {SvPacket::PlayerRecords, Needs::Player, PermEnum::PlayerRecords, kLater},
    {SvPacket::BanRecords, Needs::Player, PermEnum::BanRecords, kLater},
    {SvPacket::BanAccount, Needs::Player, PermEnum::BanAccount, kLater},
    {SvPacket::UnbanIP, Needs::Player, PermEnum::UnbanIP, kLater},
    {SvPacket::DropEquipable, Needs::Player, kNone, kLater},
    {SvPacket::DropItem, Needs::Player, kNone, kLater},
    {SvPacket::Heal, Needs::Player, PermEnum::Heal, kLater},
    {SvPacket::ClearCrimes, Needs::Player, PermEnum::ClearCrimes, kLater},
    {SvPacket::Spectate, Needs::Player, PermEnum::Spectate, kLater},
    {SvPacket::ParkInside, Needs::Player, kNone, kLater},
    {SvPacket::ParkOutside, Needs::Player, kNone, kLater},
    {SvPacket::CheckHitscan, Needs::Player, kNone, kLater},
    {SvPacket::CheckBallistic, Needs::Player, kNone, kLater},
    {SvPacket::HandsUp, Needs::Player, kNone, &HandsUp},
    {SvPacket::Bind, Needs::Player, kNone, kLater},
    {SvPacket::Unbind, Needs::Player, kNone, kLater},
    {SvPacket::BindAttachment, Needs::Player, kNone, kLater},
    {SvPacket::UnbindAttachment, Needs::Player, kNone, kLater},
    {SvPacket::SetAttachment, Needs::Player, kNone, kLater},
    {SvPacket::UseBind, Needs::Player, kNone, kLater},
    {SvPacket::EnterDoor, Needs::Player, kNone, kLater},
    {SvPacket::Disarm, Needs::Player, kNone, kLater},
    {SvPacket::Initialized, Needs::Player, kNone, &Initialized},
    {SvPacket::TransportState, Needs::Player, kNone, kLater},
    {SvPacket::Apps, Needs::Player, kNone, kLater},
    {SvPacket::AppContacts, Needs::Player, kNone, kLater},
    {SvPacket::AppBlocked, Needs::Player, kNone, kLater},
    {SvPacket::AppCalls, Needs::Player, kNone, kLater},
    {SvPacket::AppInbox, Needs::Player, kNone, kLater},
    {SvPacket::AppServices, Needs::Player, kNone, kLater},
    {SvPacket::AppDeposit, Needs::Player, kNone, kLater},
    {SvPacket::AppWithdraw, Needs::Player, kNone, kLater},
    {SvPacket::AppMessage, Needs::Player, kNone, kLater},
    {SvPacket::AppAddContact, Needs::Player, kNone, kLater},
    {SvPacket::AppRemoveContact, Needs::Player, kNone, kLater},
    {SvPacket::AppAddBlocked, Needs::Player, kNone, kLater},
    {SvPacket::AppRemoveBlocked, Needs::Player, kNone, kLater},
    {SvPacket::AppAddMessage, Needs::Player, kNone, kLater},
    {SvPacket::ReadMessage, Needs::Player, kNone, kLater},
    {SvPacket::ReadAll, Needs::Player, kNone, kLater},
    {SvPacket::Call, Needs::Player, kNone, kLater},
    {SvPacket::CallAccept, Needs::Player, kNone, kLater},
    {SvPacket::CallReject, Needs::Player, kNone, kLater},
    {SvPacket::Deposit, Needs::Player, kNone, kLater},
    {SvPacket::Withdraw, Needs::Player, kNone, kLater},
    {SvPacket::VoiceChat, Needs::Player, kNone, kLater},
    {SvPacket::OptionAction, Needs::Player, kNone, &OptionAction},
    {SvPacket::TextPanelButton, Needs::Player, kNone, &TextPanelButton},
    {SvPacket::SubmitInput, Needs::Player, kNone, &SubmitInput},
    {SvPacket::Ping, Needs::Player, kNone, kLater},
    {SvPacket::PingAll, Needs::Player, PermEnum::PingAll, kLater},
    {SvPacket::SecurityPanel, Needs::Player, kNone, kLater},
    {SvPacket::MenuClosed, Needs::Player, kNone, &MenuClosed},
    {SvPacket::VideoPanel, Needs::Player, kNone, kLater},
    {SvPacket::MoveSeatUp, Needs::Player, kNone, kLater},
    {SvPacket::MoveSeatDown, Needs::Player, kNone, kLater},
}};

}  // namespace qw
