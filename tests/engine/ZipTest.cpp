/*
 * Round trips archives through WriteZip and ReadZip in memory, then feeds ReadZip damaged or lying
 * ones. A refusal must come back as an empty result with a reason, not as a crash or a huge
 * allocation.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>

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
  // The limit is inclusive: the entry unpacks to 3000 bytes, so 2999 refuses it and 3000 lets it
  // through.
  EXPECT_FALSE(ReadZip(zip, &why, ZipLimits{.maxTotalBytes = 2999}));
  EXPECT_TRUE(ReadZip(zip, &why, ZipLimits{.maxTotalBytes = 3000}));
}

long PeakKilobytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

TEST(Zip, AnEntryThatClaimsMoreThanItHoldsCostsNoMemoryAndIsRefused) {
  auto zip = WriteZip({{"a", B(std::string(100, 'a'))}});
  // The uncompressed size in the local header and in the central directory
  // made to claim 900 MB.
  auto claim = [&](std::size_t at) {
    const std::uint32_t size = 900'000'000;
    for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<std::uint8_t>(size >> (8 * i));
  };
  // The first local header starts at byte 0, so its size field is at 22; a central directory
  // record keeps its own at 24, after the signature searched for here.
  claim(22);
  for (std::size_t i = 0; i + 4 <= zip.size(); ++i)
    if (zip[i] == 0x50 && zip[i + 1] == 0x4B && zip[i + 2] == 0x01 && zip[i + 3] == 0x02)
      claim(i + 24);
  // The peak never falls, so even a buffer freed before ReadZip returns would show.
  const long before = PeakKilobytes();
  std::string why;
  EXPECT_FALSE(ReadZip(zip, &why));
  EXPECT_FALSE(why.empty());
  EXPECT_LT(PeakKilobytes() - before, 64 * 1024) << "kilobytes more at the peak";
}

}  // namespace
}  // namespace qw::engine
