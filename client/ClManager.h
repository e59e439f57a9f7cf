// The client's single manager, one per game scene: the role choice at its
// creation, the stored choices and the 43 input bindings, the one link to
// one server (handler table, client loop, Send), the join with the
// map download and its per-user cache, and the single-player launch.
// Every disconnection reloads the game scene with its code; the next
// manager shows that code's text. Menus come with the client interface;
// until then the manager keeps a plain status line that the program shows.
// Main thread only.
//
// Connection states:
//   no host --ConnectToServer--> connecting --connect event--> connected
//   connecting/connected --disconnect, time-out, refused join--> closed
//   closed: host cleaned up, ReloadGame(code); never reopened.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/ClientInterface.h"
#include "client/InputButton.h"
#include "client/InputUpload.h"
#include "client/ItemPresentation.h"
#include "client/MapMarkerSprite.h"
#include "client/PersistentSettings.h"
#include "client/VoiceCapture.h"
#include "client/VoiceRing.h"
#include "client/effects/EffectPools.h"
#include "engine/audio/Audio.h"
#include "engine/audio/VoiceCodec.h"
#include "engine/gfx/Input.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "engine/io/Json.h"
#include "engine/math/Vector.h"
#include "engine/net/NetHost.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderTexture.h"
#include "engine/time/FrameLoop.h"
#include "engine/time/Routine.h"
#include "entities/core/ActionInfo.h"
#include "entities/core/ClEntity.h"
#include "entities/core/ClPhysical.h"
#include "entities/core/ItemClientService.h"
#include "entities/mapobjects/Zones.h"
#include "entities/transports/ClTransport.h"
#include "foundation/Buffers.h"
#include "foundation/Channel.h"
#include "foundation/ClPacket.h"
#include "foundation/DisconnectTypes.h"
#include "foundation/Enums.h"
#include "foundation/HandlerTable.h"
#include "foundation/ImageItem.h"
#include "foundation/SvPacket.h"
#include "foundation/messages/Handlers.h"
#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToClientAdmin.h"
#include "foundation/messages/ToClientCrime.h"
#include "foundation/messages/ToClientInventory.h"
#include "foundation/messages/ToClientItems.h"
#include "foundation/messages/ToClientJobs.h"
#include "foundation/messages/ToClientMinigames.h"
#include "foundation/messages/ToClientPhone.h"
#include "foundation/messages/ToClientPlay.h"
#include "foundation/messages/ToClientPlayer.h"
#include "foundation/messages/ToClientProperty.h"
#include "foundation/messages/ToClientTransport.h"
#include "foundation/messages/ToClientVotes.h"
#include "foundation/messages/ToClientWeapons.h"
#include "foundation/messages/ToServer.h"
#include "foundation/messages/ToServerPlayer.h"
#include "foundation/messages/Wire.h"
#include "world/ClientCoreService.h"
#include "world/IncomingFile.h"

namespace qw {

class ShManager;
class SceneManager;

class ClManager : public ClientCoreService,
                  public EntityClientService,
                  public MovableClientService,
                  public TransportClientService,
                  public ItemClientService,
                  public ZoneClientService {
 public:
  static constexpr int kHandlerCount = static_cast<int>(ClPacket::Max);
  // A map stream must fit the message buffers.
  static constexpr int64_t kMaxMapBytes = 8388608;
  // Single player.
  static constexpr const char* kLocalHost = "127.0.0.1";
  static constexpr uint16_t kLocalPort = 5557;
  static constexpr float kSinglePlayerPoll = 0.1f;
  static constexpr float kSinglePlayerDeadline = 120;
  // The fastest clock a server may set (the physics step grows with it).
  static constexpr float kMaxTimeScale = 100;
  // Below this a running clock would take a physics step too small to count.
  static constexpr float kMinTimeScale = 1e-3f;

  using Handler = msg::Decoding<ClManager>;

  // Where the manager reaches the program's parts; set before it is created
  // (the program, or a test). Null parts are skipped.
  struct Platform {
    engine::Prefs* prefs = nullptr;  // null: the process-wide store
    engine::FrameLoop* frameLoop = nullptr;
    engine::AudioOutput* audio = nullptr;
    engine::InputState* input = nullptr;  // this frame's keys and mouse
    engine::Window* window = nullptr;     // its display modes and size
    double processStartTime = 0;          // engine real time
    // Makes the client interface for a new manager (the interface layer
    // installs it); none: the plain status line only.
    std::function<ClientInterface*(ClManager&)> makeInterface;
    // Draws the minimap once the map is built; none: a headless one.
    engine::SceneRenderer* renderer = nullptr;
    // Certificates trusted for picture downloads; empty: the system's.
    std::string caFile;
    // Saves the next drawn frame as a PNG there (the program installs it);
    // none: no frame can be captured.
    std::function<bool(const std::filesystem::path&)> captureScreen;
  };
  static Platform& platform();

  // Fields given their first value at creation.
  bool startAsServer = false;
  PersistentSettings persistentSettings;
  std::string profileURL;
  int framerateLimit = 30;
  engine::Vector2 sensitivity{0.15f, 0.15f};
  static int language;  // index into the language table
  float masterVolume = 0.5f, musicVolume = 0.5f, voiceVolume = 0.5f;
  bool customProfilesVideos = true;
  // Video screens draw their pictures at this size, and show the loading
  // picture while a video opens (made when a screen first needs it).
  int videoTextureWidth = kVideoWidth, videoTextureHeight = kVideoHeight;
  mutable std::shared_ptr<engine::Texture> loadingTexture;
  bool cefAllowed = false, offlineConsole = false;
  bool autoaim = true;
  static bool fog;
  static int shaderLevel;
  static int pixelLightCount;
  bool allowHUD = true;
  bool hudShown = false;
  std::vector<InputButton> buttonInput;
  // Surface tag -> clips; the default (untagged) surface is "Untagged".
  std::map<std::string, std::vector<std::shared_ptr<const engine::AudioClip>>> footsteps;
  std::map<std::string, std::shared_ptr<const engine::AudioClip>> skid;
  std::vector<uint8_t> permissions;
  static bool alreadyStarted;

  // What the player sees until the menus exist: the open screen and a line.
  enum class Screen { None, MainMenu, FeedbackMenu, Connecting, Loading, InGame };
  Screen screen = Screen::None;
  std::string statusLine;
  std::string gameMessage;  // the last game message shown

  // The client interface, when one is installed; it lives on this
  // manager's object and clears this when it goes.
  ClientInterface* ui = nullptr;
  // Every line that reached the game-message box, oldest first.
  static constexpr size_t kChatHistoryLimit = 100;
  std::deque<std::string> chatHistory;
  void AppendChatHistory(std::string line);
  // The lines, oldest first, each followed by a line break.
  std::string GetChatHistory() const;
  // A game message: colour codes parsed (its own tags escaped), shown in the
  // message box and kept in the history.
  void ShowGameMessage(const std::string& text);
  // A chat line: "name: text", the speaker's display name with its colour
  // codes as colours and the text as typed; kept in the history.
  void ShowChatMessage(const std::string& name, const std::string& text);
  void ShowMainMenu();
  // Set by the interface's Quit: the program ends after this frame.
  bool quitRequested = false;
  // The server's self actions: event name and label, in the order added.
  std::vector<std::pair<std::string, std::string>> selfActions;
  // The local player's own actions, in their order: dismount, deploy,
  // furniture, equipment, crimes, health (labels of the action-menu kind).
  enum OwnAction { kDismount, kDeploy, kFurniture, kEquipment, kCrimes, kHealth, kOwnActions };
  std::vector<ActionInfo> actions;
  void LoadActions();
  // The stored preferences (the platform's, or the process-wide store).
  engine::Prefs& Prefs() const;
  // Per-frame input: the bindings read on the keyboard and mouse (a
  // desktop client has no touch controls), the input stream's limit.
  bool GetButton(InputType index, bool thisFrame) const;
  // Aim assistance: the look toward a target seen at that viewport point,
  // at most 0.75 look scales long.
  static engine::Vector2 AimPull(engine::Vector2 viewport, float lookScale);
  // Drops the kept action list of one entity, or of every one (null).
  static void ForgetActions(ShEntity* only);
  InputUpload inputUpload;
  bool fire = false;
  engine::Vector2 lookInput;
  // The input step, run every frame while the local player exists.
  void HandleInput();

  // The local player (myPlayer, below) is taken over when its entity
  // arrives (ClPlayer); then the input step drives it.
  int32_t myID = 0;
  // The entity the local player's look found within reach.
  engine::Handle<ShEntity> highlightEntity;
  // Drops the highlight; an open action menu goes unless a menu is open.
  void ClearHighlightEntity();
  // The hurt and heal sounds of players.
  std::shared_ptr<const engine::AudioClip> playerHurt, playerHurtMinor, playerHeal, playerHealMinor;
  // Sends TrySetEquipable unless the local player holds that one already.
  void SendEquipable(int32_t equipableIndex);
  engine::Vector2 moveInput;  // the movement keys as a joystick
  float orientTime = 0;

  // The player aim assistance pulls toward (set by the main camera).
  engine::Handle<ShPlayer> aimTarget;

  // The effect pools behind Util's fields, made at creation.
  EffectPools effectPools;

  // The menu's scenery (with its environment display) until the client
  // connects; the map's own display lives under the exterior place.
  engine::Handle<engine::GameObject> menuScenery;

  // Join state.
  int httpPort = 0;
  bool isSecure = false;
  bool cefEnabled = false;
  engine::Json jobs = engine::Json::array();
  int packetCounter = 0;

  // Minimap: the map seen from straight above, drawn once after the map is
  // built (fog off) and kept for the heads-up display.
  static constexpr int kMinimapSize = 4096;  // pixels, square
  static constexpr int kMinimapDepthBits = 16;
  struct BakedMap {
    engine::Vector3 center;                    // of the world bounds, at height 0
    engine::Vector2 size;                      // metres, s by s
    std::shared_ptr<engine::Texture> texture;  // the target's picture
  };
  BakedMap bakedMap;
  // Exists only while the minimap is drawn.
  engine::Handle<engine::GameObject> bakedMapCamera;
  // Released when the manager goes.
  std::unique_ptr<engine::RenderTexture> renderTexture;
  // The heads-up display and the touch controls; called when the local
  // player's entity is initialised.
  void StartHUD();

  // Role and start-up.
  bool StartAsServer() const;
  static bool GetConnectAtStartup(std::string& host, uint16_t& port);
  void SetFramerateLimit(int value);
  void SetMasterVolume(float value);
  void SetMusicVolume(float value);
  void SetVoiceVolume(float value);
  // The sound output's voice playing the music, when the content has music.
  int musicVoice = 0;
  void SetAllowHUD(bool value);
  void ToggleInterface();
  static void UpdateFogSetting(bool setting);
  static void SetFog(bool value);
  static bool Fog() { return fog; }
  bool HasPermissionClient(PermEnum p) const;
  void ReadSettings();
  void WriteSettings() const;
  std::string BaseURL() const;
  std::string CefUrl() const { return BaseURL() + "/public/cef/"; }

  // Connection. The voice codec is made when connecting; none when its
  // creation failed.
  std::unique_ptr<engine::VoiceEncoder> encoder;
  std::unique_ptr<engine::VoiceDecoder> decoder;
  static constexpr int kVoiceRate = 16000;
  static constexpr int kVoiceApplication = 2048;  // voice over IP
  // Push-to-talk capture (made with the codec) and the received voices by
  // speaker ID, until the client's players carry their own rings.
  std::unique_ptr<VoiceCapture> voiceCapture;
  std::map<int32_t, VoiceRing> voiceRings;
  void ConnectToServer(const std::string& hostName, uint16_t port) override;
  void DestroyCurrentMenu(const std::string& menuID) override;
  // EntityClientService.
  ShPlayer* LocalPlayer() const override;
  bool CustomProfileVideos() const override { return customProfilesVideos; }
  int VideoTextureWidth() const override { return videoTextureWidth; }
  int VideoTextureHeight() const override { return videoTextureHeight; }
  std::shared_ptr<const engine::Texture> LoadingTexture() const override;
  engine::AudioOutput* VideoSound() const override { return platform().audio; }
  void PlayHitEffect(int pool, engine::Vector3 point, engine::Vector3 normal) override {
    if (pool >= 0 && pool < static_cast<int>(Util::hitEffects.size()) && Util::hitEffects[pool])
      Util::hitEffects[static_cast<size_t>(pool)]->Execute(point, normal);
  }
  bool JobColor(int jobIndex, float alpha, engine::Color& colour) const override;
  int JobGroup(int jobIndex) const override;
  int LocalJobIndex() const override;
  engine::GameObject* CreateMapMarker(engine::Transform* parent) override {
    return mapMarkerTemplate.Instantiate(parent);
  }
  // The entities' markers for the map camera.
  MapMarkerTemplate mapMarkerTemplate;
  bool connected() const { return connected_; }
  const HandlerTable<ClPacket, Handler>& handlers() const { return handler_; }
  // Sends one request from its definition (RequestSender::Send).
  template <msg::SvMessage M>
  void Send(Channel channel, const M& message) {
    if (!BeginSend(M::kId)) return;
    msg::Append(Buffers::writer, message);
    EndSend(channel);
  }
  // Hands the message in the shared reader to its handler; a message that
  // fails to read or to apply is logged and dropped.
  void Dispatch();

  // Single player: starts the local server and connects once it serves.
  engine::Routine ConnectOfflineModeDelay(std::string map);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnCreated();
  void LoadPreferences();
  void CreateBindings();
  void CreateSounds();
  void PlaceMenuScenery();
  // The status line, also logged.
  void SetStatus(std::string text);
  ShManager* Shared() const;
  SceneManager* SceneMgr() const;

  bool BeginSend(SvPacket packet);
  void EndSend(Channel channel);
  // RequestSender, for the services' Send.
  bool BeginRequest(SvPacket packet) override { return BeginSend(packet); }
  void EndRequest(Channel channel) override { EndSend(channel); }
  engine::Routine ClientLoop();
  void BuildHandlerTable();
  // Ends the join: cleans the host up and reloads with the code.
  void EndJoin(DisconnectTypes code, const std::string& reason);

  // Handlers (ClManager_Handlers.cpp and ClManager_Join.cpp).
  void ExecuteCSHandler(const msg::cl::ExecuteCS&);
  void ExecuteJSHandler(const msg::cl::ExecuteJS&);
  void TransferInfo(const msg::cl::TransferInfo&);
  void TransferInfoUnread(const ReadError& e);
  void ProcessJobs(const msg::cl::JobData&);
  void LoadingMenu(const msg::cl::LoadingMenu&);
  void AssetData(const msg::cl::AssetData&);
  void MapData(const msg::cl::MapData&);
  void FinishedData(const msg::cl::FinishedData&);
  // Adds a chunk to the file being received; false (join ended) when the
  // chunk does not belong to an announced download or runs past it.
  bool TakeChunk(const msg::Bytes& chunk);
  void ReceivedLevel();
  void ClientMapLoaded();
  void BakeMinimap();
  // Messages, chat and server-opened dialogs (handlers/ClManager_Interface.cpp).
  void GameMessageHandler(const msg::cl::GameMessage&);
  void GlobalChatMessage(const msg::cl::GlobalChatMessage&);
  void RegisterMenuHandler(const msg::cl::RegisterMenu&);
  void RegisterFailHandler(const msg::cl::RegisterFail&);
  void TextMenuHandler(const msg::cl::TextMenu&);
  void OptionMenuHandler(const msg::cl::OptionMenu&);
  void InputMenuHandler(const msg::cl::InputMenu&);
  void ShowTextPanelHandler(const msg::cl::ShowTextPanel&);
  void DestroyTextPanelHandler(const msg::cl::DestroyTextPanel&);
  void CounterHandler(const msg::cl::Counter&);
  void StopCounterHandler(const msg::cl::StopCounter&);
  void ShowTimerHandler(const msg::cl::ShowTimer&);
  void DestroyTimerHandler(const msg::cl::DestroyTimer&);
  void DestroyMenuHandler(const msg::cl::DestroyMenu&);
  void OpenURLHandler(const msg::cl::OpenURL&);
  // The clock, the environment and voice (ClManager_Handlers.cpp).
  void UpdateTime(const msg::cl::UpdateTime&);
  void VoiceChatHandler(const msg::cl::VoiceChat&);
  void VoiceCallHandler(const msg::cl::VoiceCall&);
  // A speaker's voice ring, made with its voice source on first use.
  VoiceRing& VoiceOf(int32_t speakerID);
  void DefaultEnvironment(const msg::cl::DefaultEnvironment&);
  void CustomEnvironment(const msg::cl::CustomEnvironment&);
  void TimeInfo(const msg::cl::TimeInfo&);
  // Replication (handlers/ClManager_Entities.cpp).
  void AddEntityHandler(const msg::cl::AddEntity&, MyReader& record);
  void AddEntityArray(const msg::cl::AddEntityArray&, MyReader& records);
  void DestroyEntity(const msg::cl::DestroyEntity&);
  void ActivateEntity(const msg::cl::ActivateEntity&, MyReader& records);
  void DeactivateEntity(const msg::cl::DeactivateEntity&, MyReader& records);
  void UpdateSmooth(const msg::cl::UpdateSmooth&, MyReader& records);
  void Relocate(const msg::cl::Relocate&);
  void Spawn(const msg::cl::Spawn&);
  void Restore(const msg::cl::Restore&);
  // The transform of a place the server names; null (logged) for an index
  // this client has no place for.
  engine::Transform* PlaceT(int32_t index) const;
  // One AddEntity record; false when the message must not be read further.
  bool AddEntityRecord(MyReader& r);

 public:
  // The place the last ActivateEntity named (none at first).
  engine::Handle<engine::Transform> activateParent;

  // ---- players, the world, views, the phone, records and actions
  // (client/handlers) ----
  // The local player: the player entity the server marked as this
  // client's own.
  engine::Handle<ShPlayer> myPlayer;
  // The administrators' records, as the server last sent them (JSON arrays).
  engine::Json playerRecords = engine::Json::array();
  engine::Json banRecords = engine::Json::array();
  // The server's type actions: event name to (type name, label).
  std::map<std::string, std::pair<std::string, std::string>> typeActions;
  std::vector<TypeAction> TypeActions() const override;
  // The job at an index of the join's job list; null for one the list lacks.
  const engine::Json* Job(int index) const;
  // MovableClientService.
  ShPlayer* WatchedPlayer() const override;
  void StartDamageMarker(float angle) override {
    if (ui) ui->StartDamageMarker(angle);
  }
  void UpdateMountHealth() override {
    if (ui) ui->UpdateMountHealth();
  }

 private:
  // Players (handlers/ClManager_Players.cpp).
  void SetJobHandler(const msg::cl::SetJob&);
  void MurderHandler(const msg::cl::Murder&);
  void TransferItemHandler(const msg::cl::TransferItem&);
  void SetEquipableHandler(const msg::cl::SetEquipable&);
  void SetAttachmentHandler(const msg::cl::SetAttachment&);
  void SetWearableHandler(const msg::cl::SetWearable&);
  void MountHandler(const msg::cl::Mount&);
  void DismountHandler(const msg::cl::Dismount&);
  void UpdateHealthHandler(const msg::cl::UpdateHealth&);
  void HandsUpHandler(const msg::cl::HandsUp&);
  void AddCrimeHandler(const msg::cl::AddCrime&);
  void AddInjuryHandler(const msg::cl::AddInjury&);
  void ClearCrimesHandler(const msg::cl::ClearCrimes&);
  void ClearInjuriesHandler(const msg::cl::ClearInjuries&);
  void RemoveCrimeHandler(const msg::cl::RemoveCrime&);
  void RemoveInjuryHandler(const msg::cl::RemoveInjury&);
  void ReloadHandler(const msg::cl::Reload&);
  void LoadHandler(const msg::cl::Load&);
  void StatsHandler(const msg::cl::Stats&);
  void JumpHandler(const msg::cl::Jump&);
  void StanceHandler(const msg::cl::Stance&);
  void SerializedItemsHandler(const msg::cl::SerializedItems&);
  void SerializedAttachmentsHandler(const msg::cl::SerializedAttachments&);
  void SerializedWearablesHandler(const msg::cl::SerializedWearables&);
  void SerializedOffensesHandler(const msg::cl::SerializedOffenses&);
  void SerializedHealthHandler(const msg::cl::SerializedHealth&);
  void RemoveWitnessHandler(const msg::cl::RemoveWitness&);
  void ConsumeHandler(const msg::cl::Consume&);
  void UpdateAmmoHandler(const msg::cl::UpdateAmmo&);
  void UpdateModeHandler(const msg::cl::UpdateMode&);
  void PointHandler(const msg::cl::Point&);
  void AlertHandler(const msg::cl::Alert&);
  void ExperienceHandler(const msg::cl::Experience&);
  void RankHandler(const msg::cl::Rank&);
  void BindHandler(const msg::cl::Bind&);
  void UnbindHandler(const msg::cl::Unbind&);
  void BindAttachmentHandler(const msg::cl::BindAttachment&);
  void UnbindAttachmentHandler(const msg::cl::UnbindAttachment&);
  void FireHandler(const msg::cl::Fire&);
  void UnderbarrelHandler(const msg::cl::Underbarrel&);
  void DisplayNameHandler(const msg::cl::DisplayName&);
  void SpectateHandler(const msg::cl::Spectate&);
  void RepositionSelf(const msg::cl::RepositionSelf&);
  void Force(const msg::cl::Force&);
  // The job of a player from an index of the job list; false (logged) for
  // an index the list lacks.
  bool SetPlayerJob(ShPlayer& player, int index);
  // The player levels of the add-entity data and of an activation record;
  // false (logged) when the record must not be read further.
  bool ReadPlayerData(ShPlayer& player, MyReader& r);
  bool ReadPlayerActivation(ShPlayer& player, MyReader& r);
  // World (handlers/ClManager_World.cpp).
  void CloneInteriorHandler(const msg::cl::CloneInterior&);
  void BuyApartmentHandler(const msg::cl::BuyApartment&);
  void SellApartmentHandler(const msg::cl::SellApartment&);
  void DestroyApartmentHandler(const msg::cl::DestroyApartment&);
  void TerritoryStatsHandler(const msg::cl::TerritoryStats&);
  void SetColorHandler(const msg::cl::SetColor&);
  void SetScaleHandler(const msg::cl::SetScale&);
  void DrawLineHandler(const msg::cl::DrawLine&);
  void DisarmHandler(const msg::cl::Disarm&);
  void AnimatorEnabledHandler(const msg::cl::AnimatorEnabled&);
  void AnimatorFloatHandler(const msg::cl::AnimatorFloat&);
  void AnimatorIntHandler(const msg::cl::AnimatorInt&);
  void AnimatorBoolHandler(const msg::cl::AnimatorBool&);
  void AnimatorTriggerHandler(const msg::cl::AnimatorTrigger&);
  void AnimatorStateHandler(const msg::cl::AnimatorState&);
  void VideoPlayHandler(const msg::cl::VideoPlay&);
  void VideoStopHandler(const msg::cl::VideoStop&);
  // Views, trade, minigames, votes and progress (handlers/ClManager_Views.cpp).
  void ViewHandler(const msg::cl::View&);
  void SearchingHandler(const msg::cl::Searching&);
  void ShoppingHandler(const msg::cl::Shopping&);
  void ShowTradeInventoryHandler(const msg::cl::ShowTradeInventory&);
  void ShowSearchedInventoryHandler(const msg::cl::ShowSearchedInventory&);
  void OtherConfirmedHandler(const msg::cl::OtherConfirmed&);
  void SelfFinalizedHandler(const msg::cl::SelfFinalized&);
  void OtherFinalizedHandler(const msg::cl::OtherFinalized&);
  void FinishTradeHandler(const msg::cl::FinishTrade&);
  void UpdateShopValueHandler(const msg::cl::UpdateShopValue&);
  void ShowCrimesHandler(const msg::cl::ShowCrimes&);
  void ShowHealthHandler(const msg::cl::ShowHealth&);
  void LocalChatMessageHandler(const msg::cl::LocalChatMessage&);
  void HackingMenuHandler(const msg::cl::HackingMenu&);
  void CrackingMenuHandler(const msg::cl::CrackingMenu&);
  void HackingProbeHandler(const msg::cl::HackingProbe&);
  void HackingMarkHandler(const msg::cl::HackingMark&);
  void CrackingAttemptHandler(const msg::cl::CrackingAttempt&);
  void MinigameOverHandler(const msg::cl::MinigameOver&, MyReader& bugs);
  void StartVoteHandler(const msg::cl::StartVote&);
  void VoteUpdateHandler(const msg::cl::VoteUpdate&);
  void StartProgressHandler(const msg::cl::StartProgress&);
  void StopProgressHandler(const msg::cl::StopProgress&);
  // Trade buttons: only while the trade menu is open.
  void TradeButtons(bool waiting, bool locked);
  // The phone, records, permissions and actions (handlers/ClManager_Phone.cpp).
  void PlayerRecordsHandler(const msg::cl::PlayerRecords&);
  void BanRecordsHandler(const msg::cl::BanRecords&);
  void BanStateHandler(const msg::cl::BanState&);
  void PermissionsHandler(const msg::cl::Permissions&);
  void AppsHandler(const msg::cl::Apps&);
  void AppContactsHandler(const msg::cl::AppContacts&);
  void AppBlockedHandler(const msg::cl::AppBlocked&);
  void AppCallsHandler(const msg::cl::AppCalls&);
  void AppInboxHandler(const msg::cl::AppInbox&);
  void AppServicesHandler(const msg::cl::AppServices&);
  void AppDepositHandler(const msg::cl::AppDeposit&);
  void AppWithdrawHandler(const msg::cl::AppWithdraw&);
  void AppMessageHandler(const msg::cl::AppMessage&);
  void AppAddMessageHandler(const msg::cl::AppAddMessage&);
  void CallHandler(const msg::cl::Call&);
  void CallAcceptedHandler(const msg::cl::CallAccepted&);
  void CallCanceledHandler(const msg::cl::CallCanceled&);
  void UnreadMessagesHandler(const msg::cl::UnreadMessages&);
  void AddDynamicActionHandler(const msg::cl::AddDynamicAction&);
  void RemoveDynamicActionHandler(const msg::cl::RemoveDynamicAction&);
  void AddSelfActionHandler(const msg::cl::AddSelfAction&);
  void RemoveSelfActionHandler(const msg::cl::RemoveSelfAction&);
  void AddTypeActionHandler(const msg::cl::AddTypeAction&);
  void RemoveTypeActionHandler(const msg::cl::RemoveTypeAction&);
  // A phone screen: entity ID, clock text, then the screen's own fields.
  void ShowPhone(PhoneScreen screen, const PhoneArgs& args);
  void BuildPlayerHandlers();
  // Transports, vaults and territories (handlers/ClManager_Transport.cpp).
  void BuildTransportHandlers();
  void TransportStateHandler(const msg::cl::TransportState&);
  void TransportOwnerHandler(const msg::cl::TransportOwner&);
  void SetSirenHandler(const msg::cl::SetSiren&);
  void ExplodeHandler(const msg::cl::Explode&);
  void SetVaultHandler(const msg::cl::SetVault&);
  void SetTerritoryHandler(const msg::cl::SetTerritory&);
  // TransportClientService (ClManager_TransportEffects.cpp): the effect pools.
  engine::GameObject* AttachEffect(Effect kind, engine::Transform* follow) override;
  void ReleaseEffect(Effect kind, engine::GameObject* effect) override;
  void ClearEffect(engine::GameObject* effect) override;
  void PlayDestroyEffect(DestroyEffect kind, engine::Vector3 position,
                         engine::Quaternion rotation) override;
  engine::GameObject* TakeSkidMark() override;
  void ReleaseSkidMark(engine::GameObject* trail) override;
  std::string SkidClip(const std::string& tag) const override;

  // ---- Items: their presentation (ClManager_Items.cpp) ----
 public:
  // The placement preview's good and bad materials.
  PreviewMaterials previewMaterials;
  bool MenuOpen() const override { return ui && ui->MenuOpen(); }
  InventoryMenuView* CurrentInventoryMenu() override;
  void RefreshListMenu(int32_t itemIndex) override;
  bool UpdateWeightText() override { return ui && ui->UpdateWeightText(); }
  bool RefreshProcessMenu() override { return ui && ui->RefreshProcessMenu(); }
  void UpdateBankBalance() override {
    if (ui) ui->UpdateBankBalance();
  }
  void ShowInventoryMessage(int32_t itemIndex, int32_t amount) override;
  void UpdatePrimaryAmmo() override;
  void UpdateSecondaryAmmo() override;
  void ScaleCrosshairs(float scale) override {
    if (ui) ui->ScaleCrosshairs(scale);
  }
  void StartLaser(ShUnderbarrel& underbarrel) override;
  void DelayRender(ShEquipable& equipable) override;
  void AssignToActor(ShPlayer& player, ShWearable& wearable) override;
  void PlayerConsumeSound(int consumableType) override {
    if (ui) ui->PlayerConsumeSound(consumableType);
  }
  void HitscanTrail(engine::Vector3 start, engine::Vector3 end,
                    engine::GameObject* source) override;
  void PlayDebris(engine::Vector3 point, engine::Vector3 normal) override;
  void LaunchTracer(ShPlayer& shooter, uint8_t burst, engine::Vector3 direction, float speed,
                    float range) override;
  void PlayFireEffect(int fireEffect, engine::Transform* followed) override;
  void PlayThrownEffect(int thrownEffect, engine::Transform* followed) override;
  void PlayDestroyEffect(int destroyEffect, engine::Vector3 position,
                         engine::Quaternion rotation) override;
  void PlayCustomEffect(const std::string& templateName, engine::Vector3 position,
                        engine::Quaternion rotation, float lifespan, int layer = -1) override;
  void SetPreviewMaterial(engine::GameObject* preview, bool good) override {
    previewMaterials.Apply(preview, good);
  }
  void StartPlacementPreview(ShPlaceable& placeable) override;
  void ShowProcessMenu(ShProcessor& processor) override {
    if (ui) ui->ShowProcessMenu(processor);
  }
  void DestroyCurrentMenu() override { DestroyCurrentMenu(std::string()); }
  void PlayerClickSound() override {
    if (ui) ui->PlayerClickSound();
  }
  // Items' and mounts' sounds: a template's sound source at its object.
  int PlaySound(const engine::AudioSource& source) override;
  int PlayClip(const engine::AudioSource& source, const std::string& clip, float volume) override;
  bool SoundPlaying(int voice) const override;
  void MoveSound(int voice, engine::Vector3 position, float volume) override;
  void SetSoundPitch(int voice, float pitch) override;
  void StopSound(int voice) override;
  // Both ammunition texts of the local player (mounting, dismounting).
  void RefreshAmmoDisplays() {
    UpdatePrimaryAmmo();
    UpdateSecondaryAmmo();
  }
  // The local player's equipable changed: its sound, ammunition and
  // crosshairs; the new held item shows after its render delay.
  void EquipableChanged(ShPlayer& player);

  // ---- Window focus and profile pictures (ClManager_Images.cpp) ----
  // The window gained or lost the focus (a client process only): no key
  // stays held, and the pointer is asked for again.
  void OnFocusChanged(bool focused);

  // One download at a time, from the frame; the results stay for the
  // process, by URL (none: the download failed and is never asked again).
  static constexpr int kImageTimeout = 4;                 // s
  static constexpr std::size_t kImageMaxBytes = 4194304;  // a larger reply fails
  static constexpr int kImageMaxSide = 2048;              // texels; larger fails
  static bool imageDownloading;
  static std::deque<ImageItem> imageQueue;
  static std::map<std::string, std::shared_ptr<const engine::Texture>> imageSet;
  // Queues the picture of a profile link: only with profile pictures on
  // and a link that is not blank and begins with "https".
  void GetProfileImage(engine::ImageControl* image, const std::string& profile) const;
  // Queues the picture at the URL unless the URL is blank.
  static void GetImage(engine::ImageControl* image, const std::string& URL);
  // The queue's step of the frame.
  static void DownloadImages();
  // Forgets the queue and the pictures; an answer still on its way is
  // dropped (a new process state, for tests).
  static void ForgetImages();

  // ---- Transport zones: the mount's lines they highlight ----
  HudText* MountAmmoText() override { return ui ? ui->MountAmmoText() : nullptr; }
  HudText* MountHealthText() override { return ui ? ui->MountHealthText() : nullptr; }

 private:
  HandlerTable<ClPacket, Handler> handler_;
  bool connected_ = false;
  bool closing_ = false;
  int cacheCheck_ = 0;
  bool mapFinished_ = false;
  IncomingFile incoming_;
  std::string hostName_;
};

}  // namespace qw
