// A screenshot in a real window under Xvfb with Mesa's software OpenGL: the
// frame drawn after the request is written as the next numbered PNG in the
// program's "Screenshots" folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "client/interface/FrontMenus.h"
#include "client/interface/MainCamera.h"
#include "engine/gfx/Window.h"
#include "engine/io/Files.h"
#include "engine/io/Picture.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "tests/support/Xvfb.h"

namespace qw {
namespace {

// The test asks for two screenshots of a 640 by 400 window and decodes the files they leave. A
// request writes nothing by itself; the picture appears with the next frame, so each request is
// followed by one frame before anything else is asked. The first picture is then copied to the
// test output folder for viewing.
TEST(ScreenshotWindow, AScreenshotWritesTheDrawnFrameAsTheNextNumberedPicture) {
  test::Xvfb x;
  ASSERT_TRUE(x.running());
  test::InterfaceFixture f;
  std::filesystem::copy_file(std::filesystem::path(QW_RUNTIME_DIR) / "translations.json",
                             f.dir.path / "translations.json");
  std::string error;
  engine::WindowOptions options;
  options.width = 640;
  options.height = 400;
  auto window = engine::OpenWindow(options, error);
  ASSERT_TRUE(window) << error;
  f.manager = &f.Start(std::move(window));
  ASSERT_NE(f.Current<MainMenu>(), nullptr);
  const std::filesystem::path folder = f.dir.path / "Screenshots";
  std::filesystem::create_directories(folder);
  // A file whose name is not a number already lies in the folder; the numbering must still start
  // at 1.
  ASSERT_TRUE(engine::WriteFileAtomic(folder / "notes.txt", "taken"));
  ASSERT_NE(f.ui().FindOrCreateCamera(), nullptr);
  f.Frames(3);
  f.ui().Screenshot();
  EXPECT_FALSE(std::filesystem::exists(folder / "1.png")) << "written once the frame is drawn";
  f.Frames(1);
  f.ui().Screenshot();
  f.Frames(1);
  for (const char* name : {"1.png", "2.png"}) {
    const auto bytes = engine::ReadFile(folder / name);
    ASSERT_TRUE(bytes) << name;
    const auto picture = engine::DecodePicture(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    ASSERT_TRUE(picture) << name;
    EXPECT_EQ(picture->width, 640);
    EXPECT_EQ(picture->height, 400);
    std::set<uint32_t> colours;
    // Each channel is cut to its top five bits and packed into 15 bits, so shades within a step of
    // eight count as one colour. For example 255, 128, 0 becomes 31, 16, 0, packed as 32256. Alpha
    // is left out, and the i + 3 bound keeps a whole pixel in range.
    for (size_t i = 0; i + 3 < picture->rgba.size(); i += 4)
      colours.insert(static_cast<uint32_t>(picture->rgba[i] >> 3) << 10 |
                     static_cast<uint32_t>(picture->rgba[i + 1] >> 3) << 5 |
                     static_cast<uint32_t>(picture->rgba[i + 2] >> 3));
    EXPECT_GT(colours.size(), 8u) << name << ": the menu over the world, not a blank frame";
  }
  std::filesystem::create_directories(std::filesystem::path(QW_TEST_OUTPUT));
  // Without the overwrite option the copy would throw when an earlier run has left its picture
  // there.
  std::filesystem::copy_file(folder / "1.png",
                             std::filesystem::path(QW_TEST_OUTPUT) / "screenshot_1.png",
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace qw
