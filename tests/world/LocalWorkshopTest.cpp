// The local workshop catalogue on real files in a temporary folder: an item
// published, found by search, subscribed and downloaded with its real
// progress, its files then listed for the map list; pages of 50, the answer
// cache, the user's lists kept in the catalogue's file, and folder names
// that are not item numbers.
#include <gtest/gtest.h>

#include "engine/io/Files.h"
#include "tests/support/TempDir.h"
#include "world/LocalWorkshop.h"
#include "world/WorkshopService.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

// Pumps until done holds, at most limit times.
template <class F>
bool Pump(LocalWorkshop& w, F done, int limit = 10000) {
  // The predicate is asked before each round, so nothing is pumped if it already holds, and once
  // more for the result. A predicate with side effects therefore has to bear being called again
  // after it has returned true.
  for (int i = 0; i < limit && !done(); ++i) w.RunCallbacks();
  return done();
}

QueryAnswer Query(LocalWorkshop& w, WorkshopQuery q) {
  std::optional<QueryAnswer> got;
  // The callback writes to a local of this function, which works because the answer arrives in
  // RunCallbacks while Pump is still running below.
  w.SendQuery(q, [&](QueryAnswer a) { got = std::move(a); });
  EXPECT_TRUE(Pump(w, [&] { return got.has_value(); }));
  return got.value_or(QueryAnswer{});
}

// Publishes content under a title; the new item's ID.
PublishedFileId Publish(LocalWorkshop& w, const std::string& title, const fs::path& content,
                        const std::string& preview = {}) {
  std::optional<CreateAnswer> created;
  // The ID is known only once the answer has come, so the update cannot be started before the
  // pump.
  w.CreateItem([&](CreateAnswer a) { created = a; });
  EXPECT_TRUE(Pump(w, [&] { return created.has_value(); }));
  const PublishedFileId id = created->fileId;
  // The setters gather their values under this handle, and SubmitUpdate sends them together.
  const UpdateHandle h = w.StartUpdate(id);
  EXPECT_TRUE(w.SetTitle(h, title));
  EXPECT_TRUE(w.SetDescription(h, "About " + title));
  EXPECT_TRUE(w.SetContent(h, content.string()));
  if (!preview.empty()) {
    EXPECT_TRUE(w.SetPreview(h, preview));
  }
  EXPECT_TRUE(w.SetPublic(h));
  std::optional<UpdateAnswer> updated;
  w.SubmitUpdate(h, "first", [&](UpdateAnswer a) { updated = a; });
  EXPECT_TRUE(Pump(w, [&] { return updated.has_value(); }));
  EXPECT_EQ(updated->result, WorkshopResult::OK);
  return id;
}

TEST(LocalWorkshop, APublishedMapIsFoundSubscribedDownloadedAndListed) {
  test::TempDir dir;
  // Three and a half steps of content, so the download is seen midway.
  const std::string map(LocalWorkshop::kStepBytes * 7 / 2, 'm');
  ASSERT_TRUE(dir.Write("mine/Harbour.qwm", map));
  ASSERT_TRUE(dir.Write("mine/readme.txt", "hi"));
  ASSERT_TRUE(dir.Write("preview.png", "not looked at here"));
  LocalWorkshop w(dir.path / "Workshop");
  const PublishedFileId id =
      Publish(w, "Harbour town", dir.path / "mine", (dir.path / "preview.png").string());
  EXPECT_EQ(id, 1u);

  WorkshopQuery search;
  // The title is written "Harbour town", so a hit shows that case does not matter in a search.
  search.searchText = "HARBOUR";
  QueryAnswer found = Query(w, search);
  ASSERT_EQ(found.results.size(), 1u);
  EXPECT_EQ(found.totalMatching, 1u);
  EXPECT_EQ(found.results[0].details.title, "Harbour town");
  EXPECT_EQ(found.results[0].details.description, "About Harbour town");
  EXPECT_EQ(found.results[0].previewUrl, (dir.path / "Workshop/Items/1/preview.png").string());
  // Being published and found is not being subscribed: no state flag is set yet.
  EXPECT_EQ(found.results[0].state, 0u);
  search.searchText = "castle";
  EXPECT_TRUE(Query(w, search).results.empty());

  std::optional<ItemAnswer> sub;
  w.Subscribe(id, [&](ItemAnswer a) { sub = a; });
  ASSERT_TRUE(Pump(w, [&] { return sub.has_value(); }));
  EXPECT_EQ(sub->result, WorkshopResult::OK);
  // Subscribing alone fetches no files, so the item needs an update until Download has run.
  EXPECT_EQ(w.ItemState(id), itemstate::Subscribed | itemstate::NeedsUpdate);
  ASSERT_TRUE(w.Download(id, true));
  std::vector<uint64_t> seen;
  ASSERT_TRUE(Pump(w, [&] {
    uint64_t done = 0, total = 0;
    // True while the download is under way. Returning false keeps the pump going until the item is
    // no longer downloading.
    if (w.DownloadInfo(id, done, total)) {
      if (total) {  // known once it starts
        // The extra 2 bytes are readme.txt with its "hi": each file of the content folder counts
        // towards the total, not just the map.
        EXPECT_EQ(total, map.size() + 2);
      }
      EXPECT_TRUE(w.ItemState(id) & itemstate::Downloading);
      // Stores changes alone, so it does not matter how many rounds show the same value.
      if (seen.empty() || seen.back() != done) seen.push_back(done);
      return false;
    }
    // Without this check the pump could stop before the download had been seen at all.
    return !seen.empty();
  }));
  // Step by step: nothing, then whole steps of bytes.
  EXPECT_EQ(seen,
            (std::vector<uint64_t>{0, LocalWorkshop::kStepBytes, 2 * LocalWorkshop::kStepBytes,
                                   3 * LocalWorkshop::kStepBytes}));
  EXPECT_EQ(w.ItemState(id), itemstate::Subscribed | itemstate::Installed);
  const fs::path installed = dir.path / "Workshop/Installed/1";
  EXPECT_EQ(engine::ReadFile(installed / "Harbour.qwm"), map);

  WorkshopService service;
  // A second catalogue opened on the same folder lists the file, so the subscription and the
  // installed files are found from disk and not from the memory of w.
  service.Start(std::make_unique<LocalWorkshop>(dir.path / "Workshop"));
  EXPECT_EQ(service.ItemFileArray(".qwm"),
            (std::vector<std::string>{(installed / "Harbour.qwm").string()}));
  // The extension is compared with its case, and readme.txt is not in the list above because its
  // extension differs.
  EXPECT_TRUE(service.ItemFileArray(".QWM").empty());
  EXPECT_TRUE(service.ItemFileArray(".so").empty());

  // A new revision needs an update until it is downloaded again.
  const UpdateHandle h = w.StartUpdate(id);
  // A new title without new content is enough for a new revision. The old files stay in place
  // meanwhile, so Installed is still set beside NeedsUpdate.
  ASSERT_TRUE(w.SetTitle(h, "Harbour town 2"));
  std::optional<UpdateAnswer> updated;
  w.SubmitUpdate(h, "", [&](UpdateAnswer a) { updated = a; });
  ASSERT_TRUE(Pump(w, [&] { return updated.has_value(); }));
  EXPECT_EQ(w.ItemState(id), itemstate::Subscribed | itemstate::Installed | itemstate::NeedsUpdate);
}

TEST(LocalWorkshop, UpdatesGoThroughTheirStagesAndRefuseWhatCannotBe) {
  test::TempDir dir;
  ASSERT_TRUE(dir.Write("City.qwm", std::string(LocalWorkshop::kStepBytes * 2, 'c')));
  LocalWorkshop w(dir.path / "Workshop");
  std::optional<CreateAnswer> created;
  w.CreateItem([&](CreateAnswer a) { created = a; });
  ASSERT_TRUE(Pump(w, [&] { return created.has_value(); }));
  const UpdateHandle h = w.StartUpdate(created->fileId);
  // The setters refuse bad values at once, before anything is submitted, and the handle remains
  // usable for the good content set below. One character over kTitleLimit is already too long.
  EXPECT_FALSE(w.SetContent(h, (dir.path / "absent").string()));
  EXPECT_FALSE(w.SetPreview(h, dir.path.string()));  // a folder is no picture
  EXPECT_FALSE(w.SetTitle(h, std::string(LocalWorkshop::kTitleLimit + 1, 't')));
  EXPECT_FALSE(w.SetTitle(h + 100, "no such update"));
  // Content may be a single file as well as a folder.
  ASSERT_TRUE(w.SetContent(h, (dir.path / "City.qwm").string()));
  uint64_t processed = 0, total = 0;
  EXPECT_EQ(w.UpdateProgress(h, processed, total), UpdateStatus::Invalid) << "not submitted";
  std::optional<UpdateAnswer> updated;
  w.SubmitUpdate(h, "", [&](UpdateAnswer a) { updated = a; });
  std::vector<std::pair<UpdateStatus, uint64_t>> stages;
  ASSERT_TRUE(Pump(w, [&] {
    const UpdateStatus s = w.UpdateProgress(h, processed, total);
    // The pair of stage and bytes is compared, so the upload gives a new entry for each step while
    // repeated rounds of one stage give one.
    if (s != UpdateStatus::Invalid && (stages.empty() || stages.back() != std::pair{s, processed}))
      stages.emplace_back(s, processed);
    return updated.has_value();
  }));
  const uint64_t step = LocalWorkshop::kStepBytes;
  // Two steps of content show as 0, step and 2 * step; unlike in the download test, the full count
  // is visible before the next stage. The preview stage is passed through although no preview was
  // accepted.
  EXPECT_EQ(stages, (std::vector<std::pair<UpdateStatus, uint64_t>>{
                        {UpdateStatus::PreparingConfig, 0},
                        {UpdateStatus::PreparingContent, 0},
                        {UpdateStatus::UploadingContent, 0},
                        {UpdateStatus::UploadingContent, step},
                        {UpdateStatus::UploadingContent, 2 * step},
                        {UpdateStatus::UploadingPreview, 0},
                        {UpdateStatus::Committing, 0}}));
  // An update of an item that does not exist fails, and is answered.
  const UpdateHandle none = w.StartUpdate(77);
  // Cleared first, or the answer of the earlier update would end the pump at once.
  updated.reset();
  w.SubmitUpdate(none, "", [&](UpdateAnswer a) { updated = a; });
  ASSERT_TRUE(Pump(w, [&] { return updated.has_value(); }));
  EXPECT_EQ(updated->result, WorkshopResult::FileNotFound);
  EXPECT_EQ(w.UpdateProgress(none, processed, total), UpdateStatus::Invalid);
}

// An item folder written directly, as a catalogue holds it.
void PutItem(const test::TempDir& dir, const std::string& folder, const std::string& title,
             int updated) {
  // The title goes into the JSON as it is, so it must hold no quotes or backslashes. The updated
  // value decides the newest-first order.
  ASSERT_TRUE(dir.Write("Workshop/Items/" + folder + "/item.json",
                        R"({"title": ")" + title + R"(", "revision": 1, "updated": )" +
                            std::to_string(updated) + R"(, "visible": true})"));
}

TEST(LocalWorkshop, PagesHoldFiftyNewestFirstAndAnswersAreCachedForTheirAge) {
  test::TempDir dir;
  // Item i is updated at time i, so page 1 holds 51 down to 2 and page 2 holds item 1 alone.
  for (int i = 1; i <= 51; ++i) PutItem(dir, std::to_string(i), "Map " + std::to_string(i), i);
  LocalWorkshop w(dir.path / "Workshop");
  double now = 1000;
  // The test's own clock replaces the real one, so the age of an answer changes just when now
  // does.
  w.clock = [&] { return now; };
  WorkshopQuery q;
  q.allowCachedSeconds = 10;
  QueryAnswer first = Query(w, q);
  EXPECT_EQ(first.totalMatching, 51u);
  ASSERT_EQ(first.results.size(), 50u);
  EXPECT_EQ(first.results.front().details.fileId, 51u);
  q.page = 2;
  QueryAnswer second = Query(w, q);
  ASSERT_EQ(second.results.size(), 1u);
  EXPECT_EQ(second.results[0].details.fileId, 1u);
  // The page is part of the query, so page 2 is not answered from what page 1 left in the cache.
  EXPECT_EQ(w.queriesRun, 2);
  // Within 10 s the same query is answered again from the cache.
  now += 10;
  EXPECT_EQ(Query(w, q).results.size(), 1u);
  EXPECT_EQ(w.queriesRun, 2);
  // The answer was stored at 1000. At 1010 its age is 10 and it still serves; at 1011 it is 11 and
  // the query runs again. The hit at 1010 did not renew its age.
  now += 1;
  Query(w, q);
  EXPECT_EQ(w.queriesRun, 3);
}

TEST(LocalWorkshop, OnlyFoldersNamedByItemNumbersAreItems) {
  test::TempDir dir;
  // The last name is 2^64, one more than a 64-bit ID can hold. Leading zeros are refused too, so
  // one number cannot be named by two folders.
  for (const char* name : {"007", "abc", "0", "12x", "18446744073709551616"})
    PutItem(dir, name, name, 1);
  PutItem(dir, "5", "five", 1);
  // A valid number with an unreadable item.json is passed over, and the rest of the catalogue
  // still loads.
  ASSERT_TRUE(dir.Write("Workshop/Items/9/item.json", "{ broken"));
  LocalWorkshop w(dir.path / "Workshop");
  QueryAnswer a = Query(w, {});
  ASSERT_EQ(a.results.size(), 1u);
  EXPECT_EQ(a.results[0].details.title, "five");
  for (const char* bad : {"007", "abc", "0", "12x", "", "-1", "../1", "18446744073709551616"})
    EXPECT_FALSE(LocalWorkshop::ParseFolderName(bad)) << bad;
  // The largest 64-bit number is still a valid name; the limit lies exactly between the two
  // values.
  EXPECT_EQ(LocalWorkshop::ParseFolderName("18446744073709551615"), ~uint64_t{0});
}

TEST(LocalWorkshop, TheUsersListsAreKeptInItsFile) {
  test::TempDir dir;
  PutItem(dir, "1", "one", 1);
  PutItem(dir, "2", "two", 2);
  PutItem(dir, "3", "three", 3);
  {
    LocalWorkshop w(dir.path / "Workshop");
    // Shared by the four requests below through the reference in count. The pump runs until all
    // have been answered, so their results are in before the catalogue is closed.
    int answered = 0;
    auto count = [&](ItemAnswer a) {
      EXPECT_EQ(a.result, WorkshopResult::OK);
      ++answered;
    };
    w.Subscribe(3, count);
    w.Subscribe(1, count);
    w.SetFavorite(2, true, count);
    w.SetVote(1, true, count);
    ASSERT_TRUE(Pump(w, [&] { return answered == 4; }));
    std::optional<ItemAnswer> missing;
    // Item 40 has no folder, so the request fails and must leave no entry in the list checked
    // below.
    w.Subscribe(40, [&](ItemAnswer a) { missing = a; });
    ASSERT_TRUE(Pump(w, [&] { return missing.has_value(); }));
    EXPECT_EQ(missing->result, WorkshopResult::FileNotFound);
  }
  // The first catalogue is gone at the end of the block, so what this one knows has been read back
  // from the folder.
  LocalWorkshop w(dir.path / "Workshop");
  // The order is that of subscribing, 3 before 1, and not that of the IDs.
  EXPECT_EQ(w.SubscribedItems(), (std::vector<PublishedFileId>{3, 1}));
  auto ids = [&](UserList list) {
    WorkshopQuery q;
    q.list = list;
    std::vector<PublishedFileId> out;
    for (auto& r : Query(w, q).results) out.push_back(r.details.fileId);
    return out;
  };
  // Subscriptions by up-votes first.
  EXPECT_EQ(ids(UserList::Subscribed), (std::vector<PublishedFileId>{1, 3}));
  EXPECT_EQ(ids(UserList::Favorited), (std::vector<PublishedFileId>{2}));
  EXPECT_EQ(ids(UserList::VotedUp), (std::vector<PublishedFileId>{1}));
  // The items were written straight into the folder and none went through CreateItem, so the user
  // has published nothing.
  EXPECT_TRUE(ids(UserList::Published).empty());
}

}  // namespace
}  // namespace qw
