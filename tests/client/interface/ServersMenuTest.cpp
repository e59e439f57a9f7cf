// The server browser on a headless client: the order of the listed
// servers, the views, the history, the pinging pace, the details, and the
// list fetched from a fake web service on loopback (and what happens when
// it fails or is not a list).
#include <gtest/gtest.h>

#include <map>

#include "client/interface/ActionMenu.h"
#include "client/interface/ServersMenu.h"
#include "engine/log/Log.h"
#include "tests/client/interface/FakeServerList.h"
#include "tests/client/interface/InterfaceFixture.h"

namespace qw {
namespace {

// A probe that answers with its ping after a number of polls.
struct FakeProbe final : engine::PingProbe {
  // The huge default means that a probe without a prepared answer stays unfinished for the length
  // of a test.
  int ping = -1, pollsLeft = 1 << 30;
  // Asking is what moves the probe on: with pollsLeft 3 the third call is the first to return
  // true. time() reads the counter without changing it.
  bool isDone() override { return --pollsLeft <= 0; }
  int time() override { return pollsLeft <= 0 ? ping : -1; }
};

struct BrowserFixture : test::InterfaceFixture {
  // ip -> (ping, polls until the answer)
  std::map<std::string, std::pair<int, int>> answers;
  // Counts the probes created, not the ones that answered.
  int probes = 0;
  ServersMenu* menu = nullptr;

  BrowserFixture() {
    StartInterface();
    // Set before the menu opens, so the menu's pings come here. The answer is looked up when a
    // probe is created, so a test must fill the map before it hands over the list.
    ui().pingProbe = [this](const std::string& ip, uint16_t) {
      ++probes;
      auto p = std::make_unique<FakeProbe>();
      if (auto it = answers.find(ip); it != answers.end()) {
        p->ping = it->second.first;
        p->pollsLeft = it->second.second;
      }
      return std::unique_ptr<engine::PingProbe>(std::move(p));
    };
    // No web service in these tests: the list is handed over directly.
    ShManager::Current()->serverlistSourceURL = "http://127.0.0.1:1/none";
    // The interface keeps the menu; this pointer is for the tests' use while it is open.
    menu = ui().ShowMenu<ServersMenu>("serversMenu");
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (ClServerButton* b : menu->Buttons()) out.push_back(b->serverNameLabel->VisibleText());
    return out;
  }
};

// All four answers arrive in the order early, fav, fifty, late. The two pings of 20 tie, and the
// one that came last is placed above the other; the favourite leads in spite of its 80.
TEST(ServerBrowser, FavouritesFirstThenByPingAndALaterEqualPingFirst) {
  BrowserFixture f;
  f.manager->persistentSettings.favorites = {{"127.0.0.4", 5557}};
  f.answers = {{"127.0.0.1", {50, 3}},
               {"127.0.0.2", {20, 1}},
               {"127.0.0.3", {20, 5}},
               {"127.0.0.4", {80, 2}}};
  f.menu->HandleList(test::FakeServerList::ListOf(
      {test::Server("fifty", "127.0.0.1", 5557), test::Server("early", "127.0.0.2", 5557),
       test::Server("late", "127.0.0.3", 5557), test::Server("fav", "127.0.0.4", 5557)}));
  // Four servers fit into the first burst of pings, and eight frames outlast the slowest answer,
  // which takes five polls.
  f.Frames(8);
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"fav", "late", "early", "fifty"}));
  ClServerButton* fav = f.menu->Buttons()[0];
  EXPECT_EQ(fav->statusImage->text(), "Fav");
  EXPECT_EQ(fav->pingLabel->text(), "80");
  EXPECT_EQ(fav->playersLabel->text(), "3/20");
  EXPECT_EQ(fav->difficultyLabel->text(), "12%");
}

TEST(ServerBrowser, AnotherVersionIsListedOnlyInTheOwnViews) {
  BrowserFixture f;
  f.manager->persistentSettings.favorites = {{"127.0.0.9", 6000}, {"127.0.0.8", 7000}};
  f.answers = {{"127.0.0.1", {5, 1}}};
  const std::string list = test::FakeServerList::ListOf(
      {test::Server("old", "127.0.0.9", 6000, "0.0.1"), test::Server("new", "127.0.0.1", 5557)});
  // The default view leaves out "old" although it is a favourite, because its version differs.
  f.menu->HandleList(list);
  f.Frames(2);
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"new"}));
  f.menu->filterIndex = 1;
  // The rows of the former view are removed before the same list is handed over for the new one.
  f.menu->ClearButtons();
  f.menu->HandleList(list);
  // Newest favourite first; an address the list lacks is a placeholder.
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"127.0.0.8:7000", "old"}));
  EXPECT_EQ(f.menu->Buttons()[0]->playersLabel->text(), "0/0");
  EXPECT_EQ(f.menu->Buttons()[0]->pingLabel->text(), "");
  // Its details show empty sections rather than failing.
  EXPECT_EQ(ServersMenu::DetailsText(f.menu->Buttons()[0]->serverInfo->serverData),
            "Location: \nURL: \nMap: \nSize: 0KB\nHash: \n\nPlugins:\nAssets:\n");
}

TEST(ServerBrowser, TheHistoryHoldsEachServerOnceAndAtMost32) {
  BrowserFixture f;
  for (int i = 0; i < 33; ++i)
    f.menu->AddHistory(test::Server("s", "127.0.1." + std::to_string(i), 5557));
  f.menu->AddHistory(test::Server("s", "127.0.1.5", 5557));
  const auto& h = f.manager->persistentSettings.history;
  ASSERT_EQ(h.size(), 32u);
  EXPECT_EQ(h.front().ip, "127.0.1.1");
  EXPECT_EQ(h.back().ip, "127.0.1.5");
  EXPECT_EQ(std::count(h.begin(), h.end(), ServerAddress("127.0.1.5", 5557)), 1);
  // Written at once.
  EXPECT_EQ(PersistentSettings::Read(Paths::persistentFile).history, h);
}

TEST(ServerBrowser, AtMostFourPingsBeforeTheFirstPause) {
  BrowserFixture f;
  std::vector<ServerData> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(test::Server("s", "127.0.2." + std::to_string(i), 1));
  f.menu->HandleList(test::FakeServerList::ListOf(ten));
  // None of the ten has an answer prepared, so no finished probe can make room. Four start as the
  // list is handled, and the following frame adds none because the pause is still running.
  EXPECT_EQ(f.probes, 4);
  f.Frames(1);
  EXPECT_EQ(f.probes, 4);
}

TEST(ServerBrowser, TheServerButtonOffersItsActions) {
  BrowserFixture f;
  // The action labels come from the shipped translations, so they are loaded before the server
  // button is clicked.
  ActionInfo::LoadButtons(std::string(QW_RUNTIME_DIR) + "/translations.json");
  f.answers = {{"127.0.0.1", {5, 1}}};
  ServerData noPage = test::Server("plain", "127.0.0.1", 5557);
  // With an empty URL the menu offers just the four actions checked below.
  noPage.URL = "";
  f.menu->HandleList(test::FakeServerList::ListOf({noPage}));
  f.Frames(2);
  ASSERT_EQ(f.menu->Buttons().size(), 1u);
  f.menu->Buttons()[0]->button->Click();
  ActionMenu* actions = f.ui().currentActionMenu.Get();
  ASSERT_NE(actions, nullptr);
  std::vector<std::string> labels;
  for (auto& c : actions->containerT->children())
    labels.push_back(static_cast<ui::Button*>(c.get())->text);
  EXPECT_EQ(labels, (std::vector<std::string>{"Join", "Details", "Add favorite", "Copy link"}));
  static_cast<ui::Button*>(actions->containerT->children()[3].get())->Click();
  EXPECT_EQ(engine::Clipboard::GetText(), "quenwick -connect 127.0.0.1:5557");
  // The action menu is opened anew for the second action and fetched again, as the earlier pointer
  // belongs to the menu already used.
  f.menu->Buttons()[0]->button->Click();
  static_cast<ui::Button*>(f.ui().currentActionMenu->containerT->children()[2].get())->Click();
  EXPECT_EQ(f.manager->persistentSettings.favorites,
            (std::vector<ServerAddress>{{"127.0.0.1", 5557}}));
}

TEST(ServerBrowser, ReadsTheListFromTheWebServiceAndSurvivesABadOne) {
  test::FakeServerList web;
  test::InterfaceFixture f;
  f.StartInterface();
  web.Use(*ShManager::Current());
  web.SetList(test::FakeServerList::ListOf({test::Server("&aGreen", "127.0.0.1", 1)}));
  // These probes keep the default counter and so give no answer, which is why the ping label stays
  // empty.
  f.ui().pingProbe = [](const std::string&, uint16_t) {
    return std::unique_ptr<engine::PingProbe>(std::make_unique<FakeProbe>());
  };
  auto* menu = f.ui().ShowMenu<ServersMenu>("serversMenu");
  ASSERT_TRUE(f.RunUntil([&] { return menu->Buttons().size() == 1; }));
  EXPECT_EQ(menu->Buttons()[0]->serverNameLabel->VisibleText(), "Green");
  EXPECT_EQ(menu->Buttons()[0]->pingLabel->text(), "");  // no answer within 1 s

  // The cases fail at different stages: text that does not parse, a record with a number for a
  // name and a port above 65535, and a status 500 from the source, where the list itself would be
  // valid.
  struct Case {
    std::string list;
    bool sourceFails;
    std::string logged;
  } cases[] = {
      {"{not a list", false, "[REST] Error reading serverlist"},
      {R"([{"Name": 5, "Port": 70000}])", false, "[REST] Error reading a server record"},
      {"[]", true, "[REST] Error Fetching source: status 500"},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case keeps a message from an earlier case from ending the wait.
    engine::LogCapture log;
    web.SetList(c.list);
    web.sourceFails = c.sourceFails;
    menu->Refresh();
    EXPECT_TRUE(f.RunUntil([&] { return log.Contains(c.logged); })) << c.list;
    // Two more frames let the rest of the failure play out. The same menu must then still be open,
    // with no rows from the previous list and no request left pending.
    f.Frames(2);
    EXPECT_EQ(f.Current<ServersMenu>(), menu);
    EXPECT_TRUE(menu->Buttons().empty());
    EXPECT_EQ(menu->PendingRequests(), 0);
  }
}

}  // namespace
}  // namespace qw
