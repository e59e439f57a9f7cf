// The server's clock and environment messages as the client applies them.
#include <gtest/gtest.h>

#include "engine/time/Time.h"
#include "foundation/messages/ToClient.h"
#include "tests/client/ClientFixture.h"

namespace qw {
namespace {

// Encodes the message into a 256-byte buffer, hands only the written bytes to the receive side and
// dispatches at once, so the handler has run when this returns. A failed ASSERT leaves just this
// helper: Dispatch is skipped and the calling test goes on.
template <class M>
void Deliver(ClManager& m, const M& message) {
  std::array<uint8_t, 256> bytes{};
  MyWriter w(bytes);
  msg::Encode(w, message);
  ASSERT_TRUE(Buffers::Receive(w.Written()));
  m.Dispatch();
}

TEST(EnvironmentHandlers, TheClockAndEnvironmentFollowTheServer) {
  test::ClientFixture f;
  ClManager& m = f.Start();
  SceneManager* sm = SceneManager::Current();
  ASSERT_TRUE(sm);
  Deliver(m, msg::cl::UpdateTime{500});
  EXPECT_NEAR(sm->referenceTime, engine::Time::Get().time() - 500, 1e-3);

  Deliver(m, msg::cl::CustomEnvironment{0.5f, 0.9f, 1, 0, 0, 0, 1, 0, 0, 0, 1, 80});
  EXPECT_FALSE(sm->defaultEnvironment);
  EXPECT_FLOAT_EQ(sm->dayFraction, 0.5f);
  EXPECT_FLOAT_EQ(sm->weatherFraction, 0.9f);
  EXPECT_EQ(sm->skyColor, (engine::Vector4{1, 0, 0, 1}));
  // The nine colour numbers of the message are three RGB triples. The alpha is not sent: the
  // client fills in 1 for the sky and 0.75 for clouds and water.
  EXPECT_EQ(sm->cloudColor, (engine::Vector4{0, 1, 0, 0.75f}));
  EXPECT_EQ(sm->waterColor, (engine::Vector4{0, 0, 1, 0.75f}));
  EXPECT_FLOAT_EQ(sm->cloudHeight, 80);
  f.app->Frame();  // the menu's environment display shows them
  EXPECT_EQ(sm->curSkyColor, (engine::Vector4{1, 0, 0, 1}));

  Deliver(m, msg::cl::DefaultEnvironment{});
  EXPECT_TRUE(sm->defaultEnvironment);
  EXPECT_EQ(sm->skyColor, (engine::Vector4{1, 0, 0, 1})) << "the custom values stay stored";

  Deliver(m, msg::cl::TimeInfo{600, 2});
  EXPECT_FLOAT_EQ(sm->dayLength, 600);
  EXPECT_FLOAT_EQ(engine::Time::Get().timeScale(), 2);
  // The time scale lives in the engine's shared Time, so it goes back to 1 here; otherwise later
  // tests in this process would run at double speed.
  Deliver(m, msg::cl::TimeInfo{1440, 1});
}

}  // namespace
}  // namespace qw
