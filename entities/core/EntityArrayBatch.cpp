/*
 * Packs entity records into as few messages as their order allows. Add collects them, and Finish
 * must be called last or the remainder stays unsent.
 */
#include "entities/core/EntityArrayBatch.h"

#include "entities/core/SvEntity.h"
#include "foundation/Util.h"
#include "foundation/messages/ToClient.h"

namespace qw {

void EntityArrayBatch::Add(SvEntity& entity) {
  auto& w = Buffers::writer;
  w.SeekZero();
  entity.InitializeParameters(w, false);
  auto record = w.Written();
  // The 1 is the message id. At a limit of 1362, 1300 pending bytes take a record of 61, but one
  // of 62 flushes first.
  if (!pending_.empty() &&
      1 + pending_.size() + record.size() > static_cast<size_t>(Util::maxPacketLength))
    Flush();
  pending_.insert(pending_.end(), record.begin(), record.end());
  // Alone and still too large: it goes now, on its own.
  if (1 + pending_.size() > static_cast<size_t>(Util::maxPacketLength)) Flush();
}

void EntityArrayBatch::Finish() {
  if (!pending_.empty()) Flush();
}

void EntityArrayBatch::Flush() {
  auto& w = Buffers::writer;
  msg::Encode(w, msg::cl::AddEntityArray{});
  w.WriteBytes(pending_);
  receiver_.Send(SvSendType::Self, Channel::Reliable);
  pending_.clear();
  ++sent_;
}

}  // namespace qw
