// What the join handshake reads of the shared and scene managers: the skin
// names for the registration menu, player templates by index for saved
// characters, and the number of places.
#include <gtest/gtest.h>

#include "engine/io/Files.h"
#include "foundation/Util.h"
#include "server/ManagerWorld.h"
#include "tests/world/PackFixtures.h"
#include "tests/world/WorldFakes.h"
#include "world/ShManager.h"

namespace qw {
namespace {

TEST(ManagerWorldJoin, SkinNamesPlayerTemplatesAndPlacesForTheHandshake) {
  test::WorldScene w;
  // The "sh" class is what marks a template as a player. Chair below has none, so it exists as a
  // template but must be filtered out.
  w.Template("People/Bot", R"({"name": "Bot", "sh": {"class": "ShPlayer"}})");
  w.Template("People/Walker", R"({"name": "Walker", "sh": {"class": "ShPlayer"}})");
  w.Template("Props/Chair", R"({"name": "Chair"})");
  SceneManager& sm = w.Start();
  auto* shm = w.scene.CreateObject("Managers")->AddComponent<ShManager>();
  ManagerWorld world(*shm, sm);

  // Only names that are player templates, in the list's order.
  world.SetSkins({"Walker", "Chair", "Bot", "Ghost"});
  // Chair drops out for lacking ShPlayer and Ghost for having no template. Walker stays ahead of
  // Bot although Bot was created first.
  EXPECT_EQ(world.SkinNames(), (std::vector<std::string>{"Walker", "Bot"}));

  EXPECT_EQ(world.PlayerTemplateName(Util::GetPrefabIndex("Bot")), "Bot");
  // A non-player template and an unknown name both give nullopt, not an empty string.
  EXPECT_EQ(world.PlayerTemplateName(Util::GetPrefabIndex("Chair")), std::nullopt);
  EXPECT_EQ(world.PlayerTemplateName(Util::GetPrefabIndex("Ghost")), std::nullopt);

  // Set before RegisterPlaces so that the count reflects it: a minimum of 1 interior yields 2
  // places.
  sm.SetMinInteriors(1);
  world.RegisterPlaces();
  EXPECT_EQ(world.PlaceCount(), 2u);
  w.scene.DestroyImmediate(shm->gameObject());
}

TEST(ManagerWorldJoin, ThePacksOfTheFolderAreOfferedByPlatform) {
  test::WorldScene w;
  const auto desktop = test::PackEntry({{"Crate", R"({"name": "Crate"})"}});
  // Plain text rather than a pack, so loading must pass this entry through without parsing it.
  const auto android = test::Bytes("android entry");
  const auto archive =
      test::Archive({{"Props.WindowsPlayer", desktop}, {"Props.Android", android}});
  // The iterator pair keeps any zero bytes, which a C string would cut off.
  w.dir.Write("AssetBundles/Props.qwa", std::string(archive.begin(), archive.end()));
  SceneManager& sm = w.Start();
  auto* shm = w.scene.CreateObject("Managers")->AddComponent<ShManager>();
  ManagerWorld world(*shm, sm);
  world.LoadAssetBundles();

  // The value-initialized platform, enumerator zero, must select the WindowsPlayer entry.
  const auto& offered = world.GetAssetData(ClientPlatform{});
  ASSERT_EQ(offered.size(), 1u);
  // The key is the checksum of the entry's own bytes, not of the whole archive.
  EXPECT_EQ(offered[0].key, Util::GetChecksum(std::span<const std::uint8_t>(desktop)));
  EXPECT_TRUE(std::ranges::equal(offered[0].bytes, desktop));
  const auto& androidOffered = world.GetAssetData(ClientPlatform::Android);
  ASSERT_EQ(androidOffered.size(), 1u);
  EXPECT_TRUE(std::ranges::equal(androidOffered[0].bytes, android));
  // Two platform entries share one bundle, so the name appears once, without its platform suffix.
  EXPECT_EQ(world.AssetBundleNames(), std::vector<std::string>{"Props"});
  w.scene.DestroyImmediate(shm->gameObject());
}

}  // namespace
}  // namespace qw
