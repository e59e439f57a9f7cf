// The table of client messages, row N for message N (a test pins it
// against the ids). Handlers read through the message definitions.
#include "server/player/ClientMessages.h"

#include <cmath>

#include "entities/core/EntityCollections.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShPlayer.h"
#include "entities/minigames/CrackingGame.h"
#include "entities/minigames/HackingGame.h"
#include "entities/thrown/Thrown.h"
#include "entities/transports/ShTransport.h"
#include "foundation/Buffers.h"
#include "foundation/GameEvents.h"
#include "foundation/messages/Handlers.h"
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
// The default of Row, for messages that ask for no permission.
constexpr std::optional<PermEnum> kNone = std::nullopt;
// Calls no SvPlayer method: the request goes out as a game event with the sender and the entity
// ID, and whatever handles that event decides what follows.
void CrackStart(SvPlayer& s, const msg::sv::CrackStart& m) {
  GameEvents::Raise(GameSourceEvent::PlayerCrackStart, s.player, m.entityID);
}

// The flag is fixed here because the message is the client's own request; the client has no say in
// its value.
void MinigameStop(SvPlayer& s, const msg::sv::MinigameStop&) { s.SvMinigameStop(false); }

// Reached through GameRow only, so the sender is playing a HackingGame when this runs. The same
// holds for HackingMark.
void HackingProbe(SvPlayer& s, const msg::sv::HackingProbe& m) { s.SvHackingProbe(m.location); }

void HackingMark(SvPlayer& s, const msg::sv::HackingMark& m) { s.SvHackingMark(m.location); }

// Reached through GameRow only, while the sender's minigame is a CrackingGame.
void CrackAttempt(SvPlayer& s, const msg::sv::CrackAttempt& m) { s.SvCrackAttempt(m.attempt); }

void UpdateRotation(SvPlayer& s, const msg::sv::UpdateRotation& m) {
  const engine::Quaternion q = m.rotation;
  // The squared length, used to test all four components at once: a NaN or an infinity in one of
  // them makes the sum non-finite.
  const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  // A rotation that is no rotation never reaches the body.
  if (!std::isfinite(n) || n < 1e-6f) return;
  // The client need not send unit length. A rotation of (0, 0, 0, 2) has n = 4, passes the test
  // and is stored as (0, 0, 0, 1).
  s.player->SetRotation(q.Normalized());
}

void GlobalMessage(SvPlayer& s, const msg::sv::GlobalMessage& m) {
  s.SvGlobalChatMessage(m.message.str());
}

void LocalMessage(SvPlayer& s, const msg::sv::LocalMessage& m) {
  s.SvLocalChatMessage(m.message.str());
}

void RequestServerInfo(SvPlayer& s, const msg::sv::RequestServerInfo&) { s.SendServerInfo(); }

void Initialized(SvPlayer& s, const msg::sv::Initialized&) { s.Initialized(); }

// Hands over the four values as they came. The menu, option and action are named by text and the
// target by entity ID, none of which is looked up here.
void OptionAction(SvPlayer& s, const msg::sv::OptionAction& m) {
  s.SvOptionAction(m.targetID, m.menuID.str(), m.optionID.str(), m.actionID.str());
}

void TextPanelButton(SvPlayer& s, const msg::sv::TextPanelButton& m) {
  s.SvTextPanelButton(m.menuID.str(), m.optionID.str());
}

void SubmitInput(SvPlayer& s, const msg::sv::SubmitInput& m) {
  s.SvSubmitInput(m.targetID, m.menuID.str(), m.input.str());
}

// The client's manualClose is passed along, so SvMenuClosed can tell the two kinds of closing
// apart.
void MenuClosed(SvPlayer& s, const msg::sv::MenuClosed& m) {
  s.SvMenuClosed(m.menuID.str(), m.manualClose);
}

// ---- inventory, shops and trade ----

template <class M, void (SvPlayer::*Op)(std::uint8_t, std::int32_t, std::int32_t)>
void Move(SvPlayer& s, const M& m) {
  (s.*Op)(m.deltaType, m.itemIndex, m.amount);
}

// For messages whose one argument is otherID. The SvPlayer method is a template argument and not a
// parameter, so each pair of message and method becomes a function of its own, whose address can
// stand in the table.
template <class M, void (SvPlayer::*Op)(std::int32_t)>
void OnEntity(SvPlayer& s, const M& m) {
  (s.*Op)(m.otherID);
}

// The second argument is not part of what is read from the message; a client's view request is
// always made with false.
void View(SvPlayer& s, const msg::sv::View& m) { s.SvView(m.otherID, false); }

// As with MinigameStop, the flag is fixed on the server's side.
void StopInventory(SvPlayer& s, const msg::sv::StopInventory&) { s.SvStopInventory(false); }

void GetItemValue(SvPlayer& s, const msg::sv::GetItemValue& m) { s.SvGetItemValue(m.itemIndex); }

void Collect(SvPlayer& s, const msg::sv::Collect& m) { s.SvCollect(m.entityID, m.consume); }

// ---- jobs and admin ------------------------------------------------------------

void GetJob(SvPlayer& s, const msg::sv::GetJob& m) { s.SvGetJob(m.employerID); }
void QuitJob(SvPlayer& s, const msg::sv::QuitJob& m) { s.SvQuitJob(m.employerID); }

// For messages that name a player by ID and give a reason, which are Kick and Ban. The ID is
// turned into a player here, and the result of the lookup goes to the method without a test in
// between. The permission is not checked here but stands in the message's row.
template <class M, void (SvPlayer::*Op)(ShPlayer*, const std::string&)>
void WithReason(SvPlayer& s, const M& m) {
  (s.*Op)(EntityCollections::FindByID<ShPlayer>(m.playerID), m.reason.str());
}

// The same lookup for messages without a reason. Every row built from it in the table names a
// permission, so a new one should be given its own as well.
template <class M, void (SvPlayer::*Op)(ShPlayer*)>
void OnPlayer(SvPlayer& s, const M& m) {
  (s.*Op)(EntityCollections::FindByID<ShPlayer>(m.playerID));
}

// For messages whose content the method does not need. The message type still has to be a template
// argument, because Row gets the id from the handler's parameter.
template <class M, void (SvPlayer::*Op)()>
void Plain(SvPlayer& s, const M&) {
  (s.*Op)();
}

// Does not check the permission itself; the row asks for PermEnum::TimeScale. Moving this handler
// to a row without it would open it to every player.
void TimeScale(SvPlayer& s, const msg::sv::TimeScale& m) { s.SvTimeScale(m.timeScale); }

// Takes the account's ID as text and looks up no player, unlike Ban, so the account need not
// belong to someone who is in the game.
void BanAccount(SvPlayer& s, const msg::sv::BanAccount& m) {
  s.SvBanAccount(m.accountID.str(), m.reason.str());
}

// The address stays text here; nothing in this handler parses it.
void UnbanIP(SvPlayer& s, const msg::sv::UnbanIP& m) { s.SvUnbanIP(m.IP.str()); }

namespace sv = msg::sv;
// Crime, timed actions and named actions.

void ShowCrimes(SvPlayer& s, const msg::sv::ShowCrimes& m) { s.SvShowCrimes(m.playerID); }

// This handler and the ones for jailing, drug tests and hands up pass the bare entity ID, so
// finding the entity is left to the SvPlayer method.
void Free(SvPlayer& s, const msg::sv::Free& m) { s.SvFree(m.restrainedID); }

void JailCriminal(SvPlayer& s, const msg::sv::JailCriminal& m) { s.SvJailCriminal(m.criminalID); }

void DrugTest(SvPlayer& s, const msg::sv::DrugTest& m) { s.SvDrugTest(m.testeeID); }

void HandsUp(SvPlayer& s, const msg::sv::HandsUp& m) { s.SvHandsUp(m.victimID); }

// Passes two numbers, the entity acted on and an index; neither is resolved or range-checked in
// this handler.
void StartProgressAction(SvPlayer& s, const msg::sv::ProgressAction& m) {
  s.SvProgressAction(m.entityID, m.progressIndex);
}

void ProcessAction(SvPlayer& s, const msg::sv::ProcessAction& m) {
  s.SvProcessAction(m.entityID, m.processIndex);
}

// The JSON goes on as plain text and is not parsed at this point.
void TriggerEvent(SvPlayer& s, const msg::sv::TriggerEvent& m) {
  s.SvTriggerEvent(m.eventName.str(), m.jsonString.str());
}

// Names the action by its text and the target by ID. SelfAction is the form without a target.
void EntityAction(SvPlayer& s, const msg::sv::EntityAction& m) {
  s.SvEntityAction(m.targetID, m.eventName.str());
}

void SelfAction(SvPlayer& s, const msg::sv::SelfAction& m) { s.SvSelfAction(m.eventName.str()); }
// ---- movement, stances and mounting ----

void Underbarrel(SvPlayer& s, const msg::sv::Underbarrel&) { s.SvUnderbarrel(); }

// The second argument is fixed to true for a mount the client asks for; the message carries only
// the mountable's ID.
void Mount(SvPlayer& s, const msg::sv::Mount& m) { s.SvTryMount(m.mountableID, true); }

void Dismount(SvPlayer& s, const msg::sv::Dismount&) { s.SvTryDismount(); }

// The three numbers are put together as one braced value in the order x, y, z; the mode stays
// separate.
void UpdateInput(SvPlayer& s, const msg::sv::UpdateInput& m) {
  s.SvUpdateInput({m.x, m.y, m.z}, m.mode);
}

// Serves the player and physical updates, both on land and in water. The four messages have the
// same fields, so only the method tells them apart, and a wrong pairing in the table would still
// compile.
template <class M, void (SvPlayer::*Op)(engine::Vector3, engine::Quaternion)>
void Pose(SvPlayer& s, const M& m) {
  (s.*Op)(m.position, m.rotation);
}

// Like Pose, with the ID of the ground entity in front, for the two offset messages.
template <class M, void (SvPlayer::*Op)(std::int32_t, engine::Vector3, engine::Quaternion)>
void OffsetPose(SvPlayer& s, const M& m) {
  (s.*Op)(m.groundID, m.position, m.rotation);
}

void Jump(SvPlayer& s, const msg::sv::Jump&) { s.SvJump(); }

void Embark(SvPlayer& s, const msg::sv::Embark& m) { s.SvEmbark(m.mountID); }

void Disembark(SvPlayer& s, const msg::sv::Disembark& m) { s.SvDisembark(m.passengerID); }

// The client sends the wanted state and not a toggle, so a repeated message asks for the same
// thing again.
void Crouch(SvPlayer& s, const msg::sv::Crouch& m) { s.SvCrouch(m.crouch); }

void Follower(SvPlayer& s, const msg::sv::Follower& m) { s.SvFollower(m.otherID); }

void Point(SvPlayer& s, const msg::sv::Point& m) { s.SvPoint(m.pointing); }

void Alert(SvPlayer& s, const msg::sv::Alert&) { s.SvAlert(); }

void Deploy(SvPlayer& s, const msg::sv::Deploy&) { s.SvDeploy(); }

// ---- transports ------------------------------------------------------------------

void BuyTransport(SvPlayer& s, const msg::sv::BuyTransport& m) { s.SvBuyTransport(m.transportID); }

// Carries the wanted lock state for a transport named by ID, not a request to flip the present
// one.
void TransportState(SvPlayer& s, const msg::sv::TransportState& m) {
  s.SvTransportState(m.transportID, m.locked);
}

void SetSiren(SvPlayer& s, const msg::sv::SetSiren& m) { s.SvSetSiren(m.setting); }

// Looks the ID up as a ShTransport, so the method receives a typed pointer. ParkInside and
// ParkOutside share it and differ only in the method.
template <class M, void (SvPlayer::*Op)(ShTransport*)>
void Park(SvPlayer& s, const M& m) {
  (s.*Op)(EntityCollections::FindByID<ShTransport>(m.transportID));
}

// Up and down are the same operation with opposite signs: up is a step of -1 and down a step of
// +1. The client picks a direction, never a seat number or a larger step.
void MoveSeatUp(SvPlayer& s, const msg::sv::MoveSeatUp&) { s.SvMoveSeat(-1); }

void MoveSeatDown(SvPlayer& s, const msg::sv::MoveSeatDown&) { s.SvMoveSeat(+1); }

// ---- equipment ----

void TrySetEquipable(SvPlayer& s, const msg::sv::TrySetEquipable& m) {
  // The flag is fixed to true for a choice that comes from the client.
  s.SvTrySetEquipable(m.equipableIndex, true);
}

void SetWearable(SvPlayer& s, const msg::sv::SetWearable& m) { s.SvSetWearable(m.wearableIndex); }

// The message names no item. What is dropped is taken from the server's own curEquipable, so the
// client cannot name something else through it. With nothing held, index 0 is passed on.
void DropEquipable(SvPlayer& s, const msg::sv::DropEquipable&) {
  const ShEquipable* held = s.player->curEquipable.Get();
  s.SvDropItem(held ? held->index : 0);
}

// Unlike DropEquipable, the client chooses the item by its index here.
void DropItem(SvPlayer& s, const msg::sv::DropItem& m) { s.SvDropItem(m.itemIndex); }

// Goes to the shared player and not to its server part, as do Unbind and Consume. The attachment
// handlers below call SvPlayer methods instead.
void Bind(SvPlayer& s, const msg::sv::Bind& m) { s.player->Bind(m.equipableIndex, m.slot); }

void Unbind(SvPlayer& s, const msg::sv::Unbind& m) { s.player->Unbind(m.slot); }

void BindAttachment(SvPlayer& s, const msg::sv::BindAttachment& m) {
  s.SvBindAttachment(m.attachmentIndex, m.slot);
}

void UnbindAttachment(SvPlayer& s, const msg::sv::UnbindAttachment& m) {
  s.SvUnbindAttachment(m.attachmentIndex, m.slot);
}

void SetAttachment(SvPlayer& s, const msg::sv::SetAttachment& m) {
  s.SvSetAttachment(m.attachmentIndex);
}

void UseBind(SvPlayer& s, const msg::sv::UseBind& m) { s.SvUseBind(m.bindIndex); }

void Reload(SvPlayer& s, const msg::sv::Reload&) { s.SvReload(); }

// The lookup asks for a ShExplosion, so the method gets a pointer of that type and not a bare ID.
void Disarm(SvPlayer& s, const msg::sv::Disarm& m) {
  s.SvDisarm(EntityCollections::FindByID<ShExplosion>(m.explosiveID));
}

// ---- firing and health ----

void ShowHealth(SvPlayer& s, const msg::sv::ShowHealth& m) { s.SvShowHealth(m.playerID); }

// The message and the method have different names; the row is tied to the message type, not to
// either name.
void KillSelf(SvPlayer& s, const msg::sv::KillSelf&) { s.SvDestroySelf(); }

void Consume(SvPlayer& s, const msg::sv::Consume& m) { s.player->Consume(m.itemIndex); }

void Fire(SvPlayer& s, const msg::sv::Fire& m) { s.SvFire(m.rotation, m.mountableIndex); }

// The shot index comes from the server's own fireIndex for the player at the time the message is
// handled, not from the message. The client supplies only the target and the burst.
void CheckHitscan(SvPlayer& s, const msg::sv::CheckHitscan& m) {
  s.SvCheckHit(m.targetID, m.burst, s.player->fireIndex);
}

// Here the client does name the shot. A projectile can hit after further shots were fired, so the
// player's current index need not be that of the shot which hit.
void CheckBallistic(SvPlayer& s, const msg::sv::CheckBallistic& m) {
  s.SvCheckHit(m.targetID, m.burstIndex, m.fireIndex);
}

// ---- property ----

void GetEntityValue(SvPlayer& s, const sv::GetEntityValue& m) { s.SvGetEntityValue(m.entityID); }
// The property handlers pass IDs and indices on unresolved; the SvPlayer methods do the lookups
// and the checks on ownership or money, if they need them.
void BuyApartment(SvPlayer& s, const sv::BuyApartment& m) { s.SvBuyApartment(m.apartmentID); }
void SellApartment(SvPlayer& s, const sv::SellApartment& m) { s.SvSellApartment(m.apartmentID); }
void SecurityPanel(SvPlayer& s, const sv::SecurityPanel& m) { s.SvSecurityPanel(m.apartmentID); }
// Buying names an index, since no piece of furniture exists yet, while selling names the ID of a
// placed one. The two numbers are not interchangeable.
void BuyFurniture(SvPlayer& s, const sv::BuyFurniture& m) { s.SvBuyFurniture(m.furnitureIndex); }
void SellFurniture(SvPlayer& s, const sv::SellFurniture& m) { s.SvSellFurniture(m.furnitureID); }
void Invite(SvPlayer& s, const sv::Invite& m) { s.SvInvite(m.otherID); }
void KickOut(SvPlayer& s, const sv::KickOut& m) { s.SvKickOut(m.otherID); }
void VideoPanel(SvPlayer& s, const sv::VideoPanel& m) { s.SvVideoPanel(m.entityID); }
// The sender acts, and never forces its way in.
void EnterDoor(SvPlayer& s, const sv::EnterDoor& m) { s.SvEnterDoor(m.doorID, s.player, false); }

// ---- phone and bank ----

template <class M, void (SvPlayer::*Op)(std::int32_t)>
void Screen(SvPlayer& s, const M& m) {
  (s.*Op)(m.entityID);
}

// Name is a pointer to the message's text field, needed because the messages call it differently:
// AppAddContact has nameOrID where AppRemoveContact has playerName. The row states which field to
// read, and (m.*Name) picks it out of the message.
template <class M, auto Name, void (SvPlayer::*Op)(std::int32_t, const std::string&)>
void Named(SvPlayer& s, const M& m) {
  (s.*Op)(m.entityID, (m.*Name).str());
}

// Has two texts, the other user's name and the message, so it does not fit Named and gets a
// handler of its own.
void AppAddMessage(SvPlayer& s, const sv::AppAddMessage& m) {
  s.SvAddMessage(m.entityID, m.otherUsername.str(), m.message.str());
}

// For Deposit and Withdraw, which have the same fields. The direction lies in the method alone, so
// the row must pair each message with its own method.
template <class M, void (SvPlayer::*Op)(std::int32_t, std::int32_t)>
void Money(SvPlayer& s, const M& m) {
  (s.*Op)(m.entityID, m.amount);
}

// Relays a frame only if it was read properly and has content, so an empty frame costs the
// listeners nothing.
void VoiceChat(SvPlayer& s, const sv::VoiceChat& m) {
  // A frame the reader refused carries nothing to relay.
  if (m.frame.valid() && !m.frame.span().empty()) s.SvVoiceChat(m.frame.span());
}

// The service is named by a job index, not by a player or an entity.
void ServiceCall(SvPlayer& s, const sv::ServiceCall& m) { s.SvServiceCall(m.jobIndex); }

// Votes.
void StartVote(SvPlayer& s, const sv::StartVote& m) { s.SvStartVote(m.voteIndex, m.ID); }

// The row of handler H: the id of the message H takes, the state it
// needs, the permission, and the call that decodes the message and runs H.
template <auto H>
constexpr ClientMessageRow Row(Needs needs, std::optional<PermEnum> permission = kNone) {
  // The id is derived from the handler's message type, so a row cannot pair a handler with another
  // message's id. Decode<H> is likewise made for that one handler.
  return {msg::DefinitionOf<H>::kId, needs, permission, &msg::Decode<H>};
}

// A move of a game: read and run only while the sender plays a game of
// that kind; otherwise its bytes are not even read.
template <class Game, auto H>
void WhilePlaying(SvPlayer& s) {
  // The cast gives null both when there is no game at all and when the game is of the other kind.
  // A probe sent while cracking is therefore dropped without an error.
  if (dynamic_cast<Game*>(s.minigame.get())) msg::Decode<H>(s);
}
template <class Game, auto H>
constexpr ClientMessageRow GameRow(Needs needs) {
  // Differs from Row in that the call goes through WhilePlaying and no permission can be given.
  return {msg::DefinitionOf<H>::kId, needs, kNone, &WhilePlaying<Game, H>};
}

// A handshake id: answered by the server loop before there is a player.
template <msg::SvMessage M>
constexpr ClientMessageRow Handshake(Needs needs) {
  // The null pointer means there is no handler to run, so code that walks the table must not call
  // through it for these rows.
  return {M::kId, needs, kNone, nullptr};
}

// A row's place is its message id, so a new message goes in at the position of its id and
// kClientMessageCount has to grow with it. The first argument is the state the connection must be
// in: Ready is taken in Initial, Cache in Ready, Login in LoadedMap, and everything after the
// handshake in Player. A second argument, where there is one, is the permission the sender needs.
constexpr std::array<ClientMessageRow, kClientMessageCount> kRows{{
    Handshake<msg::sv::Ready>(Needs::Initial),
    Handshake<msg::sv::Cache>(Needs::Ready),
    Handshake<msg::sv::ResetPacketCounter>(Needs::ReceivedCache),
    Handshake<msg::sv::Register>(Needs::LoadedMap),
    Handshake<msg::sv::Login>(Needs::LoadedMap),
    Handshake<msg::sv::Loaded>(Needs::ReceivedCache),
    Row<&Move<msg::sv::TransferView, &SvPlayer::SvTransferView>>(Needs::Player),
    Row<&Move<msg::sv::TransferSearch, &SvPlayer::SvTransferSearch>>(Needs::Player),
    Row<&Move<msg::sv::TransferShop, &SvPlayer::SvTransferShop>>(Needs::Player),
    Row<&Move<msg::sv::TransferTrade, &SvPlayer::SvTransferTrade>>(Needs::Player),
    Row<&View>(Needs::Player),
    Row<&Plain<msg::sv::Drop, &SvPlayer::SvDrop>>(Needs::Player),
    Row<&OnEntity<msg::sv::TradeRequest, &SvPlayer::SvTradeRequest>>(Needs::Player),
    Row<&Plain<msg::sv::FinalizeTrade, &SvPlayer::SvFinalizeTrade>>(Needs::Player),
    Row<&Plain<msg::sv::ConfirmTrade, &SvPlayer::SvConfirmTrade>>(Needs::Player),
    Row<&GetItemValue>(Needs::Player),
    Row<&StopInventory>(Needs::Player),
    Row<&CrackStart>(Needs::Player),
    Row<&MinigameStop>(Needs::Player),
    GameRow<HackingGame, &HackingProbe>(Needs::Player),
    GameRow<HackingGame, &HackingMark>(Needs::Player),
    GameRow<CrackingGame, &CrackAttempt>(Needs::Player),
    Row<&Reload>(Needs::Player),
    Row<&Underbarrel>(Needs::Player),
    Row<&Mount>(Needs::Player),
    Row<&GetEntityValue>(Needs::Player),
    Row<&BuyTransport>(Needs::Player),
    Row<&BuyApartment>(Needs::Player),
    Row<&SellApartment>(Needs::Player),
    Row<&ShowCrimes>(Needs::Player),
    Row<&ShowHealth>(Needs::Player),
    Row<&OnEntity<msg::sv::Search, &SvPlayer::SvSearch>>(Needs::Player),
    Row<&OnEntity<msg::sv::Shop, &SvPlayer::SvShop>>(Needs::Player),
    Row<&GetJob>(Needs::Player),
    Row<&QuitJob>(Needs::Player),
    Row<&BuyFurniture>(Needs::Player),
    Row<&Dismount>(Needs::Player),
    Row<&Free>(Needs::Player),
    Row<&TriggerEvent>(Needs::Player),
    Row<&EntityAction>(Needs::Player),
    Row<&SelfAction>(Needs::Player),
    Row<&UpdateInput>(Needs::Player),
    Row<&Pose<msg::sv::UpdatePlayer, &SvPlayer::SvUpdatePlayer>>(Needs::Player),
    Row<&Pose<msg::sv::UpdatePlayerWater, &SvPlayer::SvUpdatePlayerWater>>(Needs::Player),
    Row<&OffsetPose<msg::sv::UpdatePlayerOffset, &SvPlayer::SvUpdatePlayerOffset>>(Needs::Player),
    Row<&Pose<msg::sv::UpdatePhysical, &SvPlayer::SvUpdatePhysical>>(Needs::Player),
    Row<&Pose<msg::sv::UpdatePhysicalWater, &SvPlayer::SvUpdatePhysicalWater>>(Needs::Player),
    Row<&OffsetPose<msg::sv::UpdatePhysicalOffset, &SvPlayer::SvUpdatePhysicalOffset>>(
        Needs::Player),
    Row<&UpdateRotation>(Needs::Player),
    Row<&Jump>(Needs::Player),
    Row<&Embark>(Needs::Player),
    Row<&Disembark>(Needs::Player),
    Row<&JailCriminal>(Needs::Player),
    Row<&GlobalMessage>(Needs::Player),
    Row<&LocalMessage>(Needs::Player),
    Row<&StartProgressAction>(Needs::Player),
    Row<&ProcessAction>(Needs::Player),
    Row<&SetSiren>(Needs::Player),
    Row<&TrySetEquipable>(Needs::Player),
    Row<&StartVote>(Needs::Player, PermEnum::VoteStart),
    Row<&Plain<sv::VoteYes, &SvPlayer::SvVoteYes>>(Needs::Player),
    Row<&Plain<sv::VoteNo, &SvPlayer::SvVoteNo>>(Needs::Player),
    Row<&DrugTest>(Needs::Player),
    Row<&KillSelf>(Needs::Player),
    Row<&Crouch>(Needs::Player),
    Row<&Collect>(Needs::Player),
    Row<&Consume>(Needs::Player),
    Row<&TimeScale>(Needs::Player, PermEnum::TimeScale),
    Row<&WithReason<sv::Kick, &SvPlayer::SvKick>>(Needs::Player, PermEnum::Kick),
    Row<&WithReason<sv::Ban, &SvPlayer::SvBan>>(Needs::Player, PermEnum::Ban),
    Row<&OnPlayer<sv::Restrain, &SvPlayer::SvRestrain>>(Needs::Player, PermEnum::Restrain),
    Row<&OnPlayer<sv::Teleport, &SvPlayer::SvTeleport>>(Needs::Player, PermEnum::Teleport),
    Row<&OnPlayer<sv::Summon, &SvPlayer::SvSummon>>(Needs::Player, PermEnum::Summon),
    Row<&OnPlayer<sv::RemoveJob, &SvPlayer::SvRemoveJob>>(Needs::Player, PermEnum::RemoveJob),
    Row<&Plain<sv::StopServer, &SvPlayer::SvStopServer>>(Needs::Player, PermEnum::StopServer),
    Row<&Plain<sv::GodMode, &SvPlayer::SvGodMode>>(Needs::Player, PermEnum::GodMode),
    Row<&Follower>(Needs::Player),
    Row<&Invite>(Needs::Player),
    Row<&KickOut>(Needs::Player),
    Row<&Point>(Needs::Player),
    Row<&Alert>(Needs::Player),
    Row<&SellFurniture>(Needs::Player),
    Row<&ServiceCall>(Needs::Player),
    Row<&SetWearable>(Needs::Player),
    Row<&Deploy>(Needs::Player),
    Row<&Plain<sv::Help, &SvPlayer::SvHelp>>(Needs::Player),
    Row<&Plain<sv::SaveAll, &SvPlayer::SvSaveAll>>(Needs::Player, PermEnum::Save),
    Row<&Fire>(Needs::Player),
    Row<&RequestServerInfo>(Needs::Player),
    Row<&Plain<sv::PlayerRecords, &SvPlayer::SvPlayerRecords>>(Needs::Player,
                                                               PermEnum::PlayerRecords),
    Row<&Plain<sv::BanRecords, &SvPlayer::SvBanRecords>>(Needs::Player, PermEnum::BanRecords),
    Row<&BanAccount>(Needs::Player, PermEnum::BanAccount),
    Row<&UnbanIP>(Needs::Player, PermEnum::UnbanIP),
    Row<&DropEquipable>(Needs::Player),
    Row<&DropItem>(Needs::Player),
    Row<&OnPlayer<sv::Heal, &SvPlayer::SvHeal>>(Needs::Player, PermEnum::Heal),
    Row<&OnPlayer<sv::ClearCrimes, &SvPlayer::SvClearCrimes>>(Needs::Player, PermEnum::ClearCrimes),
    Row<&OnPlayer<sv::Spectate, &SvPlayer::SvSpectateCommand>>(Needs::Player, PermEnum::Spectate),
    Row<&Park<sv::ParkInside, &SvPlayer::SvParkInside>>(Needs::Player),
    Row<&Park<sv::ParkOutside, &SvPlayer::SvParkOutside>>(Needs::Player),
    Row<&CheckHitscan>(Needs::Player),
    Row<&CheckBallistic>(Needs::Player),
    Row<&HandsUp>(Needs::Player),
    Row<&Bind>(Needs::Player),
    Row<&Unbind>(Needs::Player),
    Row<&BindAttachment>(Needs::Player),
    Row<&UnbindAttachment>(Needs::Player),
    Row<&SetAttachment>(Needs::Player),
    Row<&UseBind>(Needs::Player),
    Row<&EnterDoor>(Needs::Player),
    Row<&Disarm>(Needs::Player),
    Row<&Initialized>(Needs::Player),
    Row<&TransportState>(Needs::Player),
    Row<&Screen<sv::Apps, &SvPlayer::SvApps>>(Needs::Player),
    Row<&Screen<sv::AppContacts, &SvPlayer::SvAppContacts>>(Needs::Player),
    Row<&Screen<sv::AppBlocked, &SvPlayer::SvAppBlocked>>(Needs::Player),
    Row<&Screen<sv::AppCalls, &SvPlayer::SvAppCalls>>(Needs::Player),
    Row<&Screen<sv::AppInbox, &SvPlayer::SvAppInbox>>(Needs::Player),
    Row<&Screen<sv::AppServices, &SvPlayer::SvAppServices>>(Needs::Player),
    Row<&Screen<sv::AppDeposit, &SvPlayer::SvAppDeposit>>(Needs::Player),
    Row<&Screen<sv::AppWithdraw, &SvPlayer::SvAppWithdraw>>(Needs::Player),
    Row<&Named<sv::AppMessage, &sv::AppMessage::playerName, &SvPlayer::SvMessage>>(Needs::Player),
    Row<&Named<sv::AppAddContact, &sv::AppAddContact::nameOrID, &SvPlayer::SvAddContact>>(
        Needs::Player),
    Row<&Named<sv::AppRemoveContact, &sv::AppRemoveContact::playerName,
               &SvPlayer::SvRemoveContact>>(Needs::Player),
    Row<&Named<sv::AppAddBlocked, &sv::AppAddBlocked::nameOrID, &SvPlayer::SvAddBlocked>>(
        Needs::Player),
    Row<&Named<sv::AppRemoveBlocked, &sv::AppRemoveBlocked::playerName,
               &SvPlayer::SvRemoveBlocked>>(Needs::Player),
    Row<&AppAddMessage>(Needs::Player),
    Row<&Named<sv::ReadMessage, &sv::ReadMessage::playerName, &SvPlayer::SvReadMessage>>(
        Needs::Player),
    Row<&Screen<sv::ReadAll, &SvPlayer::SvReadAll>>(Needs::Player),
    Row<&Named<sv::Call, &sv::Call::playerName, &SvPlayer::SvCall>>(Needs::Player),
    Row<&Plain<sv::CallAccept, &SvPlayer::SvCallAccept>>(Needs::Player),
    Row<&Plain<sv::CallReject, &SvPlayer::SvCallReject>>(Needs::Player),
    Row<&Money<sv::Deposit, &SvPlayer::SvDeposit>>(Needs::Player),
    Row<&Money<sv::Withdraw, &SvPlayer::SvWithdraw>>(Needs::Player),
    Row<&VoiceChat>(Needs::Player),
    Row<&OptionAction>(Needs::Player),
    Row<&TextPanelButton>(Needs::Player),
    Row<&SubmitInput>(Needs::Player),
    Row<&Plain<sv::Ping, &SvPlayer::SvPing>>(Needs::Player),
    Row<&Plain<sv::PingAll, &SvPlayer::SvPingAll>>(Needs::Player, PermEnum::PingAll),
    Row<&SecurityPanel>(Needs::Player),
    Row<&MenuClosed>(Needs::Player),
    Row<&VideoPanel>(Needs::Player),
    Row<&MoveSeatUp>(Needs::Player),
    Row<&MoveSeatDown>(Needs::Player),
}};

// Runs at compile time over the finished table. If rows 6 and 7 were swapped, the loop would
// return false at i = 6, where it finds id 7.
constexpr bool RowNIsMessageN() {
  for (std::size_t i = 0; i < kRows.size(); ++i)
    if (static_cast<std::size_t>(kRows[i].id) != i) return false;
  return true;
}
// Turns a misplaced row into a build error; otherwise a message would be handled as its neighbour.
static_assert(RowNIsMessageN(), "the rows are in id order, one per id");

}  // namespace

// The table that other files use. kRows stays private to this file and is constexpr, which the
// compile-time check above needs.
const std::array<ClientMessageRow, kClientMessageCount> kClientMessages = kRows;

}  // namespace qw
