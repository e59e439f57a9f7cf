#include "server/plugin/Job.h"

#include <functional>
#include <typeinfo>

namespace qw {

bool Job::IsCriminal() const {
  return info && (info->shared.groupIndex == GroupIndex::Criminal ||
                  info->shared.groupIndex == GroupIndex::Gang);
}

bool Job::Equals(const Job* other) const {
  if (!other) return false;
  if (other == this) return true;
  if (typeid(*this) != typeid(*other)) return false;
  return info && other->info && info->shared.jobIndex == other->info->shared.jobIndex;
}

size_t Job::GetHashCode() const { return std::hash<int>()(info ? info->shared.jobIndex : 0); }

}  // namespace qw
