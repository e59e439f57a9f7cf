/*
 * Pins the derived values and constants of small game records: fines and expirations of crimes,
 * the ageing of offenses, the tables that translate inventory moves, layer masks and JSON member
 * names. Expected numbers are written out by hand, so a changed formula, bit or enum entry shows
 * up here.
 */
#include <gtest/gtest.h>

#include "engine/io/Json.h"
#include "engine/reflect/Fields.h"
#include "foundation/ConstantSets.h"
#include "foundation/Crime.h"
#include "foundation/DeltaInv.h"
#include "foundation/Enums.h"
#include "foundation/LabelID.h"
#include "foundation/LayerType.h"
#include "foundation/Offense.h"

namespace qw {
namespace {

TEST(Crime, FinePenaltyAndExpirationFollowJailTime) {
  struct Case {
    float jail;
    int fine, penalty;
    float expiration;
  };
  for (Case c :
       {Case{10.2f, 11, 1, 20.4f}, Case{0, 0, 0, 0}, Case{50, 50, 1, 100}, Case{60, 60, 2, 120}}) {
    // The fine is the jail time rounded up, 10.2 to 11, and the expiration is twice the jail time,
    // 20.4. The penalty matches jail time over 50 rounded up: 0 gives 0, 10.2 and 50 give 1, 60
    // gives 2.
    Crime crime(CrimeIndex::Theft, "Theft", true, 5, c.jail);
    EXPECT_EQ(crime.fine, c.fine) << c.jail;
    EXPECT_EQ(crime.experiencePenalty, c.penalty) << c.jail;
    EXPECT_FLOAT_EQ(crime.expiration, c.expiration) << c.jail;
    EXPECT_EQ(crime.index, CrimeIndex::Theft);
  }
}

TEST(Offense, ExpirationHalvesWhenDisguisedAndWhenTheNeededWitnessIsGone) {
  Crime needsWitness(CrimeIndex::Murder, "Murder", true, 0, 50);  // expiration 100
  Crime noWitness(CrimeIndex::Bombing, "Bombing", false, 0, 50);  // expiration 100
  struct Case {
    const Crime* crime;
    bool disguised;
    float expected;
  };
  // The witness handle is empty: the witness is gone.
  for (Case c : {Case{&noWitness, false, 100}, Case{&noWitness, true, 50},
                 Case{&needsWitness, false, 50}, Case{&needsWitness, true, 25}}) {
    Offense offense(*c.crime, {1, 2}, {}, 0, 0);
    offense.disguised = c.disguised;
    // The two halvings are independent: 100 becomes 50 for either reason and 25 for both. The
    // missing witness costs nothing when the crime does not need one.
    EXPECT_FLOAT_EQ(offense.AdjustedExpiration(), c.expected);
  }
}

TEST(Offense, RestoredOffenseKeepsItsAge) {
  Offense offense(Crime(CrimeIndex::Theft, "Theft", false, 0, 10), {7}, {}, 30, 100);
  // The commit time is the current time less the age, 100 - 30 = 70, so the offense goes on ageing
  // where it left off.
  EXPECT_FLOAT_EQ(offense.commitTime, 70);
  EXPECT_FALSE(offense.disguised);
  EXPECT_EQ(offense.wearables, std::vector<int>{7});
}

TEST(DeltaInv, TablesTranslateMovesForTheOtherParties) {
  using D = DeltaInv;
  // Both arrays are indexed by move code and need Count entries, twelve here, because the loop
  // reads them up to Count.
  const uint8_t inverse[] = {D::Null,         D::Null,      D::Null,      D::Null,
                             D::Null,         D::OtherToMe, D::MeToOther, D::OtherToTrade,
                             D::TradeToOther, D::Null,      D::Null,      D::MeToTrade};
  const uint8_t viewer[] = {0, 3, 4, 0, 0, 4, 3, 4, 3, 0, 0, 3};
  for (int code = 0; code < D::Count; ++code) {
    EXPECT_EQ(D::InverseDelta[code], inverse[code]) << code;
    EXPECT_EQ(D::ViewerDelta[code], viewer[code]) << code;
  }
  EXPECT_EQ(D::InverseDelta[D::StealFromOther], D::MeToTrade);
  EXPECT_EQ(D::ViewerDelta[D::AddToOther], D::Null);
  // These functions take a raw code and answer Null beyond the last one, where reading the tables
  // directly would run past their end.
  EXPECT_EQ(D::Inverse(200), D::Null);
  EXPECT_EQ(D::Viewer(12), D::Null);
}

TEST(SharedValues, NullValuesAndMasks) {
  EXPECT_EQ(static_cast<int>(BodyPart::Null), -1);
  EXPECT_EQ(static_cast<int>(BodyEffect::Null), -1);
  EXPECT_EQ(static_cast<int>(CharacterType::All), -1);
  EXPECT_EQ(MaskIndex::hitscan, 9985);
  // 1 + 256 + 512 + 1024 + 8192 = 9985.
  EXPECT_EQ(MaskIndex::hitscan, (1 << 0) | (1 << 8) | (1 << 9) | (1 << 10) | (1 << 13));
  EXPECT_EQ(MaskIndex::hard, 9217);
  EXPECT_EQ(MaskIndex::autoAim, 769);
  // Adds bits 2 and 14 to hitscan: 9985 + 4 + 16384 = 26373.
  EXPECT_EQ(MaskIndex::allHitscan, 26373);
  EXPECT_EQ(MaskIndex::entityJunction, 1538);
  EXPECT_EQ(NavMaskIndex::allMask, -1);
  // The count constants stand apart from the enums, so adding a last entry means raising the count
  // as well.
  EXPECT_EQ(static_cast<int>(PermEnum::VideoCustom), kPermEnumCount - 1);
  EXPECT_EQ(static_cast<int>(ButtonIndex::CrackingButton), kButtonIndexCount - 1);
}

TEST(LabelID, JsonMembersAreTheFieldNames) {
  TypeLabelID entry("t", "Open", "open_door");
  engine::Json j;
  engine::JsonWriteVisitor w(j);
  entry.VisitFields(w);
  // Compared as text, so both the names and the order of the members count.
  EXPECT_EQ(j.dump(), R"({"type":"t","label":"Open","ID":"open_door"})");
}

TEST(LayerType, ChangeSettingStoresAndReapplies) {
  int applied = 0;
  LayerType layer("Quenwick.Entities.ShEntity", "Entity", [&] { ++applied; });
  EXPECT_TRUE(layer.visible);
  layer.ChangeSetting(false);
  EXPECT_FALSE(layer.visible);
  // Exactly 1 also shows that the constructor does not run the callback.
  EXPECT_EQ(applied, 1);
}

}  // namespace
}  // namespace qw
