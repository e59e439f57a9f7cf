// The server's debug lines in the game: drawn by a line renderer of the
// scene while they last, then gone.
#include <gtest/gtest.h>

#include "client/interface/DebugLines.h"
#include "engine/render/LineRenderer.h"
#include "tests/client/interface/InterfaceFixture.h"

namespace qw {
namespace {

TEST(DebugLinesInTheGame, AServersLineIsDrawnWhileItLasts) {
  test::InterfaceFixture f;
  f.StartInterface();
  f.Frames(2);
  f.ui().DrawLine({1, 2, 3}, {4, 5, 6}, {1, 0, 0, 1}, 0.2f);
  f.Frames(1);
  auto shown = [&] {
    for (auto* r : f.app->scene().FindObjectsOfType<engine::LineRenderer>())
      if (r->gameObject()->name() == "Debug Line" && r->positions.size() == 2 &&
          r->positions[0] == engine::Vector3{1, 2, 3} &&
          r->positions[1] == engine::Vector3{4, 5, 6})
        return true;
    return false;
  };
  EXPECT_TRUE(shown());
  EXPECT_TRUE(f.RunUntil([&] { return !shown(); }));
  EXPECT_TRUE(DebugLines::lines().empty());
}

}  // namespace
}  // namespace qw
