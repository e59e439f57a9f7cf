// The table of client messages, row N for message N (a test pins it
// against the ids). Handlers read through the message definitions.
#include "server/player/ClientMessages.h"

#include <cmath>

#include "entities/core/EntityCollections.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShPlayer.h"
#include "entities/thrown/Thrown.h"
#include "entities/transports/ShTransport.h"
#include "foundation/Buffers.h"
#include "foundation/GameEvents.h"
#include "foundation/messages/ToServer.h"
#include "foundation/messages/ToServerAdmin.h"
#include "foundation/messages/ToServerCrime.h"
#include "foundation/messages/ToServerInventory.h"
#include "foundation/messages/ToServerItems.h"
#include "foundation/messages/ToServerJobs.h"
#include "foundation/messages/ToServerMinigames.h"
#include "foundation/messages/ToServerMovement.h"
#include "foundation/messages/ToServerNpc.h"
#include "foundation/messages/ToServerPhone.h"
#include "foundation/messages/ToServerPlayer.h"
#include "foundation/messages/ToServerProperty.h"
#include "foundation/messages/ToServerTransport.h"
#include "foundation/messages/ToServerVotes.h"
#include "foundation/messages/ToServerWeapons.h"
#include "server/player/SvPlayer.h"

namespace qw {

namespace {

using Needs = MessageNeeds;
constexpr std::optional<PermEnum> kNone = std::nullopt;
// Answered by the server loop before the connection has a player.
constexpr void (*kHandshake)(SvPlayer&) = nullptr;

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

void MinigameStop(SvPlayer& s) {
  Read<msg::sv::MinigameStop>();
  s.SvMinigameStop(false);
}

void HackingProbe(SvPlayer& s) { s.SvHackingProbe(Read<msg::sv::HackingProbe>().location); }

void HackingMark(SvPlayer& s) { s.SvHackingMark(Read<msg::sv::HackingMark>().location); }

void CrackAttempt(SvPlayer& s) { s.SvCrackAttempt(Read<msg::sv::CrackAttempt>().attempt); }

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

// ---- inventory, shops and trade ----

template <class M, void (SvPlayer::*Op)(std::uint8_t, std::int32_t, std::int32_t)>
void Move(SvPlayer& s) {
  const auto m = Read<M>();
  (s.*Op)(m.deltaType, m.itemIndex, m.amount);
}

template <class M, void (SvPlayer::*Op)(std::int32_t)>
void OnEntity(SvPlayer& s) {
  (s.*Op)(Read<M>().otherID);
}

void View(SvPlayer& s) { s.SvView(Read<msg::sv::View>().otherID, false); }

void StopInventory(SvPlayer& s) {
  Read<msg::sv::StopInventory>();
  s.SvStopInventory(false);
}

void GetItemValue(SvPlayer& s) { s.SvGetItemValue(Read<msg::sv::GetItemValue>().itemIndex); }

void Collect(SvPlayer& s) {
  const auto m = Read<msg::sv::Collect>();
  s.SvCollect(m.entityID, m.consume);
}

// ---- jobs and admin ------------------------------------------------------------

void GetJob(SvPlayer& s) { s.SvGetJob(Read<msg::sv::GetJob>().employerID); }
void QuitJob(SvPlayer& s) { s.SvQuitJob(Read<msg::sv::QuitJob>().employerID); }

// The player of that ID, or none.
template <class M>
ShPlayer* Target() {
  return EntityCollections::FindByID<ShPlayer>(Read<M>().playerID);
}

template <class M, void (SvPlayer::*Op)(ShPlayer*, const std::string&)>
void WithReason(SvPlayer& s) {
  const auto m = Read<M>();
  (s.*Op)(EntityCollections::FindByID<ShPlayer>(m.playerID), m.reason.str());
}

template <class M, void (SvPlayer::*Op)(ShPlayer*)>
void OnPlayer(SvPlayer& s) {
  (s.*Op)(Target<M>());
}

template <class M, void (SvPlayer::*Op)()>
void Plain(SvPlayer& s) {
  Read<M>();
  (s.*Op)();
}

void TimeScale(SvPlayer& s) { s.SvTimeScale(Read<msg::sv::TimeScale>().timeScale); }

void BanAccount(SvPlayer& s) {
  const auto m = Read<msg::sv::BanAccount>();
  s.SvBanAccount(m.accountID.str(), m.reason.str());
}

void UnbanIP(SvPlayer& s) { s.SvUnbanIP(Read<msg::sv::UnbanIP>().IP.str()); }

namespace sv = msg::sv;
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
// ---- movement, stances and mounting ----

void Underbarrel(SvPlayer& s) {
  Read<msg::sv::Underbarrel>();
  s.SvUnderbarrel();
}

void Mount(SvPlayer& s) { s.SvTryMount(Read<msg::sv::Mount>().mountableID, true); }

void Dismount(SvPlayer& s) {
  Read<msg::sv::Dismount>();
  s.SvTryDismount();
}

void UpdateInput(SvPlayer& s) {
  const auto m = Read<msg::sv::UpdateInput>();
  s.SvUpdateInput({m.x, m.y, m.z}, m.mode);
}

template <class M, void (SvPlayer::*Op)(engine::Vector3, engine::Quaternion)>
void Pose(SvPlayer& s) {
  const auto m = Read<M>();
  (s.*Op)(m.position, m.rotation);
}

template <class M, void (SvPlayer::*Op)(std::int32_t, engine::Vector3, engine::Quaternion)>
void OffsetPose(SvPlayer& s) {
  const auto m = Read<M>();
  (s.*Op)(m.groundID, m.position, m.rotation);
}

void Jump(SvPlayer& s) {
  Read<msg::sv::Jump>();
  s.SvJump();
}

void Embark(SvPlayer& s) { s.SvEmbark(Read<msg::sv::Embark>().mountID); }

void Disembark(SvPlayer& s) { s.SvDisembark(Read<msg::sv::Disembark>().passengerID); }

void Crouch(SvPlayer& s) { s.SvCrouch(Read<msg::sv::Crouch>().crouch); }

void Follower(SvPlayer& s) { s.SvFollower(Read<msg::sv::Follower>().otherID); }

void Point(SvPlayer& s) { s.SvPoint(Read<msg::sv::Point>().pointing); }

void Alert(SvPlayer& s) {
  Read<msg::sv::Alert>();
  s.SvAlert();
}

void Deploy(SvPlayer& s) {
  Read<msg::sv::Deploy>();
  s.SvDeploy();
}

// ---- transports ------------------------------------------------------------------

void BuyTransport(SvPlayer& s) { s.SvBuyTransport(Read<msg::sv::BuyTransport>().transportID); }

void TransportState(SvPlayer& s) {
  const auto m = Read<msg::sv::TransportState>();
  s.SvTransportState(m.transportID, m.locked);
}

void SetSiren(SvPlayer& s) { s.SvSetSiren(Read<msg::sv::SetSiren>().setting); }

template <class M, void (SvPlayer::*Op)(ShTransport*)>
void Park(SvPlayer& s) {
  (s.*Op)(EntityCollections::FindByID<ShTransport>(Read<M>().transportID));
}

void MoveSeatUp(SvPlayer& s) {
  Read<msg::sv::MoveSeatUp>();
  s.SvMoveSeat(-1);
}

void MoveSeatDown(SvPlayer& s) {
  Read<msg::sv::MoveSeatDown>();
  s.SvMoveSeat(+1);
}

// ---- equipment ----

void TrySetEquipable(SvPlayer& s) {
  s.SvTrySetEquipable(Read<msg::sv::TrySetEquipable>().equipableIndex, true);
}

void SetWearable(SvPlayer& s) { s.SvSetWearable(Read<msg::sv::SetWearable>().wearableIndex); }

void DropEquipable(SvPlayer& s) {
  Read<msg::sv::DropEquipable>();
  const ShEquipable* held = s.player->curEquipable.Get();
  s.SvDropItem(held ? held->index : 0);
}

void DropItem(SvPlayer& s) { s.SvDropItem(Read<msg::sv::DropItem>().itemIndex); }

void Bind(SvPlayer& s) {
  const auto m = Read<msg::sv::Bind>();
  s.player->Bind(m.equipableIndex, m.slot);
}

void Unbind(SvPlayer& s) { s.player->Unbind(Read<msg::sv::Unbind>().slot); }

void BindAttachment(SvPlayer& s) {
  const auto m = Read<msg::sv::BindAttachment>();
  s.SvBindAttachment(m.attachmentIndex, m.slot);
}

void UnbindAttachment(SvPlayer& s) {
  const auto m = Read<msg::sv::UnbindAttachment>();
  s.SvUnbindAttachment(m.attachmentIndex, m.slot);
}

void SetAttachment(SvPlayer& s) {
  s.SvSetAttachment(Read<msg::sv::SetAttachment>().attachmentIndex);
}

void UseBind(SvPlayer& s) { s.SvUseBind(Read<msg::sv::UseBind>().bindIndex); }

void Reload(SvPlayer& s) {
  Read<msg::sv::Reload>();
  s.SvReload();
}

void Disarm(SvPlayer& s) {
  s.SvDisarm(EntityCollections::FindByID<ShExplosion>(Read<msg::sv::Disarm>().explosiveID));
}

// ---- firing and health ----

void ShowHealth(SvPlayer& s) { s.SvShowHealth(Read<msg::sv::ShowHealth>().playerID); }

void KillSelf(SvPlayer& s) {
  Read<msg::sv::KillSelf>();
  s.SvDestroySelf();
}

void Consume(SvPlayer& s) { s.player->Consume(Read<msg::sv::Consume>().itemIndex); }

void Fire(SvPlayer& s) {
  const auto m = Read<msg::sv::Fire>();
  s.SvFire(m.rotation, m.mountableIndex);
}

void CheckHitscan(SvPlayer& s) {
  const auto m = Read<msg::sv::CheckHitscan>();
  s.SvCheckHit(m.targetID, m.burst, s.player->fireIndex);
}

void CheckBallistic(SvPlayer& s) {
  const auto m = Read<msg::sv::CheckBallistic>();
  s.SvCheckHit(m.targetID, m.burstIndex, m.fireIndex);
}

// ---- property ----

void GetEntityValue(SvPlayer& s) { s.SvGetEntityValue(Read<sv::GetEntityValue>().entityID); }
void BuyApartment(SvPlayer& s) { s.SvBuyApartment(Read<sv::BuyApartment>().apartmentID); }
void SellApartment(SvPlayer& s) { s.SvSellApartment(Read<sv::SellApartment>().apartmentID); }
void SecurityPanel(SvPlayer& s) { s.SvSecurityPanel(Read<sv::SecurityPanel>().apartmentID); }
void BuyFurniture(SvPlayer& s) { s.SvBuyFurniture(Read<sv::BuyFurniture>().furnitureIndex); }
void SellFurniture(SvPlayer& s) { s.SvSellFurniture(Read<sv::SellFurniture>().furnitureID); }
void Invite(SvPlayer& s) { s.SvInvite(Read<sv::Invite>().otherID); }
void KickOut(SvPlayer& s) { s.SvKickOut(Read<sv::KickOut>().otherID); }
void VideoPanel(SvPlayer& s) { s.SvVideoPanel(Read<sv::VideoPanel>().entityID); }
// The sender acts, and never forces its way in.
void EnterDoor(SvPlayer& s) { s.SvEnterDoor(Read<sv::EnterDoor>().doorID, s.player, false); }

// ---- phone and bank ----

template <class M, void (SvPlayer::*Op)(std::int32_t)>
void Screen(SvPlayer& s) {
  (s.*Op)(Read<M>().entityID);
}

template <class M, auto Name, void (SvPlayer::*Op)(std::int32_t, const std::string&)>
void Named(SvPlayer& s) {
  const auto m = Read<M>();
  (s.*Op)(m.entityID, (m.*Name).str());
}

void AppAddMessage(SvPlayer& s) {
  const auto m = Read<sv::AppAddMessage>();
  s.SvAddMessage(m.entityID, m.otherUsername.str(), m.message.str());
}

template <class M, void (SvPlayer::*Op)(std::int32_t, std::int32_t)>
void Money(SvPlayer& s) {
  const auto m = Read<M>();
  (s.*Op)(m.entityID, m.amount);
}

void VoiceChat(SvPlayer& s) {
  const auto m = Read<sv::VoiceChat>();
  // A frame the reader refused carries nothing to relay.
  if (m.frame.valid() && !m.frame.span().empty()) s.SvVoiceChat(m.frame.span());
}

void ServiceCall(SvPlayer& s) { s.SvServiceCall(Read<sv::ServiceCall>().jobIndex); }

// Votes.
void StartVote(SvPlayer& s) {
  const auto m = Read<sv::StartVote>();
  s.SvStartVote(m.voteIndex, m.ID);
}

}  // namespace

// id, the state it needs, the permission, the handler.
const std::array<ClientMessageRow, kClientMessageCount> kClientMessages{{
    {SvPacket::Ready, Needs::Initial, kNone, kHandshake},
    {SvPacket::Cache, Needs::Ready, kNone, kHandshake},
    {SvPacket::ResetPacketCounter, Needs::ReceivedCache, kNone, kHandshake},
    {SvPacket::Register, Needs::LoadedMap, kNone, kHandshake},
    {SvPacket::Login, Needs::LoadedMap, kNone, kHandshake},
    {SvPacket::Loaded, Needs::ReceivedCache, kNone, kHandshake},
    {SvPacket::TransferView, Needs::Player, kNone,
     &Move<msg::sv::TransferView, &SvPlayer::SvTransferView>},
    {SvPacket::TransferSearch, Needs::Player, kNone,
     &Move<msg::sv::TransferSearch, &SvPlayer::SvTransferSearch>},
    {SvPacket::TransferShop, Needs::Player, kNone,
     &Move<msg::sv::TransferShop, &SvPlayer::SvTransferShop>},
    {SvPacket::TransferTrade, Needs::Player, kNone,
     &Move<msg::sv::TransferTrade, &SvPlayer::SvTransferTrade>},
    {SvPacket::View, Needs::Player, kNone, &View},
    {SvPacket::Drop, Needs::Player, kNone, &Plain<msg::sv::Drop, &SvPlayer::SvDrop>},
    {SvPacket::TradeRequest, Needs::Player, kNone,
     &OnEntity<msg::sv::TradeRequest, &SvPlayer::SvTradeRequest>},
    {SvPacket::FinalizeTrade, Needs::Player, kNone,
     &Plain<msg::sv::FinalizeTrade, &SvPlayer::SvFinalizeTrade>},
    {SvPacket::ConfirmTrade, Needs::Player, kNone,
     &Plain<msg::sv::ConfirmTrade, &SvPlayer::SvConfirmTrade>},
    {SvPacket::GetItemValue, Needs::Player, kNone, &GetItemValue},
    {SvPacket::StopInventory, Needs::Player, kNone, &StopInventory},
    {SvPacket::CrackStart, Needs::Player, kNone, &CrackStart},
    {SvPacket::MinigameStop, Needs::Player, kNone, &MinigameStop},
    {SvPacket::HackingProbe, Needs::Player, kNone, &HackingProbe},
    {SvPacket::HackingMark, Needs::Player, kNone, &HackingMark},
    {SvPacket::CrackAttempt, Needs::Player, kNone, &CrackAttempt},
    {SvPacket::Reload, Needs::Player, kNone, &Reload},
    {SvPacket::Underbarrel, Needs::Player, kNone, &Underbarrel},
    {SvPacket::Mount, Needs::Player, kNone, &Mount},
    {SvPacket::GetEntityValue, Needs::Player, kNone, &GetEntityValue},
    {SvPacket::BuyTransport, Needs::Player, kNone, &BuyTransport},
    {SvPacket::BuyApartment, Needs::Player, kNone, &BuyApartment},
    {SvPacket::SellApartment, Needs::Player, kNone, &SellApartment},
    {SvPacket::ShowCrimes, Needs::Player, kNone, &ShowCrimes},
    {SvPacket::ShowHealth, Needs::Player, kNone, &ShowHealth},
    {SvPacket::Search, Needs::Player, kNone, &OnEntity<msg::sv::Search, &SvPlayer::SvSearch>},
    {SvPacket::Shop, Needs::Player, kNone, &OnEntity<msg::sv::Shop, &SvPlayer::SvShop>},
    {SvPacket::GetJob, Needs::Player, kNone, &GetJob},
    {SvPacket::QuitJob, Needs::Player, kNone, &QuitJob},
    {SvPacket::BuyFurniture, Needs::Player, kNone, &BuyFurniture},
    {SvPacket::Dismount, Needs::Player, kNone, &Dismount},
    {SvPacket::Free, Needs::Player, kNone, &Free},
    {SvPacket::TriggerEvent, Needs::Player, kNone, &TriggerEvent},
    {SvPacket::EntityAction, Needs::Player, kNone, &EntityAction},
    {SvPacket::SelfAction, Needs::Player, kNone, &SelfAction},
    {SvPacket::UpdateInput, Needs::Player, kNone, &UpdateInput},
    {SvPacket::UpdatePlayer, Needs::Player, kNone,
     &Pose<msg::sv::UpdatePlayer, &SvPlayer::SvUpdatePlayer>},
    {SvPacket::UpdatePlayerWater, Needs::Player, kNone,
     &Pose<msg::sv::UpdatePlayerWater, &SvPlayer::SvUpdatePlayerWater>},
    {SvPacket::UpdatePlayerOffset, Needs::Player, kNone,
     &OffsetPose<msg::sv::UpdatePlayerOffset, &SvPlayer::SvUpdatePlayerOffset>},
    {SvPacket::UpdatePhysical, Needs::Player, kNone,
     &Pose<msg::sv::UpdatePhysical, &SvPlayer::SvUpdatePhysical>},
    {SvPacket::UpdatePhysicalWater, Needs::Player, kNone,
     &Pose<msg::sv::UpdatePhysicalWater, &SvPlayer::SvUpdatePhysicalWater>},
    {SvPacket::UpdatePhysicalOffset, Needs::Player, kNone,
     &OffsetPose<msg::sv::UpdatePhysicalOffset, &SvPlayer::SvUpdatePhysicalOffset>},
    {SvPacket::UpdateRotation, Needs::Player, kNone, &UpdateRotation},
    {SvPacket::Jump, Needs::Player, kNone, &Jump},
    {SvPacket::Embark, Needs::Player, kNone, &Embark},
    {SvPacket::Disembark, Needs::Player, kNone, &Disembark},
    {SvPacket::JailCriminal, Needs::Player, kNone, &JailCriminal},
    {SvPacket::GlobalMessage, Needs::Player, kNone, &GlobalMessage},
    {SvPacket::LocalMessage, Needs::Player, kNone, &LocalMessage},
    {SvPacket::ProgressAction, Needs::Player, kNone, &StartProgressAction},
    {SvPacket::ProcessAction, Needs::Player, kNone, &ProcessAction},
    {SvPacket::SetSiren, Needs::Player, kNone, &SetSiren},
    {SvPacket::TrySetEquipable, Needs::Player, kNone, &TrySetEquipable},
    {SvPacket::StartVote, Needs::Player, PermEnum::VoteStart, &StartVote},
    {SvPacket::VoteYes, Needs::Player, kNone, &Plain<sv::VoteYes, &SvPlayer::SvVoteYes>},
    {SvPacket::VoteNo, Needs::Player, kNone, &Plain<sv::VoteNo, &SvPlayer::SvVoteNo>},
    {SvPacket::DrugTest, Needs::Player, kNone, &DrugTest},
    {SvPacket::KillSelf, Needs::Player, kNone, &KillSelf},
    {SvPacket::Crouch, Needs::Player, kNone, &Crouch},
    {SvPacket::Collect, Needs::Player, kNone, &Collect},
    {SvPacket::Consume, Needs::Player, kNone, &Consume},
    {SvPacket::TimeScale, Needs::Player, PermEnum::TimeScale, &TimeScale},
    {SvPacket::Kick, Needs::Player, PermEnum::Kick, &WithReason<sv::Kick, &SvPlayer::SvKick>},
    {SvPacket::Ban, Needs::Player, PermEnum::Ban, &WithReason<sv::Ban, &SvPlayer::SvBan>},
    {SvPacket::Restrain, Needs::Player, PermEnum::Restrain,
     &OnPlayer<sv::Restrain, &SvPlayer::SvRestrain>},
    {SvPacket::Teleport, Needs::Player, PermEnum::Teleport,
     &OnPlayer<sv::Teleport, &SvPlayer::SvTeleport>},
    {SvPacket::Summon, Needs::Player, PermEnum::Summon, &OnPlayer<sv::Summon, &SvPlayer::SvSummon>},
    {SvPacket::RemoveJob, Needs::Player, PermEnum::RemoveJob,
     &OnPlayer<sv::RemoveJob, &SvPlayer::SvRemoveJob>},
    {SvPacket::StopServer, Needs::Player, PermEnum::StopServer,
     &Plain<sv::StopServer, &SvPlayer::SvStopServer>},
    {SvPacket::GodMode, Needs::Player, PermEnum::GodMode,
     &Plain<sv::GodMode, &SvPlayer::SvGodMode>},
    {SvPacket::Follower, Needs::Player, kNone, &Follower},
    {SvPacket::Invite, Needs::Player, kNone, &Invite},
    {SvPacket::KickOut, Needs::Player, kNone, &KickOut},
    {SvPacket::Point, Needs::Player, kNone, &Point},
    {SvPacket::Alert, Needs::Player, kNone, &Alert},
    {SvPacket::SellFurniture, Needs::Player, kNone, &SellFurniture},
    {SvPacket::ServiceCall, Needs::Player, kNone, &ServiceCall},
    {SvPacket::SetWearable, Needs::Player, kNone, &SetWearable},
    {SvPacket::Deploy, Needs::Player, kNone, &Deploy},
    {SvPacket::Help, Needs::Player, kNone, &Plain<sv::Help, &SvPlayer::SvHelp>},
    {SvPacket::SaveAll, Needs::Player, PermEnum::Save, &Plain<sv::SaveAll, &SvPlayer::SvSaveAll>},
    {SvPacket::Fire, Needs::Player, kNone, &Fire},
    {SvPacket::RequestServerInfo, Needs::Player, kNone, &RequestServerInfo},
    {SvPacket::PlayerRecords, Needs::Player, PermEnum::PlayerRecords,
     &Plain<sv::PlayerRecords, &SvPlayer::SvPlayerRecords>},
    {SvPacket::BanRecords, Needs::Player, PermEnum::BanRecords,
     &Plain<sv::BanRecords, &SvPlayer::SvBanRecords>},
    {SvPacket::BanAccount, Needs::Player, PermEnum::BanAccount, &BanAccount},
    {SvPacket::UnbanIP, Needs::Player, PermEnum::UnbanIP, &UnbanIP},
    {SvPacket::DropEquipable, Needs::Player, kNone, &DropEquipable},
    {SvPacket::DropItem, Needs::Player, kNone, &DropItem},
    {SvPacket::Heal, Needs::Player, PermEnum::Heal, &OnPlayer<sv::Heal, &SvPlayer::SvHeal>},
    {SvPacket::ClearCrimes, Needs::Player, PermEnum::ClearCrimes,
     &OnPlayer<sv::ClearCrimes, &SvPlayer::SvClearCrimes>},
    {SvPacket::Spectate, Needs::Player, PermEnum::Spectate,
     &OnPlayer<sv::Spectate, &SvPlayer::SvSpectateCommand>},
    {SvPacket::ParkInside, Needs::Player, kNone, &Park<sv::ParkInside, &SvPlayer::SvParkInside>},
    {SvPacket::ParkOutside, Needs::Player, kNone, &Park<sv::ParkOutside, &SvPlayer::SvParkOutside>},
    {SvPacket::CheckHitscan, Needs::Player, kNone, &CheckHitscan},
    {SvPacket::CheckBallistic, Needs::Player, kNone, &CheckBallistic},
    {SvPacket::HandsUp, Needs::Player, kNone, &HandsUp},
    {SvPacket::Bind, Needs::Player, kNone, &Bind},
    {SvPacket::Unbind, Needs::Player, kNone, &Unbind},
    {SvPacket::BindAttachment, Needs::Player, kNone, &BindAttachment},
    {SvPacket::UnbindAttachment, Needs::Player, kNone, &UnbindAttachment},
    {SvPacket::SetAttachment, Needs::Player, kNone, &SetAttachment},
    {SvPacket::UseBind, Needs::Player, kNone, &UseBind},
    {SvPacket::EnterDoor, Needs::Player, kNone, &EnterDoor},
    {SvPacket::Disarm, Needs::Player, kNone, &Disarm},
    {SvPacket::Initialized, Needs::Player, kNone, &Initialized},
    {SvPacket::TransportState, Needs::Player, kNone, &TransportState},
    {SvPacket::Apps, Needs::Player, kNone, &Screen<sv::Apps, &SvPlayer::SvApps>},
    {SvPacket::AppContacts, Needs::Player, kNone,
     &Screen<sv::AppContacts, &SvPlayer::SvAppContacts>},
    {SvPacket::AppBlocked, Needs::Player, kNone, &Screen<sv::AppBlocked, &SvPlayer::SvAppBlocked>},
    {SvPacket::AppCalls, Needs::Player, kNone, &Screen<sv::AppCalls, &SvPlayer::SvAppCalls>},
    {SvPacket::AppInbox, Needs::Player, kNone, &Screen<sv::AppInbox, &SvPlayer::SvAppInbox>},
    {SvPacket::AppServices, Needs::Player, kNone,
     &Screen<sv::AppServices, &SvPlayer::SvAppServices>},
    {SvPacket::AppDeposit, Needs::Player, kNone, &Screen<sv::AppDeposit, &SvPlayer::SvAppDeposit>},
    {SvPacket::AppWithdraw, Needs::Player, kNone,
     &Screen<sv::AppWithdraw, &SvPlayer::SvAppWithdraw>},
    {SvPacket::AppMessage, Needs::Player, kNone,
     &Named<sv::AppMessage, &sv::AppMessage::playerName, &SvPlayer::SvMessage>},
    {SvPacket::AppAddContact, Needs::Player, kNone,
     &Named<sv::AppAddContact, &sv::AppAddContact::nameOrID, &SvPlayer::SvAddContact>},
    {SvPacket::AppRemoveContact, Needs::Player, kNone,
     &Named<sv::AppRemoveContact, &sv::AppRemoveContact::playerName, &SvPlayer::SvRemoveContact>},
    {SvPacket::AppAddBlocked, Needs::Player, kNone,
     &Named<sv::AppAddBlocked, &sv::AppAddBlocked::nameOrID, &SvPlayer::SvAddBlocked>},
    {SvPacket::AppRemoveBlocked, Needs::Player, kNone,
     &Named<sv::AppRemoveBlocked, &sv::AppRemoveBlocked::playerName, &SvPlayer::SvRemoveBlocked>},
    {SvPacket::AppAddMessage, Needs::Player, kNone, &AppAddMessage},
    {SvPacket::ReadMessage, Needs::Player, kNone,
     &Named<sv::ReadMessage, &sv::ReadMessage::playerName, &SvPlayer::SvReadMessage>},
    {SvPacket::ReadAll, Needs::Player, kNone, &Screen<sv::ReadAll, &SvPlayer::SvReadAll>},
    {SvPacket::Call, Needs::Player, kNone,
     &Named<sv::Call, &sv::Call::playerName, &SvPlayer::SvCall>},
    {SvPacket::CallAccept, Needs::Player, kNone, &Plain<sv::CallAccept, &SvPlayer::SvCallAccept>},
    {SvPacket::CallReject, Needs::Player, kNone, &Plain<sv::CallReject, &SvPlayer::SvCallReject>},
    {SvPacket::Deposit, Needs::Player, kNone, &Money<sv::Deposit, &SvPlayer::SvDeposit>},
    {SvPacket::Withdraw, Needs::Player, kNone, &Money<sv::Withdraw, &SvPlayer::SvWithdraw>},
    {SvPacket::VoiceChat, Needs::Player, kNone, &VoiceChat},
    {SvPacket::OptionAction, Needs::Player, kNone, &OptionAction},
    {SvPacket::TextPanelButton, Needs::Player, kNone, &TextPanelButton},
    {SvPacket::SubmitInput, Needs::Player, kNone, &SubmitInput},
    {SvPacket::Ping, Needs::Player, kNone, &Plain<sv::Ping, &SvPlayer::SvPing>},
    {SvPacket::PingAll, Needs::Player, PermEnum::PingAll,
     &Plain<sv::PingAll, &SvPlayer::SvPingAll>},
    {SvPacket::SecurityPanel, Needs::Player, kNone, &SecurityPanel},
    {SvPacket::MenuClosed, Needs::Player, kNone, &MenuClosed},
    {SvPacket::VideoPanel, Needs::Player, kNone, &VideoPanel},
    {SvPacket::MoveSeatUp, Needs::Player, kNone, &MoveSeatUp},
    {SvPacket::MoveSeatDown, Needs::Player, kNone, &MoveSeatDown},
}};

}  // namespace qw
