// The workshop's round trip in a real window under Xvfb with Mesa's
// software OpenGL, driven by SDL events pushed into the client's own event
// pump: a map is published through the upload menu (its content and
// preview chosen in the file dialog), found in the browser by a typed
// search, subscribed and downloaded, and a dedicated server started on the
// same per-user folder loads that map from the installed item. Pictures of
// each step go to test-output/.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "client/interface/FileDialog.h"
#include "client/interface/FrontMenus.h"
#include "client/interface/workshop/UploadMenu.h"
#include "client/interface/workshop/WorkshopMenu.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "engine/io/Files.h"
#include "engine/io/Picture.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "tests/support/FreePort.h"
#include "tests/support/ServerProgram.h"
#include "tests/support/WindowGame.h"
#include "tests/support/Xvfb.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

constexpr uint8_t kOrange[3] = {240, 140, 20};

void Tap(SDL_Scancode code) {
  test::KeyEvent(code, true);
  test::KeyEvent(code, false);
}

void Type(const char* utf8) { test::TextEvent(utf8); }

using test::ClickOn;

// Clicks a field and types into it, a few letters an event.
void TypeInto(test::InterfaceFixture& f, ui::TextField& field, const std::string& text) {
  ClickOn(f, field);
  for (size_t i = 0; i < text.size(); i += 8) Type(text.substr(i, 8).c_str());
  f.Frames(4);
}

int Near(const engine::Picture& frame, const uint8_t* c, const ui::Rect& r) {
  int n = 0;
  for (int y = static_cast<int>(r.y) + 2; y < static_cast<int>(r.y + r.height) - 2; ++y)
    for (int x = static_cast<int>(r.x) + 2; x < static_cast<int>(r.x + r.width) - 2; ++x) {
      const uint8_t* p = &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4];
      if (std::abs(p[0] - c[0]) < 24 && std::abs(p[1] - c[1]) < 24 && std::abs(p[2] - c[2]) < 24)
        ++n;
    }
  return n;
}

// Bright (text) pixels in a rectangle of the frame.
int Bright(const engine::Picture& frame, const ui::Rect& r) {
  int n = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      const uint8_t* p = &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4];
      if (p[0] > 180 && p[1] > 180 && p[2] > 180) ++n;
    }
  return n;
}

std::string OrangePng() {
  engine::Picture p;
  p.width = 64;
  p.height = 36;
  for (int i = 0; i < p.width * p.height; ++i)
    p.rgba.insert(p.rgba.end(), {kOrange[0], kOrange[1], kOrange[2], 255});
  return *engine::EncodePng(p);
}

// The row of the open file dialog with that caption, clicked.
void ChooseInDialog(test::InterfaceFixture& f, FileDialog& dialog, const fs::path& file) {
  dialog.SetDirectory(file.parent_path().string());
  f.Frames(3);
  ui::Element* row = nullptr;
  for (const auto& c : dialog.scrollContent->children())
    if (auto* b = dynamic_cast<ui::Button*>(c.get());
        b && !b->destroyed() && b->text == file.filename().string())
      row = b;
  ASSERT_NE(row, nullptr) << file;
  ClickOn(f, *row);
  ASSERT_EQ(dialog.fileInputField->text(), file.filename().string());
  ClickOn(f, *dialog.selectButton);
}

TEST(WorkshopWindow, AMapPublishedFoundAndSubscribedIsLoadedByAServer) {
  test::Xvfb x;
  ASSERT_TRUE(x.running());
  const uint16_t port = test::FreePort(SOCK_DGRAM);
  test::ServerProgram server(R"({"port": )" + std::to_string(port) +
                             R"(, "hostName": "127.0.0.1", "map": "Harbour"})");
  test::InterfaceFixture f;
  // The client and the server share one per-user folder, as on one machine.
  engine::SetUserDirOverride(server.dir.path / "user" / "Quenwick");
  Paths::Rebuild();
  Paths::EnsureCache();
  const fs::path map = f.dir.path / "maps" / "Harbour.qwm";
  fs::create_directories(map.parent_path());
  fs::copy_file(fs::path(QW_RUNTIME_DIR) / "Maps" / "Default.qwm", map);
  ASSERT_TRUE(f.dir.Write("pictures/harbour.png", OrangePng()));

  std::string error;
  auto window = test::OpenTestWindow(error);
  ASSERT_TRUE(window) << error;
  f.manager = &f.Start(std::move(window));
  f.Frames(3);
  auto* main = f.Current<MainMenu>();
  ASSERT_NE(main, nullptr);
  auto* uploadEntry = main->root->Find<ui::Button>("Panel/Upload");
  ASSERT_TRUE(uploadEntry && uploadEntry->interactable);

  // Publish.
  ClickOn(f, *uploadEntry);
  auto* upload = f.Current<UploadMenu>();
  ASSERT_NE(upload, nullptr);
  TypeInto(f, *upload->itemTitle, "Harbour town");
  TypeInto(f, *upload->description, "[b]New[/b] harbour map http://example.org/x");
  ClickOn(f, *upload->root->Find("Panel/BrowseContent"));
  FileDialog* dialog = upload->fileDialog.Get();
  ASSERT_NE(dialog, nullptr);
  ChooseInDialog(f, *dialog, map);
  EXPECT_EQ(upload->contentPath->text(), map.string());
  ClickOn(f, *upload->root->Find("Panel/BrowsePreview"));
  dialog = upload->fileDialog.Get();
  ASSERT_NE(dialog, nullptr);
  f.Frames(2);
  engine::Picture frame;
  ASSERT_TRUE(test::SaveNoonFrame(*f.app, "workshop_1_file_dialog.png", frame));
  ChooseInDialog(f, *dialog, f.dir.path / "pictures" / "harbour.png");
  ASSERT_NE(upload->previewTexture, nullptr);
  ClickOn(f, *upload->uploadButton);
  ASSERT_TRUE(f.RunUntil([&] { return upload->progressText->text() == "Done"; }));
  EXPECT_EQ(upload->fileID->text(), "1");
  ASSERT_TRUE(test::SaveNoonFrame(*f.app, "workshop_2_uploaded.png", frame));
  EXPECT_GT(Near(frame, kOrange, upload->preview->rect()), 150 * 80 * 9 / 10) << "the preview";
  EXPECT_GT(Bright(frame, upload->progressText->rect()), 20) << "Done is drawn";

  // Find it by a typed search and subscribe.
  ClickOn(f, *upload->root->Find("Panel/Back"));
  main = f.Current<MainMenu>();
  ASSERT_NE(main, nullptr);
  ClickOn(f, *main->root->Find("Panel/Workshop"));
  auto* browser = f.Current<WorkshopMenu>();
  ASSERT_NE(browser, nullptr);
  TypeInto(f, *browser->searchInput, "harbour");
  Tap(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(f.RunUntil([&] { return browser->entries.size() == 1; }));
  f.Frames(3);
  WorkshopItemNode* entry = browser->entries[0].Get();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->textName->text(), "Harbour town");
  EXPECT_EQ(entry->textDescription->text(), "New harbour map");
  ClickOn(f, *entry->btnSubscriptions);
  ASSERT_TRUE(f.RunUntil([&] {
    return entry->item->IsSubscribed && !entry->textDownloadProgress->active &&
           (WorkshopMain::Main()->backend()->ItemState(1) & itemstate::Installed);
  }));
  ASSERT_TRUE(test::SaveNoonFrame(*f.app, "workshop_3_subscribed.png", frame));
  EXPECT_GT(Near(frame, kOrange, entry->image->rect()), 80 * 80 * 9 / 10) << "the preview";
  EXPECT_GT(Bright(frame, entry->textName->rect()), 40) << "the title";
  EXPECT_TRUE(entry->btnSubscriptionsActive->active);

  // A server on the same machine plays the subscribed map.
  const fs::path installed =
      server.dir.path / "user" / "Quenwick" / "Workshop" / "Installed" / "1" / "Harbour.qwm";
  EXPECT_EQ(engine::ReadFile(installed), engine::ReadFile(map));
  server.Start();
  EXPECT_TRUE(server.WaitForOutput("[SVR] Found map path: " + installed.string()))
      << server.Output();
  EXPECT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();
  f.app.reset();
}

}  // namespace
}  // namespace qw
