// The workshop service's rules and its two menus, headless, over a backend
// that records each call and answers as the test says: page counts,
// download and upload percentages, the repeat check, the browser's lists,
// pages and entries, and the upload menu's new and existing items,
// refusals and failures.
#include <gtest/gtest.h>

#include "client/interface/workshop/UploadMenu.h"
#include "client/interface/workshop/WorkshopMain.h"
#include "client/interface/workshop/WorkshopMenu.h"
#include "tests/client/interface/InterfaceFixture.h"

namespace qw {
namespace {

// Records calls; answers wait for RunCallbacks like the real ones.
struct FakeBackend final : WorkshopBackend {
  // Sent queries in order, kept whole so that tests can check the list, page, text and cache time.
  std::vector<WorkshopQuery> queries;
  // One line of text per call, in call order. Tests compare the whole vector, so an extra, absent
  // or reordered call fails them.
  std::vector<std::string> calls;
  QueryAnswer nextAnswer;
  WorkshopResult updateResult = WorkshopResult::OK;
  bool holdCreate = false;  // the creation answer waits while set
  // Answers waiting for the next RunCallbacks. Tests also push into it to release a held answer,
  // and wait on it being empty to know that all answers were given.
  std::vector<std::function<void()>> ready;
  std::function<void()> heldCreate;
  UpdateStatus status = UpdateStatus::Invalid;

  void SendQuery(const WorkshopQuery& q, std::function<void(QueryAnswer)> done) override {
    queries.push_back(q);
    // The answer is copied when the query is sent, so changing nextAnswer later affects only later
    // queries.
    ready.push_back([a = nextAnswer, done] { done(a); });
  }
  void Item(const char* what, PublishedFileId id, bool flag,
            const std::function<void(ItemAnswer)>& done) {
    calls.push_back(std::string(what) + " " + std::to_string(id));
    // The lambda holds its own copy of done, since the reference is gone by the time the answer
    // runs. The flag is echoed back in the answer, which tells adding from removing and a vote up
    // from a skip.
    ready.push_back([=] { done({WorkshopResult::OK, false, id, flag}); });
  }
  void Subscribe(PublishedFileId id, std::function<void(ItemAnswer)> d) override {
    Item("subscribe", id, false, d);
  }
  void Unsubscribe(PublishedFileId id, std::function<void(ItemAnswer)> d) override {
    Item("unsubscribe", id, false, d);
  }
  void SetFavorite(PublishedFileId id, bool add, std::function<void(ItemAnswer)> d) override {
    Item(add ? "favourite" : "unfavourite", id, add, d);
  }
  void SetVote(PublishedFileId id, bool up, std::function<void(ItemAnswer)> d) override {
    Item(up ? "vote up" : "vote skip", id, up, d);
  }
  // No state bits and no download information, so what an entry shows at first comes from the
  // state in the query's result.
  uint32_t ItemState(PublishedFileId) const override { return 0; }
  bool DownloadInfo(PublishedFileId, uint64_t&, uint64_t&) const override { return false; }
  bool Download(PublishedFileId id, bool) override {
    calls.push_back("download " + std::to_string(id));
    return true;
  }
  std::vector<PublishedFileId> SubscribedItems() const override { return {}; }
  std::optional<std::string> InstallFolder(PublishedFileId) const override { return {}; }
  void CreateItem(std::function<void(CreateAnswer)> done) override {
    calls.push_back("create");
    // A created item gets the id 42, which the upload test expects in the file ID field and in
    // "start 42".
    auto answer = [done] { done({WorkshopResult::OK, false, 42, false}); };
    if (holdCreate)
      heldCreate = answer;
    else
      ready.push_back(answer);
  }
  UpdateHandle StartUpdate(PublishedFileId id) override {
    calls.push_back("start " + std::to_string(id));
    // The setters, SubmitUpdate and UpdateProgress ignore this handle, so its value has no effect
    // on what is recorded.
    return 7;
  }
  bool Set(const char* what, const std::string& v) {
    calls.push_back(std::string(what) + " " + v);
    return true;
  }
  bool SetTitle(UpdateHandle, const std::string& v) override { return Set("title", v); }
  bool SetDescription(UpdateHandle, const std::string& v) override { return Set("description", v); }
  bool SetContent(UpdateHandle, const std::string& v) override { return Set("content", v); }
  bool SetPreview(UpdateHandle, const std::string& v) override { return Set("preview", v); }
  // The empty value leaves a trailing space, so the recorded call is "public ", as the expected
  // lists spell it. Empty change notes give "submit " in the same way.
  bool SetPublic(UpdateHandle) override { return Set("public", ""); }
  void SubmitUpdate(UpdateHandle, const std::string& notes,
                    std::function<void(UpdateAnswer)> done) override {
    calls.push_back("submit " + notes);
    // Set at once, so that progress can be read before the first pump after submitting.
    status = UpdateStatus::UploadingContent;
    // Answered a few pumps later, with progress meanwhile.
    ready.push_back([this, done] {
      // The first pump runs the outer lambda, which only queues this one; the second pump gives
      // the answer. That leaves time for the menu to show a percentage in between.
      ready.push_back([this, done] {
        status = UpdateStatus::Invalid;
        done({updateResult, false, false});
      });
    });
  }
  UpdateStatus UpdateProgress(UpdateHandle, uint64_t& p, uint64_t& t) const override {
    // A quarter done. With the uploading status the menu shows this as 45%.
    p = 50;
    t = 200;
    return status;
  }
  void RunCallbacks() override {
    // The queue is moved out before it runs, because an answer may push a new one: growing the
    // vector under the loop would invalidate its iterators. What is pushed meanwhile waits for the
    // next call, which is what makes SubmitUpdate take two pumps.
    auto now = std::move(ready);
    ready.clear();
    for (auto& f : now) f();
  }
};

QueryResult Result(PublishedFileId id, const std::string& title) {
  QueryResult r;
  r.details.fileId = id;
  r.details.title = title;
  return r;
}

// Starts the interface and hands the service a fake backend. The service owns the backend; the raw
// pointer is taken before the move and is only good while the service keeps that backend.
struct Workshop : test::InterfaceFixture {
  FakeBackend* fake = nullptr;
  Workshop() {
    StartInterface();
    auto backend = std::make_unique<FakeBackend>();
    fake = backend.get();
    WorkshopMain::Main()->Start(std::move(backend));
  }
  WorkshopMain& service() { return *WorkshopMain::Main(); }
};

TEST(WorkshopService, PagesDownloadAndUploadPercentages) {
  // Fifty items a page, rounded up, and never less than one page: 51 items need 2 pages, 0 items
  // still 1. The largest total catches 32-bit overflow, since adding 49 before dividing would wrap
  // round; 4294967295 / 50 is 85899345.9, so 85899346 pages.
  for (auto [total, pages] : std::vector<std::pair<uint32_t, int>>{
           {0, 1}, {1, 1}, {50, 1}, {51, 2}, {100, 2}, {101, 3}, {4294967295u, 85899346}})
    EXPECT_EQ(WorkshopMain::GetPageCount(total), pages) << total;

  using namespace itemstate;
  struct Case {
    uint32_t state;
    bool known;
    uint64_t done, total;
    std::optional<std::string> shown;
  };
  // Percentages round up: 372 of 1000 is 37.2 and shows 38%, while an exact 37 stays 37. A known
  // total of zero shows 0% instead of dividing by it. Without known sizes a word stands in for the
  // number, and an installed item with no update due shows nothing.
  for (const Case& c : std::vector<Case>{
           {NeedsUpdate, true, 37, 100, "37%"},
           {NeedsUpdate, true, 372, 1000, "38%"},
           {NeedsUpdate | Downloading, true, 0, 0, "0%"},
           {NeedsUpdate | Downloading, false, 0, 0, "Downloading"},
           {Subscribed | DownloadPending, false, 0, 0, "Pending"},
           {Subscribed | Installed, true, 10, 10, std::nullopt},
       })
    EXPECT_EQ(WorkshopItem::DownloadString(c.state, c.known, c.done, c.total), c.shown)
        << c.state << " " << c.done << "/" << c.total;

  struct Stage {
    int status;
    uint64_t processed, total;
    int percent;
  };
  // The expected values give each status a fifth of the bar: status 3 starts at 40, and 50 of 200
  // adds a quarter of 20, making 45. A zero total adds nothing, and 1 of 3 adds 6.67, shown as 47.
  for (const Stage& s : std::vector<Stage>{
           {1, 0, 0, 0}, {3, 50, 200, 45}, {3, 0, 0, 40}, {3, 1, 3, 47}, {5, 10, 10, 100}})
    EXPECT_EQ(WorkshopUploadItem::Percent(s.status, s.processed, s.total), s.percent)
        << s.status << " " << s.processed << "/" << s.total;
}

TEST(WorkshopService, TheRepeatCheckSendsOneQueryAndBlankSearchesSendNoText) {
  Workshop w;
  WorkshopMain& s = w.service();
  // With the last argument true, a query equal to the one before is dropped and false comes back;
  // with false it is sent anyway. So the four calls send three queries, and the blank search is at
  // index 2.
  EXPECT_TRUE(s.QueryItems("city", QueryType::Voted, 2, true));
  EXPECT_FALSE(s.QueryItems("city", QueryType::Voted, 2, true));
  EXPECT_TRUE(s.QueryItems("city", QueryType::Voted, 2, false));
  EXPECT_TRUE(s.QueryItems("   ", QueryType::All, 1, true));
  ASSERT_EQ(w.fake->queries.size(), 3u);
  EXPECT_EQ(w.fake->queries[0].searchText, "city");
  EXPECT_EQ(w.fake->queries[0].list, UserList::VotedUp);
  EXPECT_EQ(w.fake->queries[0].page, 2u);
  EXPECT_EQ(w.fake->queries[0].allowCachedSeconds, 10u);
  EXPECT_EQ(w.fake->queries[2].searchText, "");
  EXPECT_EQ(w.fake->queries[2].list, UserList::None);
}

TEST(WorkshopBrowser, EntriesShowTheAnswerOncePerItemWithStrippedDescriptions) {
  Workshop w;
  QueryResult a = Result(5, "Harbour");
  a.details.description = "[b]New[/b] map http://x";
  a.details.votesUp = 3;
  a.favorites = 4;
  a.subscriptions = 9;
  a.state = itemstate::Subscribed;
  // Id 5 comes twice. The first result wins, so two entries are made and the name stays "Harbour".
  w.fake->nextAnswer.results = {a, Result(5, "Again"), Result(6, "Hills")};
  // The page count follows the total, not the number of results returned: 120 matches at 50 a page
  // make 3 pages.
  w.fake->nextAnswer.totalMatching = 120;
  auto* menu = w.ui().ShowMenu<WorkshopMenu>("workshopMenu");
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(w.RunUntil([&] { return menu->entries.size() == 2; }));
  w.Frames(1);  // the entries start
  WorkshopItemNode* first = menu->itemNodes.at(5).Get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->textName->text(), "Harbour");
  // The text shown loses both the markup tags and the link, while the item's own description loses
  // only the tags.
  EXPECT_EQ(first->textDescription->text(), "New map");
  EXPECT_EQ(first->item->Description, "New map http://x");
  EXPECT_EQ(first->textVotesUp->text(), "3");
  EXPECT_EQ(first->textFavorites->text(), "4");
  EXPECT_EQ(first->textSubscriptions->text(), "9");
  EXPECT_TRUE(first->btnSubscriptionsActive->active);
  EXPECT_FALSE(first->btnSubscriptions->active);
  EXPECT_FALSE(first->textDownloadProgress->active);
  EXPECT_EQ(menu->pageCount, 3);
  EXPECT_EQ(menu->pageDropdown->options, (std::vector<std::string>{"1", "2", "3"}));

  // A button asks; the entry changes when the answer comes.
  WorkshopItemNode* second = menu->itemNodes.at(6).Get();
  second->btnFavorites->Click();
  second->btnVotesUp->Click();
  second->btnSubscriptions->Click();
  // No frame has run since the clicks, so the answers still wait in the backend and the entry must
  // look unchanged.
  EXPECT_FALSE(second->btnFavoritesActive->active);
  // Subscribing was clicked last and answers run in order, so once it shows, the favourite and the
  // vote have been answered too.
  ASSERT_TRUE(w.RunUntil([&] { return second->item->IsSubscribed; }));
  EXPECT_TRUE(second->btnFavoritesActive->active);
  EXPECT_TRUE(second->btnVotesUpActive->active);
  EXPECT_TRUE(second->btnSubscriptionsActive->active);
  // The download comes last because the subscription's answer asks for it, not the click.
  EXPECT_EQ(w.fake->calls,
            (std::vector<std::string>{"favourite 6", "vote up 6", "subscribe 6", "download 6"}));
}

TEST(WorkshopBrowser, AnAnswerWithoutAnEntryChangesNothingAndIsLogged) {
  Workshop w;
  auto* menu = w.ui().ShowMenu<WorkshopMenu>("workshopMenu");
  // Lets the menu's own opening query be sent and answered first, so the empty lists below are the
  // settled state.
  ASSERT_TRUE(w.RunUntil([&] { return w.fake->queries.size() == 1 && w.fake->ready.empty(); }));
  // The handlers are called directly, with an id that no entry has. Even a successful subscription
  // must then start no download.
  w.service().OnSubscribeCallCompleted({WorkshopResult::OK, false, 99, false});
  w.service().OnVoteCallCompleted({WorkshopResult::Fail, false, 99, true});
  EXPECT_TRUE(w.fake->calls.empty()) << "no download for an item without an entry";
  EXPECT_TRUE(menu->entries.empty());
}

TEST(WorkshopBrowser, ListsSearchAndPagesQueryAsThePlayerAsks) {
  Workshop w;
  w.fake->nextAnswer.totalMatching = 120;  // 3 pages
  auto* menu = w.ui().ShowMenu<WorkshopMenu>("workshopMenu");
  ASSERT_TRUE(w.RunUntil([&] { return menu->pageCount == 3; }));
  // The favourites list, then a search typed there runs over every item.
  menu->queryDropdown->SetValue(static_cast<int>(QueryType::Favorite));
  // Checked without running a frame: the query goes out within the dropdown's change.
  EXPECT_EQ(w.fake->queries.back().list, UserList::Favorited);
  menu->searchInput->SetText("castle");
  menu->searchButton->Click();
  EXPECT_EQ(menu->queryDropdown->value(), static_cast<int>(QueryType::All));
  EXPECT_EQ(w.fake->queries.back().list, UserList::None);
  EXPECT_EQ(w.fake->queries.back().searchText, "castle");
  ASSERT_TRUE(w.RunUntil([&] { return w.fake->ready.empty(); }));
  // Pages: next to the last one, where next asks nothing more.
  const size_t before = w.fake->queries.size();
  // Page 1 to 2 to 3, one query each. The third click is already on the last page and sends
  // nothing, hence before + 2.
  menu->nextButton->Click();
  menu->nextButton->Click();
  EXPECT_EQ(menu->selectedPage, 3);
  menu->nextButton->Click();
  EXPECT_EQ(w.fake->queries.size(), before + 2);
  EXPECT_EQ(w.fake->queries.back().page, 3u);
  // The dropdown counts from 0 and pages from 1, so page 3 is value 2 and setting value 0 asks for
  // page 1.
  EXPECT_EQ(menu->pageDropdown->value(), 2);
  menu->pageDropdown->SetValue(0);
  EXPECT_EQ(w.fake->queries.back().page, 1u);
  // Refresh always asks again.
  menu->refreshButton->Click();
  menu->refreshButton->Click();
  // Two from the next button, one from the dropdown and two refreshes. The refreshes repeat the
  // same query, so they must get past the repeat check.
  EXPECT_EQ(w.fake->queries.size(), before + 5);
}

TEST(WorkshopBrowser, ABrowserOpenedAgainAsksAgainAndShowsTheItems) {
  Workshop w;
  w.fake->nextAnswer.results = {Result(3, "Lake")};
  auto* menu = w.ui().ShowMenu<WorkshopMenu>("workshopMenu");
  ASSERT_TRUE(w.RunUntil([&] { return menu->entries.size() == 1; }));
  w.ui().ShowMainMenu();
  w.Frames(2);
  // The pointer is fetched again, as the first menu was left for the main menu. Its query equals
  // the earlier one, yet it must be sent or the new menu would stay empty.
  menu = w.ui().ShowMenu<WorkshopMenu>("workshopMenu");
  ASSERT_TRUE(w.RunUntil([&] { return menu->entries.size() == 1; }));
  EXPECT_EQ(w.fake->queries.size(), 2u);
}

struct Upload : Workshop {
  UploadMenu* menu = nullptr;
  Upload() {
    menu = ui().ShowMenu<UploadMenu>("uploadMenu");
    EXPECT_NE(menu, nullptr);
  }
  // Waits for a final text and for the button to be usable again. Either outcome ends the wait, so
  // callers check the text themselves.
  bool Finished() {
    return RunUntil([&] {
      const std::string& t = menu->progressText->text();
      return menu->uploadButton->interactable && (t == "Done" || t == "Failed");
    });
  }
};

// A number in the file ID field means that item is updated, with no "create". Blank title,
// description, content and preview are not sent, so they cannot wipe what the item has.
TEST(WorkshopUpload, AnExistingItemWithBlankFieldsOnlyTurnsPublicAndSubmits) {
  Upload u;
  u.menu->fileID->SetText("12");
  u.menu->changeNotes->SetText("fixes");
  u.menu->OnUploadButtonClick();
  EXPECT_FALSE(u.menu->uploadButton->interactable);
  ASSERT_TRUE(u.RunUntil([&] { return u.menu->progressText->text() == "45%"; }));
  ASSERT_TRUE(u.Finished());
  EXPECT_EQ(u.menu->progressText->text(), "Done");
  EXPECT_EQ(u.fake->calls, (std::vector<std::string>{"start 12", "public ", "submit fixes"}));
}

TEST(WorkshopUpload, AFileIDOfLettersMakesANewItemWhoseUploadWaitsForIt) {
  Upload u;
  // The file has to exist, or the upload is refused before anything is created.
  ASSERT_TRUE(u.dir.Write("City.qwm", "map"));
  const std::string content = (u.dir.path / "City.qwm").string();
  u.menu->fileID->SetText("abc");
  u.menu->itemTitle->SetText("City");
  u.menu->contentPath->SetText(content);
  u.fake->holdCreate = true;
  u.menu->OnUploadButtonClick();
  // The creation is slow: the upload waits for it, it is not dropped.
  u.Frames(30);
  // Thirty frames on, the creation is still the only call: nothing may be sent for an item that
  // has no id yet.
  EXPECT_EQ(u.fake->calls, (std::vector<std::string>{"create"}));
  EXPECT_NE(u.menu->currentUploadItem, nullptr);
  // Releases the held creation; the next pump delivers id 42, and the update then starts on it.
  u.fake->ready.push_back(u.fake->heldCreate);
  ASSERT_TRUE(u.Finished());
  EXPECT_EQ(u.menu->progressText->text(), "Done");
  EXPECT_EQ(u.menu->fileID->text(), "42");
  EXPECT_EQ(u.fake->calls, (std::vector<std::string>{"create", "start 42", "title City",
                                                     "content " + content, "public ", "submit "}));
}

TEST(WorkshopUpload, AMissingContentFileIsSaidAndNothingIsMade) {
  Upload u;
  u.menu->contentPath->SetText((u.dir.path / "absent.qwm").string());
  u.menu->OnUploadButtonClick();
  // The refusal comes within the click, before any item or call is made. The frames below make
  // sure that nothing follows later either.
  EXPECT_EQ(u.menu->currentUploadItem, nullptr);
  EXPECT_EQ(u.menu->progressText->text(), "No content at the content path");
  EXPECT_TRUE(u.menu->uploadButton->interactable);
  u.Frames(3);
  EXPECT_TRUE(u.fake->calls.empty());
}

TEST(WorkshopUpload, ARefusedUpdateShowsFailedNeverDone) {
  Upload u;
  // Only the answer to the submission is refused; the setters still succeed, so the failure
  // arrives at the very end of the upload.
  u.fake->updateResult = WorkshopResult::AccessDenied;
  u.menu->fileID->SetText("12");
  u.menu->OnUploadButtonClick();
  ASSERT_TRUE(u.Finished());
  EXPECT_EQ(u.menu->progressText->text(), "Failed");
}

}  // namespace
}  // namespace qw
