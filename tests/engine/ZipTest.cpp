#include <gtest/gtest.h>

#include "engine/io/Zip.h"

namespace qw::engine {
namespace {

std::vector<std::uint8_t> B(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Zip, EntriesComeBackInOrderWithTheirNamesAsPlainKeys) {
  const std::vector<ZipEntry> in = {
      {"Car.WindowsPlayer", B(std::string(5000, 'x'))}, {"../x", B("up")}, {"empty", {}}};
  const auto zip = WriteZip(in);
  std::string why;
  const auto out = ReadZip(zip, &why);
  ASSERT_TRUE(out) << why;
  ASSERT_EQ(out->size(), 3u);
  for (std::size_t i = 0; i < in.size(); ++i) {
    EXPECT_EQ((*out)[i].name, in[i].name);
    EXPECT_EQ((*out)[i].data, in[i].data);
  }
}

TEST(Zip, BrokenArchivesAndLimitsGiveNoneWithAReason) {
  std::string why;
  EXPECT_FALSE(ReadZip(B("not a zip at all"), &why));
  EXPECT_FALSE(why.empty());

  auto zip = WriteZip({{"a", B(std::string(3000, 'a'))}});
  EXPECT_FALSE(ReadZip(std::span(zip).first(zip.size() / 2)));  // cut short
  EXPECT_FALSE(ReadZip(zip, &why, ZipLimits{.maxTotalBytes = 2999}));
  EXPECT_TRUE(ReadZip(zip, &why, ZipLimits{.maxTotalBytes = 3000}));
}

}  // namespace
}  // namespace qw::engine
