// Custom asset packs on a real scene manager: archives read from the
// asset-pack folder into the two tables, their templates registered (and
// what they lack filled in from a built-in), broken packs skipped, all of
// it removed again; and the client cache of packs and maps by hash.
#include <gtest/gtest.h>

#include "engine/io/Files.h"
#include "engine/io/Picture.h"
#include "engine/log/Log.h"
#include "engine/time/FrameLoop.h"
#include "foundation/Paths.h"
#include "foundation/Util.h"
#include "tests/world/PackFixtures.h"
#include "tests/world/WorldFakes.h"
#include "world/AssetPack.h"
#include "world/SceneMap.h"
#include "world/SnapshotRenderer.h"

namespace qw {
namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using test::Archive;
using test::PackEntry;

// The key a pack or map is expected under: the tables, the offers and the cache's file names in
// these tests all use this text of the bytes' checksum.
std::string Md5(const std::vector<std::uint8_t>& b) {
  return Util::GetChecksum(std::span<const std::uint8_t>(b));
}

std::string Text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

// One record for each half of a template: the Sh record ends up in shared() and the Sv record in
// server(). The value 5 is read back through the built prototype as well.
const std::string kCrate =
    R"({"name": "Crate", "records": [{"class": "ShEntityProperties", "properties": {"value": 5}},)"
    R"( {"class": "SvEntityProperties", "properties": {"destroyAfter": 30}}]})";

// Packs and built-in templates are written to disk before Start and LoadAssetBundles in these
// tests, since the load reads whatever the folder holds at that moment.
class AssetPacks : public ::testing::Test {
 protected:
  // The archive's name without its ending is what the tables later give as the asset's name, so
  // "Props" here is "Props" in the log and in assetFiles.
  void WriteArchive(const std::string& name, std::vector<engine::ZipEntry> entries) {
    w.dir.Write("AssetBundles/" + name + ".qwa", Text(Archive(std::move(entries))));
  }
  test::WorldScene w;
};

TEST_F(AssetPacks, EntriesGoToTheTableOfTheirPlatformKeyedByTheirMd5) {
  const auto desktop = PackEntry(
      {{"Crate", kCrate},
       {"Soda", R"({"name": "Soda", "records": [{"class": "ShConsumableProperties"}]})"}});
  // Plain text, not a pack: an entry for the other platform is only stored and offered, so its
  // content must not matter to the load.
  const std::vector<std::uint8_t> android = test::Bytes("stored for Android, never loaded");
  // The ending of an entry's name picks the table. The entry in a subfolder has the right ending
  // but must still be passed over.
  WriteArchive("Props", {{"Props.WindowsPlayer", desktop},
                         {"Props.Android", android},
                         {"sub/Other.WindowsPlayer", test::Bytes("not top-level")}});
  WriteArchive("Second", {{"Copy.WindowsPlayer", desktop}});  // same bytes, later name
  SceneManager& sm = w.Start();
  LogCapture log;
  sm.LoadAssetBundles();

  EXPECT_TRUE(log.Contains("[SM] Loading asset: Props"));
  EXPECT_TRUE(log.Contains("[SM] Loading asset: Second"));
  // Three entries end in WindowsPlayer: the nested one is ignored and the other two have equal
  // bytes, so they share one MD5 key. The later archive replaces the earlier one's row, which
  // leaves one row named "Second".
  ASSERT_EQ(sm.assetFiles.size(), 1u);
  EXPECT_EQ(sm.assetFiles[0].first, Md5(desktop));
  EXPECT_EQ(sm.assetFiles[0].second.name, "Second");
  EXPECT_EQ(sm.assetFiles[0].second.data, desktop);
  ASSERT_EQ(sm.androidAssetFiles.size(), 1u);
  EXPECT_EQ(sm.androidAssetFiles[0].first, Md5(android));
  EXPECT_EQ(sm.androidAssetFiles[0].second.name, "Props");
  // Addresses are compared, so GetAssetData must hand out the table itself and not an equal copy.
  EXPECT_EQ(&sm.GetAssetData(SceneManager::kAndroidPlatform), &sm.androidAssetFiles);
  EXPECT_EQ(&sm.GetAssetData(0), &sm.assetFiles);

  // The records became the template's halves, registered like built-ins.
  const int32_t index = Util::GetPrefabIndex("Crate");
  auto crate = sm.GetEntity("Crate");
  ASSERT_TRUE(crate);
  // No class is written in the pack's template: it follows from the record, so ShEntityProperties
  // gives ShEntity, while the record's properties are carried over unchanged.
  EXPECT_EQ(crate->shared()->className, "Quenwick.Entities.ShEntity");
  EXPECT_EQ(crate->shared()->properties, (engine::Json{{"value", 5}}));
  EXPECT_EQ(crate->server()->properties, (engine::Json{{"destroyAfter", 30}}));
  EXPECT_TRUE(sm.customObjects.Contains(index));
  // The path is made from "Custom", the class and the template's name. The index depends on the
  // name alone, which is why a custom template can take over a built-in's index.
  EXPECT_EQ(*sm.prefabCollection.Find(index), "Custom\\ShEntity\\Crate");
  EXPECT_EQ(sm.GetPrefab("Custom\\ShEntity\\Crate"), crate);
  EXPECT_TRUE(ResourceDB::Instance().GetFolder("Custom\\ShEntity"));
  auto* proto = sm.GetEntity<test::FakeEntity>(index);
  ASSERT_NE(proto, nullptr);
  EXPECT_EQ(proto->value, 5);
  const int32_t soda = Util::GetPrefabIndex("Soda");
  EXPECT_TRUE(sm.consumablesCollection.Contains(soda));

  // A client's clear between joins keeps the offered keys and nothing else.
  sm.ClearCustomAssets(false);
  // With false, both tables survive although the templates made from them go; with true, as the
  // Barrel test shows, the tables are emptied too.
  EXPECT_EQ(sm.assetFiles.size(), 1u);
  EXPECT_EQ(sm.androidAssetFiles.size(), 1u);
  for (int32_t key : {index, soda}) {
    EXPECT_FALSE(sm.customObjects.Contains(key));
    EXPECT_FALSE(sm.entityCollection.Contains(key));
    EXPECT_FALSE(sm.prefabCollection.Contains(key));
    EXPECT_FALSE(sm.consumablesCollection.Contains(key));
  }
  // GetEntity built a prototype for this index above, so this checks that the clear drops a
  // prototype already made and not just the template.
  EXPECT_EQ(sm.Prototype(index), nullptr);
  EXPECT_FALSE(ResourceDB::Instance().GetFolder("Custom\\ShEntity"));
}

TEST_F(AssetPacks, ABrokenArchiveOrPackIsLoggedAndSkippedWhole) {
  const auto good = PackEntry({{"Crate", kCrate}});
  // "Fine" has no fault of its own. It shares a pack with "Bad" so that the check at the end can
  // tell a skipped template from a skipped pack.
  const auto badField =
      PackEntry({{"Fine", R"({"name": "Fine"})"},
                 {"Bad", R"({"name": "Bad", "records": [{"class": "ShEntityProperties",)"
                         R"( "properties": {"nosuch": 1}}]})"}});
  const auto badType =
      PackEntry({{"Typed", R"({"name": "Typed", "records": [{"class": "ShEntityProperties",)"
                           R"( "properties": {"value": "five"}}]})"}});
  const auto badPicture =
      PackEntry({{"Pic", R"({"name": "Pic"})"}}, {{"Pictures/P.png", test::Bytes("no png")}});
  // The good pack sits in the same archive as four bad entries: a failure ends the reading of that
  // entry, not of the archive.
  WriteArchive("A", {{"Good.WindowsPlayer", good},
                     {"BadField.WindowsPlayer", badField},
                     {"BadType.WindowsPlayer", badType},
                     {"BadPicture.WindowsPlayer", badPicture},
                     {"NotAPack.WindowsPlayer", test::Bytes("garbage")}});
  w.dir.Write("AssetBundles/B.qwa", "not an archive");
  SceneManager& sm = w.Start();
  LogCapture log;
  sm.LoadAssetBundles();

  EXPECT_TRUE(
      log.Contains("[SM] AssetBundle load exception: Templates/Bad.json: "
                   "ShEntityProperties has no field \"nosuch\""));
  EXPECT_TRUE(
      log.Contains("[SM] AssetBundle load exception: Templates/Typed.json: "
                   "ShEntityProperties field \"value\" must be int32"));
  EXPECT_TRUE(log.Contains("[SM] AssetBundle load exception: Pictures/P.png"));
  EXPECT_TRUE(log.Contains("[SM] AssetBundle unable to load"));
  EXPECT_TRUE(log.Contains("[SM] Unable to open asset pack"));
  ASSERT_EQ(sm.assetFiles.size(), 1u);
  EXPECT_EQ(sm.assetFiles[0].first, Md5(good));
  // Nothing of a broken pack registers, not even its sound templates.
  EXPECT_FALSE(sm.customObjects.Contains(Util::GetPrefabIndex("Fine")));
  // The one object is Crate from the good pack.
  EXPECT_EQ(sm.customObjects.size(), 1u);
}

TEST_F(AssetPacks, APictureLargerThanTheLimitIsRefusedFromItsHeaderBeforeAnyDecode) {
  // Encodes an all-zero picture of four bytes a pixel. The cast comes first so that the whole
  // product is computed as size_t.
  auto png = [](int width, int height) {
    engine::Picture p{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    const std::string bytes = *engine::EncodePng(p);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  };
  // A header that claims 16384 x 16384 (a gigabyte of pixels) over no pixel data.
  std::vector<std::uint8_t> bomb = png(1, 1);
  // In a PNG the width is the big-endian number at bytes 16 to 19 and the height the one at 20 to
  // 23, after the signature and the header chunk's length and type. Here 0x40 in the third byte is
  // 0x40 * 256 = 16384. The chunk's checksum is left as it was, so the size has to be judged
  // before anything else in the file is.
  bomb[16] = 0, bomb[17] = 0, bomb[18] = 0x40, bomb[19] = 0;  // width
  bomb[20] = 0, bomb[21] = 0, bomb[22] = 0x40, bomb[23] = 0;  // height
  struct Case {
    const char* what;
    std::vector<std::uint8_t> picture;
    std::string error;  // empty: accepted
  } cases[] = {
      {"at the limit", png(4096, 1), ""},
      {"one pixel wider", png(4097, 1),
       "Pictures/P.png: picture of 4097 x 1 pixels is larger than 4096 x 4096"},
      {"one pixel higher", png(1, 4097),
       "Pictures/P.png: picture of 1 x 4097 pixels is larger than 4096 x 4096"},
      {"a claimed gigabyte", bomb,
       "Pictures/P.png: picture of 16384 x 16384 pixels is larger than 4096 x 4096"},
  };
  // Resolves no reference at all; the packs of this test hold no templates, so only the pictures
  // decide the outcome.
  const ReferenceResolver none = [](const std::string&, const std::string&) {
    return std::optional<std::string>{};
  };
  for (const Case& c : cases) {
    const auto pack = PackEntry({}, {{"Pictures/P.png", c.picture}});
    // Fresh for each case: it stays empty when ReadAssetPack does not throw, which is how the
    // accepted case compares equal.
    std::string error;
    try {
      ReadAssetPack(pack, none);
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error) << c.what;
  }
}

TEST_F(AssetPacks, ABuiltInOfTheSameNameIsReplacedFilledInAndRestoredByTheClear) {
  w.Template("Props/Barrel", R"({"name": "Barrel", "visual": {"mesh": "cylinder",)"
                             R"( "color": "#ff0000", "texture": "Rust.png"}})");
  // A 1 x 1 picture: the pack's pictures must decode.
  const std::vector<std::uint8_t> png = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
      0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
      0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
      0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
      0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  // Three ways to be filled in: Barrel gives only a colour and takes the rest from the built-in of
  // its own name, Keg has an empty visual and names Barrel as its reference, and Odd refers to a
  // name that nothing has.
  auto withPicture = PackEntry(
      {{"Barrel", R"({"name": "Barrel", "visual": {"color": "#00ff00"}})"},
       {"Keg", R"({"name": "Keg", "records": [{"class": "SerializedProperties",)"
               R"( "properties": {"referencePrefab": "Barrel"}}], "visual": {}})"},
       {"Odd", R"({"name": "Odd", "records": [{"class": "SerializedProperties",)"
               R"( "properties": {"referencePrefab": "Ghost"}}], "visual": {"mesh": "box"}})"}},
      {{"Pictures/Rust.png", png}, {"Meshes/Keg.obj", test::Bytes("v 0 0 0")}});
  WriteArchive("Barrels", {{"Barrels.WindowsPlayer", withPicture}});
  SceneManager& sm = w.Start();
  // Counted after Start and before the load, so that the catalogue can be compared both with the
  // packs in and after the clear.
  const std::size_t shippedItems = ResourceDB::Instance().resources.size();
  sm.LoadAssetBundles();
  ASSERT_EQ(sm.assetFiles.size(), 1u);

  const int32_t barrel = Util::GetPrefabIndex("Barrel");
  // The built-in's own path now leads to the custom template, so whatever refers to the old path
  // gets the replacement, while the index below points at the new path.
  auto custom = sm.GetPrefab("Props\\Barrel");
  ASSERT_TRUE(custom);
  EXPECT_EQ(custom->root().visual->color, (engine::Vector4{0, 1, 0, 1}));
  EXPECT_EQ(custom->root().visual->mesh, "cylinder");  // from the built-in
  // The pack's template names no texture; the name comes from the built-in, and the pack brings a
  // picture of that name.
  EXPECT_EQ(custom->root().visual->texture, "Rust.png");
  EXPECT_EQ(*sm.prefabCollection.Find(barrel), "Custom\\Object\\Barrel");
  // Keg is completed by Barrel, Odd names a template that does not exist
  // and keeps its own parts; both get a catalogue entry, Barrel none.
  EXPECT_EQ(sm.GetPrefab("Custom\\Serialized\\Keg")->root().visual->mesh, "cylinder");
  EXPECT_EQ(sm.GetPrefab("Custom\\Serialized\\Odd")->root().visual->mesh, "box");
  ResourceDB& db = ResourceDB::Instance();
  EXPECT_EQ(db.resources.size(), shippedItems + 3);  // the folder and two items
  EXPECT_EQ(db.GetAllAssets("Keg").size(), 1u);
  EXPECT_EQ(db.GetAllAssets("Barrel").size(), 1u);  // the built-in only
  // Pictures and meshes share one table keyed by the bare file name, without the Pictures or
  // Meshes folder.
  EXPECT_EQ(sm.customResources.at("Rust.png"), png);
  EXPECT_EQ(sm.customResources.count("Keg.obj"), 1u);

  sm.ClearCustomAssets(true);
  EXPECT_TRUE(sm.assetFiles.empty());
  EXPECT_TRUE(sm.androidAssetFiles.empty());
  EXPECT_TRUE(sm.customObjects.empty());
  EXPECT_TRUE(sm.customResources.empty());
  // Barrel's index existed before the pack, so the clear must put the old path back, whereas Keg's
  // index came with the pack and must vanish.
  EXPECT_EQ(*sm.prefabCollection.Find(barrel), "Props\\Barrel");
  EXPECT_EQ(sm.GetPrefab("Props\\Barrel")->root().visual->color, (engine::Vector4{1, 0, 0, 1}));
  EXPECT_FALSE(sm.prefabCollection.Contains(Util::GetPrefabIndex("Keg")));
  EXPECT_EQ(db.resources.size(), shippedItems);
}

TEST_F(AssetPacks, TemplateReferencesResolveToSelfOrARegisteredTemplate) {
  w.Template("Items/Permit", R"({"name": "Permit", "sh": {"class": "ShEntity"}})");
  const auto pack = PackEntry({{"Pistol", R"({"name": "Pistol", "records": [)"
                                          R"({"class": "ShItemProperties", "properties": {)"
                                          R"("license": {"entityName": "Permit"},)"
                                          R"("ammoItem": {"entityName": "self"}}},)"
                                          R"({"class": "SvMountableProperties", "properties": {)"
                                          R"("mountLicense": {"entityName": "Ghost"}}}]})"}});
  WriteArchive("Guns", {{"Guns.WindowsPlayer", pack}});
  SceneManager& sm = w.Start();
  sm.LoadAssetBundles();
  auto pistol = sm.GetEntity("Pistol");
  ASSERT_TRUE(pistol);
  EXPECT_EQ(pistol->shared()->className, "Quenwick.Entities.ShItem");
  // A reference is stored as the plain name of its target: "self" becomes the template's own name,
  // "Pistol", and Permit is found among the built-ins.
  EXPECT_EQ(pistol->shared()->properties,
            (engine::Json{{"license", "Permit"}, {"ammoItem", "Pistol"}}));
  // A reference to an unknown template becomes null under its field's name, and the pack still
  // loads.
  EXPECT_EQ(pistol->server()->properties, (engine::Json{{"mountLicense", nullptr}}));
}

// Records what it was asked to draw; "Crate" gets no picture.
struct FakeRenderer final : SnapshotRenderer {
  std::vector<std::string> rendered;
  int cleanups = 0;
  std::shared_ptr<const engine::Texture> Render(const std::shared_ptr<const Template>& t) override {
    rendered.push_back(t->name());
    return t->name() == "Crate" ? nullptr : std::make_shared<engine::Texture>(t->name());
  }
  void Cleanup() override { ++cleanups; }
};

TEST_F(AssetPacks, AClientMakesThumbnailsOfTheCustomTemplatesAServerNone) {
  WriteArchive("Props", {{"Props.WindowsPlayer",
                          PackEntry({{"Crate", kCrate}, {"Lamp", R"({"name": "Lamp"})"}})}});
  SceneManager& sm = w.Start();
  FakeRenderer renderer;
  SnapshotRenderer::Install(&renderer);
  // The flag is static and outlives the test, so it is saved here and put back after the second
  // load.
  const bool wasServer = ShManager::isServer;
  ShManager::isServer = true;
  sm.LoadAssetBundles();
  EXPECT_TRUE(renderer.rendered.empty());
  EXPECT_TRUE(sm.customSnapshots.empty());

  ShManager::isServer = false;
  sm.LoadAssetBundles();
  ShManager::isServer = wasServer;
  // The installed pointer is to a local object, so it is taken out again before that object goes.
  SnapshotRenderer::Install(nullptr);
  EXPECT_EQ(renderer.rendered, (std::vector<std::string>{"Crate", "Lamp"}));
  // One cleanup for the whole load of two templates, and none from the server's load before it.
  EXPECT_EQ(renderer.cleanups, 1);
  // Crate was rendered but gave null, and a null picture makes no entry, so Lamp's is the only
  // one.
  ASSERT_EQ(sm.customSnapshots.size(), 1u);
  engine::GameObject* lamp = w.scene.CreateObject("Lamp");
  EXPECT_EQ(sm.GetSnapshot(*lamp), *sm.customSnapshots.Find(Util::GetPrefabIndex("Lamp")));
  sm.ClearCustomAssets(true);
  EXPECT_TRUE(sm.customSnapshots.empty());
}

TEST_F(AssetPacks, CacheNamesMustBeMd5TextsAndOnlyAMatchingCachedFileIsUsed) {
  SceneManager& sm = w.Start();
  const auto a = PackEntry({{"Crate", kCrate}});
  const auto b = PackEntry({{"Barrel", R"({"name": "Barrel"})"}});
  const std::vector<std::uint8_t> map = test::Bytes("map stream bytes");
  // A name has to be 32 lowercase hex digits, since it becomes a file name in the cache. Capitals,
  // 31 digits and the letter g each miss by one rule.
  for (const std::string& hostile :
       std::vector<std::string>{"../x", "/etc/passwd", std::string(32, 'A'), std::string(31, 'a'),
                                std::string(32, 'g'), std::string()}) {
    EXPECT_FALSE(SceneManager::GetCachePath(hostile)) << hostile;
    // One bad name refuses the whole offer, even beside a valid one; the next line does the same
    // with the map's name.
    EXPECT_FALSE(sm.SetOfferedData({Md5(a), hostile}, Md5(map))) << hostile;
    EXPECT_FALSE(sm.SetOfferedData({Md5(a)}, hostile)) << hostile;
  }
  ASSERT_TRUE(sm.SetOfferedData({Md5(a), Md5(b)}, Md5(map)));
  // The offer's order is kept, and the flags that CacheCheck reports follow it.
  EXPECT_EQ(sm.assetFiles.Keys(), (std::vector<std::string>{Md5(a), Md5(b)}));

  // a cached whole, b cut short, the map cached: b alone is missing.
  const fs::path cache = Paths::absoluteCachePath;
  fs::create_directories(cache);
  engine::WriteFileAtomic(cache / Md5(a), Text(a));
  // Half of the bytes under the name of the whole: the content's checksum no longer matches the
  // file name, so the file counts as missing.
  engine::WriteFileAtomic(cache / Md5(b), Text(b).substr(0, b.size() / 2));
  engine::WriteFileAtomic(cache / Md5(map), Text(map));
  engine::FrameLoop loop{&w.scene};
  // Stays empty until the callback runs, which tells "not yet answered" from an answer. The loops
  // below give the routine at most five frames.
  std::optional<std::pair<std::vector<std::uint8_t>, bool>> sent;
  sm.StartRoutine(sm.CacheCheck([&](const std::vector<std::uint8_t>& f, bool m) {
    sent = {f, m};
  }));
  for (int i = 0; i < 5 && !sent; ++i) loop.Tick();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->first, (std::vector<std::uint8_t>{1, 0}));
  EXPECT_TRUE(sent->second);
  // The check does not only report: a pack found whole is registered at once, and a matching map
  // is read into mapData.
  EXPECT_TRUE(sm.GetEntity("Crate"));
  EXPECT_EQ(SceneMap::Of(sm).map().mapData, map);

  // The download replaces the damaged file; bytes of another key are refused.
  EXPECT_FALSE(sm.AddDownloadedPack(a, Md5(b)));
  // Returns the key on success. The bytes are also written to the cache, over the half file, and
  // the pack's templates are registered.
  EXPECT_EQ(sm.AddDownloadedPack(b, Md5(b)), Md5(b));
  EXPECT_EQ(*engine::ReadFile(cache / Md5(b)), Text(b));
  EXPECT_TRUE(sm.customObjects.Contains(Util::GetPrefabIndex("Barrel")));

  // A map file of other content is reported missing and never built.
  engine::WriteFileAtomic(cache / Md5(map), "other content");
  // Emptied so that the second loop waits for the new answer instead of ending on the old one.
  sent.reset();
  sm.StartRoutine(sm.CacheCheck([&](const std::vector<std::uint8_t>& f, bool m) {
    sent = {f, m};
  }));
  for (int i = 0; i < 5 && !sent; ++i) loop.Tick();
  ASSERT_TRUE(sent);
  // Now 1 for b as well, because the download above left a whole file in the cache.
  EXPECT_EQ(sent->first, (std::vector<std::uint8_t>{1, 1}));
  EXPECT_FALSE(sent->second);
  // The first check had filled mapData, so a failed one must also empty it and not leave the
  // earlier map in place.
  EXPECT_TRUE(SceneMap::Of(sm).map().mapData.empty());
  // Puts the map's bytes in as a download would; StoreMapCache then writes them under the offered
  // map name, over the file that did not match.
  SceneMap::Of(sm).map().mapData = map;
  EXPECT_TRUE(sm.StoreMapCache());
  EXPECT_EQ(*engine::ReadFile(cache / Md5(map)), Text(map));
}

}  // namespace
}  // namespace qw
