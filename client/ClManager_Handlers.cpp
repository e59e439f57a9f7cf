// The handler table: row k handles server message k. The handlers of the
// messages whose client parts are not built yet leave them unread.
#include <cmath>

#include "client/ClManager.h"
#include "engine/log/Log.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

void ClManager::BuildHandlerTable() {
  handler_ = {};
  handler_.Add({
      {ClPacket::AddEntity, &ClManager::AddEntityHandler},
      {ClPacket::DestroyEntity, &ClManager::DestroyEntity},
      {ClPacket::ActivateEntity, &ClManager::ActivateEntity},
      {ClPacket::DeactivateEntity, &ClManager::DeactivateEntity},
      {ClPacket::Relocate, &ClManager::Relocate},
      {ClPacket::Spawn, &ClManager::Spawn},
      {ClPacket::AddEntityArray, &ClManager::AddEntityArray},
      {ClPacket::UpdateSmooth, &ClManager::UpdateSmooth},
      {ClPacket::Restore, &ClManager::Restore},
      {ClPacket::TransferInfo, &ClManager::TransferInfo},
      {ClPacket::JobData, &ClManager::ProcessJobs},
      {ClPacket::AssetData, &ClManager::AssetData},
      {ClPacket::MapData, &ClManager::MapData},
      {ClPacket::FinishedData, &ClManager::FinishedData},
      {ClPacket::LoadingMenu, &ClManager::LoadingMenu},
      {ClPacket::ExecuteCS, &ClManager::ExecuteCSHandler},
      {ClPacket::ExecuteJS, &ClManager::ExecuteJSHandler},
      {ClPacket::GameMessage, &ClManager::GameMessageHandler},
      {ClPacket::GlobalChatMessage, &ClManager::GlobalChatMessage},
      {ClPacket::RegisterMenu, &ClManager::RegisterMenuHandler},
      {ClPacket::RegisterFail, &ClManager::RegisterFailHandler},
      {ClPacket::TextMenu, &ClManager::TextMenuHandler},
      {ClPacket::OptionMenu, &ClManager::OptionMenuHandler},
      {ClPacket::InputMenu, &ClManager::InputMenuHandler},
      {ClPacket::ShowTextPanel, &ClManager::ShowTextPanelHandler},
      {ClPacket::DestroyTextPanel, &ClManager::DestroyTextPanelHandler},
      {ClPacket::Counter, &ClManager::CounterHandler},
      {ClPacket::StopCounter, &ClManager::StopCounterHandler},
      {ClPacket::ShowTimer, &ClManager::ShowTimerHandler},
      {ClPacket::DestroyTimer, &ClManager::DestroyTimerHandler},
      {ClPacket::DestroyMenu, &ClManager::DestroyMenuHandler},
      {ClPacket::OpenURL, &ClManager::OpenURLHandler},
  });
  // The clock, the environment and voice.
  handler_.Add({
      {ClPacket::UpdateTime, &ClManager::UpdateTime},
      {ClPacket::VoiceChat, &ClManager::VoiceChatHandler},
      {ClPacket::VoiceCall, &ClManager::VoiceCallHandler},
      {ClPacket::DefaultEnvironment, &ClManager::DefaultEnvironment},
      {ClPacket::CustomEnvironment, &ClManager::CustomEnvironment},
      {ClPacket::TimeInfo, &ClManager::TimeInfo},
  });
  // Players, the world, views, the phone, records and actions.
  BuildPlayerHandlers();
  BuildTransportHandlers();
  // Every other message waits for the client part that reads it.
  for (int i = 0; i < kHandlerCount; ++i)
    if (!handler_.HasRow(static_cast<ClPacket>(i)))
      handler_.MarkUnhandled(static_cast<ClPacket>(i));
  handler_.CheckComplete();
}

void ClManager::UpdateTime() {
  msg::cl::UpdateTime m;
  msg::Read(Buffers::reader, m);
  if (SceneManager* sm = SceneMgr()) sm->SyncClock(m.time);
}

void ClManager::DefaultEnvironment() {
  if (SceneManager* sm = SceneMgr()) sm->SetDefaultEnvironment();
}

void ClManager::CustomEnvironment() {
  msg::cl::CustomEnvironment m;
  msg::Read(Buffers::reader, m);
  if (SceneManager* sm = SceneMgr())
    sm->SetCustomEnvironment(m.dayFraction, m.weatherFraction, {m.skyR, m.skyG, m.skyB},
                             {m.cloudR, m.cloudG, m.cloudB}, {m.waterR, m.waterG, m.waterB},
                             m.cloudHeight);
}

void ClManager::TimeInfo() {
  msg::cl::TimeInfo m;
  msg::Read(Buffers::reader, m);
  // A day must last, and time may stop but not run backwards: the clock
  // divides by the day length and the physics step follows the scale.
  if (!std::isfinite(m.dayLength) || m.dayLength <= 0 || !std::isfinite(m.timeScale) ||
      m.timeScale < 0 || m.timeScale > kMaxTimeScale) {
    engine::Log::Error("[CLIENT] Time info {0} s, scale {1} refused", m.dayLength, m.timeScale);
    return;
  }
  if (SceneManager* sm = SceneMgr()) sm->dayLength = m.dayLength;
  if (ShManager* sh = Shared()) sh->SetTimeScale(m.timeScale);
}

void ClManager::VoiceChatHandler() {
  msg::cl::VoiceChat m;
  msg::Read(Buffers::reader, m);
  if (!EntityCollections::FindByID<ShPlayer>(m.speakerID)) return;
  VoiceOf(m.speakerID).ClVoiceChat(decoder.get(), m.frame.span());
}

// The other party of a call is heard through the local player's own voice.
void ClManager::VoiceCallHandler() {
  msg::cl::VoiceCall m;
  msg::Read(Buffers::reader, m);
  if (ShPlayer* me = myPlayer.Get()) VoiceOf(me->ID).ClVoiceChat(decoder.get(), m.frame.span());
}

VoiceRing& ClManager::VoiceOf(int32_t speakerID) {
  auto it = voiceRings.find(speakerID);
  if (it == voiceRings.end()) {
    auto voice = platform().audio
                     ? platform().audio->CreateVoice(VoiceRing::kRate, VoiceRing::kSamples)
                     : nullptr;
    if (voice) voice->SetVolume(voiceVolume);
    it = voiceRings.emplace(speakerID, VoiceRing(std::move(voice))).first;
  }
  return it->second;
}

// The client never runs code that a server sends.
void ClManager::ExecuteCSHandler() { Buffers::reader.ReadString(); }
void ClManager::ExecuteJSHandler() { Buffers::reader.ReadString(); }

}  // namespace qw
