/*
 * Checks job records and the comparison of jobs: construction, rank limits, the JSON made from the
 * shared part, and equality by class and index.
 */
#include <gtest/gtest.h>

#include "server/plugin/Job.h"
#include "server/plugin/JobInfo.h"

namespace qw {
namespace {

class Cop : public Job {};
class Medic : public Job {};

// The rank count becomes the number of upgrade entries, which is what LimitRank works from.
std::shared_ptr<JobInfo> MakeJob(int ranks, GroupIndex group = GroupIndex::Citizen) {
  return std::make_shared<JobInfo>(JobType::Of<Cop>(), "Cop", "Keeps order", CharacterType::Human,
                                   4, group, 1, ColorStruct{0.1f, 0.5f, 1}, 2.5f, 3,
                                   std::vector<Transports>(3), std::vector<Upgrades>(ranks));
}

TEST(JobRecords, ConstructorRanksAndJobData) {
  auto job = MakeJob(3);
  EXPECT_EQ(job->jobClassName, "Cop");
  EXPECT_EQ(job->shared.jobName, "Cop");
  EXPECT_EQ(job->maxCount, 4);
  EXPECT_TRUE(job->members.empty());
  EXPECT_EQ(job->randomEntities.size(), 4u);  // one per waypoint type
  // Three upgrades allow ranks 0 to 2, so -3 becomes 0 and 99 becomes 2. Without upgrades the
  // result is 0, not -1.
  EXPECT_EQ(job->LimitRank(-3), 0);
  EXPECT_EQ(job->LimitRank(1), 1);
  EXPECT_EQ(job->LimitRank(99), 2);
  EXPECT_EQ(MakeJob(0)->LimitRank(5), 0);

  job->shared.jobIndex = 2;
  // The colours are floats and must be written in their short form, 0.1, not as the longer widened
  // double.
  EXPECT_EQ(JobDataJson({job->shared}).dump(),
            R"([{"jobName":"Cop","jobDescription":"Keeps order","groupIndex":0,)"
            R"("jobColor":{"r":0.1,"g":0.5,"b":1.0},"jobIndex":2}])");
  engine::Vector4 c = job->shared.GetColor(0.25f);
  EXPECT_EQ(c.w, 0.25f);
  EXPECT_EQ(c.y, 0.5f);
}

TEST(JobRecords, JobsAreEqualBySameClassAndIndex) {
  auto first = MakeJob(1, GroupIndex::Gang), second = MakeJob(1);
  // Same class as first, so only the index separates c from a.
  second->shared.jobIndex = 1;
  Cop a, b, c;
  Medic m;
  a.info = b.info = m.info = first.get();
  c.info = second.get();
  EXPECT_TRUE(a.Equals(&b));
  EXPECT_TRUE(a.Equals(&a));
  EXPECT_FALSE(a.Equals(&c));  // other index
  EXPECT_FALSE(a.Equals(&m));  // other class
  EXPECT_FALSE(a.Equals(nullptr));
  EXPECT_TRUE(JobsEqual(nullptr, nullptr));
  EXPECT_FALSE(JobsEqual(nullptr, &a));
  // Equal jobs must have equal hashes, or hashed containers would treat them as different.
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  // The Gang group counts as criminal, the default Citizen group does not.
  EXPECT_TRUE(a.IsCriminal());
  EXPECT_FALSE(c.IsCriminal());
  EXPECT_EQ(a.GetSpawnRate(), 2.5f);
}

}  // namespace
}  // namespace qw
