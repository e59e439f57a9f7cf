#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/io/Files.h"
#include "tests/support/TempDir.h"
#include "tools/DefaultMap.h"

namespace qw::test {
namespace {

namespace fs = std::filesystem;

std::string ShippedMap() {
  auto text = engine::ReadFile(fs::path(QW_SOURCE_DIR) / "content" / "Maps" / "Default.qwm");
  return text.value_or("");
}

// The shipped map is the generator's output, byte for byte: regenerate it
// with build/.../tools/make_default_map when the generator changes.
TEST(DefaultMapGenerator, WritesExactlyTheShippedMap) {
  const std::string shipped = ShippedMap();
  ASSERT_FALSE(shipped.empty());
  EXPECT_EQ(qw::tools::DefaultMapText(), shipped);

  TempDir dir;
  const fs::path out = dir.path / "Default.qwm";
  const std::string command =
      std::string("'") + QW_MAKE_DEFAULT_MAP + "' '" + out.string() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(engine::ReadFile(out).value_or(""), shipped);
}

}  // namespace
}  // namespace qw::test
