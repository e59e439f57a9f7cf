// The process state: every piece joins with its own reset, one call puts
// them all back, and what differs from a fresh process is named.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/state/ProcessState.h"

namespace qw::engine {
namespace {

// Tests look for one name instead of comparing the whole list, because other pieces in the process
// may be listed too.
bool Named(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// References to values registered under a name, with the starting value where one is given. The
// kinds are chosen to differ: a unique_ptr cannot be copied, and two std::function objects cannot
// be compared, so neither can be checked against a saved copy.
struct Values {
  int& number = ProcessWide<int>("test number", 7);
  std::string& text = ProcessWide<std::string>("test text", std::string("fresh"));
  std::vector<int>& list = ProcessWide<std::vector<int>>("test list");
  std::map<int, std::function<void()>>& makers =
      ProcessWide<std::map<int, std::function<void()>>>("test makers");
  std::function<int()>& hook = ProcessWide<std::function<int()>>("test hook");
  std::unique_ptr<int>& owned = ProcessWide<std::unique_ptr<int>>("test owned");
  std::optional<int>& maybe = ProcessWide<std::optional<int>>("test maybe");
};

// The static is built on first use, so each name is registered once however often the tests ask.
Values& TestValues() {
  static Values values;
  return values;
}

TEST(ProcessState, EveryKindOfValueComesBackAndIsNamedWhileChanged) {
  Values& v = TestValues();
  struct Case {
    const char* name;
    std::function<void()> change;
    std::function<bool()> fresh;
  };
  const std::vector<Case> cases = {
      {"test number", [&] { v.number = 9; }, [&] { return v.number == 7; }},
      {"test text", [&] { v.text = "used"; }, [&] { return v.text == "fresh"; }},
      {"test list",
       [&] {
         v.list = {1, 2};
       },
       [&] { return v.list.empty(); }},
      {"test makers", [&] { v.makers[1] = [] {}; }, [&] { return v.makers.empty(); }},
      {"test hook", [&] { v.hook = [] { return 1; }; }, [&] { return !v.hook; }},
      {"test owned", [&] { v.owned = std::make_unique<int>(3); }, [&] { return !v.owned; }},
      {"test maybe", [&] { v.maybe = 4; }, [&] { return !v.maybe; }},
  };
  auto& state = ProcessState::Get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must hold before the change, or finding the name afterwards would prove nothing.
    EXPECT_FALSE(Named(state.Changed(), c.name));
    c.change();
    EXPECT_FALSE(c.fresh());
    EXPECT_TRUE(Named(state.Changed(), c.name));
    // Puts back every piece in the process, not just the one this case changed.
    state.Reset();
    EXPECT_TRUE(c.fresh());
    EXPECT_FALSE(Named(state.Changed(), c.name));
  }
}

TEST(ProcessState, LatePiecesAreResetAfterTheOthersWhateverOrderTheyJoined) {
  // Static because the pieces stay registered after the test ends and their resets still write
  // here. The static flag below keeps a repeated run from joining them twice.
  static std::vector<std::string> order;
  static const bool joined = [] {
    ProcessPiece(
        "test derived", [] { order.push_back("derived"); }, {}, ProcessState::Order::Late);
    ProcessPiece("test source", [] { order.push_back("source"); });
    return true;
  }();
  ASSERT_TRUE(joined);
  // Drops what earlier resets may have recorded, so that the list holds exactly one pass.
  order.clear();
  ProcessState::Get().Reset();
  // The derived piece joined first, yet it runs last: Late outranks the order of joining.
  EXPECT_EQ(order, (std::vector<std::string>{"source", "derived"}));
}

TEST(ProcessState, APieceThatJoinsDuringAResetIsKept) {
  static int resets = 0;
  static const bool joined = [] {
    ProcessPiece("test joiner", [] {
      // Runs inside Reset, so the list of pieces grows while it is being worked through. The
      // static makes the inner piece join on the first reset only.
      static const bool inner = (ProcessPiece("test joined late", [] { ++resets; }), true);
      (void)inner;
    });
    return true;
  }();
  ASSERT_TRUE(joined);
  auto& state = ProcessState::Get();
  const std::size_t before = state.Count();
  state.Reset();
  // The first reset may or may not reach the piece that joined during it; the second must. Hence
  // at least one reset is expected, not an exact count.
  state.Reset();
  // Not strictly greater, because in a repeated run the inner piece is already counted.
  EXPECT_GE(state.Count(), before);
  EXPECT_GE(resets, 1);
}

}  // namespace
}  // namespace qw::engine
