/*
 * Runs a timed yes/no vote and the menu that starts mission votes. VotePanel::Initialize sets the
 * deadline and starts two routines: UpdateTimer counts down and cancels the panel, while GetVote
 * watches the keys until a vote is cast. Buttons and keys both end in Cast, which sends a single
 * answer. The kick and mission panels add only a caption found from the ID. In the menu, each
 * button keeps a mission's index and looks the mission up when needed.
 */
#include "client/interface/VotePanels.h"

#include <algorithm>
#include <cmath>

#include "client/ClManager.h"
#include "client/interface/InterfaceManager.h"
#include "engine/gfx/Input.h"
#include "engine/time/Time.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "foundation/messages/ToServerVotes.h"
#include "world/Mission.h"
#include "world/ShManager.h"

namespace qw {

namespace {

// Unscaled time, so slowing or pausing the game does not stretch a vote; UpdateTimer's real-time
// waits match it.
double Now() { return engine::Time::Get().unscaledTime(); }

ui::Label* Count(ui::Element& parent, const char* name, float x) {
  auto* l = parent.Add<ui::Label>(name);
  l->SetFixed(x, 84, 120, 44);
  l->centered = true;
  return l;
}

}  // namespace

void VotePanel::BuildTemplate() {
  root->layer = ui::layers::Panel;
  // The top left corner, clear of the display and the message boxes.
  root->anchorMin = root->anchorMax = root->pivot = {0, 0};
  root->anchoredPosition = {12, 12};
  root->sizeDelta = {264, 136};
  root->background = {0.05f, 0.06f, 0.08f, 0.88f};
  voteText = root->Add<ui::Label>("VoteText", "Vote");
  voteText->SetFixed(10, 8, 200, 24);
  voteText->wrap = false;
  timerText = root->Add<ui::Label>("TimerText");
  timerText->SetFixed(214, 8, 40, 24);
  timerText->centered = true;
  yesButton = root->Add<ui::Button>("YesButton", "Yes", [this] { VoteYes(); });
  yesButton->SetFixed(12, 40, 116, 36);
  yesButton->colorMultiplier = {0.6f, 1, 0.6f, 1};
  noButton = root->Add<ui::Button>("NoButton", "No", [this] { VoteNo(); });
  noButton->SetFixed(136, 40, 116, 36);
  noButton->colorMultiplier = {1, 0.6f, 0.6f, 1};
  yesResult = Count(*root, "YesResult", 10);
  noResult = Count(*root, "NoResult", 134);
}

void VotePanel::Initialize(InterfaceManager* clManager, int32_t) {
  manager = clManager;
  // Set before UpdateTimer starts, since the routine compares against it in its first step.
  timeOut = Now() + kDuration;
  UpdateResult(0, 0);
  StartRoutine(UpdateTimer());
  StartRoutine(GetVote());
}

// Replaces the whole text, so the key hint is written again with each new count.
void VotePanel::UpdateResult(int32_t yes, int32_t no) {
  yesResult->SetText(std::to_string(yes) + "\n(PgUp)");
  noResult->SetText(std::to_string(no) + "\n(PgDn)");
}

engine::Routine VotePanel::UpdateTimer() {
  while (true) {
    const double left = timeOut - Now();
    if (left <= 0) {
      Cancel();
      co_return;
    }
    // The fraction is cut off: with 2.4 seconds left it shows 2, then 1, then 0 for the last 0.4.
    timerText->SetText(std::to_string(static_cast<long long>(std::trunc(left))));
    // The last step lands on the time-out itself.
    co_await engine::WaitRealtime{static_cast<float>(std::min(1.0, left))};
  }
}

engine::Routine VotePanel::GetVote() {
  // Skips the opening frame, so a key that goes down in it does not count as a vote.
  co_await engine::NextFrame{};
  while (!voted_) {
    if (const engine::InputState* in = ClManager::platform().input) {
      if (in->GetKeyDown(engine::Key::PageUp)) {
        VoteYes();
      } else if (in->GetKeyDown(engine::Key::PageDown)) {
        VoteNo();
      }
    }
    // Ends the routine after a vote by key; a vote by button ends it at the loop's own test.
    if (voted_) co_return;
    co_await engine::NextFrame{};
  }
}

void VotePanel::VoteYes() { Cast(true); }
void VotePanel::VoteNo() { Cast(false); }

void VotePanel::Cast(bool yes) {
  // One vote per panel, by button or key.
  if (voted_) return;
  // Set before the manager is checked, so the panel takes no second vote even if nothing could be
  // sent. It stays up, and the timer runs on.
  voted_ = true;
  yesButton->interactable = noButton->interactable = false;
  if (!manager) return;
  if (yes)
    manager->clManager().Send(Channel::Reliable, msg::sv::VoteYes{});
  else
    manager->clManager().Send(Channel::Reliable, msg::sv::VoteNo{});
}

void VoteKickPanel::Initialize(InterfaceManager* clManager, int32_t ID) {
  VotePanel::Initialize(clManager, ID);
  // If the player is not found, the caption stays "Vote" and the panel still works.
  if (const auto* p = EntityCollections::FindByID<ShPlayer>(ID))
    voteText->SetText("Kick " + p->username);
}

void VoteMissionPanel::Initialize(InterfaceManager* clManager, int32_t ID) {
  VotePanel::Initialize(clManager, ID);
  const ShManager* sh = ShManager::Current();
  // The base class has already started the panel, so a bad ID or an empty slot costs only the
  // mission's name.
  if (!sh || ID < 0 || ID >= static_cast<int32_t>(sh->missions.size()) ||
      !sh->missions[static_cast<size_t>(ID)]) {
    engine::Log::Error("[CLIENT] No mission {0} to vote on", ID);
    return;
  }
  voteText->SetText(sh->missions[static_cast<size_t>(ID)]->name);
}

// ---- the missions menu ----

void ClMissionButton::BuildTemplate(ui::Element& parent) {
  auto* row = parent.Add<ui::Element>("MissionButton");
  row->sizeDelta = {0, 40};
  buttonTransform = row;
  button = row->Add<ui::Button>("Button");
  button->SetStretch();
  button->onClick.push_back([this] { StartVote(); });
  missionLabel = row->Add<ui::Label>("MissionLabel");
  missionLabel->SetStretch(10);
  // The label is added over the button, so it must let clicks through to it.
  missionLabel->raycastTarget = false;
}

// Looks the mission up by index on each call instead of keeping a pointer. Null covers no manager,
// no info, an index out of range and an empty slot, so callers must test the result.
Mission* ClMissionButton::mission() const {
  ShManager* sh = ShManager::Current();
  if (!sh || !missionInfo || missionInfo->missionIndex < 0 ||
      missionInfo->missionIndex >= static_cast<int>(sh->missions.size()))
    return nullptr;
  return sh->missions[static_cast<size_t>(missionInfo->missionIndex)].get();
}

void ClMissionButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClButton::Initialize(info);
  missionInfo = std::static_pointer_cast<MissionInfo>(info);
  if (const Mission* m = mission()) missionLabel->SetText(m->name);
}

// The menu closes even if the mission is not found. Closing comes last, as this button belongs to
// that menu.
void ClMissionButton::StartVote() {
  if (Mission* m = mission()) m->StartVote();
  if (ui) ui->DestroyCurrentMenu("");
}

void MissionsMenu::BuildTemplate() {
  auto* rect = root->Add<ui::Element>("Rect");
  rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
  rect->sizeDelta = {360, 300};
  rect->background = {0.07f, 0.09f, 0.12f, 0.94f};
  rect->Add<ui::Label>("Title", "Missions")->SetFixed(12, 10, 300, 24);
  auto* close = rect->Add<ui::Button>("Close", "X", [this] { CloseMenu(); });
  close->SetFixed(324, 8, 28, 26);
  auto* scroll = rect->Add<ui::ScrollView>("Scroll");
  scroll->SetFixed(12, 44, 336, 244);
  contentPanel = scroll;
}

ClButton* MissionsMenu::MakeButton(engine::GameObject& object) {
  return object.AddComponent<ClMissionButton>();
}

// The index into sh->missions is what ties a row to its mission, so empty slots are not skipped:
// they get a row without a name.
void MissionsMenu::FillButtons() {
  if (const ShManager* sh = ShManager::Current())
    for (size_t i = 0; i < sh->missions.size(); ++i) {
      auto info = std::make_shared<MissionInfo>();
      info->parent = contentPanel;
      info->missionIndex = static_cast<int>(i);
      CreateButton(info);
    }
  ListMenu::FillButtons();
}

}  // namespace qw
