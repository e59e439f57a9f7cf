// The local catalogue: the workshop's store kept on this machine, under a
// folder of the per-user folder ("Workshop/"). Each item is a folder named
// after its file ID in decimal ("Items/<id>/": "item.json" with its title,
// description and revision, its content files in "content/" and its preview
// "preview.png"); an installed item's files are copied into
// "Installed/<id>/". The user's subscriptions, favourites, votes, published
// items and installed revisions are kept in "workshop.db" (SQLite) beside
// them. Downloads and uploads copy in steps of kStepBytes, one step each
// time RunCallbacks runs, so their progress is the bytes really copied. Only
// names this class makes from numbers become folder names; a folder whose
// name is not such a number is no item. Main thread only.
#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>

#include "engine/db/SqliteDatabase.h"
#include "world/WorkshopBackend.h"

namespace qw {

class LocalWorkshop final : public WorkshopBackend {
 public:
  static constexpr uint64_t kStepBytes = 256 * 1024;
  static constexpr uint32_t kPageSize = 50;
  static constexpr size_t kTitleLimit = 128;
  static constexpr size_t kDescriptionLimit = 8000;

  // The folder of the catalogue in the per-user folder.
  static std::filesystem::path DefaultFolder();

  // Opens (or makes) the catalogue; throws engine::SqliteError or a
  // filesystem error when it cannot.
  explicit LocalWorkshop(std::filesystem::path folder);
  ~LocalWorkshop() override;

  // The clock of the answer cache (seconds); tests set their own.
  std::function<double()> clock;

  void SendQuery(const WorkshopQuery& query, std::function<void(QueryAnswer)> done) override;
  void Subscribe(PublishedFileId id, std::function<void(ItemAnswer)> done) override;
  void Unsubscribe(PublishedFileId id, std::function<void(ItemAnswer)> done) override;
  void SetFavorite(PublishedFileId id, bool add, std::function<void(ItemAnswer)> done) override;
  void SetVote(PublishedFileId id, bool up, std::function<void(ItemAnswer)> done) override;
  uint32_t ItemState(PublishedFileId id) const override;
  bool DownloadInfo(PublishedFileId id, uint64_t& downloaded, uint64_t& total) const override;
  bool Download(PublishedFileId id, bool highPriority) override;
  std::vector<PublishedFileId> SubscribedItems() const override;
  std::optional<std::string> InstallFolder(PublishedFileId id) const override;
  void CreateItem(std::function<void(CreateAnswer)> done) override;
  UpdateHandle StartUpdate(PublishedFileId id) override;
  bool SetTitle(UpdateHandle h, const std::string& title) override;
  bool SetDescription(UpdateHandle h, const std::string& description) override;
  bool SetContent(UpdateHandle h, const std::string& path) override;
  bool SetPreview(UpdateHandle h, const std::string& path) override;
  bool SetPublic(UpdateHandle h) override;
  void SubmitUpdate(UpdateHandle h, const std::string& changeNotes,
                    std::function<void(UpdateAnswer)> done) override;
  UpdateStatus UpdateProgress(UpdateHandle h, uint64_t& processed, uint64_t& total) const override;
  void RunCallbacks() override;

  // Queries answered from the items themselves, not from the cache.
  int queriesRun = 0;
  const std::filesystem::path& folder() const { return folder_; }

  // The file name an ID has in the catalogue; the ID a name stands for,
  // none unless the name is exactly such a number.
  static std::string FolderName(PublishedFileId id);
  static std::optional<PublishedFileId> ParseFolderName(const std::string& name);

 private:
  struct Info {
    std::string title, description, changeNotes;
    int64_t revision = 0;  // 0: created, nothing uploaded yet
    int64_t updated = 0;   // the order of the latest updates
    bool visible = false;
  };
  struct Copy {
    std::filesystem::path from, to;
  };
  // One job of copying files, in steps.
  struct CopyJob {
    std::vector<Copy> files;
    size_t next = 0;
    uint64_t offset = 0;  // bytes of files[next] copied
    uint64_t done = 0, total = 0;
    bool failed = false;
    // Copies up to budget bytes; true when every file is copied.
    bool Step(uint64_t budget);
  };
  struct DownloadJob {
    PublishedFileId id;
    int64_t revision = 0;
    bool started = false;
    CopyJob copy;
  };
  struct Update {
    PublishedFileId id = kInvalidFileId;
    std::optional<std::string> title, description, content, preview;
    bool makePublic = false;
    bool submitted = false;
    std::string changeNotes;
    UpdateStatus status = UpdateStatus::Invalid;
    CopyJob copy;
    std::function<void(UpdateAnswer)> done;
  };

  std::filesystem::path ItemFolder(PublishedFileId id) const;
  std::filesystem::path InstalledFolder(PublishedFileId id) const;
  std::optional<Info> ReadInfo(PublishedFileId id) const;
  bool WriteInfo(PublishedFileId id, const Info& info) const;
  std::vector<PublishedFileId> AllItems() const;
  bool Has(const char* table, PublishedFileId id) const;
  void Set(const char* table, PublishedFileId id, bool on);
  std::optional<int64_t> InstalledRevision(PublishedFileId id) const;
  QueryResult Result(PublishedFileId id, const Info& info) const;
  void Later(std::function<void()> answer);
  void StepDownload();
  void StepUpload(UpdateHandle h, Update& u);
  void FinishUpload(Update& u, WorkshopResult result);

  std::filesystem::path folder_;
  std::unique_ptr<engine::SqliteDatabase> db_;
  std::deque<std::function<void()>> answers_;
  std::deque<DownloadJob> downloads_;
  std::map<UpdateHandle, Update> updates_;
  UpdateHandle nextHandle_ = 1;
  struct Cached {
    double at = 0;
    std::vector<PublishedFileId> ids;
    uint32_t total = 0;
  };
  std::map<std::string, Cached> cache_;
  // The revisions last read, so the per-frame download state of a list of
  // entries reads no files.
  mutable std::map<PublishedFileId, int64_t> revisions_;
};

}  // namespace qw
