// Base of every plugin job class: one object per holder of a job, made from
// the job's JobType when the holder takes a job of another index. The
// server player calls the hooks at fixed moments: SetJob at the end of
// every job change (also when the job stays the same), RemoveJob before a
// change to another job and when the holder is destroyed, ResetJobAI as the
// last step of a character's behaviour reset. A plugin's job class
// overrides them to give the job its rules; the base behaviour keeps the
// job's list of human members.
// Main thread.
#pragma once

#include <cstddef>
#include <string>

#include "server/plugin/JobInfo.h"

namespace qw {

class ShPlayer;
class ShEntity;
class SvManager;

class Job {
 public:
  virtual ~Job() = default;

  ShPlayer* player = nullptr;
  qw::JobInfo* info = nullptr;
  // The holder's server manager; the server player sets it with the job.
  SvManager* svManager = nullptr;

  void Initialize(ShPlayer* holder, JobInfo* jobInfo) {
    player = holder;
    info = jobInfo;
  }

  // A Criminal or Gang job.
  bool IsCriminal() const;
  // A game message to every human holding the job.
  void MessageAllEmployees(const std::string& message) const;

  // The holder's weight when spawners choose a character to spawn.
  virtual float GetSpawnRate() { return info ? info->spawnRate : 0.0f; }
  // Adds a human holder to the members (once).
  virtual void SetJob();
  // Removes a human holder from the members.
  virtual void RemoveJob();
  // A stopped character stops; else a mob wanders (or follows waypoints
  // when it cannot), a human follows waypoints.
  virtual void ResetJobAI();
  virtual void OnSpawn() {}
  virtual void OnRevivePlayer(ShPlayer* revived) { (void)revived; }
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
