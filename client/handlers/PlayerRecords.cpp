/*
 * Decodes byte blobs into a player's attachments, wearables, offenses, stats and injuries. Each
 * function first tests the length through Whole, and the two with enum-like bytes then scan every
 * record for values out of range. Only after that do they clear and refill the player's lists in a
 * second pass. Offenses and health end with an update call that has to come last, since it follows
 * from the new lists.
 */
#include "client/handlers/PlayerRecords.h"

#include <vector>

#include "engine/log/Log.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "foundation/MyConverter.h"
#include "world/ShManager.h"

namespace qw::player_records {

namespace {

using engine::Log;

// The caller must make sure that four bytes exist from at onwards: the span is built from a raw
// pointer, with no bound check here. The Whole test gives the callers that guarantee.
int32_t IntAt(std::span<const uint8_t> b, size_t at) {
  return MyConverter::ToInt32(std::span<const uint8_t, 4>(b.data() + at, 4));
}
float FloatAt(std::span<const uint8_t> b, size_t at) {
  return MyConverter::ToSingle(std::span<const uint8_t, 4>(b.data() + at, 4));
}

// The size is compared with head first, because the unsigned subtraction would wrap for a shorter
// blob. With no head and records of 41 bytes, 0 and 82 bytes pass and 50 do not.
bool Whole(std::span<const uint8_t> bytes, size_t head, size_t record, const char* what) {
  if (bytes.size() >= head && (bytes.size() - head) % record == 0) return true;
  Log::Error("[CLIENT] {0} of {1} bytes dropped", what, bytes.size());
  return false;
}

}  // namespace

bool ApplyAttachments(ShPlayer& player, std::span<const uint8_t> bytes) {
  if (!Whole(bytes, 0, 4, "Attachments")) return false;
  for (size_t at = 0; at < bytes.size(); at += 4) player.SetAttachment(IntAt(bytes, at));
  return true;
}

bool ApplyWearables(ShPlayer& player, std::span<const uint8_t> bytes) {
  if (!Whole(bytes, 0, 4, "Wearables")) return false;
  for (size_t at = 0; at < bytes.size(); at += 4) player.SetWearable(IntAt(bytes, at));
  return true;
}

bool ApplyOffenses(ShPlayer& player, std::span<const uint8_t> bytes) {
  if (!Whole(bytes, 0, kOffenseBytes, "Offenses")) return false;
  // A pass of its own, ahead of the clear, so that a bad crime in the last record still leaves the
  // old offenses untouched.
  for (size_t at = 0; at < bytes.size(); at += kOffenseBytes)
    if (bytes[at] >= ShManager::kCrimeCount) {
      Log::Error("[CLIENT] Offenses with crime {0} dropped", int{bytes[at]});
      return false;
    }
  player.offenses.clear();
  for (size_t at = 0; at < bytes.size(); at += kOffenseBytes) {
    const uint8_t crime = bytes[at];
    // Within a record the crime is byte 0, the eight wearables start at 1, 5 and so on up to 29,
    // the witness is at 33 and the age at 37, which ends the record at 41.
    std::vector<int> wearables;
    for (int slot = 0; slot < kWearableSlotCount; ++slot)
      wearables.push_back(IntAt(bytes, at + 1 + 4 * static_cast<size_t>(slot)));
    const int32_t witnessID = IntAt(bytes, at + 33);
    // An ID of zero or below means no witness, and an ID that matches no player gives null as
    // well; the offense is kept in both cases.
    ShPlayer* witness = witnessID > 0 ? EntityCollections::FindByID<ShPlayer>(witnessID) : nullptr;
    const Crime c = player.manager ? player.manager->GetCrime(crime) : Crime{};
    player.offenses.emplace_back(c, std::move(wearables), engine::Handle<ShPlayer>(witness),
                                 FloatAt(bytes, at + 37));
  }
  player.UpdateWantedLevel(false);
  return true;
}

bool ApplyHealth(ShPlayer& player, std::span<const uint8_t> bytes) {
  constexpr size_t kStats = 4 * ShPlayer::kStatCount;
  if (!Whole(bytes, kStats, kInjuryBytes, "Health")) return false;
  // Both bytes are checked before they are cast to enums below. Count itself is refused, while
  // Fracture is still a legal effect, hence the different comparisons.
  for (size_t at = kStats; at < bytes.size(); at += kInjuryBytes)
    if (bytes[at] >= static_cast<int>(BodyPart::Count) ||
        bytes[at + 1] > static_cast<int>(BodyEffect::Fracture)) {
      Log::Error("[CLIENT] Health with injury {0}/{1} dropped", int{bytes[at]}, int{bytes[at + 1]});
      return false;
    }
  for (size_t i = 0; i < ShPlayer::kStatCount; ++i) player.stats[i] = FloatAt(bytes, 4 * i);
  player.injuries.clear();
  for (size_t at = kStats; at < bytes.size(); at += kInjuryBytes)
    player.injuries.emplace_back(static_cast<BodyPart>(bytes[at]),
                                 static_cast<BodyEffect>(bytes[at + 1]), bytes[at + 2]);
  player.UpdateInjuries();
  return true;
}

}  // namespace qw::player_records
