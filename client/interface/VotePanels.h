// The vote panels and the missions menu. A vote panel shows what is voted
// on, the seconds left of its 10 and the server's running counts, and takes
// one vote, by its buttons or by Page Up (yes) and Page Down (no); it
// closes itself when its time is up. The kick panel names the player, the
// mission panel the mission. The missions menu lists the shared manager's
// missions; choosing one asks the server for a mission vote and closes the
// menu. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "client/interface/GameMenu.h"
#include "client/interface/Panel.h"
#include "engine/time/Routine.h"

namespace qw {

class InterfaceManager;
class Mission;

class VotePanel : public Panel {
 public:
  static constexpr double kDuration = 10;

  InterfaceManager* manager = nullptr;
  ui::Label *voteText = nullptr, *timerText = nullptr;
  ui::Button *yesButton = nullptr, *noButton = nullptr;
  ui::Label *yesResult = nullptr, *noResult = nullptr;
  double timeOut = 0;

  void BuildTemplate() override;
  virtual void Initialize(InterfaceManager* clManager, int32_t ID);
  void UpdateResult(int32_t yes, int32_t no);
  void VoteYes();
  void VoteNo();
  bool voted() const { return voted_; }

 private:
  engine::Routine UpdateTimer();
  engine::Routine GetVote();
  void Cast(bool yes);
  bool voted_ = false;
};

class VoteKickPanel : public VotePanel {
 public:
  void Initialize(InterfaceManager* clManager, int32_t ID) override;
};

class VoteMissionPanel : public VotePanel {
 public:
  void Initialize(InterfaceManager* clManager, int32_t ID) override;
};

// The mission by its index in the shared table, looked up when used.
struct MissionInfo : ButtonInfo {
  int missionIndex = 0;
};

class ClMissionButton : public ClButton, public ClientReach {
 public:
  ui::Label* missionLabel = nullptr;
  std::shared_ptr<MissionInfo> missionInfo;

  void BuildTemplate(ui::Element& parent) override;
  void Initialize(std::shared_ptr<ButtonInfo> info) override;
  void StartVote();
  Mission* mission() const;
};

class MissionsMenu : public GameListMenu {
 public:
  void BuildTemplate() override;
  void FillButtons() override;

 protected:
  ClButton* MakeButton(engine::GameObject& object) override;
};

}  // namespace qw
