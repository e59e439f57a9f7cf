// The server's built-in missions, run by the server manager's mission
// runner once a mission vote has passed: last man standing (plain, in a
// jail, drunk in a jail), the battle royale with its death zone, and the
// street race over 25 checkpoints. Results go to everybody as game
// messages, the winner is paid, and the counting missions keep each
// participant's counter of players still in. A mission ends by clearing
// the server manager's curMission. Maps without spawn locations or jails,
// and waypoint graphs that end before a race is laid out, cancel the
// mission with a message instead of placing nobody. Main thread only.
#pragma once

#include <map>
#include <vector>

#include "engine/core/Object.h"
#include "world/Mission.h"

namespace qw {

class ShEntity;
class ShPlayer;
class SvManager;
class Waypoint;

// What a winner is paid.
inline constexpr int kMissionReward = 3000;

class ServerMission : public Mission {
 public:
  using Mission::Mission;

 protected:
  SvManager* Server() const;
  // A game message to every human.
  void Broadcast(const std::string& text) const;
  // Ends the mission: the runner calls ExitMission next.
  void Cancel(const std::string& text) const;
  bool Running() const;
  // Pays the winner, with the messages of the money transfer.
  static void Pay(ShPlayer& winner);
  // Puts the player at a random spawn location; false when the map has none.
  bool RestoreAtSpawn(ShPlayer& player) const;
};

class LastManStanding : public ServerMission {
 public:
  using ServerMission::ServerMission;
  void EnterMission() override;
  void UpdateMission() override;
  void ExitMission() override;
  // Sends every participant the count, and keeps it.
  void SendCount(int count);

  int lastCount = 0;
  // The participants who died this frame; valid until the next update.
  std::vector<ShPlayer*> removePlayers;
};

class BattleRoyale : public LastManStanding {
 public:
  using LastManStanding::LastManStanding;
  void EnterMission() override;
  void UpdateMission() override;
  void ExitMission() override;

  engine::Handle<ShEntity> deathZone;
};

class PrisonBrawl : public LastManStanding {
 public:
  using LastManStanding::LastManStanding;
  void EnterMission() override;
  void ExitMission() override;
};

class DrunkenPrisonBrawl : public PrisonBrawl {
 public:
  using PrisonBrawl::PrisonBrawl;
  void EnterMission() override;
};

class Race : public ServerMission {
 public:
  static constexpr float positionGap = 10;          // m between racers on the grid
  static constexpr float minDistance = 52;          // m between checkpoints
  static constexpr float checkPointRangeSqr = 225;  // m²: a checkpoint counts within 15 m
  static constexpr int checkpointCount = 25;
  static constexpr int spawnFailureBudget = 50;  // refused grid slots before giving up
  static constexpr int checkpointSteps = 5;      // random steps towards the next checkpoint
  static constexpr float courseSpeed = 10;       // m/s of the time limit

  using ServerMission::ServerMission;
  void EnterMission() override;
  void UpdateMission() override;
  void ExitMission() override;

  // Lines the racers up along a random walk from startWaypoint; false
  // (the race cancelled) when too many slots are refused.
  bool SpawnRacers();
  // The next checkpoint after start, at least minDistance away within a
  // few random steps; its distance adds to endTime.
  Waypoint* GetNextValidWaypoint(Waypoint* start);
  int GetPlayerPosition(const ShPlayer& player) const;
  void PlayerWon(ShPlayer& winner) const;

  int finishedPlayers = 0;
  double endTime = 0;  // game time of the time limit
  engine::Handle<Waypoint> startWaypoint, nextWaypoint;
  std::vector<engine::Handle<Waypoint>> checkpointWaypoints;
  // By the racer's entity ID.
  std::map<int, int> checkpointIndex;
  std::map<int, engine::Handle<ShEntity>> checkpointMarkers;

 private:
  // A marker of the template at checkpoint i looking from checkpoint
  // `from` towards checkpoint `to`, seen by the racer only.
  ShEntity* AddMarker(ShPlayer& racer, bool last, int i, int from, int to);
};

}  // namespace qw
