/*
 * Lets the user walk the local folders and hands a chosen path to a listener. Initialize sets the
 * pattern and listener, then opens the process's working directory through SetDirectory, which
 * keeps the history and has UpdateDirectoryContents rebuild the rows. A click on a folder row goes
 * back into SetDirectory, while a click on a file row only fills the name field. Back and Forward
 * move currentDirectory between two stacks without clearing either. Select joins folder and name,
 * calls the listener and closes.
 */
#include "client/interface/FileDialog.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>

#include "engine/log/Log.h"

namespace qw {

namespace fs = std::filesystem;

void FileDialog::BuildTemplate() {
  mTransform->sizeDelta = {560, 420};
  auto* bar = mTransform->Add<ui::Element>("Bar");
  bar->SetFixed(8, 8, 544, 30);
  backButton = bar->Add<ui::Button>("Back", "<", [this] { Back(); });
  backButton->SetFixed(0, 0, 36, 30);
  forwardButton = bar->Add<ui::Button>("Forward", ">", [this] { Forward(); });
  forwardButton->SetFixed(40, 0, 36, 30);
  upButton = bar->Add<ui::Button>("Up", "Up", [this] { OpenParentDirectory(); });
  upButton->SetFixed(80, 0, 48, 30);
  directoryField = bar->Add<ui::Label>("Directory");
  directoryField->SetFixed(136, 4, 408, 24);
  directoryField->wrap = false;
  scrollContent = mTransform->Add<ui::ScrollView>("Files");
  scrollContent->SetStretch(8);
  scrollContent->anchoredPosition = {8, 46};
  // Under stretch anchors this is an offset from the panel's size: 560 - 16 = 544 wide and 420 -
  // 100 = 320 high, which leaves room for the bar above and the name row below.
  scrollContent->sizeDelta = {-16, -100};
  scrollContent->background = {0, 0, 0, 0.25f};
  fileInputField = mTransform->Add<ui::TextField>("FileName");
  fileInputField->anchorMin = {0, 1};
  fileInputField->anchorMax = {1, 1};
  fileInputField->pivot = {0, 1};
  fileInputField->anchoredPosition = {8, -10};
  fileInputField->sizeDelta = {-140, 32};
  selectButton = mTransform->Add<ui::Button>("Select", "Select", [this] { Select(); });
  selectButton->anchorMin = selectButton->anchorMax = {1, 1};
  selectButton->pivot = {1, 1};
  selectButton->anchoredPosition = {-8, -10};
  selectButton->sizeDelta = {116, 32};
  fileInputField->defaultButton = selectButton;
}

void FileDialog::OnCreated() {
  ModalPanel::OnCreated();
  // No folder is set yet and both stacks are empty, so back, forward and up all start disabled.
  UpdateButtons();
}

void FileDialog::Initialize(std::function<void(const std::string&)> listener,
                            const std::string& buttonText, const std::string& pattern,
                            const std::string& windowTitle) {
  // Must be set before SetDirectory below, because the listing filters by it.
  filePattern = pattern;
  OnSelect = std::move(listener);
  selectButton->text = buttonText;
  std::error_code ec;
  SetDirectory(fs::current_path(ec).string());
  SetWindowTitle(windowTitle);
}

bool FileDialog::ValidDir(const std::string& directory) {
  // The error_code overload does not throw: a path that cannot be examined simply counts as no
  // directory.
  std::error_code ec;
  return !directory.empty() && fs::is_directory(directory, ec);
}

void FileDialog::SetDirectory(const std::string& directory) {
  if (!ValidDir(directory)) return;
  // A newly chosen folder starts a new branch, so the folders that Forward would have revisited no
  // longer follow from here.
  forward.clear();
  // On the first call currentDirectory is still empty and fails ValidDir, which keeps a blank
  // entry out of the history.
  if (ValidDir(currentDirectory)) back.push_back(currentDirectory);
  currentDirectory = directory;
  // A folder that exists but cannot be opened sends the dialog to its parent, by way of
  // SetDirectory again, until one lists or the root stops the climb.
  if (!UpdateDirectoryContents()) {
    engine::Log::Error("[BLDR] Unable to access path: {0}", currentDirectory);
    OpenParentDirectory();
  }
}

void FileDialog::OpenParentDirectory() {
  const fs::path dir(currentDirectory);
  // The parent of "/home/a" is "/home", but the parent of "/" is "/" itself, so the comparison
  // ends the climb at the root.
  if (dir.has_parent_path() && dir.parent_path() != dir) SetDirectory(dir.parent_path().string());
}

void FileDialog::Back() {
  if (back.empty()) return;
  // With back [A, B] and C shown, this leaves back [A], B shown and C on top of forward; Forward
  // does the exact reverse.
  forward.push_back(currentDirectory);
  currentDirectory = back.back();
  back.pop_back();
  UpdateDirectoryContents();
}

void FileDialog::Forward() {
  if (forward.empty()) return;
  back.push_back(currentDirectory);
  currentDirectory = forward.back();
  forward.pop_back();
  UpdateDirectoryContents();
}

void FileDialog::SetFile(const std::string& path) {
  // Only the last path component is kept, since Select puts the current folder in front of it.
  fileInputField->SetText(fs::path(path).filename().string());
}

void FileDialog::Select() {
  // The path join follows std::filesystem: a typed absolute path replaces the folder instead of
  // being appended to it.
  if (OnSelect) OnSelect((fs::path(currentDirectory) / fileInputField->text()).string());
  Close();
}

void FileDialog::UpdateButtons() {
  const fs::path dir(currentDirectory);
  if (backButton) backButton->interactable = !back.empty();
  if (forwardButton) forwardButton->interactable = !forward.empty();
  if (upButton)
    upButton->interactable =
        ValidDir(currentDirectory) && dir.has_parent_path() && dir.parent_path() != dir;
}

bool FileDialog::UpdateDirectoryContents() {
  std::vector<fs::path> dirs, files;
  std::error_code ec;
  auto it = fs::directory_iterator(currentDirectory, ec);
  // Returning before the rows are touched leaves the previous listing on screen.
  if (ec) return false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return false;
    std::error_code kind;
    // Folders are listed whatever the pattern says, so browsing stays possible. fnmatch returns 0
    // on a match and compares the whole name with case: "*.png" takes "a.png" but not "a.PNG".
    if (it->is_directory(kind))
      dirs.push_back(it->path());
    else if (fnmatch(filePattern.c_str(), it->path().filename().c_str(), 0) == 0)
      files.push_back(it->path());
  }
  // Sorted, so a folder lists the same way every time.
  std::sort(dirs.begin(), dirs.end());
  std::sort(files.begin(), files.end());
  UpdateButtons();
  for (auto i = scrollContent->children().size(); i-- > 0;) scrollContent->children()[i]->Destroy();
  directoryField->SetText(currentDirectory);
  auto row = [this](const fs::path& p, bool folder) {
    // The click handler outlives this call and the local path vectors, so it captures its own copy
    // of the string.
    const std::string full = p.string();
    auto* b = scrollContent->Add<ui::Button>(
        "Row", (folder ? p.filename().string() + "/" : p.filename().string()),
        [this, full, folder] {
          if (folder)
            SetDirectory(full);
          else
            SetFile(full);
        });
    b->sizeDelta = {0, 26};
  };
  for (const auto& d : dirs) row(d, true);
  for (const auto& f : files) row(f, false);
  return true;
}

std::vector<std::string> FileDialog::Rows() const {
  // Rows replaced by a newer listing can still be among the children, marked destroyed, and are
  // passed over.
  std::vector<std::string> rows;
  for (const auto& c : scrollContent->children())
    if (auto* b = dynamic_cast<const ui::Button*>(c.get()); b && !b->destroyed())
      rows.push_back(b->text);
  return rows;
}

}  // namespace qw
