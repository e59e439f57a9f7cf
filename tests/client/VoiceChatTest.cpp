// Voice chat without devices: a fake microphone at 16000 Hz and at
// 44100 Hz is captured frame by frame, encoded with Opus, decoded again
// into a player's voice ring, and the ring's playback rule runs on a fake
// voice source.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "client/VoiceCapture.h"
#include "client/VoiceRing.h"
#include "engine/log/Log.h"
#include "tests/client/ClientFixture.h"
#include "tests/client/FakeMicrophone.h"

namespace qw {
namespace {

using test::FakeMicrophone;

// Runs the voice path from a synthetic tone to the playback decision, with fakes at both ends.
// Talk feeds samples to the capture and collects its packets in sent; the round trip then hands
// them to a VoiceRing and compares its counters with the number of samples fed. The playback tests
// skip the codec, set the ring's counters and this voice's playhead by hand, and call
// PlaybackStep, so no result depends on real time.
class FakeVoice final : public engine::VoiceSource {
 public:
  bool playing = false;
  float playhead = 0;
  int uploads = 0;
  float volume = -1;
  bool isPlaying() const override { return playing; }
  float time() const override { return playhead; }
  void SetTime(float t) override { playhead = t; }
  void Play() override { playing = true; }
  void Stop() override { playing = false; }
  void SetVolume(float v) override { volume = v; }
  void SetData(std::span<const float>) override { ++uploads; }
};

// Members are initialised in declaration order, so encoder and sent have to stay above capture,
// which gets the encoder's pointer and a callback that fills sent. The callbacks hold this, so a
// Talk must stay where it was built.
struct Talk {
  std::unique_ptr<engine::VoiceEncoder> encoder;
  std::unique_ptr<engine::VoiceDecoder> decoder;
  std::vector<std::vector<uint8_t>> sent;
  FakeMicrophone* mic = nullptr;
  VoiceCapture capture;
  int micStarts = 0;

  Talk(int minRate, int maxRate)
      : encoder(Make()), capture(encoder.get(), [this](std::span<const uint8_t> f) {
          sent.emplace_back(f.begin(), f.end());
        }) {
    std::string error;
    // Both codec ends work at 16000 Hz mono whatever the microphone's rate, so a 44100 Hz
    // recording has to be resampled before it is encoded.
    decoder = engine::VoiceDecoder::Create(16000, 1, error);
    capture.rateRange = [minRate, maxRate](int& lo, int& hi) {
      lo = minRate;
      hi = maxRate;
    };
    capture.startMicrophone = [this](int rate) {
      ++micStarts;
      auto m = std::make_unique<FakeMicrophone>(rate);
      mic = m.get();
      return m;
    };
  }
  static std::unique_ptr<engine::VoiceEncoder> Make() {
    std::string error;
    return engine::VoiceEncoder::Create(16000, 1, 2048, error);
  }
  // Speaks a 440 Hz tone for that long, in 10 ms pieces, one input step each.
  void Speak(double seconds) {
    const int rate = capture.recordRate;
    // 160 samples at 16000 Hz and 441 at 44100 Hz, both exact, so six pieces make up one frame of
    // 960 or 2646.
    const int piece = rate / 100;
    for (int k = 0; k < static_cast<int>(seconds * 100); ++k) {
      std::vector<float> s(static_cast<size_t>(piece));
      // The phase runs on from fed_: a piece holds 4.4 periods, and starting each one at zero
      // would put a jump into the tone every 10 ms.
      for (int i = 0; i < piece; ++i)
        s[static_cast<size_t>(i)] = 0.5f * std::sin(2 * std::numbers::pi_v<float> * 440 *
                                                    static_cast<float>(fed_ + i) / rate);
      fed_ += piece;
      mic->Feed(s);
      capture.Step(true);
    }
  }
  long fed_ = 0;
};

// Zero crossings a second of the decoded ring's content (440 Hz gives 880).
double CrossingsPerSecond(const VoiceRing& ring, int from, int count) {
  int crossings = 0;
  for (int i = from + 1; i < from + count; ++i)
    if ((ring.voiceData[static_cast<size_t>(i - 1)] < 0) !=
        (ring.voiceData[static_cast<size_t>(i)] < 0))
      ++crossings;
  return crossings * 16000.0 / count;
}

TEST(VoiceChat, TheRateFollowsTheMicrophone) {
  // A range of 0 to 0 sets no limit. Otherwise 16000 is moved to the nearest end of the range when
  // it lies outside: down to 11025, or up to 44100.
  EXPECT_EQ(VoiceCapture::ChooseRate(0, 0), 16000);
  EXPECT_EQ(VoiceCapture::ChooseRate(8000, 48000), 16000);
  EXPECT_EQ(VoiceCapture::ChooseRate(8000, 11025), 11025);
  EXPECT_EQ(VoiceCapture::ChooseRate(44100, 48000), 44100);
}

TEST(VoiceChat, ResamplingKeepsTheEnds) {
  std::vector<float> r(2646);
  for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<float>(i);
  std::array<float, 960> out{};
  VoiceCapture::Resample(r, out);
  EXPECT_FLOAT_EQ(out[0], 0);
  // The step is 2646 / 960 = 2.75625, so output 480 reads position 1323. The same step would put
  // output 959 at about 2643.2, yet the last output has to be the last input, 2645.
  EXPECT_NEAR(out[480], 2646 * 480 / 960.0f, 1e-3f);
  EXPECT_FLOAT_EQ(out[959], 2645) << "the last recorded sample";
}

struct RateCase {
  int minRate, maxRate, rate, frameSize;
};

class VoiceRoundTrip : public ::testing::TestWithParam<RateCase> {};

TEST_P(VoiceRoundTrip, FramesOf960SamplesReachTheRing) {
  const RateCase c = GetParam();
  Talk t(c.minRate, c.maxRate);
  t.capture.Step(true);  // the press starts the recording
  ASSERT_TRUE(t.mic);
  EXPECT_EQ(t.capture.recordRate, c.rate);
  EXPECT_EQ(t.capture.recordSampleSize, c.frameSize);
  t.Speak(2.5);  // across two wraps of the one-second recording
  // Whole frames only: 40000 / 960 and 110250 / 2646 both come to 41, and the started 42nd stays
  // unsent.
  const long frames = t.fed_ / c.frameSize;
  EXPECT_EQ(static_cast<long>(t.sent.size()), frames) << "every whole frame once, none twice";

  auto voice = std::make_unique<FakeVoice>();
  FakeVoice* v = voice.get();
  VoiceRing ring(std::move(voice));
  for (auto& f : t.sent) {
    EXPECT_LE(f.size(), 960u);
    EXPECT_GE(f.size(), 2u);
    ring.ClVoiceChat(t.decoder.get(), f);
  }
  EXPECT_EQ(ring.finalSample, frames * 960);
  // 41 frames are 39360 samples, so writing ends at 7360. The tone check below reads 2000 to 9999
  // and crosses that seam between newer and older samples; one extra sign change there adds just 2
  // to the rate, well inside the tolerance.
  EXPECT_EQ(ring.dataIndex, frames * 960 % 16000);
  EXPECT_EQ(v->uploads, static_cast<int>(frames));
  // The tone comes through the codec (past its start-up).
  EXPECT_NEAR(CrossingsPerSecond(ring, 2000, 8000), 880, 40);
  t.capture.Step(false);
  EXPECT_FALSE(t.capture.microphoneClip) << "released: the microphone stops";
}

INSTANTIATE_TEST_SUITE_P(Rates, VoiceRoundTrip,
                         ::testing::Values(RateCase{16000, 48000, 16000, 960},
                                           RateCase{44100, 48000, 44100, 2646}));

TEST(VoiceChat, LessThanAFrameSendsNothing) {
  Talk t(0, 0);
  t.capture.Step(true);
  t.Speak(0.05);
  EXPECT_TRUE(t.sent.empty());
  t.capture.Step(false);
  t.capture.Step(true);  // a new press starts a new recording
  EXPECT_EQ(t.micStarts, 2);
  EXPECT_EQ(t.capture.recordIndex, 0);
}

TEST(VoiceChat, WithoutAMicrophoneItSaysSoOnce) {
  Talk t(0, 0);
  t.capture.startMicrophone = [](int) { return std::unique_ptr<engine::Microphone>(); };
  engine::LogCapture log;
  for (int i = 0; i < 5; ++i) t.capture.Step(true);
  int lines = 0;
  for (const std::string& l : log.Lines()) lines += l.find("No microphone") != std::string::npos;
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(t.sent.empty());
}

TEST(VoiceChat, TheRingWrapsAndPlaybackStopsWhenCaughtUp) {
  auto voice = std::make_unique<FakeVoice>();
  FakeVoice* v = voice.get();
  VoiceRing ring(std::move(voice));
  // 960 samples from 15500 fill the last 500 places, then 0 to 459; the second frame goes on from
  // 460 to 1419.
  ring.dataIndex = 15500;
  std::vector<float> a(960, 0.25f), b(960, -0.25f);
  ring.Append(a);
  EXPECT_EQ(ring.dataIndex, 460) << "continues at the start";
  EXPECT_FLOAT_EQ(ring.voiceData[15999], 0.25f);
  EXPECT_FLOAT_EQ(ring.voiceData[459], 0.25f);
  ring.Append(b);
  EXPECT_FLOAT_EQ(ring.voiceData[460], -0.25f);
  EXPECT_EQ(ring.dataIndex, 1420);
  // A count of the samples appended, not a position: 2 * 960, although writing began at 15500.
  EXPECT_EQ(ring.finalSample, 1920);

  ring.PlaybackStep();
  EXPECT_TRUE(v->playing);
  v->playhead = 0.1f;  // 1600 samples: still behind the data
  ring.PlaybackStep();
  EXPECT_TRUE(v->playing);
  EXPECT_FLOAT_EQ(ring.lastTime, 0.1f);
  v->playhead = 0.125f;  // 2000 samples: past the last one written
  ring.PlaybackStep();
  // Catching up stops the voice, rewinds it and clears both counters together, so that playing and
  // writing start again from the same place.
  EXPECT_FALSE(v->playing);
  EXPECT_EQ(v->playhead, 0);
  EXPECT_EQ(ring.finalSample, 0);
  EXPECT_EQ(ring.dataIndex, 0) << "the next frame starts the ring again at 0";
}

TEST(VoiceChat, APlayheadWrapCountsAWholeClip) {
  VoiceRing ring(std::make_unique<FakeVoice>());
  auto* v = static_cast<FakeVoice*>(ring.voice.get());
  ring.finalSample = 16000 + 500;
  v->playing = true;
  v->playhead = 0.9f;
  ring.PlaybackStep();
  v->playhead = 0.01f;  // wrapped: 160 samples into the next pass
  ring.PlaybackStep();
  // 0.01 is less than the time seen before, 0.9, so one clip of 16000 samples comes off the count:
  // 16500 - 16000 = 500. The playhead at 160 is still behind that, so the voice plays on.
  EXPECT_EQ(ring.finalSample, 500);
  EXPECT_TRUE(v->playing);
}

TEST(VoiceChat, AFrameThatDoesNotDecodeIsIgnored) {
  std::string error;
  auto decoder = engine::VoiceDecoder::Create(16000, 1, error);
  VoiceRing ring(std::make_unique<FakeVoice>());
  std::vector<uint8_t> junk(3, 0xff);
  ring.ClVoiceChat(decoder.get(), junk);
  ring.ClVoiceChat(nullptr, junk);
  EXPECT_EQ(ring.finalSample, 0);
}

// The voice volume from the settings reaches the voices already playing
// and those made later.
TEST(VoiceChat, TheVoiceVolumeAppliesToEveryPlayersVoice) {
  test::ClientFixture f;
  ClManager& m = f.Start();
  auto voice = std::make_unique<FakeVoice>();
  FakeVoice* playing = voice.get();
  m.voiceRings.emplace(7, VoiceRing(std::move(voice)));
  m.voiceRings.emplace(8, VoiceRing(nullptr));  // no sound output: nothing to set
  m.SetVoiceVolume(0.8f);
  EXPECT_FLOAT_EQ(playing->volume, 0.8f);
  EXPECT_FLOAT_EQ(m.voiceVolume, 0.8f);
}

}  // namespace
}  // namespace qw
