// The client's workshop service: the plain service (the installed items'
// files, the pump) plus what the browser and the upload menu ask of it:
// queries by list, search text and page with the repeat check, subscribe,
// favourite and vote requests whose answers change the open browser's
// entries, and the download state of each entry. The browser it answers
// is held weakly, so an answer after it closed changes nothing. One per
// process, kept across scene loads. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "world/WorkshopService.h"

namespace qw {

class WorkshopMenu;

// The browser's list choice, in the order of its dropdown.
enum class QueryType { All = 0, Favorite = 1, Voted = 2, Subscribed = 3, Published = 4 };

// One browser entry's item.
struct WorkshopItem {
  PublishedFileId FileID = kInvalidFileId;
  std::string ItemTitle, Description;
  uint32_t VotesUp = 0;
  std::string PreviewImageURL;
  uint64_t Favorites = 0, Subscriptions = 0;
  bool IsSubscribed = false, IsFavorited = false, IsVotedUp = false;

  WorkshopItem() = default;
  WorkshopItem(const QueryResult& result, bool favorited, bool voted);
  // The download state for display, or none.
  std::optional<std::string> GetDownloadString() const;
  // The same from the item's state bits and the download's bytes, when
  // known.
  static std::optional<std::string> DownloadString(uint32_t state, bool progressKnown,
                                                   uint64_t downloaded, uint64_t total);
};

// One upload in progress.
struct WorkshopUploadItem {
  PublishedFileId FileID = kInvalidFileId;
  std::string ItemTitle, Description, ContentPath, PreviewPath;
  qw::UpdateHandle UpdateHandle = kInvalidUpdateHandle;

  WorkshopUploadItem(PublishedFileId id, std::string title, std::string description,
                     std::string content, std::string preview)
      : FileID(id),
        ItemTitle(std::move(title)),
        Description(std::move(description)),
        ContentPath(std::move(content)),
        PreviewPath(std::move(preview)) {}
  // The upload's percent; false (progress 0) when nothing is reported.
  bool UploadProgress(int& progress) const;
  // Each of the five stages covers 20 points, filled by the byte ratio.
  static int Percent(int status, uint64_t processed, uint64_t total);
};

class WorkshopMain : public WorkshopService {
 public:
  static constexpr uint32_t kPageSize = 50;
  static constexpr uint32_t kCacheSeconds = 10;

  // The live client service, or null.
  static WorkshopMain* Main();
  // The factory the client installs: the service over the local catalogue
  // in the per-user folder, kept across scene loads.
  static WorkshopService* Make(engine::Scene& scene);

  engine::Handle<WorkshopMenu> menu;
  std::string lastSearch;
  QueryType lastQuery = QueryType::All;
  uint32_t lastPage = 0;
  std::vector<std::shared_ptr<WorkshopItem>> currentItemList;
  // Queries sent to the backend.
  int queriesSent = 0;

  void SetWorkshopMenu(WorkshopMenu* m);
  // Forgets the last query, so the next one is sent whatever it is (a
  // browser that opens must fill itself).
  void ForgetLastQuery();
  // Sends one query; false when nothing was sent.
  bool QueryItems(const std::string& search, QueryType query, uint32_t page, bool checkDelta);
  void QueryUGCComplete(const QueryAnswer& answer);
  static int GetPageCount(uint32_t totalResults);

  void Subscribe(const WorkshopItem& item);
  void Unsubscribe(const WorkshopItem& item);
  void AddFavorite(const WorkshopItem& item);
  void RemoveFavorite(const WorkshopItem& item);
  void Vote(const WorkshopItem& item, bool up);
  void OnSubscribeCallCompleted(const ItemAnswer& a);
  void OnUnsubscribeCallCompleted(const ItemAnswer& a);
  void OnFavoriteChangeCallCompleted(const ItemAnswer& a);
  void OnVoteCallCompleted(const ItemAnswer& a);

  // True for OK without an IO failure; otherwise logs the result's name.
  static bool CheckAndLogResult(WorkshopResult result, bool ioFailure);
};

}  // namespace qw
