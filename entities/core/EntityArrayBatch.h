// Streams entity records (the AddEntity argument lists) to one player as
// AddEntityArray messages of whole records: a message is closed before a
// record that would take it past Util::maxPacketLength (1362 bytes, id
// included) and the next one begins with that record. A record too large
// for any message travels alone; no message is ever sent empty. Pending
// records are kept in the batch's own buffer, so the caller may send other
// messages (or wait a frame) between records. Main thread only; used by
// the server player's world stream to a joining player.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/Buffers.h"

namespace qw {

class SvEntity;

class EntityArrayBatch {
 public:
  // receiver: the joining player's server half (it sends to itself).
  explicit EntityArrayBatch(SvEntity& receiver) : receiver_(receiver) {}
  ~EntityArrayBatch() = default;

  void Add(SvEntity& entity);
  // Sends what is pending.
  void Finish();
  int MessagesSent() const { return sent_; }

 private:
  void Flush();
  SvEntity& receiver_;
  std::vector<uint8_t> pending_;
  int sent_ = 0;
};

}  // namespace qw
