// Writes small video files for the video tests: each second of picture is
// one flat colour from a list under a white stripe along the top (so a
// picture upside down shows), with a sound track of a 440 Hz tone when
// asked. Made here with FFmpeg's own encoders, so no video file ships.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qw::engine {
class Texture;
class VideoPlayer;
}  // namespace qw::engine

namespace qw::test {

using Rgb = std::array<uint8_t, 3>;

struct TestVideoSpec {
  std::vector<Rgb> seconds;  // the colour of each second, in order
  int width = 64, height = 48, fps = 10;
  bool sound = true;
};

// Writes a Matroska file; false (with a message on stderr) when it cannot.
bool WriteTestVideo(const std::filesystem::path& file, const TestVideoSpec& spec);

// Whether the picture's centre is near the colour (video codecs blur a
// little).
bool ShowsColour(const engine::Texture& texture, Rgb colour);

// Frames of the player that do not move its clock, until done holds (its
// decoding thread catches up), for at most kWait.
bool AdvanceUntil(engine::VideoPlayer& player, const std::function<bool()>& done);

// The files of a folder served over HTTP on a free loopback port, ranges
// included (a video player seeks with them), until it goes.
class VideoSite {
 public:
  explicit VideoSite(const std::filesystem::path& folder);
  ~VideoSite();
  std::string Url(const std::string& name) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qw::test
