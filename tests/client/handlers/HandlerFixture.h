// The client core headless with the shipped templates, a recording client
// interface in place of the menus, and server messages delivered from the
// bytes a test writes, as the client loop would hand them to the dispatch.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "client/ClientInterface.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "foundation/MyConverter.h"
#include "foundation/Util.h"
#include "tests/client/ClientFixture.h"
#include "tests/client/PlayerRecords.h"
#include "world/Place.h"

namespace qw::test {

// What the handlers asked of the interface, one line per call.
struct RecordingInterface : ClientInterface {
  // Lines stay in call order and nothing here empties the list, so a test clears it before the
  // step it wants to judge.
  std::vector<std::string> calls;
  // Handed out by CurrentMenu as it stands; no override changes it, so a test sets it to pretend
  // that a menu is open.
  OpenMenu open = OpenMenu::None;
  std::string conversation;
  // Raised by ShowVotePanel and ShowCallPanel and read back by the handlers through HasVotePanel
  // and HasCallPanel. CallCanceled lowers callPanel again, while votePanel stays up until a test
  // lowers it.
  bool votePanel = false, callPanel = false;

  void Record(std::string s) { calls.push_back(std::move(s)); }
  // Compares whole lines, so a test must spell the arguments just as Record's callers format them.
  bool Has(const std::string& s) const {
    return std::find(calls.begin(), calls.end(), s) != calls.end();
  }

  void ShowMainMenu() override {}
  void ShowFeedbackMenu() override {}
  void ShowPauseMenu() override {}
  void AddGameMessageLine(const std::string& t) override { Record("message " + t); }
  void ShowRegisterMenu() override {}
  void RegisterFail() override {}
  void ShowTextMenu(const TextMenuArgs&) override {}
  void ShowOptionMenu(const OptionMenuArgs&) override {}
  void ShowInputMenu(const InputMenuArgs&) override {}
  void ShowOpenURLMenu(const OpenURLMenuArgs&) override {}
  void ShowTextPanel(const std::string&, const std::string&, const std::string&) override {}
  void DestroyTextPanel(const std::string&) override {}
  void DestroyCurrentMenu(const std::string& id) override { Record("destroy menu " + id); }
  void ShowTimer(float) override {}
  void DestroyTimer() override {}
  void Counter(int32_t) override {}
  void StopCounter() override {}
  void ShowChatGlobalMenu() override {}
  void ShowChatLocalMenu() override {}
  void ShowChatHistoryMenu() override {}
  void CancelKey() override {}
  void ToggleMap() override { Record("toggle map"); }
  void Draw(int, int) override {}

  OpenMenu CurrentMenu() const override { return open; }
  // std::to_string writes six decimals, so 1.5 is recorded as "progress 1.500000", unlike the fmt
  // lines below.
  void StartProgress(float d) override { Record("progress " + std::to_string(d)); }
  void StartDamageMarker(float angle) override { Record(fmt::format("damage {0}", angle)); }
  // fmt writes the shortest text that reads back as the same float: 0.2f gives "stat 0 0.2".
  void UpdateStat(int i, float v) override { Record(fmt::format("stat {0} {1}", i, v)); }
  void UpdateMessages(int32_t n, bool alert) override {
    Record(fmt::format("unread {0} {1}", n, alert));
  }
  void ShowInventoryMenu(InventoryView v) override {
    Record("inventory " + std::to_string(static_cast<int>(v)));
  }
  void SetTradeButtons(bool waiting) override {
    Record(waiting ? "trade waiting" : "trade confirm");
  }
  void ShowCrimeMenu(ShPlayer& p) override { Record("crimes " + p.username); }
  void HackingProbe(engine::Vector2, float, bool, uint8_t id) override {
    Record("probe " + std::to_string(id));
  }
  void ShowVotePanel(int vote, int32_t id) override {
    votePanel = true;
    Record(fmt::format("vote {0} {1}", vote, id));
  }
  bool HasVotePanel() const override { return votePanel; }
  void UpdateVote(int32_t yes, int32_t no) override {
    Record(fmt::format("votes {0} {1}", yes, no));
  }
  void ShowBanRecordsMenu() override { Record("ban records"); }
  void ClearBanRecords(const std::string& ip) override { Record("clear bans " + ip); }
  void ShowPhoneScreen(PhoneScreen s, const PhoneArgs& a) override {
    Record(fmt::format("phone {0} {1} {2} {3} {4}", static_cast<int>(s), a.entityID, a.time,
                       a.records, a.balance));
  }
  std::string OpenConversation() const override { return conversation; }
  int32_t OpenPhoneEntity() const override { return 4; }
  void AppendPhoneMessage(const std::string& m) override { Record("append " + m); }
  void RefreshInbox(const std::string& name, const std::string& profile,
                    const std::string&) override {
    Record("inbox " + name + " " + profile);
  }
  void ShowCallPanel(ShPlayer* other, bool incoming) override {
    callPanel = true;
    // A call may come without a player; "-" then stands in the name's place.
    Record(fmt::format("call {0} {1}", other ? other->username : "-", incoming));
  }
  bool HasCallPanel() const override { return callPanel; }
  void CallCanceled() override {
    callPanel = false;
    Record("call canceled");
  }
};

struct HandlerTest : ::testing::Test {
  // TEST_F needs a default constructor, which the default argument supplies; a derived fixture can
  // still pass arguments on to ClientFixture.
  explicit HandlerTest(std::vector<std::string> args = {}) : f(std::move(args)) {}
  ClientFixture f;
  RecordingInterface ui;
  ClManager* m = nullptr;
  SceneManager* sm = nullptr;
  std::array<uint8_t, 4096> buffer{};
  size_t lastLength = 0;

  void SetUp() override {
    m = &f.Start();
    m->ui = &ui;
    sm = SceneManager::Current();
    // gtest skips the test body after a fatal failure in SetUp, so the tests use m and sm
    // unchecked.
    ASSERT_TRUE(sm);
    // The exterior and two interiors.
    ASSERT_TRUE(sm->SetMinInteriors(2));
    // Must follow the interior count. It gives places 0 to 2, so the first apartment copy gets
    // index 3.
    sm->BuildPlaces();
    // The job byte of a message is an index into this list: 0 is Citizen, 1 is Police, and 9 names
    // no job.
    m->jobs = engine::Json::parse(R"([{"jobName": "Citizen", "jobDescription": "Live"},
                                      {"jobName": "Police", "jobDescription": "Serve"}])");
  }
  void TearDown() override {
    // ui is declared after f and is destroyed before it, so the manager must let go of the pointer
    // while both still exist.
    m->ui = nullptr;
    // The collections are reached without an object, so entities left in them could turn up in the
    // next test, which reuses ids such as 10.
    EntityCollections::ClearAll();
  }

  // Delivers one message as if the server had sent it.
  template <class F>
  void Deliver(ClPacket id, F write) {
    MyWriter w(buffer);
    w.WriteByte(static_cast<uint8_t>(id));
    write(w);
    // Counts the id byte too, because Unread subtracts a reader position that runs from the start
    // of the message.
    lastLength = w.Written().size();
    // A failure here leaves only Deliver: the message is not dispatched, but the calling test goes
    // on.
    ASSERT_TRUE(Buffers::Receive(w.Written()));
    m->Dispatch();
  }
  // Bytes of the last message the handler left unread.
  size_t Unread() const { return lastLength - static_cast<size_t>(Buffers::reader.Position()); }

  // A citizen added (and shown at the origin, standing, holding nothing).
  ShPlayer* AddPlayer(int32_t id, bool main, const std::string& name, uint8_t job = 0) {
    Deliver(ClPacket::AddEntity, [&](MyWriter& w) {
      WriteCitizen(w, id, main, name, job, "https://pictures.test/" + name);
    });
    // Looks the id up afresh, so a player the handler refused comes back as null.
    return EntityCollections::FindByID<ShPlayer>(id);
  }
  // Keeps the order of the calls and cuts the eight characters of "message ", so "message Serve"
  // becomes "Serve". Searching backwards from position 0 can match only at the start of a line.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& c : ui.calls)
      if (c.rfind("message ", 0) == 0) out.push_back(c.substr(8));
    return out;
  }
};

// Big-endian blob parts.
inline void PutInt(std::vector<uint8_t>& b, int32_t v) {
  // A blob is packed by MyConverter and handed over as one byte array, so this cannot be swapped
  // for the writer's WriteInt32.
  const auto bytes = MyConverter::GetBytes(v);
  b.insert(b.end(), bytes.begin(), bytes.end());
}
inline void PutFloat(std::vector<uint8_t>& b, float v) {
  const auto bytes = MyConverter::GetBytes(v);
  b.insert(b.end(), bytes.begin(), bytes.end());
}

}  // namespace qw::test
