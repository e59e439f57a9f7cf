/*
 * Drives client entities in a bare scene and checks their action menus, the request bytes they
 * send, video screens, animator updates and map markers. The ClientActions fixture loads labels
 * and sets static state, which TearDown undoes, and its Entity helper ties a shared component, a
 * client component and the FakeClient together. A request is written into the shared
 * Buffers::writer between BeginRequest and EndRequest; FakeClient then copies it into sent, where
 * tests compare it with bytes built by Req. Video tests move the player forward by hand until the
 * awaited state or colour appears.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/video/VideoPlayer.h"
#include "entities/core/ClMountable.h"
#include "entities/core/EntityClasses.h"
#include "entities/core/ShMountable.h"
#include "entities/core/ShPlayer.h"
#include "foundation/MyConverter.h"
#include "foundation/Util.h"
#include "tests/client/RecordingAudio.h"
#include "tests/support/ActionLabels.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestVideo.h"
#include "world/ShManager.h"
#include "world/TemplateClasses.h"

namespace qw {
namespace {

using test::Labels;
using test::Shown;

// Builds the bytes a request should have. The packet id comes first, as in
// FakeClient::BeginRequest, and the chained calls append the fields in order, so
// Req(SvPacket::Shop).Int(7).b is the Shop id followed by entity ID 7.
struct Req : test::ByteBuilder<Req> {
  explicit Req(SvPacket id) { b.push_back(static_cast<uint8_t>(id)); }
};

// The client core as a client entity sees it: the requests it would send.
class FakeClient final : public engine::Component, public EntityClientService {
 public:
  ShPlayer* local = nullptr;
  std::vector<TypeAction> typeActions;
  std::vector<std::vector<uint8_t>> sent;
  bool videos = true;
  int markersMade = 0;
  // Stays null unless a test sets it; the screen test points it at a RecordingAudio to inspect the
  // opened streams.
  engine::AudioOutput* audio = nullptr;
  std::shared_ptr<engine::Texture> loading;
  ShPlayer* LocalPlayer() const override { return local; }
  std::vector<TypeAction> TypeActions() const override { return typeActions; }
  bool CustomProfileVideos() const override { return videos; }
  // 48 by 32 differs from the 2 by 1 loading picture of the screen test, so a texture's width
  // tells which picture is showing.
  int VideoTextureWidth() const override { return 48; }
  int VideoTextureHeight() const override { return 32; }
  std::shared_ptr<const engine::Texture> LoadingTexture() const override { return loading; }
  engine::AudioOutput* VideoSound() const override { return audio; }
  engine::GameObject* CreateMapMarker(engine::Transform* parent) override {
    // Counts calls, which lets a test tell a reused marker from a newly made one.
    ++markersMade;
    engine::GameObject* o = gameObject()->scene()->CreateObject("MapMarker", parent);
    // The marker needs a material of its own, as its colour is set on and read back from
    // sharedMaterials[0].
    o->AddComponent<engine::MeshRenderer>()->sharedMaterials.push_back(
        std::make_shared<engine::Material>());
    return o;
  }
  bool BeginRequest(SvPacket p) override {
    // The writer is shared by all requests, so each one starts again at the front with its packet
    // id.
    Buffers::writer.SeekZero();
    Buffers::writer.WriteByte(static_cast<uint8_t>(p));
    return true;
  }
  void EndRequest(Channel) override {
    // Copied out, because the next BeginRequest rewinds and overwrites the same writer. The
    // channel is not recorded.
    auto w = Buffers::writer.Written();
    sent.emplace_back(w.begin(), w.end());
  }
};

// A player that may collect and mount anything.
class Picker : public ShPlayer {
 public:
  // With this always true, "Collect" is among the shown actions of the entities in the menu test.
  bool CanCollectEntity(const ShEntity&) const override { return true; }
  bool CanMount(const ShMountable&, bool, bool) const override { return true; }
};

struct ClientActions : ::testing::Test {
  // client and me point at components that live on objects of this scene.
  engine::Scene scene;
  FakeClient* client = nullptr;
  Picker* me = nullptr;
  // One label per entity action, eight in all, so that the next entity built starts at "Shop"
  // again. A different count would shift the labels of later menus.
  std::vector<std::string> entityLabels{"Shop",    "View", "Crack",       "Value",
                                        "Collect", "Apps", "Video panel", "Video sync"};

  void SetUp() override {
    ShManager::isServer = false;
    ShManager::isClient = true;
    RegisterEntityClasses();
    client = scene.CreateObject("Client")->AddComponent<FakeClient>();
    me = scene.CreateObject("Me")->AddComponent<Picker>();
    // A living player is the starting point; the inventory test sets this to 0 to see the actions
    // refused.
    me->health = 100;
    client->local = me;
    // Same JSON shape as the label file: one entry per button kind, with labels for just Entity
    // and Mountable. The entry count has to be kButtonIndexCount, or the load fails and SetUp
    // stops at the ASSERT.
    std::string file = "[";
    for (int k = 0; k < kButtonIndexCount; ++k) {
      file += k ? "," : "";
      file += "{\"translations\":[";
      if (k == static_cast<int>(ButtonIndex::Entity))
        for (size_t i = 0; i < entityLabels.size(); ++i)
          file += (i ? ",{\"EN\":\"" : "{\"EN\":\"") + entityLabels[i] + "\"}";
      if (k == static_cast<int>(ButtonIndex::Mountable))
        file += R"({"EN":"Mount"},{"EN":"Embark"})";
      file += "]}";
    }
    ASSERT_TRUE(ActionInfo::LoadButtonsFromText(file + "]"));
  }
  void TearDown() override {
    ActionInfo::ResetButtons();
    // The registered classes sit in a singleton that outlives the scene, so they are taken out by
    // name before the next test registers them again.
    for (const char* name : kEntityCoreClasses) TemplateClasses::Instance().Remove(name);
    ShManager::isClient = false;
  }

  template <class S = ShEntity, class C = ClEntity>
  C* Entity(int32_t id) {
    // Both components go on one object and are linked by hand in both directions, because this
    // helper doesn't call Initialize. Tests that need it, such as the screen test, call it
    // themselves after setting their fields.
    engine::GameObject* o = scene.CreateObject("Thing");
    S* e = o->AddComponent<S>();
    C* cl = o->AddComponent<C>();
    e->ID = id;
    // Inventory actions are refused for an entity that is not in the world, so the helper starts
    // with one that is.
    e->isWorldEntity = true;
    e->clEntity = cl;
    cl->entity = e;
    cl->clManager = client;
    // Compiled just for ClMountable and classes derived from it, since the mountable member is
    // theirs. S must then be a type that converts to the mountable pointer, such as ShMountable.
    if constexpr (std::is_base_of_v<ClMountable, C>) cl->mountable = e;
    return cl;
  }
};

// A horn that counts its plays.
class Horned : public ClMountable {
 public:
  int plays = 0;

 protected:
  // Reports no horn sounding even after a play, so the plays count doesn't depend on an earlier
  // horn having ended.
  bool HornPlaying() const override { return false; }
  void PlayHorn() override { ++plays; }
};

TEST_F(ClientActions, TheDriversHornTellsTheServerButTheServersHornOnlyPlays) {
  auto* horned = Entity<ShMountable, Horned>(8);
  // The entity serves as its own horn, so its PlayHorn counter sees the plays.
  horned->horn = horned;
  // Makes the local player the driver, the case in which PlayAlert() also sends the Alert request.
  horned->mountable->controller = me;
  horned->PlayAlert();
  EXPECT_EQ(client->sent, std::vector<std::vector<uint8_t>>{Req(SvPacket::Alert).b});
  // The server's own Alert played on this client: no request back.
  horned->PlayAlert(false);
  // Both calls sounded the horn, while the request count stays at the one from the first call.
  EXPECT_EQ(horned->plays, 2);
  EXPECT_EQ(client->sent.size(), 1u);
}

TEST_F(ClientActions, DynamicTypeAndTemplateActionsComeFirstThenTheEightEntityActions) {
  // The middle value is the entity type the action applies to. "Rob it" is still built into a
  // plain entity's menu, but is not shown there.
  client->typeActions = {{"Rob", "ShMountable", "Rob it"}};
  ClEntity* cl = Entity(5);
  cl->entity->dynamicActions["Pay"] = "Pay up";
  cl->eventActions = {{"Knock", "KnockEvent"}};
  std::vector<std::string> want{"Pay up", "Rob it", "Knock"};
  want.insert(want.end(), entityLabels.begin(), entityLabels.end());
  EXPECT_EQ(Labels(*cl), want);
  // A second entity gets the same labels; the type action only shows on a mountable.
  ClEntity* mount = Entity<ShMountable, ClMountable>(6);
  // A mountable's own two actions go in front of the type action, and the eight entity actions
  // follow as before.
  std::vector<std::string> mountWant{"Mount", "Embark", "Rob it"};
  mountWant.insert(mountWant.end(), entityLabels.begin(), entityLabels.end());
  EXPECT_EQ(Labels(*mount), mountWant);
  // Labels lists the whole menu, Shown the part on offer at this moment: for the plain entity that
  // is 3 of its 11 actions.
  EXPECT_EQ(Shown(*cl), (std::vector<std::string>{"Pay up", "Knock", "Collect"}));
  EXPECT_EQ(Shown(*mount), (std::vector<std::string>{"Mount", "Rob it", "Collect"}));
}

TEST_F(ClientActions, EachActionSendsItsRequest) {
  ClEntity* cl = Entity(7);
  cl->entity->dynamicActions["Pay"] = "Pay up";
  std::vector<ActionInfo>& a = cl->Actions();
  // Runs the actions in menu order without asking whether they are on offer. Nine actions give
  // eight requests, and want lists them in the same order.
  for (ActionInfo& x : a) x.ActionMethod();
  const std::vector<std::vector<uint8_t>> want{Req(SvPacket::EntityAction).Int(7).Str("Pay").b,
                                               Req(SvPacket::Shop).Int(7).b,
                                               Req(SvPacket::View).Int(7).b,
                                               Req(SvPacket::CrackStart).Int(7).b,
                                               Req(SvPacket::GetEntityValue).Int(7).b,
                                               Req(SvPacket::Collect).Int(7).Byte(0).b,
                                               Req(SvPacket::Apps).Int(7).b,
                                               Req(SvPacket::VideoPanel).Int(7).b};
  EXPECT_EQ(client->sent, want);  // Video sync only seeks
  client->sent.clear();
  ClMountable* m = Entity<ShMountable, ClMountable>(8);
  // Entries 0 and 1 are Mount and Embark, because a mountable's own actions lead its menu.
  m->Actions()[0].ActionMethod();
  m->Actions()[1].ActionMethod();
  EXPECT_EQ(client->sent, (std::vector<std::vector<uint8_t>>{Req(SvPacket::Mount).Int(8).b,
                                                             Req(SvPacket::Embark).Int(8).b}));
}

TEST_F(ClientActions, ADynamicActionAddedAfterTheMenuWasBuiltIsNotOffered) {
  ClEntity* cl = Entity(5);
  // The first call to Actions() builds the menu, so the dynamic action added below comes too late
  // to be counted.
  const size_t before = cl->Actions().size();
  cl->entity->dynamicActions["Late"] = "Too late";
  EXPECT_EQ(cl->Actions().size(), before);
}

TEST_F(ClientActions, InventoryActionsNeedALiveWorldEntity) {
  ClEntity* shop = Entity<ShMountable, ClMountable>(5);
  // With a shop inventory, a living player and an entity in the world ShopTest passes; the steps
  // below then take away one condition at a time.
  shop->entity->inventoryType = InventoryType::Shop;
  EXPECT_TRUE(shop->ShopTest());
  shop->entity->isWorldEntity = false;  // carried
  EXPECT_FALSE(shop->ShopTest());
  EXPECT_FALSE(shop->ViewTest());
  EXPECT_FALSE(shop->CrackTest());
  // Put back, so that the refusal below is due to the dead player and not to the carried entity.
  shop->entity->isWorldEntity = true;
  // The local player is dead, so down and not mobile.
  me->health = 0;
  me->stance = ShPlayer::BuildStances(CharacterType::Human, {}, 3,
                                      0.5f)[static_cast<size_t>(StanceIndex::Dead)];
  EXPECT_FALSE(shop->ShopTest());
}

TEST_F(ClientActions, VideoSyncSeeksToTheSameNonNegativePointOnEveryClient) {
  // 1250 - 1000 = 250, and 250 mod 100 = 50. In the next case 990 - 1000 = -10 is wrapped up to
  // 90, as a seek can't be negative. A length of 0 gives 0 instead of a division by zero.
  EXPECT_DOUBLE_EQ(ClEntity::VideoSyncPosition(1250, 1000, 100), 50);
  EXPECT_DOUBLE_EQ(ClEntity::VideoSyncPosition(990, 1000, 100), 90);
  EXPECT_DOUBLE_EQ(ClEntity::VideoSyncPosition(1250, 1000, 0), 0);
}

// A screen: a real video player on its "Screen" child, whose renderer and
// sound source show and play the videos of links served on loopback.
TEST_F(ClientActions, ScreensPlayVideosOnlyWhenThePlayerAllowsThemAndSyncToTheSceneClock) {
  // The test video shows each colour for one second, so the colour on the screen tells which
  // second is playing: red 0 to 1, green 1 to 2, blue 2 to 3.
  constexpr test::Rgb kRed{220, 30, 30}, kGreen{30, 200, 40}, kBlue{30, 40, 220};
  test::TempDir dir;
  ASSERT_TRUE(test::WriteTestVideo(dir.path / "a.mkv", {.seconds = {kRed, kGreen, kBlue}}));
  test::VideoSite site(dir.path);
  test::RecordingAudio audio;
  client->audio = &audio;
  client->loading = std::make_shared<engine::Texture>();
  // Two grey pixels in one row; a shown width of 2 therefore means the loading picture.
  client->loading->SetPicture({2, 1, {90, 90, 90, 255, 90, 90, 90, 255}});

  ClEntity* screen = Entity(7);
  screen->entity->bounds.size = {2, 1.5f, 0.5f};
  engine::GameObject* node = scene.CreateObject("Screen", screen->entity->MainT());
  auto* player = node->AddComponent<engine::VideoPlayer>();
  auto* renderer = node->AddComponent<engine::MeshRenderer>();
  // Dark grey and shared, so the checks below can tell that the screen swapped in its own white
  // material. Painting the shared one would change whatever else uses it.
  auto shared = std::make_shared<engine::Material>();
  shared->color = {0.2f, 0.2f, 0.2f, 1};
  renderer->sharedMaterials.push_back(shared);
  auto* sound = node->AddComponent<engine::AudioSource>();
  // Names the child below the entity's main transform, and has to be set before Initialize, which
  // looks up the player there.
  screen->videoPlayerPath = "Screen";
  screen->Initialize();
  ASSERT_TRUE(screen->HasVideoPlayer());
  // Its own material shows its own picture, black at the client's size.
  ASSERT_NE(renderer->sharedMaterials[0], shared);
  // Held by reference for the rest of the test: black, loading picture and video frames all appear
  // in this one texture, so its size and content change in place.
  const engine::Texture& shown = *renderer->sharedMaterials[0]->mainTexture;
  EXPECT_EQ(&shown, screen->renderTexture->texture.get());
  EXPECT_EQ(renderer->sharedMaterials[0]->color, engine::Color::White());
  EXPECT_EQ(shown.width(), 48);
  EXPECT_EQ(shown.height(), 32);
  EXPECT_TRUE(test::ShowsColour(shown, {0, 0, 0}));
  EXPECT_FLOAT_EQ(sound->minDistance, 0.8f);

  screen->ClVideoPlay(site.Url("a.mkv"), 1000);
  EXPECT_EQ(shown.width(), 2);  // the loading picture until it is ready
  // The start time is stored at once, while videoReadyAndPlaying turns true later, when the player
  // has been advanced far enough to have the video ready.
  EXPECT_EQ(screen->entity->videoStartTime, 1000);
  EXPECT_FALSE(screen->videoReadyAndPlaying);
  ASSERT_TRUE(test::AdvanceUntil(*player, [&] { return screen->videoReadyAndPlaying; }));
  EXPECT_TRUE(test::AdvanceUntil(*player, [&] { return test::ShowsColour(shown, kRed); }));
  EXPECT_NEAR(screen->VideoLength(), 3, 0.15);
  // Video sync: every client seeks to (scene time - start) mod length;
  // without a scene manager the scene time is 0, so (0 - 1000) mod 3 = 2.
  screen->VideoSync();
  // The expected point uses the measured length, not 3. Over 1000 seconds the video loops some 333
  // times, so an error of 0.01 in the length would move the result by more than 3 seconds.
  EXPECT_NEAR(player->time(), ClEntity::VideoSyncPosition(0, 1000, screen->VideoLength()), 1e-6);
  EXPECT_TRUE(test::AdvanceUntil(*player, [&] { return test::ShowsColour(shown, kBlue); }));
  // Playing and then seeking used a single stream, which took over the minDistance of the screen's
  // sound source.
  ASSERT_EQ(audio.streams.size(), 1u);
  EXPECT_FLOAT_EQ(audio.streams[0]->minDistance, 0.8f);

  // Switched off, or a blank link: the screen goes black and nothing plays.
  for (auto [videos, url] :
       {std::pair{true, std::string(" \t")}, std::pair{false, site.Url("a.mkv")}}) {
    client->videos = videos;
    screen->ClVideoPlay(url, 2000);
    EXPECT_FALSE(screen->videoReadyAndPlaying) << url;
    EXPECT_FALSE(player->isPlaying()) << url;
    EXPECT_TRUE(test::ShowsColour(shown, {0, 0, 0})) << url;
    // Still 1000 and not 2000: a refused play stops the running video but doesn't record a new
    // start time.
    EXPECT_EQ(screen->entity->videoStartTime, 1000) << url;
  }
  client->videos = true;
  // The same screen has to play again after being refused, which also gives ClVideoStop a running
  // video to stop.
  screen->ClVideoPlay(site.Url("a.mkv"), 5);
  ASSERT_TRUE(test::AdvanceUntil(*player, [&] { return screen->videoReadyAndPlaying; }));
  screen->ClVideoStop();
  EXPECT_FALSE(screen->videoReadyAndPlaying);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(test::ShowsColour(shown, {0, 0, 0}));

  // Anything else has no video player: nothing happens.
  ClEntity* plain = Entity(8);
  // Neither a path nor a player child is set up here, so the play call leaves the start time at 0
  // and no render texture is made.
  plain->Initialize();
  plain->ClVideoPlay(site.Url("a.mkv"), 3);
  EXPECT_EQ(plain->entity->videoStartTime, 0);
  EXPECT_FALSE(plain->renderTexture);
}

// The value by copy: the converter hands out one shared buffer.
std::vector<uint8_t> Record(const std::string& name, MyConverter::Bytes value) {
  // A record is the hash of the parameter's name followed by the raw value, with no type or length
  // in between.
  const MyConverter::Bytes hash = MyConverter::GetBytes(Util::GetPrefabIndex(name));
  std::vector<uint8_t> out(hash.begin(), hash.end());
  out.insert(out.end(), value.begin(), value.end());
  return out;
}

TEST_F(ClientActions, AnimatorParametersAndStatesApplyByNameHash) {
  ClEntity* cl = Entity(9);
  auto* animator = cl->gameObject()->AddComponent<engine::Animator>();
  cl->entity->animator = animator;
  cl->entity->syncAnimator = true;
  using T = engine::AnimatorParameterType;
  animator->AddParameter("speed", T::Float);
  animator->AddParameter("stance", T::Int);
  animator->AddParameter("armed", T::Bool);
  // Starts disabled, so that the leading 1 of the blob has something to switch on.
  animator->SetEnabled(false);

  // The leading 1 enables the animator and the records follow. "nothing" matches no parameter and
  // stands in the middle on purpose: stance and armed get their values just when the reader steps
  // over the unknown record correctly.
  std::vector<uint8_t> blob{1};
  for (const auto& r :
       {Record("speed", MyConverter::GetBytes(2.5f)), Record("nothing", MyConverter::GetBytes(7)),
        Record("stance", MyConverter::GetBytes(int32_t{11})),
        Record("armed", MyConverter::GetBytes(true))})
    blob.insert(blob.end(), r.begin(), r.end());
  blob.push_back(0xFF);  // a short tail is no record
  cl->DeserializeParameters(blob);
  EXPECT_TRUE(animator->enabled());
  EXPECT_EQ(animator->parameters()[0].floatValue, 2.5f);
  EXPECT_EQ(animator->parameters()[1].intValue, 11);
  EXPECT_TRUE(animator->parameters()[2].boolValue);
  // A first byte of 0 turns a synchronised animator off.
  cl->DeserializeParameters(std::vector<uint8_t>{0});
  EXPECT_FALSE(animator->enabled());

  animator->AddState(1, "Idle", true);
  animator->AddState(1, "Wave", false);
  // An empty blob applies nothing, and the layer count is still 0 although states were added to
  // layer 1.
  cl->DeserializeAnimator({});
  EXPECT_EQ(animator->layerCount(), 0);
  // A leading 1, then the hash of the state's name, then the normalised time. Applied, it puts
  // layer 1 into "Wave" a quarter of the way through.
  std::vector<uint8_t> states{1};
  // Each loop finishes copying before GetBytes is called again, which matters because the
  // converter reuses one buffer.
  for (uint8_t b : MyConverter::GetBytes(Util::GetPrefabIndex("Wave"))) states.push_back(b);
  for (uint8_t b : MyConverter::GetBytes(0.25f)) states.push_back(b);
  cl->DeserializeAnimator(states);
  ASSERT_EQ(animator->layerCount(), 2);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(1).shortName, "Wave");
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(1).normalizedTime, 0.25f);
}

TEST_F(ClientActions, TheMapMarkerIsMadeOnceAndTakesItsColour) {
  ClEntity* cl = Entity(10);
  cl->StartMapMarker(engine::Color{1, 0, 0, 1});
  // The second call finds the marker in place and just recolours it from red to blue.
  cl->StartMapMarker(engine::Color{0, 0, 1, 1});
  EXPECT_EQ(client->markersMade, 1);
  engine::GameObject* marker = cl->mapMarkerSprite.Get();
  ASSERT_NE(marker, nullptr);
  // As a child of the entity's main transform the marker moves along with the entity.
  EXPECT_EQ(marker->transform()->parent(), cl->entity->MainT());
  EXPECT_EQ(marker->GetComponent<engine::MeshRenderer>()->sharedMaterials[0]->color,
            (engine::Color{0, 0, 1, 1}));
  cl->DestroyMapMarker();
  // The handle reads as null once the marker is destroyed, so no dangling pointer is left for the
  // second call.
  EXPECT_EQ(cl->mapMarkerSprite.Get(), nullptr);
  cl->DestroyMapMarker();  // none left: nothing happens
}

}  // namespace
}  // namespace qw
