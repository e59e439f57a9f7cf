/*
 * Builds job descriptions, limits ranks and turns the part clients see into JSON. JobDataJson
 * calls ToJson for each record, and ToJson passes colours through JsonFloat.
 */
#include "server/plugin/JobInfo.h"

#include <algorithm>
#include <charconv>

namespace qw {

namespace {
// Player, Vehicle, Aircraft, Boat.
constexpr size_t kWaypointTypeCount = 4;
}  // namespace

JobInfo::JobInfo(const JobType* jobType, std::string jobName, std::string jobDescription,
                 CharacterType characterType, int maxCount, GroupIndex groupIndex, int attackLevel,
                 ColorStruct jobColor, float spawnRate, int poolSize,
                 std::vector<Transports> transports, std::vector<qw::Upgrades> upgrades)
    : shared(std::move(jobName), std::move(jobDescription), groupIndex, jobColor),
      jobType(jobType),
      characterType(characterType),
      maxCount(maxCount),
      attackLevel(attackLevel),
      spawnRate(spawnRate),
      poolSize(poolSize),
      transports(std::move(transports)),
      upgrades(std::move(upgrades)),
      randomEntities(kWaypointTypeCount) {
  // Without a job type the class name stays empty; whoever made the description can fill it in,
  // and ProcessJobs then looks the class up by that name.
  if (jobType) jobClassName = jobType->name;
}

int JobInfo::LimitRank(int rank) const {
  // Without ranks the upper bound would be -1, below the lower one, which std::clamp doesn't
  // allow. With three ranks, -1 gives 0 and 5 gives 2.
  if (upgrades.empty()) return 0;
  return std::clamp(rank, 0, static_cast<int>(upgrades.size()) - 1);
}

namespace {
// A float as the double its shortest text denotes, so 0.1f is written 0.1.
double JsonFloat(float value) {
  char text[32];
  // Widening 0.1f directly would give about 0.100000001. The text isn't null-terminated, so its
  // end is passed on.
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  double out = 0;
  std::from_chars(text, end, out);
  return out;
}
}  // namespace

engine::Json JobInfoShared::ToJson() const {
  return engine::Json{
      {"jobName", jobName},
      {"jobDescription", jobDescription},
      {"groupIndex", static_cast<int>(groupIndex)},
      {"jobColor",
       {{"r", JsonFloat(jobColor.r)}, {"g", JsonFloat(jobColor.g)}, {"b", JsonFloat(jobColor.b)}}},
      {"jobIndex", jobIndex}};
}

engine::Json JobDataJson(const std::vector<JobInfoShared>& jobs) {
  // Starting from an explicit array keeps an empty job list an array.
  engine::Json array = engine::Json::array();
  for (const auto& job : jobs) array.push_back(job.ToJson());
  return array;
}

namespace detail {
std::string SimpleTypeName(const std::type_info& type) {
  std::string full = TypeName(type);
  // "Example::ChatRules" becomes "ChatRules", the form ProcessJobs compares with jobClassName.
  size_t at = full.rfind("::");
  return at == std::string::npos ? full : full.substr(at + 2);
}
}  // namespace detail

}  // namespace qw
