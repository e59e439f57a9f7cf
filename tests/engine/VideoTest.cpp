// The video player on real files served over loopback HTTP: pictures by
// time, seeking, looping, the sound track, and links it refuses.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/video/VideoPlayer.h"
#include "tests/client/RecordingAudio.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestVideo.h"

namespace qw::engine {
namespace {

using test::Rgb;

// Each colour is strongest in a different channel, which keeps the seconds of a clip easy to tell
// apart.
constexpr Rgb kRed{220, 30, 30}, kGreen{30, 200, 40}, kBlue{30, 40, 220};

using test::AdvanceUntil;
using test::ShowsColour;

// One screen object with a player and its sound source, whose components belong to the scene; the
// pointers here just refer to them.
struct Video : ::testing::Test {
  test::TempDir dir;
  Scene scene;
  test::RecordingAudio audio;
  VideoPlayer* player = nullptr;
  AudioSource* sound = nullptr;
  int prepared = 0;

  void SetUp() override {
    GameObject* o = scene.CreateObject("Screen");
    // The place here and the source's settings below are distinctive values, so the test can
    // recognise them on the stream that the player opens.
    o->transform()->SetPosition({1, 2, 3});
    sound = o->AddComponent<AudioSource>();
    sound->minDistance = 4;
    sound->maxDistance = 40;
    sound->volume = 0.5f;
    player = o->AddComponent<VideoPlayer>();
    player->targetTexture = std::make_shared<RenderTexture>(32, 24, 0);
    player->audioSource = sound;
    // Takes the place of a real sound device and keeps what was played for the tests to inspect.
    player->audioOutput = &audio;
    // Counts completed preparations. It runs on across Stop and Play, so a test that needs a fresh
    // count sets it to 0 itself.
    player->prepareCompleted = [this] { ++prepared; };
  }
};

TEST_F(Video, PlaysALinkByItsClockSeeksAndLoopsWithItsSoundWhereItsSourceStands) {
  // One second of each colour, so the clip is 3 s long and a time maps to a colour: 0 to 1 red, 1
  // to 2 green, 2 to 3 blue.
  ASSERT_TRUE(test::WriteTestVideo(dir.path / "clip.mkv", {.seconds = {kRed, kGreen, kBlue}}));
  test::VideoSite site(dir.path);
  player->url = site.Url("clip.mkv");
  player->Play();
  // Playing is reported as soon as Play returns, while opening the link is still under way;
  // isPrepared follows later.
  EXPECT_TRUE(player->isPlaying());
  ASSERT_TRUE(AdvanceUntil(*player, [&] { return player->isPrepared(); })) << player->error();
  EXPECT_EQ(prepared, 1);
  EXPECT_NEAR(player->length(), 3, 0.15);
  // Held to the end of the test, even past Stop, so the player has to draw into this texture and
  // not swap in another.
  const Texture& shown = *player->targetTexture->texture;
  ASSERT_TRUE(AdvanceUntil(*player, [&] { return ShowsColour(shown, kRed); }));
  EXPECT_EQ(shown.width(), 32);
  EXPECT_EQ(shown.height(), 24);

  // Each second its own colour, by the player's clock.
  player->Advance(1.5);
  // So tight a match also shows that the waits before it left the clock at 0: AdvanceUntil lets
  // the pictures catch up without moving the time.
  EXPECT_NEAR(player->time(), 1.5, 1e-9);
  EXPECT_TRUE(AdvanceUntil(*player, [&] { return ShowsColour(shown, kGreen); }));
  player->SetTime(2.5);
  EXPECT_TRUE(AdvanceUntil(*player, [&] { return ShowsColour(shown, kBlue); }));
  // Past the end it starts again.
  player->Advance(1.0);
  // 2.5 + 1.0 is 3.5, which is 0.5 s into the next round of the 3 s clip.
  EXPECT_NEAR(player->time(), 0.5, 1e-6);
  EXPECT_TRUE(AdvanceUntil(*player, [&] { return ShowsColour(shown, kRed); }));
  // A seek past the length wraps; a negative one counts from the end.
  player->SetTime(-0.5);
  EXPECT_NEAR(player->time(), 2.5, 1e-6);
  EXPECT_TRUE(AdvanceUntil(*player, [&] { return ShowsColour(shown, kBlue); }));

  // The sound plays at the source's place and settings.
  ASSERT_EQ(audio.streams.size(), 1u);
  // The recorder keeps the stream after it is closed, so s can still be read below once the player
  // has stopped. The single entry also means that seeking and looping opened no second stream.
  const auto& s = *audio.streams[0];
  // Sound arrives in its own time, so the test waits for more than 11025 samples, half of the
  // rate, before it looks at the settings.
  EXPECT_TRUE(AdvanceUntil(*player, [&] { return s.samples > 22050 / 2; }));
  EXPECT_EQ(s.rate, 22050);
  EXPECT_EQ(s.position, (Vector3{1, 2, 3}));
  EXPECT_EQ(s.minDistance, 4);
  EXPECT_EQ(s.maxDistance, 40);
  EXPECT_EQ(s.volume, 0.5f);

  // Stopping closes the link; the screen keeps its last picture.
  player->Stop();
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FALSE(player->isPrepared());
  // The length belongs to the open link, so it falls back to 0 with it.
  EXPECT_EQ(player->length(), 0);
  EXPECT_FALSE(s.open);
  EXPECT_TRUE(ShowsColour(shown, kBlue));
  // Played again, it opens and prepares again.
  player->Play();
  ASSERT_TRUE(AdvanceUntil(*player, [&] { return player->isPrepared(); }));
  EXPECT_EQ(prepared, 2);
}

// Covers both ways to be mute: a clip with no sound track, and a clip with one but no source to
// play it at.
TEST_F(Video, AVideoWithoutSoundOrWithoutASourcePlaysMute) {
  ASSERT_TRUE(test::WriteTestVideo(dir.path / "mute.mkv", {.seconds = {kGreen}, .sound = false}));
  ASSERT_TRUE(test::WriteTestVideo(dir.path / "loud.mkv", {.seconds = {kBlue}}));
  test::VideoSite site(dir.path);
  player->url = site.Url("mute.mkv");
  player->Play();
  EXPECT_TRUE(
      AdvanceUntil(*player, [&] { return ShowsColour(*player->targetTexture->texture, kGreen); }));
  // Removed before the second Play, which also moves from one link to the next without a Stop in
  // between.
  player->audioSource = nullptr;
  player->url = site.Url("loud.mkv");
  player->Play();
  EXPECT_TRUE(
      AdvanceUntil(*player, [&] { return ShowsColour(*player->targetTexture->texture, kBlue); }));
  // The output is still set on the player, so it is the missing track or source that keeps a
  // stream from being opened.
  EXPECT_TRUE(audio.streams.empty());
}

TEST_F(Video, LinksThatAreNoVideoOrNoWebLinkFailWithTheirReasonAndNeverPrepare) {
  ASSERT_TRUE(test::WriteTestVideo(dir.path / "clip.mkv", {.seconds = {kRed}}));
  std::string noise(4000, '\0');
  // A fixed pattern of values from 0 to 250, the same on every run: index 1 gives 7919 % 251 =
  // 138.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 7919 % 251);
  ASSERT_TRUE(WriteFileAtomic(dir.path / "noise", noise));
  test::VideoSite site(dir.path);
  // Points at the good clip written above, so the refusal is due to the kind of link and not to
  // the contents.
  const std::string file = "file://" + (dir.path / "clip.mkv").string();
  for (const std::string& url : {site.Url("missing.mkv"), site.Url("noise"), file,
                                 std::string("http://127.0.0.1:1/clip.mkv"), std::string()}) {
    // A new capture for each link, so an earlier link's message cannot satisfy the check.
    LogCapture log;
    prepared = 0;
    player->url = url;
    player->Play();
    // Failure shows up as the player leaving the playing state, possibly some time after Play, so
    // the test waits for it before reading the error.
    EXPECT_TRUE(AdvanceUntil(*player, [&] { return !player->isPlaying(); })) << url;
    EXPECT_FALSE(player->error().empty()) << url;
    EXPECT_FALSE(player->isPrepared()) << url;
    EXPECT_EQ(prepared, 0) << url;
    EXPECT_TRUE(log.Contains("[VIDEO] Cannot play " + url + ": ")) << url;
  }
  // A refused link can be played again once it is fixed.
  player->url = site.Url("clip.mkv");
  // The same player is used after all the failures, so none of them may leave it in a state that
  // blocks a new start.
  player->Play();
  EXPECT_TRUE(AdvanceUntil(*player, [&] { return player->isPrepared(); })) << player->error();
}

}  // namespace
}  // namespace qw::engine
