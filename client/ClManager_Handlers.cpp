// The handler table: one row per server message, made from the definition
// its handler takes (foundation/messages/Handlers.h); a missing row fails
// the start.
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
      msg::Row<&ClManager::AddEntityHandler>(),
      msg::Row<&ClManager::DestroyEntity>(),
      msg::Row<&ClManager::ActivateEntity>(),
      msg::Row<&ClManager::DeactivateEntity>(),
      msg::Row<&ClManager::Relocate>(),
      msg::Row<&ClManager::Spawn>(),
      msg::Row<&ClManager::AddEntityArray>(),
      msg::Row<&ClManager::UpdateSmooth>(),
      msg::Row<&ClManager::Restore>(),
      msg::Row<&ClManager::TransferInfo, &ClManager::TransferInfoUnread>(),
      msg::Row<&ClManager::ProcessJobs>(),
      msg::Row<&ClManager::AssetData>(),
      msg::Row<&ClManager::MapData>(),
      msg::Row<&ClManager::FinishedData>(),
      msg::Row<&ClManager::LoadingMenu>(),
      msg::Row<&ClManager::ExecuteCSHandler>(),
      msg::Row<&ClManager::ExecuteJSHandler>(),
      msg::Row<&ClManager::GameMessageHandler>(),
      msg::Row<&ClManager::GlobalChatMessage>(),
      msg::Row<&ClManager::RegisterMenuHandler>(),
      msg::Row<&ClManager::RegisterFailHandler>(),
      msg::Row<&ClManager::TextMenuHandler>(),
      msg::Row<&ClManager::OptionMenuHandler>(),
      msg::Row<&ClManager::InputMenuHandler>(),
      msg::Row<&ClManager::ShowTextPanelHandler>(),
      msg::Row<&ClManager::DestroyTextPanelHandler>(),
      msg::Row<&ClManager::CounterHandler>(),
      msg::Row<&ClManager::StopCounterHandler>(),
      msg::Row<&ClManager::ShowTimerHandler>(),
      msg::Row<&ClManager::DestroyTimerHandler>(),
      msg::Row<&ClManager::DestroyMenuHandler>(),
      msg::Row<&ClManager::OpenURLHandler>(),
  });
  // The clock, the environment and voice.
  handler_.Add({
      msg::Row<&ClManager::UpdateTime>(),
      msg::Row<&ClManager::VoiceChatHandler>(),
      msg::Row<&ClManager::VoiceCallHandler>(),
      msg::Row<&ClManager::DefaultEnvironment>(),
      msg::Row<&ClManager::CustomEnvironment>(),
      msg::Row<&ClManager::TimeInfo>(),
  });
  // Players, the world, views, the phone, records and actions.
  BuildPlayerHandlers();
  BuildTransportHandlers();
  // A message without its row fails the start.
  handler_.CheckComplete();
}

void ClManager::UpdateTime(const msg::cl::UpdateTime& m) {
  if (SceneManager* sm = SceneMgr()) sm->SyncClock(m.time);
}

void ClManager::DefaultEnvironment(const msg::cl::DefaultEnvironment&) {
  if (SceneManager* sm = SceneMgr()) sm->SetDefaultEnvironment();
}

void ClManager::CustomEnvironment(const msg::cl::CustomEnvironment& m) {
  if (SceneManager* sm = SceneMgr())
    sm->SetCustomEnvironment(m.dayFraction, m.weatherFraction, {m.skyR, m.skyG, m.skyB},
                             {m.cloudR, m.cloudG, m.cloudB}, {m.waterR, m.waterG, m.waterB},
                             m.cloudHeight);
}

void ClManager::TimeInfo(const msg::cl::TimeInfo& m) {
  // A day must last, and time may stop but not run backwards: the clock
  // divides by the day length and the physics step follows the scale.
  if (!std::isfinite(m.dayLength) || m.dayLength <= 0 || !std::isfinite(m.timeScale) ||
      m.timeScale < 0 || m.timeScale > kMaxTimeScale ||
      (m.timeScale > 0 && m.timeScale < kMinTimeScale)) {
    engine::Log::Error("[CLIENT] Time info {0} s, scale {1} refused", m.dayLength, m.timeScale);
    return;
  }
  if (SceneManager* sm = SceneMgr()) sm->dayLength = m.dayLength;
  if (ShManager* sh = Shared()) sh->SetTimeScale(m.timeScale);
}

void ClManager::VoiceChatHandler(const msg::cl::VoiceChat& m) {
  if (!EntityCollections::FindByID<ShPlayer>(m.speakerID)) return;
  VoiceOf(m.speakerID).ClVoiceChat(decoder.get(), m.frame.span());
}

// The other party of a call is heard through the local player's own voice.
void ClManager::VoiceCallHandler(const msg::cl::VoiceCall& m) {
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
void ClManager::ExecuteCSHandler(const msg::cl::ExecuteCS&) {}
void ClManager::ExecuteJSHandler(const msg::cl::ExecuteJS&) {}

}  // namespace qw
