/*
 * Checks path building, the locations derived from the platform folders and the pooled loading of
 * built-in resources. The string helpers are tested without any setup; for the rest, a fixture
 * points the program, user and cache folders at temporary directories and has Paths recompute its
 * static fields. The overrides, the pool and the resource providers are shared by the whole
 * process, so teardown clears them again.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/io/Files.h"
#include "engine/io/PlatformFolders.h"
#include "engine/log/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Resources.h"
#include "engine/render/Texture.h"
#include "foundation/Paths.h"
#include "tests/support/TempDir.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

using test::TempDir;

TEST(Paths, WorkedExamples) {
  // The last folder of the data path is dropped, so /games/q/Game_Data leads to /games/q/. With
  // true as third argument, Quenwick/ is put in between.
  EXPECT_EQ(Paths::AbsolutePath("Maps/", "/games/q/Game_Data"), "/games/q/Maps/");
  EXPECT_EQ(Paths::AbsolutePath("Maps/", "/games/q/Game_Data", true), "/games/q/Quenwick/Maps/");
  EXPECT_EQ(Paths::ResourceFilename("Vehicles\\Cars\\Sedan"), "Sedan");
  EXPECT_EQ(Paths::ResourceFilename("Sedan"), "Sedan");
  // Nothing follows the last backslash, so the name is empty.
  EXPECT_EQ(Paths::ResourceFilename("Cars\\"), "");
  EXPECT_EQ(Paths::GetConnectionString("x.db"), "Filename=x.db;Collation=/None;");
  EXPECT_EQ(Paths::GetConnectionStringReadOnly("x.db"),
            "Filename=x.db;Collation=/None;ReadOnly=True;");
  EXPECT_EQ(Paths::pluginExtension, ".so");
  EXPECT_EQ(Paths::mapExtension, ".qwm");
  EXPECT_EQ(Paths::resourcePathSeparator, '\\');
}

class PathsInFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetProgramDirOverride(program.path);
    engine::SetUserDirOverride(user.path);
    engine::SetTemporaryCacheDirOverride(temp.path);
    // Has to follow the three overrides, so that the fields pick up the temporary folders.
    Paths::Rebuild();
  }
  void TearDown() override {
    engine::SetProgramDirOverride({});
    engine::SetUserDirOverride({});
    engine::SetTemporaryCacheDirOverride({});
    // Runs once the overrides are empty, otherwise the static fields would go on naming the
    // folders of this test.
    Paths::Rebuild();
    Paths::ClearPool();
    // The provider of the pooling test captures a local counter by reference, so it must not be
    // asked again after that test has ended.
    engine::Resources::Clear();
  }
  TempDir program, user, temp;
};

TEST_F(PathsInFolders, LocationsFollowThePlatformFolders) {
  const std::string p = program.path.string(), u = user.path.string(), t = temp.path.string();
  struct Case {
    // A reference, so each row reads the Paths field itself, which SetUp has already rebuilt.
    const std::string& field;
    std::string expected;
  } cases[] = {
      {Paths::translationsFile, p + "/translations.json"},
      {Paths::absoluteSnapshotsPath, p + "/snapshots.db"},
      {Paths::absoluteMapsPath, p + "/Maps/"},
      {Paths::absoluteAssetBundlesPath, p + "/AssetBundles/"},
      {Paths::absolutePluginsPath, p + "/Plugins/"},
      {Paths::localHttp, p + "/www/"},
      {Paths::settingsFile, p + "/settings.json"},
      {Paths::groupsFile, p + "/groups.json"},
      {Paths::videosFile, p + "/videos.json"},
      {Paths::serverInfoFile, p + "/server_info.txt"},
      {Paths::announcementsFile, p + "/announcements.txt"},
      {Paths::npcFile, p + "/npc_names.txt"},
      {Paths::skinsFile, p + "/skins.txt"},
      {Paths::serverStartedFile, p + "/server.tmp"},
      {Paths::persistentFile, u + "/pesistent.json"},
      {Paths::defaultDatabaseFile, u + "/users.db"},
      {Paths::absoluteCachePath, u + "/Cache/"},
      {Paths::tempZipPath, t + "/Deflate/"},
      {Paths::snapshotsFile, "snapshots.db"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.field, c.expected);
  // The local server is this very program.
  EXPECT_EQ(Paths::AbsolutePath(Paths::windowsAppName), p + "/" + engine::ProgramFileName());

  EXPECT_FALSE(fs::exists(Paths::absoluteCachePath));
  Paths::EnsureCache();
  EXPECT_TRUE(fs::is_directory(Paths::absoluteCachePath));
  // With the folder already there, the call has nothing to create and must still succeed.
  Paths::EnsureCache();
}

TEST_F(PathsInFolders, ResourcesArePooledAndMissingOnesLogEachTime) {
  int loads = 0;
  // Answers for one path and one type and declines everything else with null, so loads counts just
  // the loads of this material.
  engine::Resources::AddProvider(
      [&](const std::string& path, std::type_index kind) -> std::shared_ptr<void> {
        if (path != Paths::matLines || kind != std::type_index(typeid(engine::Material)))
          return nullptr;
        ++loads;
        return std::make_shared<engine::Material>("Lines", nullptr);
      });
  auto first = Paths::GetResource<engine::Material>(Paths::matLines);
  auto second = Paths::GetResource<engine::Material>(Paths::matLines);
  ASSERT_TRUE(first);
  // The same object twice and a single load show that the second request was met from the pool.
  EXPECT_EQ(first, second);
  EXPECT_EQ(loads, 1);

  engine::LogCapture log;
  // A failed lookup leaves nothing in the pool that would silence the next one: two requests for
  // the same missing material give two log lines.
  EXPECT_FALSE(Paths::GetResource<engine::Material>(Paths::matGizmoRed));
  EXPECT_FALSE(Paths::GetResource<engine::Material>(Paths::matGizmoRed));
  int errors = 0;
  for (const auto& line : log.Lines())
    if (line.find("[CLIENT] Built-in resource not found: Materials/GizmoRed") != std::string::npos)
      ++errors;
  EXPECT_EQ(errors, 2);
}

TEST_F(PathsInFolders, PicturesComeFromTheResourcesFolder) {
  // 2 by 2 pixels of four bytes each make the 16 bytes.
  engine::Picture white{2, 2, std::vector<uint8_t>(16, 255)};
  ASSERT_TRUE(engine::WriteFileAtomic(program.path / "Resources/Sprites/White.png",
                                      *engine::EncodePng(white)));
  auto texture = Paths::GetResource<engine::Texture>(Paths::spriteWhiteTexture);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->name(), "White");
  EXPECT_EQ(texture->width(), 2);
  // The path leads out of the Resources folder and back to the file just loaded. Null shows that
  // such names are refused even when the file exists.
  EXPECT_FALSE(engine::Resources::Load<engine::Texture>("../Resources/Sprites/White"));
}

}  // namespace
}  // namespace qw
