/*
 * Compares the log lines that Util::LogEntity writes with the expected text. An entity's line
 * holds its name, its parent's name and the random-spawn flag; a player adds a line with username,
 * human flag, job index and mount name.
 */
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "entities/core/EntityLog.h"
#include "tests/support/EntityFakes.h"

namespace qw::test {
namespace {

// A server half of a player that holds a job.
class CourierServerPlayer final : public SvEntity, public ServerPlayerService {
 public:
  // The object offers itself as the player service, so that code holding only the SvEntity part
  // can reach JobIndex.
  CourierServerPlayer() { playerService = this; }
  engine::PeerId Connection() const override { return 7; }
  void RemoveSpawnedEntity(ShEntity*) override {}
  void AddSubscribedEntity(ShEntity*) override {}
  void RemoveSubscribedEntity(ShEntity*) override {}
  void DestroyMenu(const std::string&) override {}
  int JobIndex() const override { return 3; }
};

using EntityLog = ServerWorldFixture;

TEST_F(EntityLog, AnEntityGivesOneLineAndAPlayerTwo) {
  const std::string exterior = Exterior()->gameObject()->name();
  auto* car = Make<ShMountable>("Car(Clone)", Exterior());
  car->svEntity->randomSpawn = true;
  // Without a parent the place is empty, which leaves two spaces in a row in the expected line.
  auto* crate = Make("Crate", nullptr);
  auto* walker = Make<ShPlayer>("Walker", Apartment());
  auto* rider = Make<ShPlayer, CourierServerPlayer>("Player", Exterior());
  rider->username = "bob";
  rider->isHuman = true;
  rider->curMount = engine::Handle<ShMountable>(car);

  struct Case {
    const ShEntity* entity;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {car, {"[SVR] EntityData: Car(Clone) " + exterior + " True"}},
      {crate, {"[SVR] EntityData: Crate  False"}},
      {walker,
       {"[SVR] EntityData: Walker " + Apartment()->gameObject()->name() + " False",
        "[SVR] PlayerData:  False 0 "}},
      {rider,
       {"[SVR] EntityData: Player " + exterior + " False",
        "[SVR] PlayerData: bob True 3 Car(Clone)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    // A new capture for each case keeps the lines of earlier entities out of the comparison.
    engine::LogCapture log;
    Util::LogEntity(*c.entity);
    EXPECT_EQ(log.Lines(), c.lines);
  }
}

}  // namespace
}  // namespace qw::test
