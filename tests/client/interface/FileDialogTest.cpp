// The file dialog on a real folder tree: sub-folders first, then the files
// matching the pattern; back, forward and up; Select joins the folder and
// the typed name; a folder that cannot be read is logged and left for its
// parent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "client/interface/FileDialog.h"
#include "client/interface/FrontMenus.h"
#include "tests/client/interface/InterfaceFixture.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

TEST(FileDialog, ListsFoldersThenMatchingFilesAndWalksBackForwardAndUp) {
  test::InterfaceFixture f;
  f.StartInterface();
  const fs::path root = f.dir.path / "pick";
  ASSERT_TRUE(f.dir.Write("pick/b.png", "x"));
  ASSERT_TRUE(f.dir.Write("pick/a.png", "x"));
  ASSERT_TRUE(f.dir.Write("pick/notes.txt", "x"));
  ASSERT_TRUE(f.dir.Write("pick/maps/City.qwm", "x"));
  fs::create_directories(root / "closed");
  Menu* menu = f.ui().currentMenu.Get();
  ASSERT_NE(menu, nullptr);
  auto* d = f.ui().ShowModalPanel<FileDialog>(menu, "FileDialog");
  std::string chosen;
  d->Initialize([&](const std::string& p) { chosen = p; }, "Select", "*.png", "Select Preview");
  EXPECT_EQ(d->currentDirectory, fs::current_path().string());
  d->SetDirectory(root.string());
  EXPECT_EQ(d->Rows(), (std::vector<std::string>{"closed/", "maps/", "a.png", "b.png"}));
  EXPECT_EQ(d->directoryField->text(), root.string());
  EXPECT_TRUE(d->backButton->interactable);
  EXPECT_FALSE(d->forwardButton->interactable);
  d->SetDirectory((root / "absent").string());
  EXPECT_EQ(d->currentDirectory, root.string()) << "a folder that is not there changes nothing";

  d->SetDirectory((root / "maps").string());
  EXPECT_TRUE(d->Rows().empty()) << "no picture here";
  d->Back();
  EXPECT_EQ(d->currentDirectory, root.string());
  EXPECT_TRUE(d->forwardButton->interactable);
  d->Forward();
  EXPECT_EQ(d->currentDirectory, (root / "maps").string());
  d->OpenParentDirectory();
  EXPECT_EQ(d->currentDirectory, root.string());
  EXPECT_FALSE(d->forwardButton->interactable) << "a new folder clears forward";

  // A folder this user may not read climbs to its parent.
  fs::permissions(root / "closed", fs::perms::none);
  if (access((root / "closed").c_str(), R_OK) != 0) {  // not when run as root
    d->SetDirectory((root / "closed").string());
    EXPECT_EQ(d->currentDirectory, root.string());
  }
  fs::permissions(root / "closed", fs::perms::owner_all);

  d->SetFile((root / "b.png").string());
  EXPECT_EQ(d->fileInputField->text(), "b.png");
  d->fileInputField->SetText("new.png");
  d->Select();
  EXPECT_EQ(chosen, (root / "new.png").string());
}

}  // namespace
}  // namespace qw
