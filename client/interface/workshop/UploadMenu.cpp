/*
 * Builds the upload form and drives one upload at a time through a chain of backend answers. A
 * click packs the fields into currentUploadItem, then either creates an item and uploads once its
 * id is known, or uploads straight to the id typed in. The backend's answers and the
 * UploadProgress routine meet in shared state: the item pointer, the awaiting flags and failed_.
 * The answer handlers end an upload by clearing the item, and the routine notices that on its next
 * pass, writes the final text and frees the buttons. Callbacks hold the menu by a handle, so an
 * answer that comes after the menu is gone does nothing.
 */
#include "client/interface/workshop/UploadMenu.h"

#include <charconv>
#include <filesystem>

#include "client/interface/FileDialog.h"
#include "client/interface/InterfaceManager.h"
#include "engine/io/OpenLink.h"
#include "engine/log/Log.h"
#include "foundation/Restricted.h"
#include "foundation/Util.h"
#include "world/ShManager.h"

namespace qw {

using engine::Log;

namespace {

constexpr ui::Color kPanel{0.06f, 0.08f, 0.11f, 0.93f};

// The caption spans 16 to 146 and the field starts at 150, so captions share one column. The
// caption sits 6 lower to line up with the text inside the 30-high field.
ui::TextField* Field(ui::Element& parent, const char* name, const char* caption, float y,
                     float width = 420) {
  auto* l = parent.Add<ui::Label>(std::string(name) + "Label", caption);
  l->SetFixed(16, y + 6, 130, 24);
  auto* f = parent.Add<ui::TextField>(name);
  f->SetFixed(150, y, width, 30);
  return f;
}

}  // namespace

void UploadMenu::BuildTemplate() {
  auto* panel = root->Add<ui::Element>("Panel");
  panel->SetStretch(40);
  panel->background = kPanel;
  AddTitle(*panel, "Title", 10)->SetText("Upload");
  fileID = Field(*panel, "FileID", "File ID", 50, 200);
  fileID->placeholder = "New item";
  itemTitle = Field(*panel, "ItemTitle", "Title", 88);
  itemTitle->characterLimit = 128;
  description = Field(*panel, "Description", "Description", 126);
  changeNotes = Field(*panel, "ChangeNotes", "Change notes", 164);
  contentPath = Field(*panel, "ContentPath", "Content", 202);
  auto* browseContent =
      panel->Add<ui::Button>("BrowseContent", "Browse", [this] { OpenContentBrowser(); });
  // The content field ends at 150 + 420 = 570, so 578 leaves a gap of 8.
  browseContent->SetFixed(578, 202, 100, 30);
  auto* previewLabel = panel->Add<ui::Label>("PreviewLabel", "Preview");
  previewLabel->SetFixed(16, 246, 130, 24);
  preview = panel->Add<ui::Image>("Preview", ui::Color{0.15f, 0.17f, 0.2f, 1});
  preview->SetFixed(150, 240, 160, 90);
  auto* browsePreview =
      panel->Add<ui::Button>("BrowsePreview", "Browse", [this] { OpenPreviewBrowser(); });
  browsePreview->SetFixed(318, 240, 100, 30);
  uploadButton = panel->Add<ui::Button>("Upload", "Upload", [this] { OnUploadButtonClick(); });
  uploadButton->SetFixed(150, 350, 140, 34);
  progressText = panel->Add<ui::Label>("Progress");
  progressText->SetFixed(300, 356, 300, 24);
  auto* back = panel->Add<ui::Button>("Back", "Back", [this] { ShowMainMenu(); });
  back->anchorMin = back->anchorMax = {1, 1};
  back->pivot = {1, 1};
  back->anchoredPosition = {-16, -12};
  back->sizeDelta = {120, 32};
  // These are the buttons UploadActive locks. Back is among them, so the menu cannot be left
  // through it while an upload runs.
  buttons = {browseContent, browsePreview, uploadButton, back};
}

void UploadMenu::Initialize() {
  Menu::Initialize();
  // A value set before Initialize is kept. Without a current ShManager the host falls back to
  // localhost.
  if (agreementURL.empty()) {
    const ShManager* sh = ShManager::Current();
    agreementURL =
        "https://" + (sh ? sh->webHost : std::string("localhost")) + "/workshop-agreement";
  }
}

FileDialog* UploadMenu::OpenContentBrowser() {
  auto* d = ui->ShowModalPanel<FileDialog>(this, "FileDialog");
  // The dialog's callback takes a handle instead of this, because the choice may arrive when the
  // menu no longer exists.
  engine::Handle<UploadMenu> self(this);
  d->Initialize(
      [self](const std::string& path) {
        if (UploadMenu* m = self.Get()) m->contentPath->SetText(path);
      },
      "Select", "*", "Select Content");
  fileDialog = d;
  return d;
}

FileDialog* UploadMenu::OpenPreviewBrowser() {
  auto* d = ui->ShowModalPanel<FileDialog>(this, "FileDialog");
  engine::Handle<UploadMenu> self(this);
  d->Initialize(
      [self](const std::string& path) {
        if (UploadMenu* m = self.Get()) m->SetPreviewPath(path);
      },
      "Select", "*.png", "Select Preview");
  fileDialog = d;
  return d;
}

// The path is stored before the picture is loaded and stays stored when loading fails, so Upload
// passes it on either way. The old picture is dropped first, which leaves the grey tile when the
// new one cannot be read.
void UploadMenu::SetPreviewPath(const std::string& path) {
  previewPath = path;
  DestroyPreview();
  previewTexture = Restricted::LoadPNG(path);
  if (previewTexture) {
    preview->texture = previewTexture;
    preview->color = {1, 1, 1, 1};
  }
}

// Returns the tile to its empty look but leaves previewPath alone. Without a loaded texture there
// is nothing to undo.
void UploadMenu::DestroyPreview() {
  if (!previewTexture) return;
  previewTexture.reset();
  if (preview) {
    preview->texture.reset();
    preview->color = {0.15f, 0.17f, 0.2f, 1};
  }
}

void UploadMenu::UploadActive(bool active) {
  for (ui::Button* b : buttons) b->interactable = !active;
}

void UploadMenu::OnUploadButtonClick() {
  // Anything but a whole decimal number is a new item.
  PublishedFileId id = kInvalidFileId;
  const std::string& text = fileID->text();
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  // For "12abc" from_chars succeeds with 12 and stops at the "a", so the end has to be compared
  // too. An empty or overflowing text is caught by ec.
  if (ec != std::errc() || end != text.data() + text.size()) id = kInvalidFileId;
  currentUploadItem = std::make_unique<WorkshopUploadItem>(
      id, itemTitle->text(), description->text(), contentPath->text(), previewPath);
  failed_ = creating_ = submitting_ = false;
  if (id == kInvalidFileId) {
    // The error_code overload does not throw; a path that cannot be examined counts as missing. An
    // update of an existing item skips this check, since Upload leaves blank fields untouched.
    std::error_code fsError;
    if (!std::filesystem::exists(contentPath->text(), fsError)) {
      // Nothing would be uploaded: say so, and keep no upload.
      currentUploadItem.reset();
      progressText->SetText("No content at the content path");
      return;
    }
    Create();
  } else {
    Upload();
  }
  // Started last, after Create or Upload has set its flag or failed. A routine that ran before
  // them would see an item with no report and no awaited answer, and would end at once with
  // "Done".
  StartRoutine(UploadProgress());
}

void UploadMenu::Create() {
  Log::Info("[WORKSHOP] Creating new Item");
  WorkshopService* s = WorkshopService::Current();
  if (!s || !s->backend()) return Fail();
  // Set before the call, so that an answer delivered inside CreateItem clears the flag rather than
  // being overwritten by it.
  creating_ = true;
  engine::Handle<UploadMenu> self(this);
  s->backend()->CreateItem([self](CreateAnswer a) {
    if (UploadMenu* m = self.Get()) m->OnCreateItemCompleted(a);
  });
}

void UploadMenu::OnCreateItemCompleted(const CreateAnswer& a) {
  // No item means the upload has already ended, and the answer has nothing left to act on.
  if (!currentUploadItem) return;
  creating_ = false;
  Log::Info("[WORKSHOP] Create Item Completed");
  // A missing agreement ends the upload whatever the result says, so no content is sent for the
  // new id.
  if (a.needsLegalAgreement) {
    OpenAgreement();
    Fail();
  } else if (WorkshopMain::CheckAndLogResult(a.result, a.ioFailure)) {
    currentUploadItem->FileID = a.fileId;
    Upload();
  } else {
    Fail();
  }
  // A later upload with the same fields updates the made item.
  fileID->SetText(currentUploadItem ? std::to_string(currentUploadItem->FileID) : std::string());
}

// Needs currentUploadItem with its final FileID. The order is fixed: open an update, set the
// properties on its handle, submit the handle. The first refusal stops the sequence and nothing is
// submitted.
void UploadMenu::Upload() {
  Log::Info("[WORKSHOP] Uploading Item Properties");
  WorkshopService* s = WorkshopService::Current();
  if (!s || !s->backend()) return Fail();
  WorkshopBackend& b = *s->backend();
  WorkshopUploadItem& u = *currentUploadItem;
  u.UpdateHandle = b.StartUpdate(u.FileID);
  // The texts are references into the upload item, and Fail destroys that item. That is why the
  // loop logs first and returns together with Fail.
  struct Step {
    const std::string& text;
    bool (WorkshopBackend::*set)(qw::UpdateHandle, const std::string&);
    const char* error;
  };
  const Step steps[] = {
      {u.ItemTitle, &WorkshopBackend::SetTitle, "[WORKSHOP] SetItemTitle Error"},
      {u.Description, &WorkshopBackend::SetDescription, "[WORKSHOP] SetItemDescription Error"},
      {u.ContentPath, &WorkshopBackend::SetContent, "[WORKSHOP] SetItemContent Error"},
      {u.PreviewPath, &WorkshopBackend::SetPreview, "[WORKSHOP] SetItemPreview Error"},
  };
  for (const Step& step : steps) {
    // A blank field is not sent, so updating an item with just a new title makes no call for its
    // description, content or preview.
    if (Util::IsNullOrWhiteSpace(step.text)) continue;
    if (!(b.*step.set)(u.UpdateHandle, step.text)) {
      Log::Error("{0}", step.error);
      return Fail();
    }
  }
  if (!b.SetPublic(u.UpdateHandle)) {
    Log::Error("[WORKSHOP] SetItemVisibility Error");
    return Fail();
  }
  // As in Create, the flag precedes the call. An immediate answer may also destroy the item, so
  // nothing after SubmitUpdate may use u.
  submitting_ = true;
  engine::Handle<UploadMenu> self(this);
  b.SubmitUpdate(u.UpdateHandle, changeNotes->text(), [self](UpdateAnswer a) {
    if (UploadMenu* m = self.Get()) m->OnItemUpdateCompleted(a);
  });
}

void UploadMenu::OnItemUpdateCompleted(const UpdateAnswer& a) {
  if (!currentUploadItem) return;
  submitting_ = false;
  Log::Info("[WORKSHOP] Update Item Completed");
  // The agreement page opens even if the result was OK, and the upload then still counts as
  // failed.
  if (a.needsLegalAgreement) OpenAgreement();
  // A refused update is a failure, never shown as done.
  if (!WorkshopMain::CheckAndLogResult(a.result, a.ioFailure) || a.needsLegalAgreement)
    failed_ = true;
  currentUploadItem.reset();
}

// Does not touch the progress text itself: clearing the item makes UploadProgress stop, and
// failed_ makes it write "Failed".
void UploadMenu::Fail() {
  failed_ = true;
  creating_ = submitting_ = false;
  currentUploadItem.reset();
}

void UploadMenu::OpenAgreement() {
  engine::OpenLink(agreementURL);
  Log::Error("[WORKSHOP] Please accept the workshop legal agreement first");
}

engine::Routine UploadMenu::UploadProgress() {
  UploadActive(true);
  for (;;) {
    int progress = 0;
    WorkshopUploadItem* u = currentUploadItem.get();
    // During creation the handle is still invalid, so nothing is reported and creating_ alone
    // keeps the loop going; the label keeps its earlier text. Once the handle exists, the
    // percentage is polled every 0.1 seconds.
    const bool reported =
        u && u->UpdateHandle != kInvalidUpdateHandle && u->UploadProgress(progress);
    // While an answer is awaited the upload goes on, reported or not.
    if (!u || (!reported && !awaitingAnswer())) {
      progressText->SetText(failed_ ? "Failed" : "Done");
      currentUploadItem.reset();
      creating_ = submitting_ = false;
      UploadActive(false);
      co_return;
    }
    if (reported) progressText->SetText(std::to_string(progress) + "%");
    co_await engine::WaitSeconds{0.1f};
  }
}

void UploadMenu::OnDestroy() {
  // The elements may be gone before the menu: only the picture is ours.
  previewTexture.reset();
  // Cleared so that the null check in DestroyPreview holds if it is called after this point.
  preview = nullptr;
  GameMenu::OnDestroy();
}

}  // namespace qw
