// The client core as a client entity sees it, reduced to the local player
// and the requests it would send (each one's bytes, id first).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "entities/core/ClEntity.h"
#include "foundation/Buffers.h"

namespace qw::test {

class RecordingClient final : public engine::Component, public EntityClientService {
 public:
  ShPlayer* local = nullptr;
  std::vector<std::vector<uint8_t>> sent;
  ShPlayer* LocalPlayer() const override { return local; }
  bool BeginRequest(SvPacket p) override {
    Buffers::writer.SeekZero();
    Buffers::writer.WriteByte(static_cast<uint8_t>(p));
    return true;
  }
  void EndRequest(Channel) override {
    auto w = Buffers::writer.Written();
    sent.emplace_back(w.begin(), w.end());
  }
};

}  // namespace qw::test
