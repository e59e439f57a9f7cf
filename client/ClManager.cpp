// The client manager's creation: the role choice, the stored choices, the
// bindings and sounds, then a connection named on the command line or the
// main menu.
#include "client/ClManager.h"

#include <cstdlib>

#include "client/RichText.h"
#include "client/World.h"
#include "client/effects/EffectLook.h"
#include "client/effects/Tracer.h"
#include "engine/core/CommandLine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/render/RenderSettings.h"
#include "engine/time/Time.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Paths.h"
#include "foundation/PrefsKey.h"
#include "foundation/ServerAddress.h"
#include "foundation/UtilRandom.h"
#include "foundation/messages/ToServer.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

using engine::Log;

// These statics belong to the process and not to one manager, so a manager created later starts
// with the values the previous one left.
int ClManager::language = 0;
bool ClManager::fog = false;
int ClManager::shaderLevel = 0;
int ClManager::pixelLightCount = 1;
// Set at the end of the first OnCreated. From then on a new manager skips the command line's
// connection and goes on to a menu.
bool ClManager::alreadyStarted = false;

namespace {

// 2700 seconds is 45 minutes. The comparison in OnCreated is strict, so exactly 2700 does not
// count yet.
constexpr double kFeedbackAfterSeconds = 2700;
constexpr float kFeedbackChance = 0.2f;
constexpr const char* kDefaultTag = "Untagged";

// A dark picture with a pale bar across the middle: a video is on its way.
std::shared_ptr<engine::Texture> MakeLoadingTexture(int width, int height) {
  auto t = std::make_shared<engine::Texture>("Loading");
  engine::Picture p;
  p.width = width;
  p.height = height;
  // Four bytes per pixel. Both sides are widened before multiplying, so the product is not formed
  // in int.
  p.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // At 320 by 240 the bar covers rows 111 to 129 (less than 10 from row 120) and columns 81 to
      // 239. A height below 24 makes height / 24 zero, and no bar is drawn.
      const bool bar = std::abs(y - height / 2) < height / 24 && x > width / 4 && x < width * 3 / 4;
      uint8_t* px =
          &p.rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                  4];
      px[0] = px[1] = px[2] = bar ? 200 : 40;
      px[3] = 255;
    }
  t->SetPicture(std::move(p));
  return t;
}

}  // namespace

// Built on the first request and kept, so later calls return the same texture and do not fill the
// pixels again.
std::shared_ptr<const engine::Texture> ClManager::LoadingTexture() const {
  if (!loadingTexture) loadingTexture = MakeLoadingTexture(videoTextureWidth, videoTextureHeight);
  return loadingTexture;
}

// One record for the whole process, constructed on first use. Its members are optional, which is
// why callers test each one before using it.
ClManager::Platform& ClManager::platform() {
  static Platform p;
  return p;
}

engine::Prefs& ClManager::Prefs() const {
  return platform().prefs ? *platform().prefs : engine::Prefs::Instance();
}

ShManager* ClManager::Shared() const { return ShManager::Current(); }
SceneManager* ClManager::SceneMgr() const { return SceneManager::Current(); }

bool ClManager::StartAsServer() const {
  return startAsServer || engine::CommandLine::Process().Has("-batchmode");
}

// Takes the first -connect and the argument after it. Both outputs are reset first, so a false
// return leaves an empty host and port 0; that includes a -connect with nothing after it. True
// means that an argument was there, whatever Parse made of it.
bool ClManager::GetConnectAtStartup(std::string& host, uint16_t& port) {
  host.clear();
  port = 0;
  const auto& args = engine::CommandLine::Process().args();
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "-connect") continue;
    if (i + 1 >= args.size()) return false;
    ServerAddress a = ServerAddress::Parse(args[i + 1]);
    host = a.ip;
    port = a.port;
    return true;
  }
  return false;
}

void ClManager::Awake() {
  // Registered before anything else, so code that reaches the manager through the shared manager
  // already finds it while the interface and OnCreated run.
  if (ShManager* sh = Shared()) sh->clManager = this;
  // A server gets no interface, and a client has none when no factory is installed, so every use
  // of ui in this class has to allow for null.
  if (!StartAsServer() && platform().makeInterface) ui = platform().makeInterface(*this);
  // Every row is callable from the start; ConnectToServer fills it again.
  BuildHandlerTable();
  OnCreated();
}

void ClManager::OnCreated() {
  // The tracer pool in both roles, the other pools in a client only.
  effectPools.Create(!StartAsServer());
  Tracer::UseHeldGuns();
  // A server stops here: preferences, bindings, sounds, scenery and menus are for clients only.
  if (StartAsServer()) {
    if (ShManager* sh = Shared()) sh->InitializeServer();
    alreadyStarted = true;
    return;
  }
  ReadSettings();
  ActionInfo::LoadButtons(Paths::translationsFile);
  LoadActions();
  LoadPreferences();
  CreateBindings();
  CreateSounds();
  PlaceMenuScenery();
  std::string host;
  uint16_t port = 0;
  // The flag is tested first, so the command line is read only by the first client manager of the
  // process.
  if (!alreadyStarted && GetConnectAtStartup(host, port)) {
    if (ShManager* sh = Shared())
      sh->InitializeClient(host, port);
    else
      ConnectToServer(host, port);
  } else if (SceneManager::disconnectIndex != 0) {
    // The message is built from the index before the index is cleared. Clearing it keeps the next
    // manager from reporting the same disconnect again.
    ShowGameMessage(DisconnectMessage(SceneManager::disconnectIndex));
    SceneManager::disconnectIndex = 0;
    ShowMainMenu();
  } else {
    double running = engine::Time::Get().RealtimeNow() - platform().processStartTime;
    // The random draw comes last and happens only when the other two conditions hold. After 3000
    // seconds with dontAsk at 0, a draw of 0.1 opens the feedback menu and 0.5 the main menu.
    if (Prefs().GetInt(PrefsKey::dontAsk) == 0 && running > kFeedbackAfterSeconds &&
        Util::RandomValue() < kFeedbackChance) {
      screen = Screen::FeedbackMenu;
      SetStatus("Feedback");
      if (ui) ui->ShowFeedbackMenu();
    } else {
      ShowMainMenu();
    }
  }
  alreadyStarted = true;
}

void ClManager::Update() {
  // The received voices' playback rule, first in each frame.
  for (auto& [id, ring] : voiceRings) ring.PlaybackStep();
  // Touches reach the touch controls before the input step reads them, so a
  // press counts in its own frame.
  if (ui && platform().input && LocalPlayer()) ui->Fingers(platform().input->fingers());
  if (LocalPlayer()) HandleInput();
  DownloadImages();
}

void ClManager::OnDestroy() {
  if (voiceCapture) voiceCapture->CleanupMic();
  voiceRings.clear();
  effectPools.Clear();
  if (renderTexture) renderTexture->Release();
  renderTexture.reset();
  bakedMap.texture.reset();
  // Leaving the game (the window closes): the server hears it at once.
  ShManager* sh = Shared();
  // With no host there is nothing to leave, and closing_ skips the farewell as well. The cleanup
  // of voices, pools and textures above has run in either case.
  if (!sh || !sh->host || closing_) return;
  // The disconnect goes out through the host, so it must come before HostCleanup, which runs even
  // when no connection was made.
  if (sh->connection && connected_) sh->host->DisconnectNow(*sh->connection, 0);
  sh->HostCleanup();
}

// Values with a setter go through it, so that the frame loop, the audio and the render settings
// receive them too. A key that was never stored yields the default given beside it.
void ClManager::LoadPreferences() {
  engine::Prefs& p = Prefs();
  profileURL = p.GetString(PrefsKey::profileURL, "");
  SetFramerateLimit(p.GetInt(PrefsKey::framerateLimit, 30));
  sensitivity.x = p.GetFloat(PrefsKey::xSensitivity, 0.15f);
  sensitivity.y = p.GetFloat(PrefsKey::ySensitivity, 0.15f);
  language = p.GetInt(PrefsKey::language, 0);
  SetMasterVolume(p.GetFloat(PrefsKey::masterVolume, 0.5f));
  SetMusicVolume(p.GetFloat(PrefsKey::musicVolume, 0.5f));
  SetVoiceVolume(p.GetFloat(PrefsKey::voiceVolume, 0.5f));
  customProfilesVideos = p.GetInt(PrefsKey::customProfilesVideos, 1) != 0;
  cefAllowed = false;
  offlineConsole = false;
  autoaim = p.GetInt(PrefsKey::autoaim, 1) != 0;
  UpdateFogSetting(p.GetInt(PrefsKey::fog, 0) != 0);
  // HasKey tells a stored 0 from no choice at all. Both give shader level 0, but only the missing
  // key also sets pixelLightCount to 0.
  if (p.HasKey(PrefsKey::shader)) {
    shaderLevel = p.GetInt(PrefsKey::shader, 0);
  } else {
    shaderLevel = 0;
    pixelLightCount = 0;
  }
}

void ClManager::CreateBindings() {
  // Emptied first, so running this again replaces the bindings and does not add a second set.
  buttonInput.clear();
  buttonInput.reserve(kInputTypeCount);
  for (const InputDefinition& d : InputDefinitions()) {
    buttonInput.emplace_back(d.index, std::string(d.functionName), d.repeat,
                             static_cast<int>(d.mobileButton), d.mouse, Prefs());
    buttonInput.back().Load();
  }
  Prefs().Save();
}

void ClManager::CreateSounds() {
  // Made here: no sound files ship with the game.
  footsteps[kDefaultTag] = {engine::AudioClip::Noise("Footstep", 0.08f, 0.3f, 7),
                            engine::AudioClip::Noise("Footstep2", 0.08f, 0.3f, 11)};
  footsteps["Grass"] = {engine::AudioClip::Noise("GrassStep", 0.12f, 0.2f, 13),
                        engine::AudioClip::Noise("GrassStep2", 0.12f, 0.2f, 17)};
  playerHurt = engine::AudioClip::Noise("PlayerHurt", 0.35f, 0.5f, 29);
  playerHurtMinor = engine::AudioClip::Noise("PlayerHurtMinor", 0.15f, 0.35f, 31);
  playerHeal = engine::AudioClip::Tone("PlayerHeal", 880, 0.3f, 0.3f);
  playerHealMinor = engine::AudioClip::Tone("PlayerHealMinor", 660, 0.12f, 0.25f);
  // Skid clips are played by name through the sound sources' one table.
  skid[kDefaultTag] = EffectLook::Clip("Skid");
  skid["Grass"] = EffectLook::Clip("GrassSkid");
}

// The object is kept in menuScenery so that the scenery can be reached later as one thing. Without
// a scene nothing is made and menuScenery stays as it was.
void ClManager::PlaceMenuScenery() {
  engine::Scene* s = scene();
  if (!s) return;
  engine::GameObject* scenery = s->CreateObject("Menu Scenery");
  World::Create(*s, scenery->transform());
  menuScenery = scenery;
}

void ClManager::ShowMainMenu() {
  screen = Screen::MainMenu;
  // Without an interface there is no menu to click, so the status line says how to join from the
  // command line.
  SetStatus(ui ? "Main menu" : "Main menu: start with -connect IP:PORT to join a server");
  if (ui) ui->ShowMainMenu();
}

void ClManager::DestroyCurrentMenu(const std::string& menuID) {
  if (ui) ui->DestroyCurrentMenu(menuID);
}

void ClManager::LoadActions() {
  actions.clear();
  actions.reserve(kOwnActions);
  // Each entry gets an empty condition callback and the given effect. The effects capture this, so
  // the list must not outlive the manager.
  auto own = [this](MyCallback<> effect) {
    actions.emplace_back(ButtonIndex::ActionMenu, MyCallbackReturnBool{}, std::move(effect));
  };
  own([this] { Send(Channel::Reliable, msg::sv::Dismount{}); });
  own([this] { Send(Channel::Reliable, msg::sv::Deploy{}); });
  own([this] {
    if (ui) ui->ShowFurnitureMenu();
  });
  own([this] {
    if (ui) ui->ShowEquipmentMenu();
  });
  own([this] {
    // The player is looked up when the action runs, not when the list is built, so the entry stays
    // valid while there is no player and then does nothing.
    if (ShPlayer* p = myPlayer.Get(); p && ui) ui->ShowCrimeMenu(*p);
  });
  own([this] {
    if (ShPlayer* p = myPlayer.Get(); p && ui) ui->ShowHealthMenu(*p);
  });
}

void ClManager::AppendChatHistory(std::string line) {
  chatHistory.push_back(std::move(line));
  // One line is added per call, so dropping one from the front is enough to keep the limit.
  if (chatHistory.size() > kChatHistoryLimit) chatHistory.pop_front();
}

// Oldest line first, each ended by a newline, the last one too. An empty history gives an empty
// string.
std::string ClManager::GetChatHistory() const {
  std::string out;
  for (const std::string& line : chatHistory) {
    out += line;
    out += '\n';
  }
  return out;
}

void ClManager::ShowChatMessage(const std::string& name, const std::string& text) {
  Log::Info("[CLIENT] {0}: {1}", name, text);
  // The speaker's display name shows its colour codes as colours, as its
  // name tag does; what was said is shown as typed, its tags as text.
  std::string line = ColorCoded(name) + ": " + EscapeTags(text);
  if (ui) ui->AddGameMessageLine(line);
  // The line is moved into the history, so the interface has to be given it first.
  AppendChatHistory(std::move(line));
}

void ClManager::SetStatus(std::string text) {
  Log::Info("[CLIENT] {0}", text);
  statusLine = std::move(text);
}

void ClManager::ShowGameMessage(const std::string& text) {
  // The member and the log keep the text as received; the interface and the history get the
  // coloured form.
  gameMessage = text;
  Log::Info("[CLIENT] {0}", text);
  std::string rich = ColorCoded(text);
  if (ui) ui->AddGameMessageLine(rich);
  AppendChatHistory(std::move(rich));
}

void ClManager::SetFramerateLimit(int value) {
  framerateLimit = value;
  if (platform().frameLoop) platform().frameLoop->SetTargetFrameRate(value);
}

void ClManager::SetMasterVolume(float value) {
  masterVolume = value;
  if (platform().audio) platform().audio->SetListenerVolume(value);
}

void ClManager::SetMusicVolume(float value) {
  musicVolume = value;
  // A musicVoice of 0 means there is no voice to adjust; the value is still kept in musicVolume.
  if (musicVoice != 0 && platform().audio) platform().audio->SetVolume(musicVoice, value);
}

void ClManager::SetVoiceVolume(float value) {
  voiceVolume = value;
  for (auto& [speaker, ring] : voiceRings)
    if (ring.voice) ring.voice->SetVolume(value);
}

void ClManager::SetAllowHUD(bool value) {
  // Stored before the toggle, which refuses to show the HUD while allowHUD is false. Allowing it
  // with the HUD hidden therefore shows it, and forbidding it with the HUD shown hides it.
  allowHUD = value;
  if (hudShown != value) ToggleInterface();
}

void ClManager::ToggleInterface() {
  // Hiding always works, while showing needs allowHUD. The touch controls are set to the resulting
  // state even when nothing changed.
  if (hudShown || allowHUD) hudShown = !hudShown;
  if (ui) ui->SetTouchVisible(hudShown);
}

void ClManager::UpdateFogSetting(bool setting) {
  // The setting must be stored first, because SetFog combines its argument with it.
  fog = setting;
  SetFog(setting);
}

// Fog appears only when both the caller and the user's setting want it: with the setting off,
// SetFog(true) still leaves it off.
void ClManager::SetFog(bool value) { engine::RenderSettings::Current().fog = value && fog; }

bool ClManager::HasPermissionClient(PermEnum p) const {
  auto i = static_cast<size_t>(p);
  // An index beyond the received list counts as not permitted, so an empty list grants nothing.
  // Only the value 1 grants.
  return i < permissions.size() && permissions[i] == 1;
}

void ClManager::ReadSettings() {
  persistentSettings = PersistentSettings::Read(Paths::persistentFile);
}

void ClManager::WriteSettings() const {
  // A failed write is only logged; the settings in memory stay as they are.
  if (!persistentSettings.Write(Paths::persistentFile))
    Log::Warn("[CLIENT] Cannot write {0}", Paths::persistentFile);
}

std::string ClManager::BaseURL() const {
  // Stays empty without a host and a connection, so the result then has a scheme and a port but no
  // address between them.
  std::string ip;
  if (ShManager* sh = Shared(); sh && sh->host && sh->connection)
    ip = sh->host->Address(*sh->connection);
  return fmt::format("{0}://{1}:{2}", isSecure ? "https" : "http", ip, httpPort);
}

}  // namespace qw
