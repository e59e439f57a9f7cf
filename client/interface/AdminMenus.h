// The player list and the administrators' menus. Each row of the player
// list offers, in its context action menu, what the local player's
// permissions allow (the server checks again): a kick vote, kick, ban,
// restrain, teleport, summon, job removal (never on the own row), healing,
// clearing crimes, spectating, and to everyone copying the account name or
// the ID. The commands menu sends the server-wide commands; the join and
// ban record lists show the server's last lists, from which an account is
// banned or an address unbanned. Every action is one request. Main thread
// only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/interface/GameMenu.h"
#include "engine/core/Object.h"
#include "engine/io/Json.h"
#include "foundation/Enums.h"

namespace qw {

class ShPlayer;

// The own row's name and ID colour.
inline constexpr ui::Color kOwnRowColor{1, 0.92156863f, 0.015686275f, 1};

struct PlayerInfo : ButtonInfo {
  engine::Handle<ShPlayer> player;
};

class ClPlayerButton : public ClButton, public ClientReach {
 public:
  std::shared_ptr<PlayerInfo> playerInfo;
  ui::Label* idLabel = nullptr;
  ui::Label* nameLabel = nullptr;
  ui::Label* jobLabel = nullptr;
  ui::Image* profileImage = nullptr;

  void BuildTemplate(ui::Element& parent) override;
  void Initialize(std::shared_ptr<ButtonInfo> info) override;
  void RefreshActions() override;
  ShPlayer* player() const;

  bool VoteKickTest() const { return Allowed(PermEnum::VoteStart, true); }
  bool KickTest() const { return Allowed(PermEnum::Kick, true); }
  bool BanTest() const { return Allowed(PermEnum::Ban, true); }
  bool RestrainTest() const { return Allowed(PermEnum::Restrain, true); }
  bool TeleportTest() const { return Allowed(PermEnum::Teleport, true); }
  bool SummonTest() const { return Allowed(PermEnum::Summon, true); }
  bool RemoveJobTest() const { return Allowed(PermEnum::RemoveJob, true); }
  bool HealTest() const { return Allowed(PermEnum::Heal, false); }
  bool ClearCrimesTest() const { return Allowed(PermEnum::ClearCrimes, false); }
  bool SpectateTest() const { return Allowed(PermEnum::Spectate, false); }

  void VoteKickAction();
  void KickAction();
  void BanAction();
  void CopyUsernameAction();
  void CopyIDAction();

 private:
  bool Self() const;
  bool Allowed(PermEnum p, bool notSelf) const;
  // Sends one request about the row's player.
  template <class M>
  void SendAbout();
};

class PlayersMenu : public GameListMenu {
 public:
  void BuildTemplate() override;
  void FillButtons() override;
  // Only the rows of that player (last row first).
  void ClearButtons(ShPlayer& player);
  using ListMenu::ClearButtons;

 protected:
  ClButton* MakeButton(engine::GameObject& object) override;
  // A player who left loses the row.
  void Update() override;
};

// A menu about one player: it closes by itself once that player is gone.
class PlayerMenu : public GameMenu {
 public:
  ui::Label* title = nullptr;
  engine::Handle<ShPlayer> targetPlayer;
  ui::TextField* reasonInput = nullptr;

  void BuildTemplate() override;
  void Initialize(ShPlayer* target);

 protected:
  void Update() override;
  // The confirm control's text and what it does.
  virtual const char* ConfirmText() const = 0;
  virtual void Confirm() = 0;
};

class PlayerKickMenu : public PlayerMenu {
 public:
  // Stays open until the kicked player is gone.
  void Kick();

 protected:
  const char* ConfirmText() const override { return "Kick"; }
  void Confirm() override { Kick(); }
};

class PlayerBanMenu : public PlayerMenu {
 public:
  void Ban();

 protected:
  const char* ConfirmText() const override { return "Ban"; }
  void Confirm() override { Ban(); }
};

class CommandsMenu : public GameMenu {
 public:
  ui::Button* helpButton = nullptr;
  ui::Button* pingButton = nullptr;
  ui::Button* pingAllButton = nullptr;
  ui::Button* saveAllButton = nullptr;
  ui::Button* timeScaleButton = nullptr;
  ui::Button* playerRecordsButton = nullptr;
  ui::Button* banRecordsButton = nullptr;
  ui::Button* stopServerButton = nullptr;
  ui::Button* godModeButton = nullptr;

  void BuildTemplate() override;
  void Initialize() override;

  void Help();
  void Ping();
  void PingAll();
  void SaveAll();
  void TimeScaleMenu();
  void PlayerRecordsMenu();
  void BanRecordsMenu();
  void StopServer();
  void GodMode();

 private:
  // Sends the command and closes.
  template <class M>
  void SendAndClose();
};

class TimeScaleMenu : public GameMenu {
 public:
  ui::TextField* inputField = nullptr;
  void BuildTemplate() override;
  void Initialize() override;
  void SubmitHandler() override { SendTimeScale(); }
  // The field read as a number (0 when it is not one); the server limits it.
  void SendTimeScale();
};

// A join record as the server sent it (its time text kept for its offset).
struct JoinRecord {
  std::string username, IP, time;
};

struct PlayerRecordInfo : ButtonInfo {
  JoinRecord playerRecord;
};

class ClPlayerRecordButton : public ClButton, public ClientReach {
 public:
  std::shared_ptr<PlayerRecordInfo> recordInfo;
  ui::Label* nameLabel = nullptr;
  ui::Label* ipLabel = nullptr;
  ui::Label* timeLabel = nullptr;
  void BuildTemplate(ui::Element& parent) override;
  void Initialize(std::shared_ptr<ButtonInfo> info) override;
  void RefreshActions() override;
  bool BanRecordTest() const;
  void BanRecordAction();
};

class PlayerRecordsMenu : public GameListMenu {
 public:
  void BuildTemplate() override;
  void FillButtons() override;

 protected:
  ClButton* MakeButton(engine::GameObject& object) override;
};

class PlayerBanRecordMenu : public GameMenu {
 public:
  ui::Label* title = nullptr;
  ui::TextField* reasonInput = nullptr;
  std::string targetAccount;
  void BuildTemplate() override;
  void Initialize(const JoinRecord& record);
  void BanAccount();
};

struct BanRecord {
  std::string IP, Username, Reason, Time;
};

struct BanRecordInfo : ButtonInfo {
  BanRecord banRecord;
};

class ClBanRecordButton : public ClButton, public ClientReach {
 public:
  std::shared_ptr<BanRecordInfo> recordInfo;
  ui::Label* ipLabel = nullptr;
  ui::Label* nameLabel = nullptr;
  ui::Label* reasonLabel = nullptr;
  ui::Label* timeLabel = nullptr;
  void BuildTemplate(ui::Element& parent) override;
  void Initialize(std::shared_ptr<ButtonInfo> info) override;
  void RefreshActions() override;
  bool UnbanTest() const;
  // The row stays until the server's answer removes it.
  void UnbanAction();
};

class BanRecordsMenu : public GameListMenu {
 public:
  void BuildTemplate() override;
  // Newest first; equal times keep the order received.
  void FillButtons() override;
  // Only the rows of that address (last row first), without a refill.
  void ClearButtons(const std::string& ip);
  using ListMenu::ClearButtons;

 protected:
  ClButton* MakeButton(engine::GameObject& object) override;
};

// The records of the lists as the server sent them; entries that miss a
// member or whose time does not read are logged and left out.
std::vector<JoinRecord> ReadJoinRecords(const engine::Json& list);
std::vector<BanRecord> ReadBanRecords(const engine::Json& list);

}  // namespace qw
