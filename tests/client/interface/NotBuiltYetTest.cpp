// The interface's operations that no part implements yet: each says so in
// the log the first time it is asked, and answers neutrally.
#include <gtest/gtest.h>

#include <algorithm>

#include "client/interface/InterfaceManager.h"
#include "client/interface/NotBuiltYet.h"
#include "engine/log/Log.h"
#include "tests/client/interface/InterfaceFixture.h"

namespace qw {
namespace {

size_t CountOf(const std::vector<std::string>& lines, const std::string& text) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find(text) != std::string::npos;
  }));
}

TEST(NotBuiltYet, AMissingMenuIsLoggedOnceAndAnswersNeutrally) {
  test::InterfaceFixture f;
  f.StartInterface();
  ClientInterface& ui = f.ui();
  engine::LogCapture log;
  for (int i = 0; i < 3; ++i) {
    ui.ShowBanRecordsMenu();
    EXPECT_FALSE(ui.HasVotePanel());
    EXPECT_EQ(ui.OpenConversation(), "");
    ui.DrawLine({}, {}, {}, 0);
  }
  const auto lines = log.Lines();
  for (const char* what :
       {"the ban records menu", "the vote panel", "the phone", "the debug lines"})
    EXPECT_EQ(CountOf(lines, std::string("[CLIENT] Not built yet: ") + what), 1u) << what;
  // A built operation says nothing.
  ui.ShowMainMenu();
  EXPECT_EQ(CountOf(log.Lines(), "Not built yet"), 4u);
}

}  // namespace
}  // namespace qw
