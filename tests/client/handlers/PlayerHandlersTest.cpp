// The player messages from the server's bytes, checked on the shared model:
// players added and shown, jobs, stats, experience and rank, ammunition,
// offenses and health, health updates with their hit angle, smooth
// updates, and the moves of the local player.
#include <cmath>
#include <limits>

#include "engine/log/Log.h"
#include "entities/core/ClPhysical.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShItem.h"
#include "entities/core/ShWearable.h"
#include "tests/client/handlers/HandlerFixture.h"
#include "world/ShManager.h"

namespace qw {
namespace {

using test::PutFloat;
using test::PutInt;

// Builds server messages field by field, sends them through Deliver and checks what the handlers
// changed in the shared model, what they asked of the recording interface and whether they read
// the message to its end. Each test first adds the local player as id 10 and, where it needs
// somebody else, a second one as id 11. An added player is still hidden; Show sends the separate
// record that activates it. The recorded calls pile up through a test, so they are cleared
// wherever only the next message's lines should count. Refusals are judged by an unchanged model,
// often together with a captured log line.
struct PlayerHandlers : test::HandlerTest {
  // An activation record of a citizen: pose, then the player's level.
  void Show(ShPlayer* p, engine::Vector3 at, int32_t equipable, std::vector<uint8_t> wearables,
            uint8_t mode, uint8_t stance) {
    Deliver(ClPacket::ActivateEntity, [&](MyWriter& w) {
      // The wearables are moved out inside the callback, which works because Deliver calls it
      // exactly once.
      test::WritePlayerShown(w, p->ID,
                             {.at = at,
                              .health = 80,
                              .equipable = equipable,
                              .wearables = std::move(wearables),
                              .pointing = true,
                              .mode = mode,
                              .stance = stance});
    });
  }
};

TEST_F(PlayerHandlers, PlayersAreAddedWithTheirDataAndShownWithTheirRecord) {
  // Job 1 is the second entry of the fixture's job list, hence the Police lines expected below.
  ShPlayer* me = AddPlayer(10, true, "Ann", 1);
  ShPlayer* other = AddPlayer(11, false, "Bob");
  ASSERT_NE(me, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(m->myPlayer.Get(), me);
  EXPECT_TRUE(me->isHuman);
  EXPECT_EQ(me->username, "Ann");
  EXPECT_EQ(me->profile, "https://pictures.test/Ann");
  EXPECT_FALSE(me->gameObject()->activeSelf());
  // The local player's own job on arrival; another human is announced.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"New Role: Police", "Serve", "Bob connected"}));

  // The blob is a plain run of four-byte prefab indices, here a single one.
  std::vector<uint8_t> wearables;
  PutInt(wearables, Util::GetPrefabIndex("Vest"));
  Show(other, {3, 0, 4}, Util::GetPrefabIndex("Knife"), wearables, MoveMode::Zoom,
       static_cast<uint8_t>(StanceIndex::Crouch));
  EXPECT_TRUE(other->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(other->health, 80);
  ASSERT_NE(other->curEquipable.Get(), nullptr);
  EXPECT_EQ(other->curEquipable.Get()->index, Util::GetPrefabIndex("Knife"));
  // The vest is searched for in all the slots, since its place is not the point here. A slot can
  // be empty, so the handle is tested before its index is read.
  bool wearsVest = false;
  for (const auto& w : other->curWearables)
    wearsVest = wearsVest || (w.Get() && w.Get()->index == Util::GetPrefabIndex("Vest"));
  EXPECT_TRUE(wearsVest);
  EXPECT_TRUE(other->pointing);
  EXPECT_EQ(other->mode, MoveMode::Zoom);
  EXPECT_EQ(other->stance.index, StanceIndex::Crouch);

  // A second "own" player is refused; the first stays the local one.
  engine::LogCapture log;
  // Null shows that id 12 never reached the collection, which is more than myPlayer being left
  // alone.
  EXPECT_EQ(AddPlayer(12, true, "Eve"), nullptr);
  EXPECT_EQ(m->myPlayer.Get(), me);
}

TEST_F(PlayerHandlers, APlayerWithoutADisplayNameGoesByItsAccountName) {
  AddPlayer(10, true, "Ann");
  // No plugin gave Cid a display name.
  Deliver(ClPacket::AddEntity, [&](MyWriter& w) {
    // Written by hand to leave the display name empty. After prefab, id and data come the human
    // flag, the flag for the local player, the account name, the display name, the job and the
    // profile.
    w.WriteInt32(Util::GetPrefabIndex("Citizen"));
    w.WriteInt32(11);
    w.WriteString("{}");
    w.WriteBoolean(true);
    w.WriteBoolean(false);
    w.WriteString("Cid");
    w.WriteString("");
    w.WriteByte(0);
    w.WriteString("");
  });
  ShPlayer* cid = EntityCollections::FindByID<ShPlayer>(11);
  ASSERT_NE(cid, nullptr);
  EXPECT_EQ(cid->displayName, "");
  Deliver(ClPacket::GlobalChatMessage, [&](MyWriter& w) {
    w.WriteInt32(11);
    w.WriteString("hello");
  });
  // A named speaker keeps its display name.
  cid->displayName = "&cCid the Red";
  Deliver(ClPacket::GlobalChatMessage, [&](MyWriter& w) {
    w.WriteInt32(11);
    w.WriteString("again");
  });
  const std::vector<std::string> lines = Messages();
  // The lines are counted from the end, so whatever Ann's arrival put first does not matter. With
  // fewer than three, size() - 3 would wrap around to a huge index.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "Cid connected");
  EXPECT_EQ(lines[lines.size() - 2], "Cid: hello");
  // Only parts of the line are compared, which leaves open how the "&c" in front of the name is
  // shown.
  EXPECT_NE(lines.back().find("Cid the Red"), std::string::npos) << lines.back();
  EXPECT_NE(lines.back().find(": again"), std::string::npos) << lines.back();
}

TEST_F(PlayerHandlers, JobsExperienceAndRank) {
  ShPlayer* me = AddPlayer(10, true, "Ann");
  ShPlayer* other = AddPlayer(11, false, "Bob");
  // Values that differ from those a new job brings, so the reset to 5 and 0 below can be seen.
  me->experience = 40;
  me->rank = 2;
  ui.calls.clear();
  Deliver(ClPacket::SetJob, [](MyWriter& w) {
    w.WriteInt32(11);
    w.WriteByte(1);
  });
  EXPECT_TRUE(Messages().empty()) << "another player's job shows nothing";
  Deliver(ClPacket::SetJob, [](MyWriter& w) {
    w.WriteInt32(10);
    w.WriteByte(1);
  });
  EXPECT_EQ(Messages(), (std::vector<std::string>{"New Role: Police", "Serve"}));
  // A new job starts at 5 points, not at 0, and the steps below count on from there.
  EXPECT_EQ(me->experience, 5);
  EXPECT_EQ(me->rank, 0);
  // A job the list lacks changes nothing.
  engine::LogCapture log;
  Deliver(ClPacket::SetJob, [](MyWriter& w) {
    w.WriteInt32(11);
    w.WriteByte(9);
  });
  EXPECT_TRUE(log.Contains("[CLIENT] No job 9 for Bob"));
  (void)other;

  // The message carries the new total and the handler works out the difference: 8 after 5 is 3
  // gained, 6 after 8 is 2 lost. The last step falls from 6 to 1 with show off, so the value is
  // stored without a line.
  struct Step {
    int32_t experience;
    bool show;
    const char* message;
  };
  for (const Step& s : {Step{8, true, "Gained 3 experience points"},
                        Step{6, true, "Lost 2 experience points"}, Step{1, false, nullptr}}) {
    ui.calls.clear();
    Deliver(ClPacket::Experience, [&](MyWriter& w) {
      w.WriteInt32(s.experience);
      w.WriteBoolean(s.show);
    });
    EXPECT_EQ(me->experience, s.experience);
    EXPECT_EQ(Messages(),
              s.message ? std::vector<std::string>{s.message} : std::vector<std::string>{});
  }
  // The order matters, as each rank is compared with the one before: 0 to 2 is up, 2 to 1 is down.
  for (auto [rank, message] : {std::pair{2, "Rank up!"}, std::pair{1, "Rank down!"}}) {
    ui.calls.clear();
    Deliver(ClPacket::Rank, [&](MyWriter& w) { w.WriteInt32(rank); });
    EXPECT_EQ(me->rank, rank);
    EXPECT_EQ(Messages(), std::vector<std::string>{message});
  }
}

TEST_F(PlayerHandlers, AStatWarnsOnceWhenItFallsBelowAQuarter) {
  ShPlayer* me = AddPlayer(10, true, "Ann");
  auto stats = [&](float a, float b, float c) {
    Deliver(ClPacket::Stats, [&](MyWriter& w) {
      w.WriteSingle(a);
      w.WriteSingle(b);
      w.WriteSingle(c);
    });
  };
  // Lifts all three stats above a quarter, so that the next message has a fall to report.
  stats(0.5f, 0.5f, 0.5f);
  ui.calls.clear();
  // The order is hunger, thirst, tiredness. The first and third fall from 0.5 to below 0.25 and
  // warn; the second does not move.
  stats(0.2f, 0.5f, 0.1f);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"You're hungry, find something to eat",
                                      "You're tired, find a bed, caffeine, or hard drugs"}));
  EXPECT_TRUE(ui.Has("stat 0 0.2"));
  EXPECT_FLOAT_EQ(me->stats[2], 0.1f);
  ui.calls.clear();
  // The first and third were low already and stay silent. Thirst goes from 0.5 to exactly 0.25 and
  // warns, so the bound itself counts as low.
  stats(0.2f, 0.25f, 0.1f);
  EXPECT_EQ(Messages(), std::vector<std::string>{"You're thirsty, get something to drink"});
}

TEST_F(PlayerHandlers, MurderNeedsAKillerAndAVictim) {
  AddPlayer(10, true, "Ann");
  AddPlayer(11, false, "Bob");
  ui.calls.clear();
  // Nobody has id 99, so the first message leaves no line and only Ann's shows.
  for (int32_t killer : {99, 10})
    Deliver(ClPacket::Murder, [&](MyWriter& w) {
      w.WriteInt32(killer);
      w.WriteInt32(11);
    });
  EXPECT_EQ(Messages(), std::vector<std::string>{"Ann murdered Bob"});
  // A message without its victim is dropped whole, whoever the killer is.
  engine::LogCapture log;
  // The reader runs out where the victim's id should follow. Nothing may be shown before both ids
  // are read, so the count of lines stays at one.
  Deliver(ClPacket::Murder, [&](MyWriter& w) { w.WriteInt32(10); });
  EXPECT_TRUE(log.Contains("[CLIENT] Dropped Murder message"));
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(PlayerHandlers, AmmunitionComesAndGoes) {
  ShPlayer* me = AddPlayer(10, true, "Ann");
  const int32_t ammo = Util::GetPrefabIndex("PistolAmmo");
  // The deltas work on one running count: 0 + 5 = 5, then 5 + 0 = 5, then 5 - 3 = 2. The lowest
  // int32 empties the stock and does not take it below 0; that value has no positive int32
  // counterpart, so a plain negation would overflow.
  for (auto [delta, count] : {std::pair{5, 5}, std::pair{0, 5}, std::pair{-3, 2},
                              std::pair{std::numeric_limits<int32_t>::min(), 0}}) {
    Deliver(ClPacket::UpdateAmmo, [&](MyWriter& w) {
      w.WriteInt32(delta);
      w.WriteInt32(ammo);
    });
    EXPECT_EQ(me->MyItemCount(ammo), count) << delta;
  }
  engine::LogCapture log;
  Deliver(ClPacket::UpdateAmmo, [&](MyWriter& w) {
    w.WriteInt32(4);
    w.WriteInt32(12345);
  });
  EXPECT_TRUE(log.Contains("[CLIENT] No ammunition item 12345"));
}

TEST_F(PlayerHandlers, OffenseAndHealthRecordsAreRebuiltOrDroppedWhole) {
  ShPlayer* me = AddPlayer(10, true, "Ann");
  ShPlayer* witness = AddPlayer(11, false, "Bob");
  // One record is the crime byte, the worn items by slot, the witness id and the age in seconds,
  // without padding.
  auto offense = [](std::vector<uint8_t>& b, uint8_t crime, int32_t witnessID, float age) {
    b.push_back(crime);
    // Only slot 2 is filled, so a read that is off by one slot shows up as a wrong wearables[2].
    for (int slot = 0; slot < kWearableSlotCount; ++slot) PutInt(b, slot == 2 ? 77 : 0);
    PutInt(b, witnessID);
    PutFloat(b, age);
  };
  std::vector<uint8_t> blob;
  offense(blob, 3, 11, 30);
  offense(blob, 5, 0, 0);
  // Each record takes 41 bytes: 1 for the crime, 8 slots of 4, and 4 each for witness and age. A
  // changed slot count stops the test here, before the blob is sent.
  ASSERT_EQ(blob.size(), 82u);
  Deliver(ClPacket::SerializedOffenses, [&](MyWriter& w) { w.WriteByteArray(blob); });
  ASSERT_EQ(me->offenses.size(), 2u);
  EXPECT_EQ(me->offenses[0].crime.index, 3);
  EXPECT_EQ(me->offenses[0].witness.Get(), witness);
  EXPECT_EQ(me->offenses[0].wearables[2], 77);
  // The blob holds an age but the model keeps a moment, so 30 becomes the present time minus 30.
  // The tolerance allows for rounding and a little time passing.
  EXPECT_NEAR(me->offenses[0].commitTime, static_cast<float>(engine::Time::Get().time()) - 30, 0.1);
  // Witness id 0 means that nobody saw it.
  EXPECT_EQ(me->offenses[1].witness.Get(), nullptr);
  EXPECT_GT(me->wantedLevel, 0);

  engine::LogCapture log;
  // The first blob has 81 bytes, which is no whole number of records. The second has the length of
  // one record, but its crime is 255 and its age is not a number. Both must leave the two earlier
  // offenses, so the old list may not be cleared until the new one has been read in full.
  for (std::vector<uint8_t> bad :
       {std::vector<uint8_t>(blob.begin(), blob.end() - 1), std::vector<uint8_t>(41, 0xff)}) {
    Deliver(ClPacket::SerializedOffenses, [&](MyWriter& w) { w.WriteByteArray(bad); });
    EXPECT_EQ(me->offenses.size(), 2u);
  }

  std::vector<uint8_t> health;
  // Three stats come first, then three bytes for each injury: part, effect and amount.
  for (float v : {0.9f, 0.8f, 0.7f}) PutFloat(health, v);
  health.insert(health.end(), {static_cast<uint8_t>(BodyPart::Legs),
                               static_cast<uint8_t>(BodyEffect::Fracture), 40});
  Deliver(ClPacket::SerializedHealth, [&](MyWriter& w) { w.WriteByteArray(health); });
  EXPECT_FLOAT_EQ(me->stats[1], 0.8f);
  ASSERT_EQ(me->injuries.size(), 1u);
  EXPECT_EQ(me->injuries[0], (Injury{BodyPart::Legs, BodyEffect::Fracture, 40}));
  // The new amount would give away an injury that was replaced in spite of the bad part. The part
  // sits three bytes from the end of the blob.
  health.back() = 1;
  health[health.size() - 3] = 9;  // no such body part
  Deliver(ClPacket::SerializedHealth, [&](MyWriter& w) { w.WriteByteArray(health); });
  EXPECT_EQ(me->injuries[0].amount, 40);
  // The line names part and effect, so 9/4 is the bad part 9 with the fracture.
  EXPECT_TRUE(log.Contains("[CLIENT] Health with injury 9/4 dropped"));
}

TEST_F(PlayerHandlers, OnlyTheWatchingClientTakesTheHitAngle) {
  ShPlayer* me = AddPlayer(10, true, "Ann");
  ShPlayer* other = AddPlayer(11, false, "Bob");
  auto health = [&](int32_t id, float value) {
    Deliver(ClPacket::UpdateHealth, [&](MyWriter& w) {
      w.WriteInt32(id);
      w.WriteSingle(value);
      w.WriteSingle(1.5f);
    });
  };
  ui.calls.clear();
  health(11, 50);
  EXPECT_FLOAT_EQ(other->health, 50);
  // Nothing left unread tells an angle that was read and ignored from one that was never read.
  EXPECT_EQ(Unread(), 0u);
  EXPECT_FALSE(ui.Has("damage 1.5"));
  health(10, 60);
  EXPECT_FLOAT_EQ(me->health, 60);
  EXPECT_EQ(Unread(), 0u);
  EXPECT_TRUE(ui.Has("damage 1.5"));
  // Spectating another player moves the angle to that player's messages.
  Deliver(ClPacket::Spectate, [](MyWriter& w) { w.WriteInt32(11); });
  EXPECT_EQ(me->specPlayer.Get(), other);
  ui.calls.clear();
  health(11, 40);
  EXPECT_EQ(Unread(), 0u);
  EXPECT_TRUE(ui.Has("damage 1.5"));
  // A dead player is not killed again.
  health(11, 0);
  EXPECT_TRUE(other->IsDead());
  // The stance taken at death is kept, to show that a second health of 0 does not choose another.
  const StanceIndex dead = other->stance.index;
  health(11, 0);
  EXPECT_EQ(other->stance.index, dead);
  // A health that is not a number is dropped, not kept.
  health(10, std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(me->health, 60);
}

TEST_F(PlayerHandlers, SmoothUpdatesMoveOthersButNeverTheLocalPlayer) {
  ShPlayer* me = AddPlayer(10, true, "Ann");
  ShPlayer* other = AddPlayer(11, false, "Bob");
  // The two start at different points, neither of them the {9, 0, 9} sent below.
  Show(me, {0, 0, 0}, 0, {}, 0, 0);
  Show(other, {5, 0, 0}, 0, {}, 0, 0);
  Deliver(ClPacket::UpdateSmooth, [](MyWriter& w) {
    // The message holds records back to back and no count. The local player's record and the one
    // for the unknown id 77 must still be read to their ends, or Bob's would be taken from the
    // wrong bytes.
    for (int32_t id : {10, 77, 11}) {
      w.WriteInt32(id);
      w.WriteVector3({9, 0, 9});
      w.WriteQuaternion(engine::Quaternion::Identity());
    }
  });
  auto* cl = dynamic_cast<ClPhysical*>(other->clEntity);
  ASSERT_NE(cl, nullptr);
  // The update arrives in latestState, so that is compared and not the transform.
  EXPECT_EQ(cl->latestState.position, (engine::Vector3{9, 0, 9}));
  EXPECT_NE(dynamic_cast<ClPhysical*>(me->clEntity)->latestState.position,
            (engine::Vector3{9, 0, 9}));

  // The server puts the local player somewhere and pushes it.
  Deliver(ClPacket::RepositionSelf, [](MyWriter& w) {
    w.WriteVector3({2, 1, 2});
    w.WriteQuaternion(engine::Quaternion::Identity());
  });
  EXPECT_EQ(me->GetPosition(), (engine::Vector3{2, 1, 2}));
  Deliver(ClPacket::Force, [](MyWriter& w) { w.WriteVector3({0, 500, 0}); });
  // Only the reading of the vector is checked here, not the movement that follows from the push.
  EXPECT_EQ(Unread(), 0u);
}

TEST_F(PlayerHandlers, CrimesAndInjuriesOfTheLocalPlayer) {
  ShPlayer* me = AddPlayer(10, true, "Ann");
  Deliver(ClPacket::AddCrime, [](MyWriter& w) {
    w.WriteByte(2);
    w.WriteInt32(99);  // no such witness: recorded without one
  });
  ASSERT_EQ(me->offenses.size(), 1u);
  EXPECT_EQ(me->offenses[0].witness.Get(), nullptr);
  // The number is a position in the list; 5 lies past the single offense and removes nothing.
  Deliver(ClPacket::RemoveCrime, [](MyWriter& w) { w.WriteInt32(5); });
  EXPECT_EQ(me->offenses.size(), 1u);
  engine::LogCapture log;
  Deliver(ClPacket::AddInjury, [](MyWriter& w) {
    // The bytes are part, effect and amount, as in the accepted message below. This set is refused
    // whole and adds no injury.
    w.WriteByte(7);
    w.WriteByte(0);
    w.WriteByte(10);
  });
  EXPECT_TRUE(me->injuries.empty());
  Deliver(ClPacket::AddInjury, [](MyWriter& w) {
    w.WriteByte(static_cast<uint8_t>(BodyPart::Arms));
    w.WriteByte(static_cast<uint8_t>(BodyEffect::Pain));
    w.WriteByte(10);
  });
  ASSERT_EQ(me->injuries.size(), 1u);
  // Injuries too are removed by position: 3 is past the end and ignored, 0 is the one entry.
  Deliver(ClPacket::RemoveInjury, [](MyWriter& w) { w.WriteInt32(3); });
  EXPECT_EQ(me->injuries.size(), 1u);
  Deliver(ClPacket::RemoveInjury, [](MyWriter& w) { w.WriteInt32(0); });
  EXPECT_TRUE(me->injuries.empty());
  Deliver(ClPacket::ClearCrimes, [](MyWriter&) {});
  EXPECT_TRUE(me->offenses.empty());
}

TEST_F(PlayerHandlers, LoadCountsOnlyWhileAGunIsHeld) {
  ShPlayer* me = AddPlayer(10, true, "Ann");
  auto load = [&](int32_t count) {
    Deliver(ClPacket::Load, [&](MyWriter& w) { w.WriteInt32(count); });
  };
  // With no gun in hand the message is passed over quietly; it counts neither as refused nor as
  // dropped.
  engine::LogCapture quiet;
  load(3);
  EXPECT_FALSE(quiet.Contains("refused") || quiet.Contains("Dropped"));
  ASSERT_TRUE(me->SetEquipable(Util::GetPrefabIndex("Pistol"), true));
  ShMountable* gun = me->HeldItem();
  ASSERT_NE(gun, nullptr);
  // Emptied first, so that the 3 checked below can come only from the message.
  gun->currentClip = 0;
  load(3);
  EXPECT_EQ(Unread(), 0u);
  EXPECT_EQ(gun->currentClip, 3);
  engine::LogCapture log;
  // One value below zero and one just above the clip size; both leave the 3 in place.
  for (int32_t bad : {-5, gun->clipSize + 1}) load(bad);
  EXPECT_EQ(gun->currentClip, 3);
  EXPECT_TRUE(log.Contains("refused"));
}

}  // namespace
}  // namespace qw
