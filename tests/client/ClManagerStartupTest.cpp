// The client manager's creation in a fresh installation and with stored
// choices, the command line's "-connect", the fog and interface switches,
// and the binding table's first start.
#include <gtest/gtest.h>

#include "client/InputButton.h"
#include "engine/render/RenderSettings.h"
#include "foundation/PrefsKey.h"
#include "tests/client/ClientFixture.h"

namespace qw {
namespace {

using test::ClientFixture;

// Nothing is stored before the start, so these are the built-in defaults. Some are checked twice,
// in the manager and where they take effect: the frame limit in the app's loop, the master volume
// at the audio listener.
TEST(ClientStartup, AFreshInstallationTakesTheDefaultsAndOpensTheMainMenu) {
  ClientFixture f;
  ClManager& m = f.Start();
  EXPECT_EQ(m.framerateLimit, 30);
  EXPECT_EQ(f.app->loop().targetFrameRate(), 30);
  EXPECT_FLOAT_EQ(m.sensitivity.x, 0.15f);
  EXPECT_FLOAT_EQ(m.sensitivity.y, 0.15f);
  EXPECT_EQ(ClManager::language, 0);
  EXPECT_FLOAT_EQ(m.masterVolume, 0.5f);
  EXPECT_FLOAT_EQ(m.musicVolume, 0.5f);
  EXPECT_FLOAT_EQ(m.voiceVolume, 0.5f);
  EXPECT_FLOAT_EQ(ClManager::platform().audio->listenerVolume(), 0.5f);
  EXPECT_TRUE(m.customProfilesVideos);
  EXPECT_TRUE(m.autoaim);
  EXPECT_FALSE(m.cefAllowed);
  EXPECT_FALSE(m.offlineConsole);
  EXPECT_FALSE(ClManager::Fog());
  EXPECT_EQ(ClManager::shaderLevel, 0);
  EXPECT_EQ(ClManager::pixelLightCount, 0);
  EXPECT_EQ(m.screen, ClManager::Screen::MainMenu);
  EXPECT_TRUE(m.gameMessage.empty());
  EXPECT_EQ(m.buttonInput.size(), 43u);
}

// The choices have to be stored before Start, which reads them. The values checked differ from the
// defaults in the test above, such as 75 for 30 frames, so a choice that was not read would show.
TEST(ClientStartup, StoredChoicesAreRead) {
  ClientFixture f;
  f.prefs.SetInt(PrefsKey::framerateLimit, 75);
  f.prefs.SetFloat(PrefsKey::xSensitivity, 0.4f);
  f.prefs.SetInt(PrefsKey::language, 3);
  f.prefs.SetFloat(PrefsKey::masterVolume, 0.25f);
  f.prefs.SetInt(PrefsKey::autoaim, 0);
  f.prefs.SetInt(PrefsKey::fog, 1);
  f.prefs.SetInt(PrefsKey::shader, 2);
  f.prefs.SetInt(PrefsKey::cefAllowed, 1);  // never read: the switch stays off
  ClManager& m = f.Start();
  EXPECT_EQ(f.app->loop().targetFrameRate(), 75);
  EXPECT_FLOAT_EQ(m.sensitivity.x, 0.4f);
  EXPECT_EQ(ClManager::language, 3);
  EXPECT_FLOAT_EQ(ClManager::platform().audio->listenerVolume(), 0.25f);
  EXPECT_FALSE(m.autoaim);
  EXPECT_TRUE(ClManager::Fog());
  EXPECT_TRUE(engine::RenderSettings::Current().fog);
  EXPECT_EQ(ClManager::shaderLevel, 2);
  EXPECT_FALSE(m.cefAllowed);
  // The fog choice is reached through static functions and is not tied to this manager, so it is
  // switched off again for the tests that follow.
  ClManager::UpdateFogSetting(false);
}

TEST(ClientStartup, TheConnectArgumentIsReadLikeTheCommandLineGivesIt) {
  struct Case {
    std::vector<std::string> args;
    bool found;
    std::string host;
    uint16_t port;
  } cases[] = {
      {{"-connect", "10.1.2.3:5557"}, true, "10.1.2.3", 5557},
      {{"-x", "-connect", "127.0.0.1:80", "-connect", "1.1.1.1:1"}, true, "127.0.0.1", 80},
      {{"-connect"}, false, "", 0},
      {{"-connect", "nonsense"}, true, "", 0},
      {{}, false, "", 0},
  };
  // The first "-connect" wins when there are two. One without a value after it counts as not
  // given, while a value that cannot be read counts as given, with an empty host and port 0.
  for (const Case& c : cases) {
    ClientFixture::SetArgs(c.args);
    // The outputs start with values that no case expects, so the empty host and port 0 prove that
    // both are written even when the result is false.
    std::string host = "x";
    uint16_t port = 9;
    EXPECT_EQ(ClManager::GetConnectAtStartup(host, port), c.found) << c.args.size();
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(port, c.port);
  }
  ClientFixture::SetArgs({});
}

TEST(ClientStartup, ConnectIsHonouredOnlyByTheFirstManagerOfTheProcess) {
  ClientFixture f({"-connect", "127.0.0.1:1"});
  ClManager& first = f.Start();
  EXPECT_EQ(first.screen, ClManager::Screen::Connecting);
  // Ends the first manager but not the process. The arguments still hold "-connect", so the second
  // start shows that it is not followed again.
  f.app.reset();
  SceneManager::disconnectIndex = static_cast<uint32_t>(DisconnectTypes::Kicked);
  ClManager& second = f.Start();
  EXPECT_EQ(second.screen, ClManager::Screen::MainMenu);
  EXPECT_EQ(second.gameMessage, "Kicked");
  // The reason is cleared once it has become the message, so a later manager would not report the
  // same kick again.
  EXPECT_EQ(SceneManager::disconnectIndex, 0u);
}

// Fog is drawn only if it is asked for through SetFog and the player has chosen it through
// UpdateFogSetting. Each of the two is tried alone before both together.
TEST(ClientStartup, FogNeedsThePlayersChoice) {
  ClientFixture f;
  f.Start();
  ClManager::SetFog(true);
  EXPECT_FALSE(engine::RenderSettings::Current().fog);
  ClManager::UpdateFogSetting(true);
  ClManager::SetFog(false);
  EXPECT_FALSE(engine::RenderSettings::Current().fog);
  // Fog() gives the player's choice and not what is drawn: it is true here while the render
  // settings have fog off.
  EXPECT_TRUE(ClManager::Fog());
  ClManager::SetFog(true);
  EXPECT_TRUE(engine::RenderSettings::Current().fog);
  ClManager::UpdateFogSetting(false);
}

TEST(ClientStartup, HiddenInterfaceStaysHiddenUntilAllowedAgain) {
  ClientFixture f;
  ClManager& m = f.Start();
  m.ToggleInterface();
  ASSERT_TRUE(m.hudShown);
  m.SetAllowHUD(false);
  EXPECT_FALSE(m.hudShown);
  // Toggling has no effect while the interface is not allowed. Allowing it again shows it at once,
  // with no further toggle.
  m.ToggleInterface();
  EXPECT_FALSE(m.hudShown);
  m.SetAllowHUD(true);
  EXPECT_TRUE(m.hudShown);
}

TEST(InputBindings, AFirstStartStoresEveryDefault) {
  ClientFixture f;
  f.Start();
  // The number alone does not name a button: "Use 1" and "Player List" both have 3, and the mouse
  // flag tells them apart.
  struct Row {
    const char* label;
    int number;
    bool mouse;
    int touch;
  } spot[] = {{"Fire", 1, true, 1},
              {"Use 1", 3, true, 9},
              {"Player List", 3, false, -1},
              {"Jump", 1, false, 5},
              {"Cancel", 60, false, 11},
              {"Screenshot (in _Data folder)", 68, false, -1},
              {"Slow / Low Throttle", 53, false, -1}};
  int stored = 0;
  for (const InputDefinition& d : InputDefinitions()) {
    std::string key = "ButtonMap: " + std::string(d.functionName);
    ASSERT_TRUE(f.prefs.HasKey(key)) << key;
    EXPECT_EQ(f.prefs.GetInt(key), d.defaultButton) << key;
    ++stored;
  }
  EXPECT_EQ(stored, 43);
  for (const Row& r : spot) {
    // Without this flag a label missing from the manager's buttons would pass unnoticed, since the
    // checks inside the loop would never run.
    bool found = false;
    for (const InputButton& b : f.app->clManager().buttonInput)
      if (b.functionName == r.label) {
        found = true;
        EXPECT_EQ(b.button, r.number) << r.label;
        EXPECT_EQ(b.mouse, r.mouse) << r.label;
        EXPECT_EQ(b.mobileButtonIndex, r.touch) << r.label;
        EXPECT_EQ(b.preferenceString, std::string("ButtonMap: ") + r.label);
      }
    EXPECT_TRUE(found) << r.label;
  }
}

TEST(InputBindings, AStoredNumberIsUsedAsItIsEvenWhenShared) {
  ClientFixture f;
  f.prefs.SetInt("ButtonMap: Forward", 1);  // Space, like Jump
  ClManager& m = f.Start();
  EXPECT_EQ(m.buttonInput[static_cast<int>(InputType::Forward)].button, 1);
  EXPECT_EQ(m.buttonInput[static_cast<int>(InputType::Jump)].button, 1);
  InputButton& b = m.buttonInput[static_cast<int>(InputType::Forward)];
  // Going back to the default also writes it to the stored choices, replacing the 1 put there at
  // the start of the test.
  b.SetDefault();
  EXPECT_EQ(f.prefs.GetInt("ButtonMap: Forward"), 37);
  int out = -1;
  // Creating a button by itself stores nothing, so its key is not found. GetPrefKey then returns
  // false and still sets the output, from -1 to 0, so callers have to look at the result and not
  // at the number.
  InputButton fresh(InputType::Drop, "Nothing stored", false, -1, false, f.prefs);
  EXPECT_FALSE(fresh.GetPrefKey(out));
  EXPECT_EQ(out, 0);
}

}  // namespace
}  // namespace qw
