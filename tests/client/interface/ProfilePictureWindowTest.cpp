// A profile picture in a real window under Xvfb with Mesa's software
// OpenGL: the client fetches it from a loopback HTTPS server into an
// interface image, which draws it stretched over its rectangle. The
// picture goes to test-output/.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <thread>

#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "engine/io/Picture.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "tests/support/TestCertificate.h"
#include "tests/support/Xvfb.h"

namespace qw {
namespace {

constexpr uint8_t kMagenta[3] = {230, 20, 200}, kTeal[3] = {20, 190, 170};

// 32 x 32: the left half magenta, the right half teal.
std::string TwoHalves() {
  engine::Picture p;
  p.width = p.height = 32;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const uint8_t* c = x < 16 ? kMagenta : kTeal;
      p.rgba.insert(p.rgba.end(), {c[0], c[1], c[2], 255});
    }
  return *engine::EncodePng(p);
}

// Pixels near the colour in a rectangle of the frame (rows from the top).
int Near(const engine::Picture& frame, const uint8_t* c, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const uint8_t* p = &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4];
      if (std::abs(p[0] - c[0]) < 24 && std::abs(p[1] - c[1]) < 24 && std::abs(p[2] - c[2]) < 24)
        ++n;
    }
  return n;
}

// The picture on loopback over HTTPS, with its certificate to trust.
struct PictureServer {
  test::TestCertificate cert;
  test::TempDir certs{"qwpicturewin"};
  httplib::SSLServer web{cert.cert, cert.key};
  std::string png = TwoHalves();
  std::thread serving;
  int port = 0;
  PictureServer() {
    cert.WritePem(certs.path / "ca.pem");
    web.Get("/me.png", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(png, "image/png");
    });
    port = web.bind_to_any_port("127.0.0.1");
    serving = std::thread([this] { web.listen_after_bind(); });
  }
  ~PictureServer() {
    web.stop();
    serving.join();
  }
};

TEST(ProfilePictureWindow, ADownloadedPictureFillsItsImage) {
  test::Xvfb x;
  ASSERT_TRUE(x.running());
  PictureServer server;
  {
    test::InterfaceFixture f;
    std::string error;
    engine::WindowOptions options;
    options.width = 640;
    options.height = 400;
    auto window = engine::OpenWindow(options, error);
    ASSERT_TRUE(window) << error;
    ClManager::platform().caFile = (server.certs.path / "ca.pem").string();
    f.manager = &f.Start(std::move(window));
    f.ui().CloseCurrentMenu(true);
    auto* image = f.ui().canvas().root().Add<ui::Image>("Profile", ui::Color{0.1f, 0.1f, 0.1f, 1});
    image->SetFixed(100, 80, 200, 200);
    f.manager->GetProfileImage(image,
                               "https://127.0.0.1:" + std::to_string(server.port) + "/me.png");
    ASSERT_TRUE(f.RunUntil([&] { return image->texture != nullptr; }));

    engine::Picture frame;
    ASSERT_TRUE(test::SaveNoonFrame(*f.app, "profile_picture.png", frame));
    // Inside the left and right halves of the image, a margin from the seam.
    EXPECT_GT(Near(frame, kMagenta, 105, 85, 85, 190), 85 * 190 * 9 / 10) << "the left half";
    EXPECT_GT(Near(frame, kTeal, 210, 85, 85, 190), 85 * 190 * 9 / 10) << "the right half";
    EXPECT_EQ(Near(frame, kTeal, 105, 85, 85, 190), 0) << "not mirrored";
    EXPECT_LT(Near(frame, kMagenta, 0, 0, 90, 400) + Near(frame, kMagenta, 310, 0, 330, 400), 20)
        << "nothing outside the image";
    f.app.reset();
  }
  ClManager::ForgetImages();
}

}  // namespace
}  // namespace qw
