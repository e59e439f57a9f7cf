// The program's process-wide state, one piece from each layer: left
// changed by a test, it is named as a leak and the reset after the test
// puts it back as a fresh process has it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "builder/BuilderFrame.h"
#include "client/ClientScenes.h"
#include "client/interface/DebugLines.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Layers.h"
#include "engine/render/RenderSettings.h"
#include "engine/time/Time.h"
#include "foundation/ClientChoices.h"
#include "foundation/Paths.h"
#include "server/plugin/Group.h"
#include "server/plugin/QWAPI.h"
#include "tests/support/CleanProcess.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"
#include "world/SnapshotRenderer.h"

namespace qw {
namespace {

// Installed only so that the current pointer is no longer null. The numbers play no part in the
// checks.
struct Choices final : ClientChoices {
  int languageIndex() const override { return 3; }
  int shaderLevel() const override { return 2; }
};

// Serves as a non-null renderer to install; the test itself never asks it for a picture.
struct Snapshots final : SnapshotRenderer {
  std::shared_ptr<const engine::Texture> Render(const std::shared_ptr<const Template>&) override {
    return nullptr;
  }
  void Cleanup() override {}
};

TEST(ProcessStateReset, EveryLayersStateComesBackAfterATest) {
  // The install calls receive bare addresses. Static storage keeps both objects alive even if a
  // failed ASSERT leaves the test before the reset has run.
  static Choices choices;
  static Snapshots snapshots;
  // One piece of state: change moves it off its starting value and fresh tells whether it is back.
  // Both must look at the same piece. For the maps path, fresh only asks that the changed value is
  // gone.
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<bool()> fresh;
  };
  const std::vector<Case> cases = {
      {"engine: layer names", [] { engine::Layers::SetName(9, "Vehicle"); },
       [] { return engine::Layers::LayerToName(9).empty(); }},
      {"engine: command line",
       [] {
         const char* argv[] = {"quenwick", "-batchmode"};
         engine::CommandLine::SetProcess(engine::CommandLine(2, argv));
       },
       [] { return engine::CommandLine::Process().args().empty(); }},
      {"engine: render settings", [] { engine::RenderSettings::Current().fog = true; },
       [] { return !engine::RenderSettings::Current().fog; }},
      {"engine: time scale", [] { engine::Time::Get().SetTimeScale(0.5f); },
       [] { return engine::Time::Get().timeScale() == 1; }},
      {"foundation: client choices", [] { ClientChoices::Install(&choices); },
       [] { return ClientChoices::Current() == nullptr; }},
      {"foundation: paths", [] { Paths::absoluteMapsPath = "/elsewhere/Maps/"; },
       [] { return Paths::absoluteMapsPath != "/elsewhere/Maps/"; }},
      {"world: role flags", [] { ShManager::isServer = ShManager::gameStarted = true; },
       [] { return !ShManager::isServer && !ShManager::gameStarted; }},
      {"world: disconnect code", [] { SceneManager::disconnectIndex = 4; },
       [] { return SceneManager::disconnectIndex == 0; }},
      {"world: snapshot renderer", [] { SnapshotRenderer::Install(&snapshots); },
       [] { return SnapshotRenderer::Current() == nullptr; }},
      {"server: groups",
       [] {
         GroupManager::Groups.push_back({"Admins", {}});
       },
       [] { return GroupManager::Groups.empty(); }},
      {"server: plugin host", [] { QWAPI::Instance = reinterpret_cast<QWAPI*>(&choices); },
       [] { return QWAPI::Instance == nullptr; }},
      {"client: scene makers", [] { ClientSceneMakers()[1] = {}; },
       [] { return ClientSceneMakers().empty(); }},
      {"client: debug lines",
       [] {
         DebugLines::DrawLine({}, {1, 0, 0}, {}, 5);
       },
       [] { return DebugLines::lines().empty(); }},
      {"builder: typing", [] { builder::BuilderFrame::typing = true; },
       [] { return !builder::BuilderFrame::typing; }},
  };
  // The cases share one process, so each must end clean before the next begins; the trace names
  // the case in any failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A piece already changed, or a leak already reported, would make the checks below
    // meaningless, so both conditions end the test at once.
    ASSERT_TRUE(c.fresh());
    ASSERT_TRUE(test::ProcessStateLeaks().empty());
    c.change();
    // Proves that fresh notices the change. Without this, a change that did nothing would let the
    // check after the reset pass.
    ASSERT_FALSE(c.fresh());
    // This is an EXPECT so that the reset below still runs when the leak goes unnamed, and later
    // cases start clean.
    EXPECT_FALSE(test::ProcessStateLeaks().empty());
    test::ResetProcessState();
    EXPECT_TRUE(c.fresh());
    // The whole list must be empty, not just this case's entry, so a reset that disturbs another
    // reported piece fails too.
    EXPECT_TRUE(test::ProcessStateLeaks().empty())
        << ::testing::PrintToString(test::ProcessStateLeaks());
  }
}

}  // namespace
}  // namespace qw
