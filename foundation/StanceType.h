// One row of the stance table: the posture, the camera offset, the capsule
// height, the input scale and its flags. The player model builds the table.
// Plain data; any thread.
#pragma once

#include "engine/math/Vector.h"
#include "foundation/Enums.h"

namespace qw {

class StanceType {
 public:
  StanceType() = default;
  StanceType(StanceIndex index_, engine::Vector3 offset_, float capsuleHeight_, float input_,
             bool setable_, bool ragdoll_, bool fixedForward_)
      : index(index_),
        offset(offset_),
        capsuleHeight(capsuleHeight_),
        input(input_),
        setable(setable_),
        ragdoll(ragdoll_),
        fixedForward(fixedForward_) {}

  StanceIndex index = StanceIndex::Stand;
  engine::Vector3 offset;
  float capsuleHeight = 0;
  float input = 0;
  bool setable = false;
  bool ragdoll = false;
  bool fixedForward = false;
};

}  // namespace qw
