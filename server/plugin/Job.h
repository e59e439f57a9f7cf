// Base of every plugin job class: one object per holder of a job, made from
// the job's JobType. The hooks that act on the holder (taking and leaving the
// job, behaviour reset, messages to members) come with the server player;
// what is here is what the job list and its users need now.
// Main thread.
#pragma once

#include <cstddef>
#include <string>

#include "server/plugin/JobInfo.h"

namespace qw {

class ShPlayer;
class ShEntity;

class Job {
 public:
  virtual ~Job() = default;

  qw::JobInfo* info = nullptr;

  // A Criminal or Gang job.
  bool IsCriminal() const;

  // The holder's weight when spawners choose a character to spawn.
  virtual float GetSpawnRate() { return info ? info->spawnRate : 0.0f; }
  virtual void OnSpawn() {}
  virtual void OnRevivePlayer(ShPlayer* player) { (void)player; }
  virtual void OnHealEntity(ShEntity* entity) { (void)entity; }
  // Never called by the server; for plugins.
  virtual void OnDamageEntity(ShEntity* damaged) { (void)damaged; }
  virtual void OnDestroyEntity(ShEntity* destroyed) { (void)destroyed; }
  virtual void OnJailCriminal(ShPlayer* criminal, int fine) { (void)criminal, (void)fine; }
  virtual void OnOptionMenuAction(int targetID, const std::string& menuID,
                                  const std::string& optionID, const std::string& actionID) {
    (void)targetID, (void)menuID, (void)optionID, (void)actionID;
  }

  // Same run-time class and same job index.
  bool Equals(const Job* other) const;
  size_t GetHashCode() const;
};

// Null-safe equality: two nothing values are equal.
inline bool JobsEqual(const Job* a, const Job* b) { return a ? a->Equals(b) : b == nullptr; }

}  // namespace qw
