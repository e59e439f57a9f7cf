// The workshop upload menu: publishes a new item or updates an existing one
// from a content path (a file or a folder), a title, a description, a
// preview picture and change notes, through the workshop service's
// backend, showing the upload's progress in percent and then "Done", or
// "Failed" when the item could not be made or updated. A new item's
// upload starts once its creation is answered. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/interface/FileDialog.h"
#include "client/interface/GameMenu.h"
#include "client/interface/workshop/WorkshopMain.h"

namespace qw {

class UploadMenu : public GameMenu {
 public:
  ui::TextField *fileID = nullptr, *itemTitle = nullptr, *description = nullptr,
                *changeNotes = nullptr, *contentPath = nullptr;
  ui::Image* preview = nullptr;
  std::shared_ptr<engine::Texture> previewTexture;
  std::string previewPath;
  ui::Label* progressText = nullptr;
  std::vector<ui::Button*> buttons;
  ui::Button* uploadButton = nullptr;
  std::unique_ptr<WorkshopUploadItem> currentUploadItem;
  // The legal agreement's page; the program's web host unless set.
  std::string agreementURL;
  // The file dialog last opened, while it is open.
  engine::Handle<FileDialog> fileDialog;

  void BuildTemplate() override;
  void Initialize();
  FileDialog* OpenContentBrowser();
  FileDialog* OpenPreviewBrowser();
  void OnUploadButtonClick();
  void SetPreviewPath(const std::string& path);
  void DestroyPreview();
  void UploadActive(bool active);
  void Create();
  void Upload();
  void OnCreateItemCompleted(const CreateAnswer& answer);
  void OnItemUpdateCompleted(const UpdateAnswer& answer);
  void OpenAgreement();
  // An answer is awaited: the creation, or the submitted update.
  bool awaitingAnswer() const { return creating_ || submitting_; }

 protected:
  void OnDestroy() override;

 private:
  engine::Routine UploadProgress();
  // Ends the upload as failed.
  void Fail();
  bool creating_ = false, submitting_ = false, failed_ = false;
};

}  // namespace qw
