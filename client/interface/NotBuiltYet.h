// The operations of the client interface that no interface part implements
// yet, in one list. Each logs "[CLIENT] Not built yet: ..." the first time
// it is asked (as the server does for its missing parts) and gives the
// neutral answer, so a missing menu is heard of instead of doing nothing.
// A part that builds one takes its line out of this list and overrides it
// in InterfaceManager; when the list is empty, this class goes. Main thread
// only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/ClientInterface.h"

namespace qw {

// Logs "[CLIENT] Not built yet: <what>" once per what in the process.
void NotBuiltYet(const char* what);
// Forgets what was logged (a fresh process).
void ForgetNotBuiltYet();

class UnbuiltInterface : public ClientInterface {
 public:
  void ShowPlayerList() override { NotBuiltYet("the player list"); }
  void ToggleMap() override { NotBuiltYet("the full map"); }
  void UpdateStat(int, float) override { NotBuiltYet("the stat bars"); }
  void RefreshJob() override { NotBuiltYet("the job line"); }
  void RefreshExperience() override { NotBuiltYet("the experience line"); }
  void UpdateMessages(int32_t, bool) override { NotBuiltYet("the unread-messages badge"); }
  void ShowCrimeMenu(ShPlayer&) override { NotBuiltYet("the crime menu"); }
  void ShowHealthMenu(ShPlayer&) override { NotBuiltYet("the health menu"); }
  void ShowVotePanel(int, int32_t) override { NotBuiltYet("the vote panel"); }
  bool HasVotePanel() const override {
    NotBuiltYet("the vote panel");
    return false;
  }
  void UpdateVote(int32_t, int32_t) override { NotBuiltYet("the vote panel"); }
  void ShowPlayerRecordsMenu() override { NotBuiltYet("the player records menu"); }
  void ShowBanRecordsMenu() override { NotBuiltYet("the ban records menu"); }
  void ClearBanRecords(const std::string&) override { NotBuiltYet("the ban records menu"); }
  void ShowPhoneScreen(PhoneScreen, const PhoneArgs&) override { NotBuiltYet("the phone"); }
  std::string OpenConversation() const override {
    NotBuiltYet("the phone");
    return {};
  }
  int32_t OpenPhoneEntity() const override {
    NotBuiltYet("the phone");
    return 0;
  }
  void AppendPhoneMessage(const std::string&) override { NotBuiltYet("the phone"); }
  void RefreshInbox(const std::string&, const std::string&, const std::string&) override {
    NotBuiltYet("the phone");
  }
  void UpdateBankBalance() override { NotBuiltYet("the phone's banking app"); }
  void ShowCallPanel(ShPlayer*, bool) override { NotBuiltYet("the call panel"); }
  bool HasCallPanel() const override {
    NotBuiltYet("the call panel");
    return false;
  }
  void CallAccepted() override { NotBuiltYet("the call panel"); }
  void CallCanceled() override { NotBuiltYet("the call panel"); }
  void DrawLine(engine::Vector3, engine::Vector3, engine::Color, float) override {
    NotBuiltYet("the debug lines");
  }
  void SetPrimaryAmmo(const std::string&) override { NotBuiltYet("the primary ammunition text"); }
  void ScaleCrosshairs(float) override { NotBuiltYet("the crosshairs"); }
};

}  // namespace qw
