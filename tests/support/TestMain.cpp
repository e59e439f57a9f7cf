// The test program's entry: GoogleTest with a listener that puts the
// process-wide state back after every test (see CleanProcess.h).
// QW_TEST_LEAKS=1 names, after each test, the state it left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/CleanProcess.h"

namespace {

class CleanProcessListener : public testing::EmptyTestEventListener {
 public:
  explicit CleanProcessListener(bool report) : report_(report) {}
  void OnTestEnd(const testing::TestInfo& test) override {
    if (report_)
      for (const auto& leak : qw::test::ProcessStateLeaks())
        std::fprintf(stderr, "[leak] %s.%s: %s\n", test.test_suite_name(), test.name(),
                     leak.c_str());
    qw::test::ResetProcessState();
  }

 private:
  bool report_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const char* report = std::getenv("QW_TEST_LEAKS");
  testing::UnitTest::GetInstance()->listeners().Append(
      new CleanProcessListener(report && *report && *report != '0'));
  return RUN_ALL_TESTS();
}
