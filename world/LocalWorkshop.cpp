#include "world/LocalWorkshop.h"

#include <algorithm>
#include <charconv>
#include <fstream>

#include "engine/io/Files.h"
#include "engine/io/Json.h"
#include "engine/log/Log.h"

namespace qw {

namespace fs = std::filesystem;
using engine::Log;

namespace {

constexpr const char* kInfoFile = "item.json";
constexpr const char* kContentFolder = "content";
constexpr const char* kPreviewFile = "preview.png";

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The regular files directly in a folder, or the one file a path names;
// only names that are one plain component are taken.
std::optional<std::vector<fs::path>> ContentFiles(const fs::path& path) {
  std::error_code ec;
  std::vector<fs::path> files;
  if (fs::is_regular_file(path, ec)) {
    files.push_back(path);
    return files;
  }
  if (!fs::is_directory(path, ec)) return std::nullopt;
  for (auto it = fs::directory_iterator(path, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
      continue;
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  if (ec) return std::nullopt;
  std::sort(files.begin(), files.end());
  return files;
}

uint64_t SizeOf(const fs::path& p) {
  std::error_code ec;
  auto n = fs::file_size(p, ec);
  return ec ? 0 : n;
}

}  // namespace

const char* WorkshopResultName(WorkshopResult r) {
  switch (r) {
    case WorkshopResult::OK:
      return "OK";
    case WorkshopResult::Fail:
      return "Fail";
    case WorkshopResult::InvalidParam:
      return "InvalidParam";
    case WorkshopResult::FileNotFound:
      return "FileNotFound";
    case WorkshopResult::AccessDenied:
      return "AccessDenied";
    case WorkshopResult::LimitExceeded:
      return "LimitExceeded";
    case WorkshopResult::IOFailure:
      return "IOFailure";
  }
  return "Unknown";
}

fs::path LocalWorkshop::DefaultFolder() { return engine::UserDir() / "Workshop"; }

std::string LocalWorkshop::FolderName(PublishedFileId id) { return std::to_string(id); }

std::optional<PublishedFileId> LocalWorkshop::ParseFolderName(const std::string& name) {
  PublishedFileId id = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
  if (ec != std::errc() || end != name.data() + name.size() || id == kInvalidFileId ||
      FolderName(id) != name)
    return std::nullopt;
  return id;
}

LocalWorkshop::LocalWorkshop(fs::path folder) : folder_(std::move(folder)) {
  clock = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  fs::create_directories(folder_ / "Items");
  fs::create_directories(folder_ / "Installed");
  engine::SqliteDatabase::Options options;
  options.backgroundCheckpointPages = 0;
  db_ = std::make_unique<engine::SqliteDatabase>(folder_ / "workshop.db", options);
  db_->Exec(
      // "at" keeps the order the rows were added in.
      "CREATE TABLE IF NOT EXISTS subscriptions (id INTEGER PRIMARY KEY, at INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS favorites (id INTEGER PRIMARY KEY, at INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS votes (id INTEGER PRIMARY KEY, at INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS published (id INTEGER PRIMARY KEY, at INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS installed (id INTEGER PRIMARY KEY, revision INTEGER NOT NULL);");
}

LocalWorkshop::~LocalWorkshop() = default;

fs::path LocalWorkshop::ItemFolder(PublishedFileId id) const {
  return folder_ / "Items" / FolderName(id);
}

fs::path LocalWorkshop::InstalledFolder(PublishedFileId id) const {
  return folder_ / "Installed" / FolderName(id);
}

std::optional<LocalWorkshop::Info> LocalWorkshop::ReadInfo(PublishedFileId id) const {
  if (id == kInvalidFileId) return std::nullopt;
  auto text = engine::ReadFile(ItemFolder(id) / kInfoFile);
  if (!text) return std::nullopt;
  try {
    engine::Json j = engine::ParseJson(*text, (ItemFolder(id) / kInfoFile).string());
    Info info;
    info.title = j.value("title", std::string());
    info.description = j.value("description", std::string());
    info.changeNotes = j.value("changeNotes", std::string());
    info.revision = j.value("revision", int64_t{0});
    info.updated = j.value("updated", int64_t{0});
    info.visible = j.value("visible", false);
    revisions_[id] = info.revision;
    return info;
  } catch (const std::exception& e) {
    Log::Error("[WORKSHOP] Item {0} is not readable: {1}", id, e.what());
    return std::nullopt;
  }
}

bool LocalWorkshop::WriteInfo(PublishedFileId id, const Info& info) const {
  engine::Json j;
  j["title"] = info.title;
  j["description"] = info.description;
  j["changeNotes"] = info.changeNotes;
  j["revision"] = info.revision;
  j["updated"] = info.updated;
  j["visible"] = info.visible;
  return engine::WriteFileAtomic(ItemFolder(id) / kInfoFile, j.dump(2));
}

std::vector<PublishedFileId> LocalWorkshop::AllItems() const {
  std::vector<PublishedFileId> ids;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder_ / "Items", ec);
       !ec && it != fs::directory_iterator(); it.increment(ec))
    if (auto id = ParseFolderName(it->path().filename().string()); id && it->is_directory(ec))
      ids.push_back(*id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

bool LocalWorkshop::Has(const char* table, PublishedFileId id) const {
  auto& s = db_->Prepare(std::string("SELECT 1 FROM ") + table + " WHERE id = ?");
  s.Bind(1, static_cast<int64_t>(id));
  return s.Step();
}

void LocalWorkshop::Set(const char* table, PublishedFileId id, bool on) {
  const std::string t(table);
  auto& s =
      db_->Prepare(on ? "INSERT OR IGNORE INTO " + t +
                            " (id, at) VALUES (?, (SELECT coalesce(max(at), 0) + 1 FROM " + t + "))"
                      : "DELETE FROM " + t + " WHERE id = ?");
  s.Bind(1, static_cast<int64_t>(id)).Run();
}

std::optional<int64_t> LocalWorkshop::InstalledRevision(PublishedFileId id) const {
  auto& s = db_->Prepare("SELECT revision FROM installed WHERE id = ?");
  s.Bind(1, static_cast<int64_t>(id));
  if (!s.Step()) return std::nullopt;
  std::error_code ec;
  if (!fs::is_directory(InstalledFolder(id), ec)) return std::nullopt;
  return s.ColumnInt(0);
}

QueryResult LocalWorkshop::Result(PublishedFileId id, const Info& info) const {
  QueryResult r;
  r.details.fileId = id;
  r.details.title = info.title;
  r.details.description = info.description;
  r.details.votesUp = Has("votes", id) ? 1 : 0;
  std::error_code ec;
  if (fs::is_regular_file(ItemFolder(id) / kPreviewFile, ec))
    r.previewUrl = (ItemFolder(id) / kPreviewFile).string();
  r.favorites = Has("favorites", id) ? 1 : 0;
  r.subscriptions = Has("subscriptions", id) ? 1 : 0;
  r.state = ItemState(id);
  return r;
}

void LocalWorkshop::Later(std::function<void()> answer) { answers_.push_back(std::move(answer)); }

void LocalWorkshop::SendQuery(const WorkshopQuery& query, std::function<void(QueryAnswer)> done) {
  const std::string key = std::to_string(static_cast<int>(query.list)) + "\n" +
                          std::to_string(query.page) + "\n" + query.searchText;
  const double now = clock();
  std::vector<PublishedFileId> ids;
  uint32_t total = 0;
  auto cached = cache_.find(key);
  if (cached != cache_.end() && now - cached->second.at <= query.allowCachedSeconds) {
    ids = cached->second.ids;
    total = cached->second.total;
  } else {
    ++queriesRun;
    const char* table = query.list == UserList::Published    ? "published"
                        : query.list == UserList::VotedUp    ? "votes"
                        : query.list == UserList::Favorited  ? "favorites"
                        : query.list == UserList::Subscribed ? "subscriptions"
                                                             : nullptr;
    const std::string search = Lower(query.searchText);
    struct Row {
      PublishedFileId id;
      Info info;
      uint32_t votes;
    };
    std::vector<Row> rows;
    for (PublishedFileId id : AllItems()) {
      auto info = ReadInfo(id);
      if (!info) continue;
      // Items nothing was uploaded to yet show only to their publisher.
      if (!info->visible && query.list != UserList::Published) continue;
      if (table && !Has(table, id)) continue;
      if (!search.empty() && Lower(info->title).find(search) == std::string::npos &&
          Lower(info->description).find(search) == std::string::npos)
        continue;
      rows.push_back({id, std::move(*info), Has("votes", id) ? 1u : 0u});
    }
    if (table)
      std::stable_sort(rows.begin(), rows.end(),
                       [](const Row& a, const Row& b) { return a.votes > b.votes; });
    else  // trend: the latest updated first
      std::stable_sort(rows.begin(), rows.end(),
                       [](const Row& a, const Row& b) { return a.info.updated > b.info.updated; });
    total = static_cast<uint32_t>(rows.size());
    const uint64_t first = (uint64_t{std::max<uint32_t>(query.page, 1)} - 1) * kPageSize;
    for (uint64_t i = first; i < rows.size() && i < first + kPageSize; ++i)
      ids.push_back(rows[i].id);
    cache_[key] = {now, ids, total};
  }
  QueryAnswer answer;
  answer.totalMatching = total;
  for (PublishedFileId id : ids)
    if (auto info = ReadInfo(id)) answer.results.push_back(Result(id, *info));
  Later(
      [done = std::move(done), answer = std::move(answer)]() mutable { done(std::move(answer)); });
}

void LocalWorkshop::Subscribe(PublishedFileId id, std::function<void(ItemAnswer)> done) {
  ItemAnswer a{WorkshopResult::OK, false, id, false};
  if (!ReadInfo(id))
    a.result = WorkshopResult::FileNotFound;
  else
    Set("subscriptions", id, true);
  Later([done = std::move(done), a] { done(a); });
}

void LocalWorkshop::Unsubscribe(PublishedFileId id, std::function<void(ItemAnswer)> done) {
  ItemAnswer a{WorkshopResult::OK, false, id, false};
  if (!Has("subscriptions", id)) {
    a.result = WorkshopResult::FileNotFound;
  } else {
    Set("subscriptions", id, false);
    downloads_.erase(std::remove_if(downloads_.begin(), downloads_.end(),
                                    [&](const DownloadJob& d) { return d.id == id && !d.started; }),
                     downloads_.end());
    std::error_code ec;
    fs::remove_all(InstalledFolder(id), ec);
    auto& s = db_->Prepare("DELETE FROM installed WHERE id = ?");
    s.Bind(1, static_cast<int64_t>(id)).Run();
  }
  Later([done = std::move(done), a] { done(a); });
}

void LocalWorkshop::SetFavorite(PublishedFileId id, bool add,
                                std::function<void(ItemAnswer)> done) {
  ItemAnswer a{WorkshopResult::OK, false, id, add};
  if (!ReadInfo(id))
    a.result = WorkshopResult::FileNotFound;
  else
    Set("favorites", id, add);
  Later([done = std::move(done), a] { done(a); });
}

void LocalWorkshop::SetVote(PublishedFileId id, bool up, std::function<void(ItemAnswer)> done) {
  ItemAnswer a{WorkshopResult::OK, false, id, up};
  if (!ReadInfo(id))
    a.result = WorkshopResult::FileNotFound;
  else
    Set("votes", id, up);
  Later([done = std::move(done), a] { done(a); });
}

uint32_t LocalWorkshop::ItemState(PublishedFileId id) const {
  uint32_t state = 0;
  if (Has("subscriptions", id)) state |= itemstate::Subscribed;
  auto installed = InstalledRevision(id);
  if (installed) state |= itemstate::Installed;
  if (state & itemstate::Subscribed) {
    auto known = revisions_.find(id);
    std::optional<int64_t> revision;
    if (known != revisions_.end())
      revision = known->second;
    else if (auto info = ReadInfo(id))
      revision = info->revision;
    if (revision && (!installed || *installed != *revision)) state |= itemstate::NeedsUpdate;
  }
  for (size_t i = 0; i < downloads_.size(); ++i)
    if (downloads_[i].id == id)
      state |= i == 0 ? itemstate::Downloading : itemstate::DownloadPending;
  return state;
}

bool LocalWorkshop::DownloadInfo(PublishedFileId id, uint64_t& downloaded, uint64_t& total) const {
  for (const DownloadJob& d : downloads_)
    if (d.id == id) {
      downloaded = d.copy.done;
      total = d.copy.total;
      return true;
    }
  return false;
}

bool LocalWorkshop::Download(PublishedFileId id, bool highPriority) {
  if (!ReadInfo(id)) return false;
  for (const DownloadJob& d : downloads_)
    if (d.id == id) return true;
  DownloadJob d;
  d.id = id;
  // The running download keeps going; a high priority one comes next.
  if (highPriority && !downloads_.empty())
    downloads_.insert(downloads_.begin() + 1, std::move(d));
  else
    downloads_.push_back(std::move(d));
  return true;
}

std::vector<PublishedFileId> LocalWorkshop::SubscribedItems() const {
  std::vector<PublishedFileId> ids;
  auto& s = db_->Prepare("SELECT id FROM subscriptions ORDER BY at");
  while (s.Step()) ids.push_back(static_cast<PublishedFileId>(s.ColumnInt(0)));
  return ids;
}

std::optional<std::string> LocalWorkshop::InstallFolder(PublishedFileId id) const {
  if (!InstalledRevision(id)) return std::nullopt;
  return InstalledFolder(id).string();
}

void LocalWorkshop::CreateItem(std::function<void(CreateAnswer)> done) {
  CreateAnswer a;
  const auto ids = AllItems();
  a.fileId = ids.empty() ? 1 : ids.back() + 1;
  std::error_code ec;
  fs::create_directories(ItemFolder(a.fileId), ec);
  Info info;
  revisions_[a.fileId] = info.revision;
  if (ec || !WriteInfo(a.fileId, info)) {
    Log::Error("[WORKSHOP] Cannot make item folder {0}", ItemFolder(a.fileId).string());
    a.result = WorkshopResult::IOFailure;
    a.fileId = kInvalidFileId;
  } else {
    Set("published", a.fileId, true);
  }
  Later([done = std::move(done), a] { done(a); });
}

UpdateHandle LocalWorkshop::StartUpdate(PublishedFileId id) {
  const UpdateHandle h = nextHandle_++;
  Update u;
  u.id = id;
  updates_.emplace(h, std::move(u));
  return h;
}

bool LocalWorkshop::SetTitle(UpdateHandle h, const std::string& title) {
  auto it = updates_.find(h);
  if (it == updates_.end() || it->second.submitted || title.size() > kTitleLimit) return false;
  it->second.title = title;
  return true;
}

bool LocalWorkshop::SetDescription(UpdateHandle h, const std::string& description) {
  auto it = updates_.find(h);
  if (it == updates_.end() || it->second.submitted || description.size() > kDescriptionLimit)
    return false;
  it->second.description = description;
  return true;
}

bool LocalWorkshop::SetContent(UpdateHandle h, const std::string& path) {
  auto it = updates_.find(h);
  std::error_code ec;
  if (it == updates_.end() || it->second.submitted || !fs::exists(path, ec)) return false;
  it->second.content = path;
  return true;
}

bool LocalWorkshop::SetPreview(UpdateHandle h, const std::string& path) {
  auto it = updates_.find(h);
  std::error_code ec;
  if (it == updates_.end() || it->second.submitted || !fs::is_regular_file(path, ec)) return false;
  it->second.preview = path;
  return true;
}

bool LocalWorkshop::SetPublic(UpdateHandle h) {
  auto it = updates_.find(h);
  if (it == updates_.end() || it->second.submitted) return false;
  it->second.makePublic = true;
  return true;
}

void LocalWorkshop::SubmitUpdate(UpdateHandle h, const std::string& changeNotes,
                                 std::function<void(UpdateAnswer)> done) {
  auto it = updates_.find(h);
  if (it == updates_.end() || it->second.submitted) {
    Later([done = std::move(done)] { done({WorkshopResult::InvalidParam, false, false}); });
    return;
  }
  Update& u = it->second;
  u.submitted = true;
  u.changeNotes = changeNotes;
  u.done = std::move(done);
  u.status = UpdateStatus::PreparingConfig;
}

UpdateStatus LocalWorkshop::UpdateProgress(UpdateHandle h, uint64_t& processed,
                                           uint64_t& total) const {
  processed = total = 0;
  auto it = updates_.find(h);
  if (it == updates_.end()) return UpdateStatus::Invalid;
  const Update& u = it->second;
  if (u.status == UpdateStatus::UploadingContent || u.status == UpdateStatus::UploadingPreview) {
    processed = u.copy.done;
    total = u.copy.total;
  }
  return u.status;
}

bool LocalWorkshop::CopyJob::Step(uint64_t budget) {
  char buffer[64 * 1024];
  while (budget > 0 && next < files.size()) {
    const Copy& c = files[next];
    std::ifstream in(c.from, std::ios::binary);
    std::ofstream out(c.to, std::ios::binary | (offset ? std::ios::app : std::ios::trunc));
    if (!in || !out) {
      failed = true;
      return true;
    }
    in.seekg(static_cast<std::streamoff>(offset));
    while (budget > 0) {
      const auto want = static_cast<std::streamsize>(std::min<uint64_t>(budget, sizeof buffer));
      in.read(buffer, want);
      const std::streamsize got = in.gcount();
      if (got <= 0) break;
      out.write(buffer, got);
      if (!out) {
        failed = true;
        return true;
      }
      offset += static_cast<uint64_t>(got);
      done += static_cast<uint64_t>(got);
      budget -= static_cast<uint64_t>(got);
    }
    if (in.eof() || in.gcount() == 0) {
      ++next;
      offset = 0;
    }
  }
  return next >= files.size();
}

void LocalWorkshop::StepDownload() {
  if (downloads_.empty()) return;
  DownloadJob& d = downloads_.front();
  const fs::path part = folder_ / "Installed" / (FolderName(d.id) + ".part");
  std::error_code ec;
  if (!d.started) {
    d.started = true;
    auto info = ReadInfo(d.id);
    auto files = ContentFiles(ItemFolder(d.id) / kContentFolder);
    fs::remove_all(part, ec);
    fs::create_directories(part, ec);
    if (!info || !files || ec) {
      Log::Error("[WORKSHOP] Cannot download item {0}", d.id);
      downloads_.pop_front();
      return;
    }
    d.revision = info->revision;
    for (const fs::path& f : *files) {
      d.copy.files.push_back({f, part / f.filename()});
      d.copy.total += SizeOf(f);
    }
  }
  if (!d.copy.Step(kStepBytes)) return;
  if (!d.copy.failed && Has("subscriptions", d.id)) {
    fs::remove_all(InstalledFolder(d.id), ec);
    fs::rename(part, InstalledFolder(d.id), ec);
    if (!ec) {
      auto& s = db_->Prepare(
          "INSERT INTO installed (id, revision) VALUES (?, ?) "
          "ON CONFLICT(id) DO UPDATE SET revision = excluded.revision");
      s.Bind(1, static_cast<int64_t>(d.id)).Bind(2, d.revision).Run();
    }
  }
  if (d.copy.failed || ec) Log::Error("[WORKSHOP] Download of item {0} failed", d.id);
  fs::remove_all(part, ec);
  downloads_.pop_front();
}

void LocalWorkshop::FinishUpload(Update& u, WorkshopResult result) {
  std::error_code ec;
  fs::remove_all(ItemFolder(u.id) / "content.new", ec);
  fs::remove(ItemFolder(u.id) / "preview.new", ec);
  auto done = std::move(u.done);
  u.status = UpdateStatus::Invalid;
  if (done) Later([done = std::move(done), result] { done({result, false, false}); });
}

void LocalWorkshop::StepUpload(UpdateHandle, Update& u) {
  const fs::path item = ItemFolder(u.id);
  std::error_code ec;
  switch (u.status) {
    case UpdateStatus::PreparingConfig:
      if (!ReadInfo(u.id)) return FinishUpload(u, WorkshopResult::FileNotFound);
      u.status = UpdateStatus::PreparingContent;
      return;
    case UpdateStatus::PreparingContent: {
      u.copy = {};
      if (u.content) {
        auto files = ContentFiles(*u.content);
        if (!files) return FinishUpload(u, WorkshopResult::FileNotFound);
        fs::remove_all(item / "content.new", ec);
        fs::create_directories(item / "content.new", ec);
        if (ec) return FinishUpload(u, WorkshopResult::IOFailure);
        for (const fs::path& f : *files) {
          u.copy.files.push_back({f, item / "content.new" / f.filename()});
          u.copy.total += SizeOf(f);
        }
      }
      u.status = UpdateStatus::UploadingContent;
      return;
    }
    case UpdateStatus::UploadingContent:
      if (!u.copy.Step(kStepBytes)) return;
      if (u.copy.failed) return FinishUpload(u, WorkshopResult::IOFailure);
      u.copy = {};
      if (u.preview) {
        u.copy.files.push_back({*u.preview, item / "preview.new"});
        u.copy.total = SizeOf(*u.preview);
      }
      u.status = UpdateStatus::UploadingPreview;
      return;
    case UpdateStatus::UploadingPreview:
      if (!u.copy.Step(kStepBytes)) return;
      if (u.copy.failed) return FinishUpload(u, WorkshopResult::IOFailure);
      u.status = UpdateStatus::Committing;
      return;
    case UpdateStatus::Committing: {
      auto info = ReadInfo(u.id);
      if (!info) return FinishUpload(u, WorkshopResult::FileNotFound);
      if (u.content) {
        fs::remove_all(item / kContentFolder, ec);
        fs::rename(item / "content.new", item / kContentFolder, ec);
        if (ec) return FinishUpload(u, WorkshopResult::IOFailure);
      }
      if (u.preview) {
        fs::rename(item / "preview.new", item / kPreviewFile, ec);
        if (ec) return FinishUpload(u, WorkshopResult::IOFailure);
      }
      if (u.title) info->title = *u.title;
      if (u.description) info->description = *u.description;
      if (u.makePublic) info->visible = true;
      info->changeNotes = u.changeNotes;
      ++info->revision;
      int64_t latest = 0;
      for (PublishedFileId id : AllItems())
        if (auto other = ReadInfo(id)) latest = std::max(latest, other->updated);
      info->updated = latest + 1;
      if (!WriteInfo(u.id, *info)) return FinishUpload(u, WorkshopResult::IOFailure);
      revisions_[u.id] = info->revision;
      Set("published", u.id, true);
      cache_.clear();
      return FinishUpload(u, WorkshopResult::OK);
    }
    case UpdateStatus::Invalid:
      return;
  }
}

void LocalWorkshop::RunCallbacks() {
  // Answers queued while these run wait for the next pump.
  std::deque<std::function<void()>> ready;
  ready.swap(answers_);
  for (auto& a : ready) a();
  StepDownload();
  for (auto it = updates_.begin(); it != updates_.end();) {
    if (it->second.submitted) {
      StepUpload(it->first, it->second);
      if (it->second.status == UpdateStatus::Invalid) {
        it = updates_.erase(it);
        continue;
      }
    }
    ++it;
  }
}

}  // namespace qw
