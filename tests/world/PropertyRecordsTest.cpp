/*
 * Checks the table of property records against its naming rules, its inheritance chains and the
 * fields that built scripts list. A record's name and its script name convert into each other, and
 * its fields run from the base class down to the class itself. The last test ties the table to
 * real classes by visiting their fields and looking each name up in the matching record.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/reflect/Fields.h"
#include "entities/core/ShEntity.h"
#include "entities/core/SvEntity.h"
#include "entities/mapobjects/Waypoint.h"
#include "world/PropertyRecords.h"

namespace qw {
namespace {

std::vector<std::string> Names(const PropertyRecordClass& r) {
  std::vector<std::string> out;
  for (const auto& f : r.fields) out.push_back(f.name);
  return out;
}

TEST(PropertyRecords, ThreeRecordsPerStemThenTheMapObjects) {
  const auto& all = PropertyRecords::All();
  EXPECT_EQ(PropertyRecords::Stems().size(), 62u);
  // The 62 stems with an Sh, Sv and Cl record each make 186; the other 15 come from outside the
  // stems.
  EXPECT_EQ(all.size(), 201u);
  std::set<std::string> names;
  for (const auto& r : all) {
    EXPECT_TRUE(names.insert(r.name).second) << r.name;
    // Has no script behind it, so the conversions below cannot apply to it.
    if (r.name == PropertyRecords::kModRecord) {
      EXPECT_TRUE(r.script.empty());
      continue;
    }
    EXPECT_EQ(PropertyRecords::SerializedScriptFromProperty(r.name), r.script);
    EXPECT_EQ(PropertyRecords::PropertyScriptFromEntity(r.script), r.name);
    EXPECT_FALSE(PropertyRecords::ScriptChain(r.script).empty()) << r.script;
  }
  for (const auto& stem : PropertyRecords::Stems()) {
    EXPECT_EQ(PropertyRecords::Find("Sh" + stem + "Properties")->base, RecordBase::Sh);
    EXPECT_EQ(PropertyRecords::Find("Sv" + stem + "Properties")->base, RecordBase::Sv);
    EXPECT_EQ(PropertyRecords::Find("Cl" + stem + "Properties")->base, RecordBase::Cl);
  }
  EXPECT_EQ(PropertyRecords::Find("WaypointProperties")->base, RecordBase::Se);
  EXPECT_EQ(PropertyRecords::Find("TransportZoneProperties"), nullptr);  // abstract
  EXPECT_EQ(Names(*PropertyRecords::Find("SerializedModProperties")),
            std::vector<std::string>{"mainT"});
}

TEST(PropertyRecords, ARecordHoldsItsChainsFieldsTopDown) {
  const auto gun = Names(*PropertyRecords::Find("ShGunProperties"));
  // One term per group of fields, 42 in all. The first fields of groups follow from running sums:
  // 1 + 6 gives index 7 for mobsUpdate, 11 more give 18 for itemName, and 6 + 3 + 4 + 5 more give
  // 36 for damage.
  ASSERT_EQ(gun.size(), 1u + 6 + 11 + 6 + 3 + 4 + 5 + 1 + 5);
  EXPECT_EQ(gun[0], "referencePrefab");
  EXPECT_EQ(gun[1], "animator");
  EXPECT_EQ(gun[6], "collectedItems");
  EXPECT_EQ(gun[7], "mobsUpdate");
  EXPECT_EQ(gun[18], "itemName");
  EXPECT_EQ(gun[36], "damage");
  EXPECT_EQ(gun.back(), "incrementalReload");

  const std::vector<std::string> sv = {"destroyAfter", "destroyEmpty", "itemOptions"};
  EXPECT_EQ(Names(*PropertyRecords::Find("SvScalableProperties")), sv);
  // The same three names as the record above, so a door adds none of its own here.
  EXPECT_EQ(Names(*PropertyRecords::Find("SvDoorProperties")), sv);
  EXPECT_EQ(Names(*PropertyRecords::Find("ClEntityProperties")),
            (std::vector<std::string>{"eventActions", "videoPlayer", "videoImage"}));
  EXPECT_EQ(Names(*PropertyRecords::Find("SpeedBoostZoneProperties")),
            (std::vector<std::string>{"referencePrefab", "boost"}));

  // The template references are records, the rest keep their types.
  for (const char* ref : {"license", "ammoItem"})
    for (const auto& f : PropertyRecords::Find("ShItemProperties")->fields)
      if (f.name == ref) {
        EXPECT_TRUE(f.reference());
      }
  EXPECT_TRUE(PropertyRecords::Find("SvMountableProperties")->fields.back().reference());
}

// What a built script lists in VisitFields is what its record gives it, in
// the same order (links to scene objects are not listed yet).
template <class T>
void ExpectListedFieldsInRecord(const std::string& record) {
  T script;
  engine::FieldNameVisitor listed;
  script.VisitFields(listed);
  const auto fields = Names(*PropertyRecords::Find(record));
  // Moves forward only, which is what checks the order. With fields a, b, c and listed names a, c
  // it stops at 0 and then 2. A missing name runs it to the end, so the names after it fail too
  // and the first failure is the one to read.
  std::size_t at = 0;
  for (const auto& name : listed.names) {
    while (at < fields.size() && fields[at] != name) ++at;
    EXPECT_LT(at, fields.size()) << record << " lacks " << name << " (or out of order)";
  }
}

TEST(PropertyRecords, TheBuiltClassesListTheirRecordsFields) {
  ExpectListedFieldsInRecord<ShEntity>("ShEntityProperties");
  ExpectListedFieldsInRecord<SvEntity>("SvEntityProperties");
  ExpectListedFieldsInRecord<Waypoint>("WaypointProperties");
}

}  // namespace
}  // namespace qw
