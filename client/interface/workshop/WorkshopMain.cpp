/*
 * Turns requests from the workshop browser into backend calls and feeds the answers back into the
 * entries on screen. A query is remembered, sent and answered by a fresh item list handed to the
 * menu; the other requests send just an item id and change the entry when the answer comes. The
 * answer handlers look the entry up again by id, because the list may have been rebuilt meanwhile.
 * Items are shared between currentItemList and the menu's entries, so a changed flag shows in
 * both. The percentages for downloads and uploads are worked out here too, in whole numbers
 * rounded up.
 */
#include "client/interface/workshop/WorkshopMain.h"

#include "client/interface/workshop/WorkshopMenu.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scenes.h"
#include "engine/log/Log.h"
#include "foundation/Util.h"
#include "world/LocalWorkshop.h"

namespace qw {

using engine::Log;

// Items.

WorkshopItem::WorkshopItem(const QueryResult& r, bool favorited, bool voted)
    : FileID(r.details.fileId),
      ItemTitle(r.details.title),
      Description(r.details.description),
      VotesUp(r.details.votesUp),
      PreviewImageURL(r.previewUrl),
      Favorites(r.favorites),
      Subscriptions(r.subscriptions),
      IsSubscribed((r.state & itemstate::Subscribed) != 0),
      IsFavorited(favorited),
      IsVotedUp(voted) {}

// The order of the tests is the priority: a known byte count beats the "Downloading" and "Pending"
// texts. An item that needs an update but has no known progress falls through to those two, and
// with neither bit set it shows nothing.
std::optional<std::string> WorkshopItem::DownloadString(uint32_t state, bool progressKnown,
                                                        uint64_t downloaded, uint64_t total) {
  if ((state & itemstate::NeedsUpdate) && progressKnown) {
    // Whole numbers, so 372 of 1000 is 38 and never 37.2 rounded in a float.
    const uint64_t percent = total == 0 ? 0 : (downloaded * 100 + total - 1) / total;
    return std::to_string(percent) + "%";
  }
  if (state & itemstate::Downloading) return "Downloading";
  if (state & itemstate::DownloadPending) return "Pending";
  return std::nullopt;
}

// Entries call this on each Update, so it keeps no state and answers none while there is no
// service or backend.
std::optional<std::string> WorkshopItem::GetDownloadString() const {
  WorkshopService* s = WorkshopService::Current();
  if (!s || !s->backend()) return std::nullopt;
  uint64_t done = 0, total = 0;
  const bool known = s->backend()->DownloadInfo(FileID, done, total);
  return DownloadString(s->backend()->ItemState(FileID), known, done, total);
}

int WorkshopUploadItem::Percent(int status, uint64_t processed, uint64_t total) {
  // ceil(((s - 1) / 5 + processed / total / 5) x 100) in whole numbers, so
  // 45 never becomes 46 by a rounding error.
  if (status < 1) return 0;
  // Without a byte total the stage alone counts: status 3 gives 40, the points of the two stages
  // before it.
  if (total == 0) return (status - 1) * 20;
  using Wide = unsigned __int128;
  // Both parts are brought over the denominator total x 5. Status 3 with 1 of 4 bytes gives (2 x 4
  // + 1) x 100 = 900 over 20, which is 45 exactly. The 128-bit type keeps the products from
  // wrapping at large byte counts.
  const Wide num = (Wide(static_cast<unsigned>(status - 1)) * total + processed) * 100;
  const Wide den = Wide(total) * 5;
  return static_cast<int>((num + den - 1) / den);
}

// False is different from 0 percent: the upload menu treats an unreported update with no awaited
// answer as finished.
bool WorkshopUploadItem::UploadProgress(int& progress) const {
  progress = 0;
  WorkshopService* s = WorkshopService::Current();
  if (!s || !s->backend()) return false;
  uint64_t processed = 0, total = 0;
  const UpdateStatus status = s->backend()->UpdateProgress(UpdateHandle, processed, total);
  if (status == UpdateStatus::Invalid) return false;
  progress = Percent(static_cast<int>(status), processed, total);
  return true;
}

// The service.

WorkshopMain* WorkshopMain::Main() { return dynamic_cast<WorkshopMain*>(Current()); }

// The object is marked to survive scene loads and the service is returned even if its catalogue
// cannot be opened. The request methods check for a backend first, so such a service simply sends
// nothing.
WorkshopService* WorkshopMain::Make(engine::Scene& scene) {
  engine::GameObject* object = scene.CreateObject("WorkshopMain");
  engine::Scenes::KeepAcrossLoads(object);
  auto* service = object->AddComponent<WorkshopMain>();
  try {
    service->Start(std::make_unique<LocalWorkshop>(LocalWorkshop::DefaultFolder()));
  } catch (const std::exception& e) {
    Log::Error("[WORKSHOP] Cannot open the local catalogue: {0}", e.what());
    return service;
  }
  // A subscription whose download did not finish (the program ended) or
  // whose item changed since is fetched again.
  WorkshopBackend& b = *service->backend();
  // Runs after the failure return above, because it needs a started backend.
  for (PublishedFileId id : b.SubscribedItems())
    if (b.ItemState(id) & itemstate::NeedsUpdate) b.Download(id, false);
  return service;
}

void WorkshopMain::SetWorkshopMenu(WorkshopMenu* m) { menu = m; }

void WorkshopMain::ForgetLastQuery() {
  // Page 0 makes the next query differ: an empty text and the All list could match a real first
  // query, but SelectPage picks pages from 1 up.
  lastSearch.clear();
  lastQuery = QueryType::All;
  lastPage = 0;
}

bool WorkshopMain::QueryItems(const std::string& search, QueryType query, uint32_t page,
                              bool checkDelta) {
  if (!backend_) return false;
  if (checkDelta && search == lastSearch && query == lastQuery && page == lastPage) return false;
  // Recorded on sending, not on success. After a failed answer the same query with checkDelta is
  // still refused as a repeat, while Refresh sends it again.
  lastSearch = search;
  lastQuery = query;
  lastPage = page;
  WorkshopQuery q;
  switch (query) {
    case QueryType::Favorite:
      q.list = UserList::Favorited;
      break;
    case QueryType::Voted:
      q.list = UserList::VotedUp;
      break;
    case QueryType::Subscribed:
      q.list = UserList::Subscribed;
      break;
    case QueryType::Published:
      q.list = UserList::Published;
      break;
    // All lands here, as does a value outside the enum, and asks for no particular user list.
    default:
      q.list = UserList::None;
      break;
  }
  // The repeat check above compares the untrimmed text, so adding a trailing space sends a new
  // query with the same search text.
  if (!Util::IsNullOrWhiteSpace(search)) q.searchText = std::string(Util::Trim(search));
  q.page = page;
  q.allowCachedSeconds = kCacheSeconds;
  ++queriesSent;
  engine::Handle<WorkshopMain> self(this);
  backend_->SendQuery(q, [self](QueryAnswer a) {
    if (WorkshopMain* s = self.Get()) s->QueryUGCComplete(a);
  });
  return true;
}

// Rounds up: 101 results give (101 + 49) / 50 = 3 pages. Zero results still make one page, since
// the menu's page range starts at 1. The sum is 64-bit so that a total near the 32-bit limit does
// not wrap.
int WorkshopMain::GetPageCount(uint32_t total) {
  if (total == 0) return 1;
  return static_cast<int>((uint64_t{total} + kPageSize - 1) / kPageSize);
}

// A failed answer is passed on as an empty list with one page, so the browser is emptied instead
// of keeping old entries. With no menu open the stored list is left as it was.
void WorkshopMain::QueryUGCComplete(const QueryAnswer& answer) {
  WorkshopMenu* m = menu.Get();
  if (!m) return;
  currentItemList.clear();
  int pages = 1;
  if (CheckAndLogResult(answer.result, answer.ioFailure)) {
    for (const QueryResult& r : answer.results) {
      // The id is the key of the menu's entries and of later requests, so a result without one
      // cannot be shown.
      if (r.details.fileId == kInvalidFileId) continue;
      // The flags follow from the list asked for: results of the Favorite list start as favourited
      // and those of the Voted list as voted up.
      currentItemList.push_back(std::make_shared<WorkshopItem>(r, lastQuery == QueryType::Favorite,
                                                               lastQuery == QueryType::Voted));
    }
    pages = GetPageCount(answer.totalMatching);
  }
  m->SetItems(currentItemList, pages);
}

// A result other than OK is logged by its own name even when the IO failed as well; "IOFailure"
// appears when the result itself was OK.
bool WorkshopMain::CheckAndLogResult(WorkshopResult result, bool ioFailure) {
  if (result == WorkshopResult::OK && !ioFailure) return true;
  Log::Error("[WORKSHOP] Error: {0}",
             ioFailure && result == WorkshopResult::OK ? "IOFailure" : WorkshopResultName(result));
  return false;
}

namespace {
// The browser's entry for an answer's item, or null.
WorkshopItemNode* EntryFor(WorkshopMain& s, PublishedFileId id) {
  WorkshopMenu* m = s.menu.Get();
  if (!m) return nullptr;
  // Uses find, since indexing the map would insert an empty entry for an unknown id.
  auto it = m->itemNodes.find(id);
  return it == m->itemNodes.end() ? nullptr : it->second.Get();
}
}  // namespace

// Changes nothing on the item itself: the entry switches its button when the answer arrives. The
// other requests below work the same way.
void WorkshopMain::Subscribe(const WorkshopItem& item) {
  if (!backend_) return;
  engine::Handle<WorkshopMain> self(this);
  backend_->Subscribe(item.FileID, [self](ItemAnswer a) {
    if (WorkshopMain* s = self.Get()) s->OnSubscribeCallCompleted(a);
  });
}

void WorkshopMain::Unsubscribe(const WorkshopItem& item) {
  if (!backend_) return;
  engine::Handle<WorkshopMain> self(this);
  backend_->Unsubscribe(item.FileID, [self](ItemAnswer a) {
    if (WorkshopMain* s = self.Get()) s->OnUnsubscribeCallCompleted(a);
  });
}

void WorkshopMain::AddFavorite(const WorkshopItem& item) {
  if (!backend_) return;
  engine::Handle<WorkshopMain> self(this);
  backend_->SetFavorite(item.FileID, true, [self](ItemAnswer a) {
    if (WorkshopMain* s = self.Get()) s->OnFavoriteChangeCallCompleted(a);
  });
}

void WorkshopMain::RemoveFavorite(const WorkshopItem& item) {
  if (!backend_) return;
  engine::Handle<WorkshopMain> self(this);
  backend_->SetFavorite(item.FileID, false, [self](ItemAnswer a) {
    if (WorkshopMain* s = self.Get()) s->OnFavoriteChangeCallCompleted(a);
  });
}

void WorkshopMain::Vote(const WorkshopItem& item, bool up) {
  if (!backend_) return;
  engine::Handle<WorkshopMain> self(this);
  backend_->SetVote(item.FileID, up, [self](ItemAnswer a) {
    if (WorkshopMain* s = self.Get()) s->OnVoteCallCompleted(a);
  });
}

void WorkshopMain::OnSubscribeCallCompleted(const ItemAnswer& a) {
  if (!CheckAndLogResult(a.result, a.ioFailure)) return;
  WorkshopItemNode* node = EntryFor(*this, a.fileId);
  if (!node || !node->item) {
    Log::Error("[WORKSHOP] Could not find item");
    return;
  }
  // Subscribing does not itself fetch the files here, so the download is asked for once the
  // subscription is confirmed.
  backend_->Download(a.fileId, true);
  node->item->IsSubscribed = true;
  node->Refresh();
}

void WorkshopMain::OnUnsubscribeCallCompleted(const ItemAnswer& a) {
  if (!CheckAndLogResult(a.result, a.ioFailure)) return;
  WorkshopItemNode* node = EntryFor(*this, a.fileId);
  if (!node || !node->item) {
    Log::Error("[WORKSHOP] Could not find subscribed item");
    return;
  }
  // The flag changes but the subscriber count does not; the number shown stays the one from the
  // query until the list is fetched again.
  node->item->IsSubscribed = false;
  node->Refresh();
}

void WorkshopMain::OnFavoriteChangeCallCompleted(const ItemAnswer& a) {
  if (!CheckAndLogResult(a.result, a.ioFailure)) return;
  WorkshopItemNode* node = EntryFor(*this, a.fileId);
  if (!node || !node->item) {
    Log::Error("[WORKSHOP] Could not find changed item");
    return;
  }
  // Taken from the answer, because this handler serves both AddFavorite and RemoveFavorite.
  node->item->IsFavorited = a.flag;
  node->Refresh();
}

void WorkshopMain::OnVoteCallCompleted(const ItemAnswer& a) {
  if (!CheckAndLogResult(a.result, a.ioFailure)) return;
  WorkshopItemNode* node = EntryFor(*this, a.fileId);
  if (!node || !node->item) {
    Log::Error("[WORKSHOP] Could not find voted item");
    return;
  }
  // One handler serves both vote directions, so the answer's flag decides which button shows.
  // VotesUp keeps its queried value.
  node->item->IsVotedUp = a.flag;
  node->Refresh();
}

}  // namespace qw
