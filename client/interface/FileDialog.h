// The file dialog: a modal panel that browses the local file system and
// hands back a chosen path (the workshop uploader's content and preview;
// the world builder's map and picture pickers stand on it too). It lists
// the sub-folders of the folder shown, then its files matching a pattern
// ("*", "*.png"), with back, forward and up through the folders; Select
// gives the folder joined with the typed file name, unchecked: the caller
// does what its operation needs. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/interface/Panel.h"

namespace qw {

class FileDialog : public ModalPanel {
 public:
  std::vector<std::string> back, forward;
  std::string currentDirectory;
  std::string filePattern = "*";
  std::function<void(const std::string&)> OnSelect;
  ui::ScrollView* scrollContent = nullptr;
  ui::Label* directoryField = nullptr;
  ui::TextField* fileInputField = nullptr;
  ui::Button* selectButton = nullptr;
  ui::Button *backButton = nullptr, *forwardButton = nullptr, *upButton = nullptr;

  void BuildTemplate() override;
  void OnCreated() override;
  void Initialize(std::function<void(const std::string&)> listener, const std::string& buttonText,
                  const std::string& pattern, const std::string& windowTitle);
  void SetDirectory(const std::string& directory);
  void OpenParentDirectory();
  void Back();
  void Forward();
  void SetFile(const std::string& path);
  void Select();
  static bool ValidDir(const std::string& directory);
  // The rows' captions in their order (sub-folders, then files).
  std::vector<std::string> Rows() const;

 private:
  // False when the folder cannot be listed.
  bool UpdateDirectoryContents();
  void UpdateButtons();
};

}  // namespace qw
