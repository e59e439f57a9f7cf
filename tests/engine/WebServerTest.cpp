#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include "engine/io/Files.h"
#include "engine/web/StaticWebServer.h"
#include "tests/support/TempDir.h"

namespace qw::engine {
namespace {

TEST(StaticWebServer, ServesTheFolderFromMemoryAndNothingOutsideIt) {
  test::TempDir dir;
  fs::create_directories(dir.path / "www" / "css");
  WriteFileAtomic(dir.path / "www" / "index.html", "<p>hello</p>");
  WriteFileAtomic(dir.path / "www" / "css" / "site.css", "p{}");
  WriteFileAtomic(dir.path / "secret.txt", "outside");
  fs::create_symlink(dir.path / "secret.txt", dir.path / "www" / "link.txt");

  StaticWebServer server({.host = "127.0.0.1", .port = 0, .folder = dir.path / "www"});
  ASSERT_TRUE(server.Start());
  EXPECT_EQ(server.FileCount(), 2u);
  // Cached at start: a later change on disk is not seen.
  WriteFileAtomic(dir.path / "www" / "index.html", "changed");

  httplib::Client client("127.0.0.1", server.Port());
  auto ok = client.Get("/public/index.html");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->body, "<p>hello</p>");
  EXPECT_EQ(ok->get_header_value("Content-Type"), "text/html; charset=utf-8");
  auto css = client.Get("/public/css/site.css");
  ASSERT_TRUE(css);
  EXPECT_EQ(css->body, "p{}");

  for (const char* path :
       {"/public/../secret.txt", "/public/%2e%2e/secret.txt", "/public/css/../../secret.txt",
        "/public/link.txt", "/secret.txt", "/index.html", "/public/", "/public/missing"}) {
    auto res = client.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_NE(res->status, 200) << path;
    EXPECT_EQ(res->body.find("outside"), std::string::npos) << path;
  }
  server.Stop();
  EXPECT_FALSE(server.Running());
}

TEST(StaticWebServer, HttpsWithoutACertificateIsRefused) {
  test::TempDir dir;
  StaticWebServer server({.host = "127.0.0.1", .port = 0, .https = true, .folder = dir.path});
  EXPECT_FALSE(server.Start());
  EXPECT_FALSE(server.Running());
}

}  // namespace
}  // namespace qw::engine
