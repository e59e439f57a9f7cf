#include "foundation/Offense.h"

#include "engine/time/Time.h"

namespace qw {

Offense::Offense(const Crime& crime_, std::vector<int> wearables_,
                 engine::Handle<ShPlayer> witness_, float relativeCommitTime)
    : Offense(crime_, std::move(wearables_), std::move(witness_), relativeCommitTime,
              static_cast<float>(engine::Time::Get().time())) {}

Offense::Offense(const Crime& crime_, std::vector<int> wearables_,
                 engine::Handle<ShPlayer> witness_, float relativeCommitTime, float sceneTime)
    : crime(crime_),
      witness(std::move(witness_)),
      wearables(std::move(wearables_)),
      commitTime(sceneTime - relativeCommitTime) {}

float Offense::AdjustedExpiration() const {
  float expiration = crime.expiration;
  if (disguised) expiration *= 0.5f;
  if (crime.witness && !witness.Alive()) expiration *= 0.5f;
  return expiration;
}

}  // namespace qw
