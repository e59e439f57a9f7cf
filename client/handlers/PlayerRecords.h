// The player blobs the server sends inside byte arrays (big-endian): fitted
// attachments and worn wearables (one template index each), offenses
// (41-byte records) and health (one float per stat, then 3-byte injuries).
// Each checks the whole blob before it changes the player, so a malformed
// one (logged) leaves the player as it was. Main thread only, on a client.
#pragma once

#include <cstdint>
#include <span>

namespace qw {

class ShPlayer;

namespace player_records {

// Bytes of one offense: crime, 8 wearables, witness, age.
constexpr size_t kOffenseBytes = 1 + 8 * 4 + 4 + 4;
constexpr size_t kInjuryBytes = 3;

// Each 4-byte template index fitted (attachments) or worn (wearables).
bool ApplyAttachments(ShPlayer& player, std::span<const uint8_t> bytes);
bool ApplyWearables(ShPlayer& player, std::span<const uint8_t> bytes);
// The offense list rebuilt, then the wanted level.
bool ApplyOffenses(ShPlayer& player, std::span<const uint8_t> bytes);
// The stats and the injuries rebuilt, then UpdateInjuries.
bool ApplyHealth(ShPlayer& player, std::span<const uint8_t> bytes);

}  // namespace player_records
}  // namespace qw
