// The job descriptions that plugins hand the plugin host: JobInfo (one per
// job, owned by the host's job list once loaded; its position there is the
// job index everywhere) and JobInfoShared, the part clients see. JobType
// names the class derived from Job that each holder of the job gets.
// Made while plugins load, on the main thread; read-only afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/io/Json.h"
#include "engine/math/Vector.h"
#include "foundation/Enums.h"
#include "foundation/EventArg.h"
#include "foundation/IDCollection.h"
#include "foundation/InventoryStruct.h"

namespace qw {

class Job;
class ShPlayer;
class ShEntity;

struct ColorStruct {
  float r = 0, g = 0, b = 0;
};

// The items a holder of one rank carries.
struct Upgrades {
  std::vector<InventoryStruct> items;
};

// Transport template names characters of a job may use on one kind of
// waypoint network.
struct Transports {
  std::vector<std::string> transports;
};

// A job class: its simple name (no namespace) and how to make one.
struct JobType {
  std::string name;
  const std::type_info* type = nullptr;
  std::function<std::unique_ptr<Job>()> create;

  template <class T>
  static const JobType* Of();
};

class JobInfoShared {
 public:
  std::string jobName;
  std::string jobDescription;
  GroupIndex groupIndex = GroupIndex::Citizen;
  ColorStruct jobColor;
  uint8_t jobIndex = 0;

  JobInfoShared() = default;
  JobInfoShared(std::string jobName, std::string jobDescription, GroupIndex groupIndex,
                ColorStruct jobColor)
      : jobName(std::move(jobName)),
        jobDescription(std::move(jobDescription)),
        groupIndex(groupIndex),
        jobColor(jobColor) {}

  engine::Vector4 GetColor(float alpha) const {
    return {jobColor.r, jobColor.g, jobColor.b, alpha};
  }
  // The record as the job data of the join handshake sends it.
  engine::Json ToJson() const;
};

class JobInfo {
 public:
  qw::JobInfoShared shared;
  const JobType* jobType = nullptr;
  std::string jobClassName;
  CharacterType characterType = CharacterType::All;
  int maxCount = 0;  // most humans holding the job at once; 0: no limit
  int attackLevel = 0;
  float spawnRate = 0;
  int poolSize = 0;
  // Index WaypointType - 1: Vehicle 0, Aircraft 1, Boat 2.
  std::vector<Transports> transports;
  // One entry per rank, in rank order.
  std::vector<qw::Upgrades> upgrades;
  // The humans holding the job.
  IDCollection<ShPlayer> members;
  // Per WaypointType value: the characters and transports of this job
  // spawned at random (map set-up fills them, the spawners use them).
  std::vector<IDCollection<ShEntity>> randomEntities;

  JobInfo(const JobType* jobType, std::string jobName, std::string jobDescription,
          CharacterType characterType, int maxCount, GroupIndex groupIndex, int attackLevel,
          ColorStruct jobColor, float spawnRate, int poolSize, std::vector<Transports> transports,
          std::vector<qw::Upgrades> upgrades);

  // rank clamped to the job's ranks; 0 for a job without ranks.
  int LimitRank(int rank) const;
};

using JobList = std::vector<std::shared_ptr<JobInfo>>;

// The job data of the join handshake: an array of JobInfoShared objects in
// job-index order.
engine::Json JobDataJson(const std::vector<JobInfoShared>& jobs);

namespace detail {
std::string SimpleTypeName(const std::type_info& type);
}

template <class T>
const JobType* JobType::Of() {
  static const JobType type{
      detail::SimpleTypeName(typeid(T)), &typeid(T), [] {
        std::unique_ptr<Job> job;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
          job = std::make_unique<T>();
        return job;
      }};
  return &type;
}

}  // namespace qw
