/*
 * Checks a callback with several targets, which runs them in the order they were added and returns
 * the result of the last. Add gives an id that Remove takes, and both may run on one thread while
 * another makes the call.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/MyCallback.h"

namespace qw {
namespace {

TEST(MyCallback, CallsEveryTargetInOrderAndReturnsTheLastResult) {
  std::vector<std::string> calls;
  MyCallback<> action = [&] { calls.push_back("first"); };
  int second = action.Add([&] { calls.push_back("second"); });
  action.Add([&] { calls.push_back("third"); });
  action();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));
  action.Remove(second);
  calls.clear();
  action();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));

  MyCallBackIntReturnBool test = [](int i) { return i > 0; };
  test.Add([](int i) { return i > 10; });
  // 5 passes the first target and fails the second, so false shows that the later result replaces
  // the earlier one.
  EXPECT_FALSE(test(5));
  EXPECT_TRUE(test(11));
  EXPECT_FALSE(MyCallbackReturnBool()());  // no target: the default

  MyCallback<int, std::string> setter = [&](int i, std::string s) {
    calls.push_back(std::to_string(i) + s);
  };
  setter(2, "x");
  EXPECT_EQ(calls.back(), "2x");
  MyCallbackReturnObject getter = [] { return std::any(3.5f); };
  EXPECT_EQ(std::any_cast<float>(getter()), 3.5f);
}

TEST(MyCallback, TargetsMayChangeOnAnotherThreadWhileItIsCalled) {
  MyCallBackInt counter;
  std::atomic<int> total{0};
  std::atomic<bool> stop{false};
  std::thread changer([&] {
    while (!stop) {
      int id = counter.Add([&](int n) { total += n; });
      counter.Remove(id);
    }
  });
  for (int i = 0; i < 2000; ++i) counter(1);
  stop = true;
  changer.join();
  EXPECT_EQ(counter.Count(), 0u);
  // The changer holds at most one target at a time, so each call adds 0 or 1 to the total. The
  // exact sum depends on timing; only the bound of 2000 is certain.
  EXPECT_LE(total.load(), 2000);
}

}  // namespace
}  // namespace qw
