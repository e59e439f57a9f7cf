// Voice between two players on the real program's server: the client core
// (headless) and a second client written to by hand over ENet stand side
// by side. The second one's Opus frames reach the client core through the
// server's relay and fill its voice ring of that speaker with speech. Then
// two real clients: one in a process of its own holds the voice key and
// speaks into a fake microphone; the other hears it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string_view>
#include <thread>

#include "client/VoiceCapture.h"
#include "client/interface/RegisterMenu.h"
#include "engine/audio/VoiceCodec.h"
#include "engine/io/Files.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "tests/client/FakeMicrophone.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "tests/support/BotClient.h"
#include "tests/support/ServerProgram.h"

namespace qw {
namespace {

using namespace std::chrono_literals;
using test::Out;

// A 440 Hz tone at 16000 Hz: count samples from sample `from` on.
std::vector<float> Tone(int count, long from) {
  std::vector<float> s(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    s[static_cast<std::size_t>(i)] =
        0.5f * std::sin(2 * std::numbers::pi_v<float> * 440 * static_cast<float>(from + i) / 16000);
  return s;
}

float Loudness(std::span<const float> s) {
  float sum = 0;
  for (float v : s) sum += v * v;
  return std::sqrt(sum / static_cast<float>(s.size()));
}

TEST(TwoPlayersVoice, WhatOnePlayerSaysReachesTheOtherThroughTheServer) {
  const uint16_t port = test::FreePort(SOCK_DGRAM);
  test::ServerProgram server(R"({"port": )" + std::to_string(port) +
                             R"(, "hostName": "127.0.0.1"})");
  server.AddPlugin(std::filesystem::path(QW_PLAYER_PLUGIN_DIR) / "playerrules.so");
  engine::WriteFileAtomic(server.dir.path / "skins.txt", "Citizen\n");
  server.Start();
  ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();

  // Carol: the client core, registered through its menu.
  test::InterfaceFixture f;
  ClManager& m = f.StartInterface();
  f.Join(port);
  ASSERT_TRUE(f.RunUntil([&] { return f.Current<RegisterMenu>() != nullptr; })) << server.Output();
  RegisterMenu* reg = f.Current<RegisterMenu>();
  reg->OpenRegisterMenu();
  reg->usernameField->SetText("carol");
  reg->passwordField->SetText("secret");
  reg->goButton->Click();
  ASSERT_TRUE(f.RunUntil([&] {
    return m.myPlayer && m.myPlayer->gameObject()->activeInHierarchy();
  })) << server.Output();

  // Dave: by hand, spawned beside her at the same spawn point.
  test::Player dave(port, server.VersionHash());
  auto both = [&](const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    return f.RunUntil(
        [&] {
          dave.Pump();
          return done();
        },
        limit);
  };
  ASSERT_TRUE(both([&] { return dave.connected; }));
  dave.Send(Out(SvPacket::Ready).Byte(0).Bytes());
  ASSERT_TRUE(both([&] { return dave.Has(ClPacket::TransferInfo); }));
  dave.Send(Out(SvPacket::Cache).Array({}).Bool(true).Bytes());
  ASSERT_TRUE(both([&] { return dave.Has(ClPacket::FinishedData); }));
  dave.Send(Out(SvPacket::Loaded).Bytes());
  ASSERT_TRUE(both([&] { return dave.Has(ClPacket::RegisterMenu); }));
  dave.Send(test::Register("dave"));
  ASSERT_TRUE(both([&] { return dave.Self().has_value(); })) << server.Output();
  const int32_t daveID = dave.Self()->id;
  dave.Send(Out(SvPacket::Initialized).Bytes());
  ASSERT_TRUE(both([&] {
    ShPlayer* seen = EntityCollections::FindByID<ShPlayer>(daveID);
    return seen && seen->gameObject()->activeInHierarchy();
  })) << "carol's client shows dave";
  both([] { return false; }, 500ms);  // both in each other's sectors

  // Dave speaks: one Opus frame of a tone.
  std::string error;
  auto encoder = engine::VoiceEncoder::Create(16000, 1, 2048, error);
  ASSERT_TRUE(encoder) << error;
  std::array<uint8_t, 960> packet{};
  for (int k = 0; k < 5; ++k) {
    const auto tone = Tone(960, 960L * k);
    const int n = encoder->Encode(tone, packet);
    ASSERT_GT(n, 0);
    dave.Send(Out(SvPacket::VoiceChat)
                  .Array(std::vector<uint8_t>(packet.begin(), packet.begin() + n))
                  .Bytes());
  }
  ASSERT_TRUE(both([&] {
    auto it = m.voiceRings.find(daveID);
    return it != m.voiceRings.end() && it->second.dataIndex >= 4 * 960;
  })) << "carol's client hears dave";
  {
    const auto& ring = m.voiceRings.at(daveID);
    EXPECT_GT(Loudness(std::span(ring.voiceData).subspan(960, 2880)), 0.1f);
  }

  f.app.reset();
  server.Stop();
  EXPECT_EQ(server.WaitForExit(), 0);
}

bool RegisterAs(test::InterfaceFixture& f, const std::string& name,
                std::chrono::milliseconds limit = 60s) {
  RegisterMenu* reg = f.Current<RegisterMenu>();
  if (!reg) return false;
  reg->OpenRegisterMenu();
  reg->usernameField->SetText(name);
  reg->passwordField->SetText("secret");
  reg->goButton->Click();
  return f.RunUntil(
      [&] {
        ClManager& m = f.app->clManager();
        return m.myPlayer && m.myPlayer->gameObject()->activeInHierarchy();
      },
      limit);
}

// Erin, the speaking client, runs in a process of her own: this test
// program started again for the test below alone, which the variable turns
// on. Her standard input is a pipe; its end tells her to stop.
constexpr const char* kSpeakerPort = "QW_VOICE_SPEAKER_PORT";

class Speaker {
 public:
  Speaker(uint16_t port, const std::filesystem::path& log) : log_(log) {
    int hold[2];
    if (pipe2(hold, O_CLOEXEC) != 0) return;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=TwoPlayersVoice.SpeakingClient";
    std::vector<char*> argv{const_cast<char*>(self.c_str()), filter.data(), nullptr};
    std::string variable = std::string(kSpeakerPort) + "=" + std::to_string(port);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
      if (!std::string_view(*e).starts_with(kSpeakerPort)) envp.push_back(*e);
    envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, hold[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(hold[0]);
    hold_ = hold[1];
  }
  ~Speaker() {
    if (hold_ >= 0) close(hold_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool Started() const { return pid_ > 0; }
  // False once she has ended.
  bool Running() {
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return pid_ > 0;
  }
  // Tells her to stop; her exit code, or none while she still runs after
  // the limit.
  std::optional<int> Stop(std::chrono::milliseconds limit = 15s) {
    if (hold_ >= 0) close(hold_);
    hold_ = -1;
    for (auto end = std::chrono::steady_clock::now() + limit;
         Running() && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(20ms);
    if (Running()) return std::nullopt;
    return code_;
  }
  std::string Output() const { return engine::ReadFile(log_).value_or(""); }

 private:
  std::filesystem::path log_;
  pid_t pid_ = -1;
  int hold_ = -1;
  int code_ = -1;
};

// Erin herself: joins, registers, holds the voice key and speaks a tone
// into her microphone until her standard input ends.
TEST(TwoPlayersVoice, SpeakingClient) {
  const char* port = std::getenv(kSpeakerPort);
  if (!port) GTEST_SKIP() << "the speaker of WhatOneRealClientSaysTheOtherHears, run by it";
  test::InterfaceFixture f;
  f.StartInterface();
  f.Join(static_cast<uint16_t>(std::stoi(port)));
  ASSERT_TRUE(f.RunUntil([&] { return f.Current<RegisterMenu>() != nullptr; }, 90s));
  ASSERT_TRUE(RegisterAs(f, "erin"));
  ClManager& m = f.app->clManager();
  ASSERT_TRUE(m.voiceCapture && m.encoder);
  test::FakeMicrophone* mic = nullptr;
  m.voiceCapture->rateRange = [](int& lo, int& hi) { lo = hi = VoiceCapture::sampleRate; };
  m.voiceCapture->startMicrophone = [&mic](int rate) {
    auto made = std::make_unique<test::FakeMicrophone>(rate);
    mic = made.get();
    return made;
  };
  engine::InputState keys;
  engine::InputState* before = ClManager::platform().input;
  ClManager::platform().input = &keys;
  const InputButton& talk = m.buttonInput[static_cast<size_t>(InputType::VoiceChat)];
  if (talk.mouse)
    keys.SetMouseButton(talk.button, true);
  else
    keys.SetKey(static_cast<engine::Key>(talk.button), true);
  // The tone comes as fast as a real microphone's samples would, however
  // slowly her frames go, at most a quarter of its one-second recording
  // between two frames.
  long fed = 0;
  std::chrono::steady_clock::time_point since;
  pollfd told{0, POLLIN, 0};
  const bool ended = f.RunUntil(
      [&] {
        // What the rules show her (their greeting) must not hold the keys.
        if (f.ui().MenuOpen()) f.ui().CloseCurrentMenu(true);
        if (mic) {
          const auto now = std::chrono::steady_clock::now();
          if (fed == 0) since = now;
          const auto due = static_cast<long>(std::chrono::duration<double>(now - since).count() *
                                             VoiceCapture::sampleRate);
          const int n = static_cast<int>(std::clamp(due - fed, 160L, 4000L));
          mic->Feed(Tone(n, fed));
          fed += n;
        }
        return poll(&told, 1, 0) == 1;
      },
      180s);
  ClManager::platform().input = before;
  EXPECT_TRUE(ended) << "never told to stop";
  EXPECT_TRUE(mic) << "her microphone never started";
  EXPECT_EQ(&f.app->clManager(), &m) << "her client lost its connection";
}

// Two real clients: erin's own process speaks; frank's client, here, hears
// her tone in his voice ring of her.
TEST(TwoPlayersVoice, WhatOneRealClientSaysTheOtherHears) {
  const uint16_t port = test::FreePort(SOCK_DGRAM);
  test::ServerProgram server(R"({"port": )" + std::to_string(port) +
                             R"(, "hostName": "127.0.0.1"})");
  server.AddPlugin(std::filesystem::path(QW_PLAYER_PLUGIN_DIR) / "playerrules.so");
  engine::WriteFileAtomic(server.dir.path / "skins.txt", "Citizen\n");
  // One limit for the whole: a machine under heavy load may be slow at
  // every step, and this fails with the logs before the test is stopped.
  const auto end = std::chrono::steady_clock::now() + 100s;
  auto left = [&end] {
    return std::max(1ms, std::chrono::duration_cast<std::chrono::milliseconds>(
                             end - std::chrono::steady_clock::now()));
  };
  server.Start();
  ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients", left())) << server.Output();

  // Both join at once.
  Speaker erin(port, server.dir.path / "erin.log");
  ASSERT_TRUE(erin.Started());
  auto both = [&] { return "\n--- server:\n" + server.Output() + "\n--- erin:\n" + erin.Output(); };
  test::InterfaceFixture f;
  f.StartInterface();
  f.Join(port);
  ASSERT_TRUE(f.RunUntil([&] { return f.Current<RegisterMenu>() != nullptr; }, left())) << both();
  ASSERT_TRUE(RegisterAs(f, "frank", left())) << both();

  // Each wait ends early when erin's process has ended.
  ShPlayer* seen = nullptr;
  ASSERT_TRUE(f.RunUntil(
                  [&] {
                    for (ShPlayer* p : EntityCollections::Players())
                      if (p->username == "erin" && p->gameObject()->activeInHierarchy()) seen = p;
                    return seen != nullptr || !erin.Running();
                  },
                  left()) &&
              seen)
      << "frank's client shows erin" << both();
  const int32_t erinID = seen->ID;
  ClManager& m = f.app->clManager();
  ASSERT_TRUE(f.RunUntil(
                  [&] {
                    auto it = m.voiceRings.find(erinID);
                    return (it != m.voiceRings.end() && it->second.finalSample >= 4 * 960) ||
                           !erin.Running();
                  },
                  left()) &&
              m.voiceRings.contains(erinID))
      << "frank's client hears erin" << both();
  const auto& ring = m.voiceRings.at(erinID);
  ASSERT_GE(ring.finalSample, 4 * 960) << both();
  EXPECT_GT(Loudness(std::span(ring.voiceData).subspan(960, 2880)), 0.1f) << "her tone";

  EXPECT_EQ(erin.Stop(), 0) << both();
  f.app.reset();
  server.Stop();
  EXPECT_EQ(server.WaitForExit(), 0);
}

}  // namespace
}  // namespace qw
