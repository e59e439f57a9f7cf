// The server half of a mountable. (Only the refusal of a client's pose so
// far; the riders blob, dismounting and steering come with the mountables.)
// Main thread only, on a server.
#pragma once

#include "entities/core/SvEntity.h"

namespace qw {

class SvMountable : public SvEntity {
 public:
  // Sends the controller this mountable's pose (RepositionSelf); the
  // client puts the body it controls there.
  void SvRepositionSelf();
};

}  // namespace qw
