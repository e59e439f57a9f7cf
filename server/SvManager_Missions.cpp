// The server manager's part of missions and votes: the mission runner, the
// vote timer and forgetting a player who leaves. The rules of each mission
// and vote kind are the gameplay modules' (Mission, Vote).
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "entities/core/ShPlayer.h"
#include "server/SvManager.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

using engine::Log;

void SvManager::SetMission(int index) {
  ShManager* shared = ShManager::Current();
  if (!shared || index < 0 || index >= static_cast<int>(shared->missions.size())) return;
  if (SceneManager* scene = SceneManager::Current()) {
    auto find = [&](std::shared_ptr<const Template>& slot, const char* name) {
      if (!slot) slot = scene->GetEntity(name);
    };
    find(deathZoneTemplate, kDeathZoneTemplate);
    find(greenCheckpointTemplate, kGreenCheckpointTemplate);
    find(redCheckpointTemplate, kRedCheckpointTemplate);
  }
  curMission = shared->missions[static_cast<std::size_t>(index)].get();
  StartRoutine(RunMission());
}

engine::Routine SvManager::RunMission() {
  Mission* running = curMission;
  if (!running) co_return;
  running->EnterMission();
  while (curMission) {
    curMission->UpdateMission();
    co_await engine::NextFrame{};
  }
  running->ExitMission();
  missionPlayers.Clear();
}

engine::Routine SvManager::StartVote() {
  const double end = engine::Time::Get().time() + voteDuration;
  while (engine::Time::Get().time() < end) co_await engine::WaitSeconds{voteCheckInterval};
  if (vote) vote->EndVote();
  vote = nullptr;
  votedYes.Clear();
  votedNo.Clear();
}

void SvManager::ForgetVoter(ShPlayer* player) {
  votedYes.Remove(player);
  votedNo.Remove(player);
  missionPlayers.Remove(player);
}

}  // namespace qw
