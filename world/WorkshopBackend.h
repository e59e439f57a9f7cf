// The program's own interface to a store of shared items (maps, asset packs,
// plugins): the calls the workshop service and its menus make, shaped by
// what they need (queries by list and search text in pages, subscribe,
// favourite, vote, download state, create and update with stages). Answers
// go to the callback given with each request and arrive only from
// RunCallbacks, which the service runs once a frame. The one implementation
// is the local catalogue (LocalWorkshop). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qw {

using PublishedFileId = uint64_t;
inline constexpr PublishedFileId kInvalidFileId = 0;
using UpdateHandle = uint64_t;
inline constexpr UpdateHandle kInvalidUpdateHandle = ~uint64_t{0};

// Result codes of an answer; OK is 1.
enum class WorkshopResult : int32_t {
  OK = 1,
  Fail = 2,
  InvalidParam = 8,
  FileNotFound = 9,
  AccessDenied = 15,
  LimitExceeded = 25,
  IOFailure = 26,
};
const char* WorkshopResultName(WorkshopResult r);

// Bits of an item's state.
namespace itemstate {
inline constexpr uint32_t Subscribed = 1;
inline constexpr uint32_t Installed = 4;
inline constexpr uint32_t NeedsUpdate = 8;
inline constexpr uint32_t Downloading = 16;
inline constexpr uint32_t DownloadPending = 32;
}  // namespace itemstate

// The user lists a query may run over; None: every item, by trend.
enum class UserList { None = -1, Published = 0, VotedUp = 2, Favorited = 5, Subscribed = 6 };

struct WorkshopQuery {
  UserList list = UserList::None;
  // Empty: no search text.
  std::string searchText;
  uint32_t page = 1;  // 1-based, 50 results a page
  // An answer to the same query at most this old may be given again.
  uint32_t allowCachedSeconds = 0;
};

struct ItemDetails {
  PublishedFileId fileId = kInvalidFileId;
  std::string title, description;
  uint32_t votesUp = 0;
};

struct QueryResult {
  ItemDetails details;
  std::string previewUrl;  // a path of a local picture here
  uint64_t favorites = 0, subscriptions = 0;
  uint32_t state = 0;
};

struct QueryAnswer {
  WorkshopResult result = WorkshopResult::OK;
  bool ioFailure = false;
  std::vector<QueryResult> results;
  uint32_t totalMatching = 0;
};

struct ItemAnswer {
  WorkshopResult result = WorkshopResult::OK;
  bool ioFailure = false;
  PublishedFileId fileId = kInvalidFileId;
  bool flag = false;  // favourites: it was an add; votes: the vote was up
};

struct CreateAnswer {
  WorkshopResult result = WorkshopResult::OK;
  bool ioFailure = false;
  PublishedFileId fileId = kInvalidFileId;
  bool needsLegalAgreement = false;
};

struct UpdateAnswer {
  WorkshopResult result = WorkshopResult::OK;
  bool ioFailure = false;
  bool needsLegalAgreement = false;
};

// Stages of an update: 0 none (no such update, or it is over).
enum class UpdateStatus {
  Invalid = 0,
  PreparingConfig = 1,
  PreparingContent = 2,
  UploadingContent = 3,
  UploadingPreview = 4,
  Committing = 5
};

class WorkshopBackend {
 public:
  virtual ~WorkshopBackend() = default;

  virtual void SendQuery(const WorkshopQuery& query, std::function<void(QueryAnswer)> done) = 0;
  virtual void Subscribe(PublishedFileId id, std::function<void(ItemAnswer)> done) = 0;
  virtual void Unsubscribe(PublishedFileId id, std::function<void(ItemAnswer)> done) = 0;
  virtual void SetFavorite(PublishedFileId id, bool add, std::function<void(ItemAnswer)> done) = 0;
  virtual void SetVote(PublishedFileId id, bool up, std::function<void(ItemAnswer)> done) = 0;

  virtual uint32_t ItemState(PublishedFileId id) const = 0;
  // Bytes of the running or last download; false when none is known.
  virtual bool DownloadInfo(PublishedFileId id, uint64_t& downloaded, uint64_t& total) const = 0;
  virtual bool Download(PublishedFileId id, bool highPriority) = 0;
  // The subscribed items, oldest subscription first.
  virtual std::vector<PublishedFileId> SubscribedItems() const = 0;
  // The folder an installed item's files lie in; none when not installed.
  virtual std::optional<std::string> InstallFolder(PublishedFileId id) const = 0;

  virtual void CreateItem(std::function<void(CreateAnswer)> done) = 0;
  virtual UpdateHandle StartUpdate(PublishedFileId id) = 0;
  // Each false when refused (an unknown handle, a value that cannot be).
  virtual bool SetTitle(UpdateHandle h, const std::string& title) = 0;
  virtual bool SetDescription(UpdateHandle h, const std::string& description) = 0;
  virtual bool SetContent(UpdateHandle h, const std::string& path) = 0;
  virtual bool SetPreview(UpdateHandle h, const std::string& path) = 0;
  virtual bool SetPublic(UpdateHandle h) = 0;
  virtual void SubmitUpdate(UpdateHandle h, const std::string& changeNotes,
                            std::function<void(UpdateAnswer)> done) = 0;
  virtual UpdateStatus UpdateProgress(UpdateHandle h, uint64_t& processed,
                                      uint64_t& total) const = 0;

  // Delivers what is ready: answers, and a step of each download and upload.
  virtual void RunCallbacks() = 0;
};

}  // namespace qw
