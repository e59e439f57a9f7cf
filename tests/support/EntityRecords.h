// An entity's AddEntity and ActivateEntity records as the server writes
// them, and typed reads of them, for tests of one entity level: write the
// records, then read back the level records the client reads, in order.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <tuple>
#include <vector>

#include "entities/core/SvEntity.h"
#include "foundation/Buffers.h"
#include "foundation/messages/ToClient.h"

namespace qw::test {

// The AddEntity records of every level of the entity, base level first.
inline std::vector<std::uint8_t> AddEntityBytes(SvEntity& sv, bool isPlayer = false) {
  std::vector<std::uint8_t> buffer(64 * 1024);
  MyWriter w(buffer);
  sv.InitializeParameters(w, isPlayer);
  return {w.Written().begin(), w.Written().end()};
}

// The activation records (EntityID first) of every level of the entity.
inline std::vector<std::uint8_t> ActivationBytes(SvEntity& sv) {
  std::vector<std::uint8_t> buffer(64 * 1024);
  MyWriter w(buffer);
  sv.RefreshActivateArgs(w);
  return {w.Written().begin(), w.Written().end()};
}

// The records R..., read in order; a test failure when bytes are left
// behind them (a short run throws ReadError).
template <class... R>
std::tuple<R...> ReadRecords(std::span<const std::uint8_t> bytes) {
  MyReader r = msg::Open(bytes);
  std::tuple<R...> out;
  std::apply([&](auto&... record) { (msg::Read(r, record), ...); }, out);
  EXPECT_EQ(r.Remaining(), 0) << "bytes behind the records";
  return out;
}

}  // namespace qw::test
