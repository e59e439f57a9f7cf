// The input stream on a simulated clock with a fake joystick: at most one
// message a tenth of a second, none while nothing changes; and the
// bindings read on the keyboard and mouse.
#include <gtest/gtest.h>

#include "client/InputUpload.h"
#include "tests/client/ClientFixture.h"

namespace qw {
namespace {

using engine::Vector3;

TEST(InputUpload, SentAtMostTenTimesASecondAndNeverUnchanged) {
  InputUpload up;
  int sent = 0;
  float now = 0;
  auto frame = [&](Vector3 input, uint8_t mode = 0) {
    now += 0.02f;  // 50 frames a second
    if (up.Step(now, input, mode)) ++sent;
  };
  // Held still: one message, then nothing.
  for (int i = 0; i < 100; ++i) frame({1, 0, 0});
  EXPECT_EQ(sent, 1);
  // Moving every frame for a second: at most ten.
  sent = 0;
  for (int i = 0; i < 50; ++i) frame({1, 0, static_cast<float>(i) * 0.01f});
  EXPECT_LE(sent, 10);
  EXPECT_GE(sent, 9);
  // Quiet, then one change: it goes out at once.
  for (int i = 0; i < 20; ++i) frame(up.lastInput, up.lastMode);
  sent = 0;
  frame({0, 0, 0});
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(up.lastInput, (Vector3{0, 0, 0}));
  // A mode change alone counts; a change below the threshold does not.
  now += 1;
  frame({0, 0, 0}, 1);
  EXPECT_EQ(sent, 2);
  now += 1;
  frame({0, 0, 1e-6f}, 1);
  EXPECT_EQ(sent, 2);
}

TEST(InputUpload, BindingsReadTheKeyboardAndMouse) {
  test::ClientFixture f;
  ClManager& m = f.Start();
  engine::InputState in;
  ClManager::platform().input = &in;
  const int voiceKey = m.buttonInput[static_cast<size_t>(InputType::VoiceChat)].button;
  ASSERT_GT(voiceKey, 0);
  EXPECT_FALSE(m.GetButton(InputType::VoiceChat, false));
  in.SetKey(static_cast<engine::Key>(voiceKey), true);
  EXPECT_TRUE(m.GetButton(InputType::VoiceChat, false)) << "held";
  EXPECT_TRUE(m.GetButton(InputType::VoiceChat, true)) << "pressed this frame";
  in.BeginFrame();
  EXPECT_TRUE(m.GetButton(InputType::VoiceChat, false));
  EXPECT_FALSE(m.GetButton(InputType::VoiceChat, true));
  const InputButton& fire = m.buttonInput[static_cast<size_t>(InputType::Fire)];
  ASSERT_TRUE(fire.mouse);
  in.SetMouseButton(fire.button, true);
  EXPECT_TRUE(m.GetButton(InputType::Fire, false));
}

}  // namespace
}  // namespace qw
