// Profile pictures fetched from a loopback HTTPS server with a test
// certificate, on a headless client: one download at a time in queue
// order, the cache by URL, a failed URL never asked again, a control gone
// before its turn dropped, and the links that queue nothing.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "engine/io/Picture.h"
#include "tests/client/ClientFixture.h"
#include "tests/support/TestCertificate.h"

namespace qw {
namespace {

// A w x h picture of one colour, as PNG bytes.
std::string Png(int w, int h, std::array<uint8_t, 4> rgba) {
  engine::Picture p;
  p.width = w;
  p.height = h;
  for (int i = 0; i < w * h; ++i) p.rgba.insert(p.rgba.end(), rgba.begin(), rgba.end());
  return *engine::EncodePng(p);
}

// Pictures on loopback over HTTPS; it notes every path asked, in order, and
// the most requests it served at once.
struct PictureServer {
  test::TestCertificate cert;
  test::TempDir dir{"qwpictures"};
  httplib::SSLServer server{cert.cert, cert.key};
  std::thread thread;
  int port = 0;
  std::mutex mutex;
  std::vector<std::string> asked;
  std::atomic<int> serving{0}, mostAtOnce{0};

  PictureServer() {
    cert.WritePem(dir.path / "ca.pem");
    server.Get(R"(/(\w+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
      Enter(req.path);
      // Long enough for the next frames to see the download in flight.
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      const std::string name = req.matches[1];
      if (name == "moved") {
        res.status = 302;
        res.set_header("Location", "/red.png");
      } else if (name == "text") {
        res.set_content("not a picture", "text/plain");
      } else if (name == "huge") {
        res.set_content(Png(3000, 1, {1, 2, 3, 255}), "image/png");
      } else if (name != "missing") {
        res.set_content(Png(8, 8, {200, 30, 40, 255}), "image/png");
      } else {
        res.status = 404;
      }
      --serving;
    });
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  ~PictureServer() {
    server.stop();
    thread.join();
  }
  void Enter(const std::string& path) {
    std::lock_guard lock(mutex);
    asked.push_back(path);
    mostAtOnce = std::max(mostAtOnce.load(), ++serving);
  }
  std::vector<std::string> Asked() {
    std::lock_guard lock(mutex);
    return asked;
  }
  std::string URL(const std::string& name) const {
    return "https://127.0.0.1:" + std::to_string(port) + "/" + name + ".png";
  }
  std::string CaFile() const { return (dir.path / "ca.pem").string(); }
};

struct ProfileImages : ::testing::Test {
  PictureServer web;
  test::ClientFixture f;
  ClManager* m = nullptr;

  void SetUp() override {
    ClManager::platform().caFile = web.CaFile();
    m = &f.Start();
  }
  void TearDown() override {
    // No answer may reach the next test.
    EXPECT_TRUE(Settle());
    ClManager::ForgetImages();
  }
  // Frames until the queue is empty and nothing is in flight.
  bool Settle() {
    return f.RunUntil([] { return !ClManager::imageDownloading && ClManager::imageQueue.empty(); });
  }
};

TEST_F(ProfileImages, OneDownloadAtATimeInQueueOrderAndEachURLOnce) {
  engine::ImageControl first, second, again, third;
  m->GetProfileImage(&first, web.URL("red"));
  m->GetProfileImage(&second, web.URL("blue"));
  m->GetProfileImage(&again, web.URL("red"));
  f.app->Frame();
  EXPECT_TRUE(ClManager::imageDownloading);
  EXPECT_EQ(ClManager::imageQueue.size(), 2u) << "the first is taken, the rest wait";
  ASSERT_TRUE(Settle());
  EXPECT_EQ(web.Asked(), (std::vector<std::string>{"/red.png", "/blue.png"}))
      << "in queue order; the second red is served from the cache";
  EXPECT_EQ(web.mostAtOnce.load(), 1);
  ASSERT_TRUE(first.texture);
  EXPECT_EQ(first.texture->width(), 8);
  EXPECT_EQ(first.texture->picture().rgba[0], 200);
  EXPECT_TRUE(second.texture);
  EXPECT_EQ(again.texture, first.texture) << "one texture per URL";

  // Later the cache answers at once.
  m->GetProfileImage(&third, web.URL("blue"));
  f.app->Frame();
  EXPECT_EQ(third.texture, second.texture);
  EXPECT_FALSE(ClManager::imageDownloading);
  EXPECT_EQ(web.Asked().size(), 2u);
}

TEST_F(ProfileImages, AFailedURLIsAskedOnceAndShowsNothing) {
  struct Case {
    const char* name;
    const char* why;
  };
  const Case cases[] = {
      {"missing", "not found"},
      {"moved", "a redirect is not followed"},
      {"text", "not a picture"},
      {"huge", "over 2048 texels a side"},
  };
  for (const Case& c : cases) {
    engine::ImageControl one, two;
    m->GetProfileImage(&one, web.URL(c.name));
    ASSERT_TRUE(Settle());
    m->GetProfileImage(&two, web.URL(c.name));
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(one.texture) << c.why;
    EXPECT_FALSE(two.texture) << c.why;
    ASSERT_TRUE(ClManager::imageSet.count(web.URL(c.name))) << c.why;
    EXPECT_FALSE(ClManager::imageSet.at(web.URL(c.name))) << c.why << ": kept as failed";
  }
  EXPECT_EQ(web.Asked(),
            (std::vector<std::string>{"/missing.png", "/moved.png", "/text.png", "/huge.png"}))
      << "each failure once, and the redirect's target never";
}

TEST_F(ProfileImages, AControlGoneBeforeItsTurnIsDropped) {
  engine::ImageControl shown;
  auto gone = std::make_unique<engine::ImageControl>();
  auto late = std::make_unique<engine::ImageControl>();
  m->GetProfileImage(gone.get(), web.URL("gone"));
  m->GetProfileImage(late.get(), web.URL("late"));
  m->GetProfileImage(&shown, web.URL("shown"));
  gone.reset();
  f.app->Frame();  // the gone one is skipped, "late" starts
  late.reset();    // gone while its picture is on its way
  ASSERT_TRUE(Settle());
  EXPECT_EQ(web.Asked(), (std::vector<std::string>{"/late.png", "/shown.png"}));
  EXPECT_TRUE(shown.texture);
  EXPECT_TRUE(ClManager::imageSet.at(web.URL("late"))) << "kept for the next control";
}

TEST_F(ProfileImages, OnlyHttpsLinksWithPicturesSwitchedOnQueueADownload) {
  engine::ImageControl image;
  const std::string http = "http://127.0.0.1:" + std::to_string(web.port) + "/red.png";
  for (const std::string& link : {http, std::string(), std::string("   "), " " + web.URL("red"),
                                  std::string("ftp://127.0.0.1/red.png")}) {
    m->GetProfileImage(&image, link);
    EXPECT_TRUE(ClManager::imageQueue.empty()) << "'" << link << "'";
  }
  m->customProfilesVideos = false;
  m->GetProfileImage(&image, web.URL("red"));
  EXPECT_TRUE(ClManager::imageQueue.empty()) << "profile pictures switched off";
  m->customProfilesVideos = true;
  m->GetProfileImage(&image, web.URL("red"));
  EXPECT_EQ(ClManager::imageQueue.size(), 1u);
  // Any link of the workshop goes; a blank one does not.
  ClManager::GetImage(&image, " \t");
  ClManager::GetImage(&image, http);
  EXPECT_EQ(ClManager::imageQueue.size(), 2u);
  ClManager::imageQueue.pop_back();
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(image.texture);
  EXPECT_EQ(web.Asked(), (std::vector<std::string>{"/red.png"}));
}

}  // namespace
}  // namespace qw
