// The server player's crime, timed and named actions on a headless server
// scene with game time on a simulated clock: the offenses blob, repeat
// offenses, witnesses, sentencing, the sentence timer's exits, the drug
// test, a leaving witness; timed actions' index clamp and break-offs; and
// which named actions a player may run, with their payloads.
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "entities/items/ItemClasses.h"
#include "entities/items/ItemHalves.h"
#include "entities/items/ShFurniture.h"
#include "entities/mapobjects/MapObjectClasses.h"
#include "entities/mapobjects/Vault.h"
#include "foundation/ConstantSets.h"
#include "foundation/DeltaInv.h"
#include "server/player/PlayerParts.h"
#include "server/player/SvPlayer.h"
#include "server/plugin/JobInfo.h"
#include "tests/support/EntityFakes.h"
#include "world/Template.h"

namespace qw {
namespace {

// An empty job class whose one use is to give JobType::Of a concrete type; the jobs made below all
// share it.
class CitizenJob : public Job {};

// The name fills both text fields of the JobInfo and the group is the one other value that varies.
// When a test gets a different result for police, prisoner or citizen, it must come from the group
// or the name, not from pay, limits or upgrades.
std::shared_ptr<JobInfo> MakeJob(const char* name, GroupIndex group) {
  return std::make_shared<JobInfo>(JobType::Of<CitizenJob>(), name, name, CharacterType::Human, 0,
                                   group, 0, ColorStruct{1, 1, 1}, 1.0f, 0,
                                   std::vector<Transports>{}, std::vector<Upgrades>{});
}

// Two recordings back the checks: core->host.sent holds the packets and events.events the game
// events. Creating a player may write to both, so a test that counts exactly clears them just
// before the step it measures.
struct SvPlayerCrime : test::ServerWorldFixture {
  std::shared_ptr<JobInfo> citizen = MakeJob("Citizen", GroupIndex::Citizen);
  std::shared_ptr<JobInfo> police = MakeJob("Police", GroupIndex::LawEnforcement);
  std::shared_ptr<JobInfo> prisoner = MakeJob("Prisoner", GroupIndex::Prisoner);

  // The base SetUp runs first because sm and shm are used below. RegisterItemClasses must come
  // before the parsing, since the templates name their classes by text.
  void SetUp() override {
    ServerWorldFixture::SetUp();
    RegisterItemClasses();
    // With needItem false, a test can put Cuffed or Baton in a player's hands through SetEquipable
    // without first giving the item. Cuffed names Cuffs as its restraint, and that is the item a
    // freer receives in the freeing test.
    for (const char* t : {
             R"({"name": "Hands", "sh": {"class": "ShWeapon", "properties": {"needItem": false}},
                 "sv": {"class": "SvWeapon"}})",
             R"({"name": "Cuffed", "sh": {"class": "ShRestrained", "properties":
                 {"needItem": false, "restraint": "Cuffs"}}, "sv": {"class": "SvRestrained"}})",
             R"({"name": "Cuffs", "sh": {"class": "ShItem"}})",
             R"({"name": "Baton", "sh": {"class": "ShWeapon", "properties": {"needItem": false}},
                 "sv": {"class": "SvWeapon"}})",
         })
      sm->AddToCollections(Template::ParseText(t, "test"));
    // The hands prefab has to be set by hand once its template exists; a processing option with a
    // blank tool falls back to it.
    shm->hands = sm->GetEntity("Hands");
  }

  // A human past joining, with a job, at a position of the exterior.
  SvPlayer* Human(const std::string& name, engine::PeerId peer, engine::Vector3 at = {},
                  const std::shared_ptr<JobInfo>& job = nullptr) {
    // The human flag, the name and the peer are set before Add, so they are in place when the
    // entity enters the scene. holdPackets is cleared before the job is given, and a null job
    // means citizen.
    auto* p = Make<ShPlayer, SvPlayer>("Player", Exterior(), at);
    p->isHuman = true;
    p->username = name;
    auto* sv = static_cast<SvPlayer*>(p->svEntity);
    sv->connection = peer;
    Add(p);
    sv->holdPackets = false;
    sv->InitializeJob(job ? job : citizen, 0);
    return sv;
  }
  // Sector membership settles a frame after initialisation.
  void Settle() { Advance(0.02); }
  // Packets for one peer, in the order they were recorded. The bytes are copied, so the result
  // stays valid after a test clears host.sent.
  std::vector<std::vector<std::uint8_t>> To(engine::PeerId peer) const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& p : core->host.To(peer)) out.push_back(p.bytes);
    return out;
  }
  // Keeps the GameMessage packets and returns their texts in order, so comparing with a
  // one-element vector also proves that no second message was sent.
  std::vector<std::string> Said(engine::PeerId peer) const {
    std::vector<std::string> out;
    for (const auto& b : To(peer))
      if (static_cast<ClPacket>(b[0]) == ClPacket::GameMessage) {
        // The first byte is the packet's kind and must be read past before the string.
        MyReader r{std::span<const std::uint8_t>(b)};
        r.ReadByte();
        out.push_back(r.ReadString());
      }
    return out;
  }
  // The comparison adds 1 for a match and 0 otherwise. Like Said, it reads b[0] and so relies on
  // packets never being empty.
  std::size_t Count(engine::PeerId peer, ClPacket id) const {
    std::size_t n = 0;
    for (const auto& b : To(peer)) n += static_cast<ClPacket>(b[0]) == id;
    return n;
  }
};

// The record size follows from the layout: 1 crime byte, 8 slots of 4 bytes, a 4-byte witness ID
// and a 4-byte age make 41, so two offenses give 82. A player without offenses gives an empty
// blob, not a header.
TEST_F(SvPlayerCrime, TheOffensesBlobHasNineBytesAndFourPerSlotForEachOffense) {
  SvPlayer* ada = Human("ada", 1);
  SvPlayer* bob = Human("bob", 2);
  EXPECT_TRUE(ada->SerializeOffenses().empty());
  ada->player->AddCrime(CrimeIndex::Theft, bob->player);
  // Time passes between the two crimes so that the first has an age that can be told from zero.
  Advance(2.5);
  ada->player->AddCrime(CrimeIndex::Assault, nullptr);
  const auto blob = ada->SerializeOffenses();
  ASSERT_EQ(blob.size(), 82u);
  // Reads four bytes with the highest first. The bytes are widened to 32 unsigned bits before the
  // shift, because a plain byte promotes to signed int and a high bit shifted by 24 would land in
  // the sign.
  auto be = [&](std::size_t at) {
    return static_cast<std::uint32_t>(blob[at]) << 24 | std::uint32_t{blob[at + 1]} << 16 |
           std::uint32_t{blob[at + 2]} << 8 | blob[at + 3];
  };
  EXPECT_EQ(blob[0], CrimeIndex::Theft);
  // The witness ID follows the crime byte and the 32 slot bytes, hence offset 33; the age follows
  // at 37 and the second record starts at 41.
  EXPECT_EQ(be(33), static_cast<std::uint32_t>(bob->player->ID));
  const std::uint32_t age = be(37);
  float seconds = 0;
  // The age travels as the bit pattern of a float. Copying the bits avoids reading an integer
  // through a float pointer, and 2.5 has an exact binary form.
  std::memcpy(&seconds, &age, 4);
  EXPECT_FLOAT_EQ(seconds, 2.5f);
  EXPECT_EQ(blob[41], CrimeIndex::Assault);
  EXPECT_EQ(be(41 + 33), 0u);  // no witness
}

// Three situations are told apart at the same moment: a fresh crime with a delay, a fresh crime
// with none, and a crime that was never committed.
TEST_F(SvPlayerCrime, ACrimeIsInvalidOnlyWithinItsRepeatDelay) {
  SvPlayer* ada = Human("ada", 1);
  ada->player->AddCrime(CrimeIndex::Theft, nullptr);      // repeat delay 5 s
  ada->player->AddCrime(CrimeIndex::AutoTheft, nullptr);  // repeat delay 0
  EXPECT_TRUE(ada->InvalidCrime(CrimeIndex::Theft));
  EXPECT_FALSE(ada->InvalidCrime(CrimeIndex::AutoTheft));
  EXPECT_FALSE(ada->InvalidCrime(CrimeIndex::Assault));
  // Exactly the delay passes, so this pins the boundary: at an age of 5 seconds the theft may be
  // charged again.
  Advance(5);
  EXPECT_FALSE(ada->InvalidCrime(CrimeIndex::Theft));
}

// The criminal stands at z = 1, so a bystander at z = 11 is 10 m away and one at z = 26 is 25 m
// away. The victim stands at 900, far from both: a living police victim counts at that distance,
// while a citizen victim there does not.
TEST_F(SvPlayerCrime, AWitnessIsALawVictimOrTheFirstLivingPlayerNearOrInSight) {
  struct Case {
    const char* what;
    engine::Vector3 bystander;
    // A dead officer is passed over and the search goes on to the bystander, which is why the last
    // case differs from the first in more than the distance.
    bool victimIsPolice, victimDead, expectVictim, expectBystander;
  } cases[] = {
      {"police victim, nobody near", {1, 0, 29}, true, false, true, false},
      {"bystander 10 m", {1, 0, 11}, false, false, false, true},
      {"bystander 25 m, in sight", {1, 0, 26}, false, false, false, true},
      {"dead police victim: the bystander", {1, 0, 11}, true, true, false, true},
  };
  for (const Case& c : cases) {
    // Players are made anew for each case and destroyed at its end, so that no bystander or
    // witness count carries over into the next.
    SvPlayer* ada = Human("ada", 1, {1, 0, 1});
    SvPlayer* bystander = Human("bob", 2, c.bystander);
    SvPlayer* victim = Human("cal", 3, {900, 0, 900}, c.victimIsPolice ? police : citizen);
    if (c.victimDead) victim->player->health = 0;
    Settle();
    ShPlayer* witness = nullptr;
    EXPECT_TRUE(ada->GetWitness(victim->player, witness)) << c.what;
    EXPECT_EQ(witness == victim->player, c.expectVictim) << c.what;
    EXPECT_EQ(witness == bystander->player, c.expectBystander) << c.what;
    // GetWitness does more than look: it also enters the criminal in the witness's own list. The
    // second value of the pair is a tally, 1 after a single call.
    SvPlayer* counted = c.expectVictim ? victim : bystander;
    ASSERT_EQ(counted->witnessedPlayers.size(), 1u) << c.what;
    EXPECT_EQ(counted->witnessedPlayers[0].second, 1) << c.what;
    for (SvPlayer* s : {ada, bystander, victim}) s->player->Destroy();
  }
  // Alone in its sector: no witness.
  SvPlayer* ada = Human("ada", 1, {1, 0, 1});
  Human("bob", 2, {200, 0, 200});
  Settle();
  // The output starts as a non-null player on purpose. The null check below then proves that a
  // failed search clears it and does not just leave it alone.
  ShPlayer* witness = ada->player;
  EXPECT_FALSE(ada->GetWitness(nullptr, witness));
  EXPECT_EQ(witness, nullptr);
}

// The refusals are tried one condition at a time, so each zero has a single cause.
TEST_F(SvPlayerCrime, SentencingNeedsARestrainedPlayerWithAFine) {
  SvPlayer* ada = Human("ada", 1);
  const std::int32_t cuffed = Util::GetPrefabIndex("Cuffed");
  ada->player->AddCrime(CrimeIndex::Theft, nullptr);
  events.events.clear();
  EXPECT_EQ(ada->SvGoToJail(), 0);  // not restrained
  ASSERT_TRUE(ada->player->SetEquipable(cuffed, true));
  ASSERT_TRUE(ada->player->IsRestrained());
  // She is now restrained but has a clean record, which leaves the missing offenses as the reason
  // for the refusal.
  ada->player->ClearCrimes();
  EXPECT_EQ(ada->SvGoToJail(), 0);  // no offenses
  // An offense exists here, but its fine is 0, so having an entry on the record is not enough to
  // be sentenced.
  ada->player->AddCrime(CrimeIndex::Null, nullptr);
  EXPECT_EQ(ada->SvGoToJail(), 0);  // a fine of 0
  EXPECT_TRUE(events.Of(GameSourceEvent::PlayerGoToJail).empty());
  ada->player->AddCrime(CrimeIndex::Theft, nullptr);
  ada->player->AddCrime(CrimeIndex::Obstruction, nullptr);
  // Theft and Obstruction together cost 140; the Null crime is still on the record and adds
  // nothing. The return value is the fine, and the event carries the same sum as its third
  // argument.
  EXPECT_EQ(ada->SvGoToJail(), 140);
  ASSERT_EQ(events.Of(GameSourceEvent::PlayerGoToJail).size(), 1u);
  EXPECT_EQ(events.Of(GameSourceEvent::PlayerGoToJail)[0].args[2], "140");
  // The test gives the prisoner job itself before asking again, because here no rules are attached
  // to the event to do it.
  ada->InitializeJob(prisoner, 0);
  EXPECT_EQ(ada->SvGoToJail(), 0);  // already a prisoner
}

// The sentence is polled in steps of one second. Death or a changed job is noticed at the next
// step, so a 10-second sentence ends after 1, and it ends without a respawn event.
TEST_F(SvPlayerCrime, TheSentenceTimerEndsOnTimeOnDeathOrOnLosingThePrisonerJob) {
  struct Case {
    const char* what;
    // The sentence is in seconds, during acts right after the start, and endsAfter is the number
    // of whole one-second steps until jailExitTime returns to 0.
    float sentence;
    std::function<void(SvPlayer*)> during;
    double endsAfter;
    bool respawned;
  } cases[] = {
      {"served", 3, nullptr, 3, true},
      {"zero", 0, nullptr, 0, true},
      {"died", 10, [](SvPlayer* s) { s->player->health = 0; }, 1, false},
      {"released by a plugin", 10, [&](SvPlayer* s) { s->InitializeJob(citizen, 0); }, 1, false},
  };
  for (const Case& c : cases) {
    SvPlayer* ada = Human("ada", 1, {}, prisoner);
    core->host.sent.clear();
    events.events.clear();
    ada->StartJailTimer(c.sentence);
    // The timer is shown once even for a sentence of zero.
    ASSERT_EQ(Count(1, ClPacket::ShowTimer), 1u) << c.what;
    if (c.during) c.during(ada);
    double waited = 0;
    // A jailExitTime of 0 means that no sentence is running. The limit of 20 lies above the
    // longest sentence of 10, so a timer that never ends fails the test and does not hang it.
    while (ada->jailExitTime != 0 && waited < 20) {
      Advance(1);
      waited += 1;
    }
    EXPECT_EQ(ada->jailExitTime, 0) << c.what;
    // For the zero sentence the loop body never runs: the exit time is already 0 when
    // StartJailTimer returns, and the respawn has been raised by then.
    EXPECT_EQ(waited, c.endsAfter) << c.what;
    EXPECT_EQ(events.Of(GameSourceEvent::PlayerRespawn).size(), c.respawned ? 1u : 0u) << c.what;
    ada->player->Destroy();
  }
}

// Six seconds cover both ends, at 2 and at 4. A first timer left running beside the second would
// show up as an extra respawn.
TEST_F(SvPlayerCrime, ASecondSentenceReplacesTheFirst) {
  SvPlayer* ada = Human("ada", 1, {}, prisoner);
  events.events.clear();
  ada->StartJailTimer(2);
  ada->StartJailTimer(4);
  for (int i = 0; i < 6; ++i) Advance(1);
  EXPECT_EQ(events.Of(GameSourceEvent::PlayerRespawn).size(), 1u);
}

// Only the group of the tester is checked, not the distance. The two refused calls come first, and
// together they must send nothing.
TEST_F(SvPlayerCrime, ADrugTestIsTheLawsAndTheTesteeHearsFirst) {
  SvPlayer* officer = Human("ada", 1, {}, police);
  SvPlayer* citizenTester = Human("bob", 2);
  SvPlayer* testee = Human("cal", 3, {500, 0, 500});  // no range limit
  events.events.clear();
  core->host.sent.clear();
  citizenTester->SvDrugTest(testee->player->ID);
  officer->SvDrugTest(99999);
  EXPECT_TRUE(core->host.sent.empty());
  // The order in host.sent matters here: the testee's packet is recorded first, then the
  // officer's, two in all.
  officer->SvDrugTest(testee->player->ID);
  EXPECT_EQ(core->host.sent.size(), 2u);
  EXPECT_EQ(core->host.sent[0].peer, 3u);
  EXPECT_EQ(Said(3), std::vector<std::string>{"Test Negative"});
  EXPECT_EQ(Said(1), std::vector<std::string>{"Test Negative"});
  EXPECT_TRUE(events.Of(GameSourceEvent::PlayerCrime).empty());
  // The pain alone would not make the test positive. The drugged injury comes second, so the test
  // has to look beyond the first entry.
  testee->player->injuries.emplace_back(BodyPart::Head, BodyEffect::Pain, 5);
  testee->player->injuries.emplace_back(BodyPart::Arms, BodyEffect::Drugged, 5);
  core->host.sent.clear();
  officer->SvDrugTest(testee->player->ID);
  EXPECT_EQ(core->host.sent[0].peer, 3u);
  EXPECT_EQ(Said(3), std::vector<std::string>{"Test Positive"});
  EXPECT_EQ(Said(1), std::vector<std::string>{"Test Positive"});
  ASSERT_EQ(events.Of(GameSourceEvent::PlayerCrime).size(), 1u);
  const auto crime = events.Of(GameSourceEvent::PlayerCrime)[0];
  // The arguments are the testee, the crime as a byte and an empty third place: the officer who
  // made the test is not passed along.
  EXPECT_EQ(crime.args,
            (std::vector<std::string>{"#" + std::to_string(testee->player->ID), "b2", "none"}));
}

// The link between an offense and its witness has two ends, and when the witness goes the offense
// itself must survive without it.
TEST_F(SvPlayerCrime, AWitnessWhoLeavesIsWithdrawnFromEveryOffenseItSaw) {
  SvPlayer* ada = Human("ada", 1);
  SvPlayer* cal = Human("cal", 3);
  SvPlayer* bob = Human("bob", 2);
  for (SvPlayer* criminal : {ada, cal}) {
    // Both ends are tied by hand: AddCrime stores the witness in the offense, and
    // AddWitnessedCriminal enters the criminal in bob's list, as GetWitness would have done.
    criminal->player->AddCrime(CrimeIndex::Assault, bob->player);
    bob->AddWitnessedCriminal(criminal->player);
  }
  // The ID is kept before Destroy, because the packets are compared with it when bob must no
  // longer be touched.
  const std::int32_t bobID = bob->player->ID;
  core->host.sent.clear();
  bob->player->Destroy();
  for (SvPlayer* criminal : {ada, cal}) {
    ASSERT_EQ(criminal->player->offenses.size(), 1u);
    EXPECT_EQ(criminal->player->offenses[0].witness.Get(), nullptr);
    ASSERT_EQ(Count(criminal->connection.value(), ClPacket::RemoveWitness), 1u);
    // Other packets may have been sent to the criminal too, so the kind is read first and the ID
    // only from the matching one.
    for (const auto& bytes : To(criminal->connection.value())) {
      MyReader r{std::span<const std::uint8_t>(bytes)};
      if (static_cast<ClPacket>(r.ReadByte()) == ClPacket::RemoveWitness) {
        EXPECT_EQ(r.ReadInt32(), bobID);
      }
    }
  }
}

// Three places have to agree after the clearing: the criminal's own offenses, the list kept by the
// witness, and the client. A stale entry in bob's list would still point to a record that is gone.
TEST_F(SvPlayerCrime, ClearingARecordDropsItFromItsWitnessesAndTellsThePlayer) {
  SvPlayer* ada = Human("ada", 1);
  SvPlayer* bob = Human("bob", 2);
  ada->player->AddCrime(CrimeIndex::Assault, bob->player);
  bob->AddWitnessedCriminal(ada->player);
  core->host.sent.clear();
  ada->SvClearCrimes();
  EXPECT_TRUE(ada->player->offenses.empty());
  EXPECT_TRUE(bob->witnessedPlayers.empty());
  EXPECT_EQ(Count(1, ClPacket::ClearCrimes), 1u);
}

// SvFree takes no restraint off by itself. It raises the event, lets the rules act, and gives the
// freer the item only if the restraint has come off.
TEST_F(SvPlayerCrime, FreeingGivesTheRestraintBackAndHandsUpNeedsAMobileVictim) {
  SvPlayer* ada = Human("ada", 1);
  SvPlayer* bob = Human("bob", 2, {1, 0, 0});
  SvPlayer* far = Human("cal", 3, {60, 0, 0});
  const std::int32_t cuffed = Util::GetPrefabIndex("Cuffed");
  events.events.clear();
  ada->SvFree(bob->player->ID);  // not restrained
  // The far player is restrained first, so that distance alone explains why freeing is refused: 60
  // m against bob's 1 m.
  ASSERT_TRUE(far->player->SetEquipable(cuffed, true));
  ada->SvFree(far->player->ID);  // out of reach
  EXPECT_TRUE(events.Of(GameSourceEvent::PlayerUnrestrain).empty());
  ada->SvHandsUp(bob->player->ID);
  ada->SvHandsUp(far->player->ID);  // restrained: not mobile
  ada->SvHandsUp(424242);
  ASSERT_EQ(events.Of(GameSourceEvent::PlayerHandsUp).size(), 1u);
  EXPECT_EQ(events.Of(GameSourceEvent::PlayerHandsUp)[0].args[1],
            "#" + std::to_string(bob->player->ID));
  ASSERT_TRUE(bob->player->SetEquipable(cuffed, true));
  // Rules that refuse: the restraint stays on, and no restraint is handed out.
  for (int i = 0; i < 5; ++i) ada->SvFree(bob->player->ID);
  EXPECT_EQ(ada->player->MyItemCount(Util::GetPrefabIndex("Cuffs")), 0);
  EXPECT_EQ(events.Of(GameSourceEvent::PlayerUnrestrain).size(), 5u);
  // Rules that free: the freer gets the restraint back, once.
  events.onEvent = [&](int id, EventArgs args) {
    // This handler plays the part of the rules: other events pass through untouched, and for this
    // one the freed player's restraint is replaced by the hands.
    if (id != static_cast<int>(GameSourceEvent::PlayerUnrestrain)) return;
    args[0].AsObject<ShPlayer>(0)->SetEquipable(Util::GetPrefabIndex("Hands"), true);
  };
  events.events.clear();
  // The first call removes the restraint during the event and pays out one Cuffs. The second stops
  // before the event, so neither the item nor the event is doubled.
  ada->SvFree(bob->player->ID);
  ada->SvFree(bob->player->ID);  // no longer restrained
  events.onEvent = nullptr;
  EXPECT_FALSE(bob->player->IsRestrained());
  EXPECT_EQ(ada->player->MyItemCount(Util::GetPrefabIndex("Cuffs")), 1);
  ASSERT_EQ(events.Of(GameSourceEvent::PlayerUnrestrain).size(), 1u);
  EXPECT_EQ(events.Of(GameSourceEvent::PlayerUnrestrain)[0].args,
            (std::vector<std::string>{"#" + std::to_string(bob->player->ID),
                                      "#" + std::to_string(ada->player->ID)}));
}

// ---- timed actions --------------------------------------------------------------------

TEST_F(SvPlayerCrime, AProgressIndexIsClampedAndAFailedTestStartsAndStopsInOneFrame) {
  // The refusal text shows which action the index was clamped to: -5 becomes 0, the bomb; 1 stays
  // the repair; 99 becomes the last, the lockpick. A crate passes none of their tests.
  SvPlayer* ada = Human("ada", 1);
  ShEntity* crate = Add(Make("Crate", Exterior(), {1, 0, 0}));
  struct Case {
    int index;
    const char* refusal;
  } cases[] = {{-5, "Cannot bomb for some reason"},
               {1, "Cannot repair for some reason"},
               {99, "Cannot lockpick for some reason"}};
  for (const Case& c : cases) {
    core->host.sent.clear();
    ada->SvProgressAction(crate->ID, c.index);
    EXPECT_EQ(ada->currentProgress, nullptr) << c.index;
    EXPECT_EQ(Said(1), std::vector<std::string>{c.refusal}) << c.index;
    // No time is advanced in the loop, so the start and the stop both come out of the one call.
    EXPECT_EQ(Count(1, ClPacket::StartProgress), 1u) << c.index;
    EXPECT_EQ(Count(1, ClPacket::StopProgress), 1u) << c.index;
  }
  core->host.sent.clear();
  // An unknown entity is dropped before any action is chosen, hence not even a refusal is sent.
  ada->SvProgressAction(424242, 0);  // no such entity
  EXPECT_TRUE(core->host.sent.empty());
}

// The bomb needs a locked vault and a bomb in the inventory; planting it
// takes the bomb, shows the timer, charges the bomber and starts the
// vault's countdown credited to the bomber.
TEST_F(SvPlayerCrime, ABombOnALockedVaultStartsItsCountdownCreditedToTheBomber) {
  RegisterPropertyClasses();
  sm->AddToCollections(
      Template::ParseText(R"({"name": "Bomb", "sh": {"class": "ShItem"}})", "test"));
  shm->bomb = sm->GetEntity("Bomb");
  SvPlayer* ada = Human("ada", 1);
  auto* vault = Make<ShVault, SvVault>("Vault", Exterior(), {1, 0, 0});
  // The countdown length is set before the vault joins the scene.
  static_cast<SvVault*>(vault->svEntity)->bombTimer = 10;
  Add(vault);
  // The vault is locked already, as the passing test below shows, so the missing bomb is what
  // fails here.
  EXPECT_FALSE(ada->BombTest(vault->ID));  // no bomb yet
  const int32_t bomb = Util::GetPrefabIndex("Bomb");
  ada->player->TransferItem(DeltaInv::AddToMe, bomb, 1, false);
  ASSERT_TRUE(ada->BombTest(vault->ID));
  core->host.sent.clear();
  // The action is called directly, past the timed wait, so the sent packets are its own.
  ada->BombAction(vault->ID);
  EXPECT_EQ(vault->vaultState, VaultState::Bombing);
  EXPECT_EQ(vault->svEntity->thrower.Get(), ada->player);
  EXPECT_EQ(ada->player->MyItemCount(bomb), 0);
  EXPECT_EQ(Count(1, ClPacket::ShowTimer), 1u);
  // A second bomb is handed over so that the vault's state is the one condition left to fail.
  ada->player->TransferItem(DeltaInv::AddToMe, bomb, 1, false);
  EXPECT_FALSE(ada->BombTest(vault->ID));  // no longer locked
}

TEST_F(SvPlayerCrime, ATimedActionRunsItsTwoSecondsUnlessBrokenOff) {
  struct Case {
    const char* what;
    std::function<void(SvPlayer*, ShEntity*)> interrupt;
    bool done;
  } cases[] = {
      {"completed", nullptr, true},
      {"walked away",
       [](SvPlayer* s, ShEntity*) {
         s->player->SetPosition({40, 0, 0});
       },
       false},
      {"knocked down",
       [](SvPlayer* s, ShEntity*) { s->player->SetStance(StanceIndex::KnockedDown); }, false},
      {"target gone", [](SvPlayer*, ShEntity* e) { e->Destroy(); }, false},
      {"switched to another equipable",
       [](SvPlayer* s, ShEntity*) { s->player->SetEquipable(Util::GetPrefabIndex("Baton"), true); },
       false},
  };
  for (const Case& c : cases) {
    SvPlayer* ada = Human("ada", 1);
    ShEntity* crate = Add(Make("Crate", Exterior(), {1, 0, 0}));
    int tests = 0, done = 0;
    // The test and the action of slot 1 are replaced by counters, while its duration stays. They
    // capture locals of this pass by reference, so ada must not outlive it; she is destroyed at
    // the end of the loop body.
    ada->progressHandler[1]->TestMethod = [&](std::int32_t id) {
      ++tests;
      return id == crate->ID;
    };
    ada->progressHandler[1]->ActionMethod = [&](std::int32_t) { ++done; };
    core->host.sent.clear();
    ada->SvProgressAction(crate->ID, 1);
    ASSERT_NE(ada->currentProgress, nullptr) << c.what;
    ada->SvProgressAction(crate->ID, 0);  // ignored while one runs
    EXPECT_EQ(ada->currentProgress, ada->progressHandler[1]) << c.what;
    Advance(1);
    if (c.interrupt) c.interrupt(ada, crate);
    Advance(0.5);
    Advance(0.6);
    EXPECT_EQ(done, c.done ? 1 : 0) << c.what;
    EXPECT_EQ(ada->currentProgress, nullptr) << c.what;
    // Finished or broken off, the client is told to stop exactly once. The test method has run at
    // least twice: at the start and again afterwards.
    EXPECT_EQ(Count(1, ClPacket::StopProgress), 1u) << c.what;
    EXPECT_GE(tests, 2) << c.what;
    ada->player->Destroy();
  }
}

// A processing station's option becomes the timed action: its tool (the
// hands when blank), its test and its trade of inputs for outputs.
TEST_F(SvPlayerCrime, AProcessingStationTradesTheClampedOptionsInputsWhenTheTimeIsUp) {
  for (const char* t : {R"({"name": "Plant", "sh": {"class": "ShItem"}})",
                        R"({"name": "Soup", "sh": {"class": "ShItem"}})",
                        R"({"name": "Tea", "sh": {"class": "ShItem"}})"})
    sm->AddToCollections(Template::ParseText(t, "test"));
  const int32_t plant = Util::GetPrefabIndex("Plant"), soup = Util::GetPrefabIndex("Soup"),
                tea = Util::GetPrefabIndex("Tea");
  SvPlayer* ada = Human("ada", 1);
  auto* stove = Make<ShProcessor, SvProcessor>("Stove", Exterior(), {1, 0, 0});
  // The duration belongs to the station, not to the option, so both options below take 3 seconds.
  stove->processDuration = 3;
  stove->processOptions = {{" ", {{"Plant", 2}}, {{"Tea", 1}}},
                           {"", {{"Plant", 1}}, {{"Soup", 2}}}};
  Add(stove);
  auto* bare = Add(Make<ShProcessor, SvProcessor>("Bench", Exterior(), {1, 0, 1}));
  ShEntity* crate = Add(Make("Crate", Exterior(), {1, 0, -1}));

  // Neither a station without options nor another entity starts anything.
  for (ShEntity* e : {static_cast<ShEntity*>(bare), crate}) {
    ada->SvProcessAction(e->ID, 0);
    EXPECT_EQ(ada->currentProgress, nullptr);
  }
  ada->player->TransferItem(DeltaInv::AddToMe, plant, 1, false);
  core->host.sent.clear();
  // Index 7 is clamped to 1, the option that turns one Plant into two Soup.
  ada->SvProcessAction(stove->ID, 7);  // the last option
  ASSERT_NE(ada->currentProgress, nullptr);
  EXPECT_EQ(ada->currentProgress->equipableName, "Hands");
  EXPECT_EQ(Count(1, ClPacket::StartProgress), 1u);
  // Two of the three seconds pass: the action still runs and no output has appeared. The trade
  // happens at the end, after 3.1 seconds.
  Advance(1);
  Advance(1);
  EXPECT_NE(ada->currentProgress, nullptr);
  EXPECT_EQ(ada->player->MyItemCount(soup), 0);
  Advance(1.1);
  EXPECT_EQ(ada->currentProgress, nullptr);
  EXPECT_EQ(ada->player->MyItemCount(plant), 0);
  EXPECT_EQ(ada->player->MyItemCount(soup), 2);
  EXPECT_EQ(Count(1, ClPacket::StopProgress), 1u);

  // Option 0 needs two plants: with one, the test fails and nothing moves.
  ada->player->TransferItem(DeltaInv::AddToMe, plant, 1, false);
  // Index -3 is clamped to 0, which asks for two plants. The failed test must leave the single
  // plant where it is.
  ada->SvProcessAction(stove->ID, -3);
  Advance(0);
  EXPECT_EQ(ada->currentProgress, nullptr);
  EXPECT_EQ(ada->player->MyItemCount(plant), 1);
  EXPECT_EQ(ada->player->MyItemCount(tea), 0);
}

// ---- named actions ----------------------------------------------------------------------

TEST_F(SvPlayerCrime, OnlyOfferedNamedActionsRun) {
  // Expected arguments are written as a number sign and the entity's ID, the form in which the
  // event capture records entities.
  SvPlayer* ada = Human("ada", 1);
  ShEntity* crate = Add(Make("Crate", Exterior(), {1, 0, 0}));
  const std::string me = "#" + std::to_string(ada->player->ID);
  const std::string box = "#" + std::to_string(crate->ID);
  // Of the three Dance calls just the middle one runs: the first comes before the offer and the
  // last after its withdrawal.
  ada->SvSelfAction("Dance");
  ada->SvAddSelfAction("Dance", "Dance");
  // Offering the same action again with a new label is sent to the client, but the action does not
  // run twice because of it.
  ada->SvAddSelfAction("Dance", "Dance well");
  ada->SvSelfAction("Dance");
  ada->SvRemoveSelfAction("Dance");
  ada->SvSelfAction("Dance");  // withdrawn, whatever the client shows
  // Type actions: on a class the entity has, or with no class on any.
  ada->SvAddTypeAction("Kick", "ShPlayer", "Kick");
  ada->SvAddTypeAction("Look", "", "Look");
  // The crate is no ShPlayer, so Kick is refused on it and accepted on ada herself. Look has an
  // empty class name and fits the crate, yet an unknown ID still gives nothing.
  ada->SvEntityAction(crate->ID, "Kick");
  ada->SvEntityAction(ada->player->ID, "Kick");
  ada->SvEntityAction(crate->ID, "Look");
  ada->SvEntityAction(424242, "Look");
  // A dynamic action of the entity itself.
  ada->SvEntityAction(crate->ID, "Open");
  // This offer lives on the entity and not on the player, so it sends no AddTypeAction packet; the
  // count below stays at 2.
  crate->dynamicActions["Open"] = "Open";
  ada->SvEntityAction(crate->ID, "Open");
  using C = test::EventCapture::Custom;
  // A self action passes the player alone, while an entity action passes the entity first and then
  // the player who chose it.
  EXPECT_EQ(events.custom,
            (std::vector<C>{
                {"Dance", {me}}, {"Kick", {me, me}}, {"Look", {box, me}}, {"Open", {box, me}}}));
  // Every offer and withdrawal went to the player, the second label too.
  EXPECT_EQ(Count(1, ClPacket::AddSelfAction), 2u);
  EXPECT_EQ(Count(1, ClPacket::RemoveSelfAction), 1u);
  EXPECT_EQ(Count(1, ClPacket::AddTypeAction), 2u);
}

// The payload comes from the client as text and is parsed before the event is raised; text that
// does not parse raises no event at all.
TEST_F(SvPlayerCrime, ATriggerEventCarriesItsJsonPayloadOrNone) {
  SvPlayer* ada = Human("ada", 1);
  const std::string me = "#" + std::to_string(ada->player->ID);
  // The capture must exist before the calls, as the refusals show up in the log and not in the
  // events.
  engine::LogCapture log;
  ada->SvTriggerEvent("Vote", "5");  // not offered
  ada->SvAddSelfAction("Vote", "Vote");
  for (const char* text : {"", "  ", "5", R"({"a":[1,2]})", "{broken"})
    ada->SvTriggerEvent("Vote", text);
  // Nesting deep enough to exhaust the stack is refused like bad JSON.
  ada->SvTriggerEvent("Vote", std::string(100000, '['));
  using C = test::EventCapture::Custom;
  // Seven calls give four events. The one before the offer, the broken object and the deep nesting
  // are dropped; empty and blank text count as no payload, and a bare number is valid JSON.
  EXPECT_EQ(events.custom, (std::vector<C>{{"Vote", {me, "none"}},
                                           {"Vote", {me, "none"}},
                                           {"Vote", {me, "5"}},
                                           {"Vote", {me, R"({"a":[1,2]})"}}}));
  EXPECT_TRUE(log.Contains("[SVR] Trigger Event parse error: "));
}

}  // namespace
}  // namespace qw
