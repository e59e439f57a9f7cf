// The interface model in a real window under Xvfb with Mesa's software
// OpenGL, driven only by SDL events pushed into the client's own event pump
// (pointer motion, button presses, key presses and typed text), never by
// calling a widget: the pointer is shown over menus, Tab and Enter walk the
// registration and direct-connect forms, an option dialog's action menu lies
// over its list and takes the click, a "##" in a label shows whole, and
// Cyrillic and Thai are drawn. A picture of each step goes to test-output/.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "client/interface/ActionMenu.h"
#include "client/interface/ChatMenu.h"
#include "client/interface/Dialogs.h"
#include "client/interface/RegisterMenu.h"
#include "client/interface/ServersMenu.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "engine/io/Files.h"
#include "entities/core/ShPlayer.h"
#include "foundation/SvPacket.h"
#include "foundation/messages/ToServerPlayer.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "tests/support/ServerProgram.h"
#include "tests/support/Xvfb.h"
#include "world/SceneManager.h"

namespace qw {
namespace {

using namespace std::chrono_literals;

void Push(SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

void MoveTo(engine::Vector2 at, int dx = 0, int dy = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = static_cast<int>(at.x);
  e.motion.y = static_cast<int>(at.y);
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  Push(e);
}

void MouseButton(engine::Vector2 at, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = static_cast<int>(at.x);
  e.button.y = static_cast<int>(at.y);
  Push(e);
}

void Key(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  Push(e);
}

// A press and its release inside one frame: the short press a slow frame
// used to lose.
void Tap(SDL_Scancode code) {
  Key(code, true);
  Key(code, false);
}

void Type(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  Push(e);
}

engine::Vector2 Centre(const ui::Element& e) {
  const ui::Rect& r = e.rect();
  return {r.x + r.width / 2, r.y + r.height / 2};
}

// Press and release over an element in one frame.
void ClickOn(test::InterfaceFixture& f, const ui::Element& e) {
  const engine::Vector2 at = Centre(e);
  MoveTo(at);
  MouseButton(at, true);
  MouseButton(at, false);
  f.Frames(4);
}

engine::Picture Picture(test::InterfaceFixture& f, const std::string& name) {
  engine::Picture frame;
  EXPECT_TRUE(test::SaveNoonFrame(*f.app, name, frame));
  return frame;
}

// The columns of a rectangle that hold bright (text) pixels: the right-most
// one's distance from the rectangle's left, or -1.
int TextExtent(const engine::Picture& p, const ui::Rect& r) {
  int right = -1;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
      const uint8_t* c =
          &p.rgba[(static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) *
                  4];
      if (c[0] > 190 && c[1] > 190 && c[2] > 190)
        right = std::max(right, x - static_cast<int>(r.x));
    }
  return right;
}

struct WindowClient {
  test::Xvfb x;
  test::InterfaceFixture f;
  bool Open() {
    if (!x.running()) return false;
    std::string error;
    engine::WindowOptions options;
    options.width = 960;
    options.height = 600;
    auto window = engine::OpenWindow(options, error);
    EXPECT_TRUE(window) << error;
    if (!window) return false;
    f.manager = &f.Start(std::move(window));
    f.Frames(3);
    return true;
  }
};

TEST(InterfaceInputWindow, PointerIsShownOverMenusAndTabAndEnterWalkTheDirectConnectForm) {
  WindowClient w;
  ASSERT_TRUE(w.Open());
  test::InterfaceFixture& f = w.f;
  // The main menu is open: the pointer is shown and free, not captured.
  ASSERT_TRUE(f.ui().MenuOpen());
  EXPECT_TRUE(SceneManager::Current()->ClientCursor());
  EXPECT_FALSE(f.app->window().pointerCaptured());

  auto* menu = f.ui().ShowMenu<DirectConnectMenu>("directConnectMenu");
  ASSERT_NE(menu, nullptr);
  f.Frames(2);
  // A press on the field gives it the keyboard; typed text lands in it.
  ClickOn(f, *menu->addressInput);
  EXPECT_EQ(f.ui().canvas().selected(), menu->addressInput);
  Type("127.0.0.1:");
  Type("1");
  f.Frames(3);
  EXPECT_EQ(menu->addressInput->text(), "127.0.0.1:1");
  // Tab walks to Connect, then Back; Shift+Tab comes back.
  auto* connect = menu->root->Find<ui::Button>("Panel/Connect");
  auto* back = menu->root->Find<ui::Button>("Panel/Back");
  ASSERT_TRUE(connect && back);
  Tap(SDL_SCANCODE_TAB);
  f.Frames(3);
  EXPECT_EQ(f.ui().canvas().selected(), connect);
  Tap(SDL_SCANCODE_TAB);
  f.Frames(3);
  EXPECT_EQ(f.ui().canvas().selected(), back);
  Key(SDL_SCANCODE_LSHIFT, true);
  Tap(SDL_SCANCODE_TAB);
  f.Frames(3);
  Key(SDL_SCANCODE_LSHIFT, false);
  EXPECT_EQ(f.ui().canvas().selected(), connect);
  Picture(f, "input_1_direct_connect.png");
  // Back in the field, Enter connects (the menu goes, the loading window
  // shows, and the pointer stays free).
  ClickOn(f, *menu->addressInput);
  Tap(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(f.RunUntil([&] { return f.Current<DirectConnectMenu>() == nullptr; }));
  EXPECT_TRUE(SceneManager::Current()->loadingWindowOpen());
  f.Frames(2);
  EXPECT_FALSE(f.app->window().pointerCaptured());
}

TEST(InterfaceInputWindow, TabAndEnterFillAndSendTheRegistrationForm) {
  WindowClient w;
  ASSERT_TRUE(w.Open());
  test::InterfaceFixture& f = w.f;
  f.Connect();
  f.ui().ShowRegisterMenu();
  auto* reg = f.Current<RegisterMenu>();
  ASSERT_NE(reg, nullptr);
  f.Frames(2);
  reg->OpenLoginMenu();
  f.Frames(3);
  // The form opens with the user name field selected.
  EXPECT_EQ(f.ui().canvas().selected(), reg->usernameField);
  reg->usernameField->SetText("");
  Type("alice");
  f.Frames(2);
  Tap(SDL_SCANCODE_TAB);
  f.Frames(3);
  EXPECT_EQ(f.ui().canvas().selected(), reg->passwordField);
  Type("secret");
  f.Frames(2);
  f.TakeSent();
  Picture(f, "input_2_register_form.png");
  Tap(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(f.RunUntil([&] { return !reg->goButton->interactable; })) << "Enter presses Go";
  EXPECT_EQ(reg->usernameField->text(), "alice");
  EXPECT_EQ(reg->passwordField->text(), "secret");
  const auto sent = f.TakeSent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back()[0], static_cast<uint8_t>(SvPacket::Login));
}

// Register mode shows the skin and clothes choices beside the fields; Tab
// from the name still reaches the password.
TEST(InterfaceInputWindow, TabWalksTheRegisterModesFields) {
  WindowClient w;
  ASSERT_TRUE(w.Open());
  test::InterfaceFixture& f = w.f;
  f.Connect();
  f.ui().ShowRegisterMenu();
  auto* reg = f.Current<RegisterMenu>();
  ASSERT_NE(reg, nullptr);
  f.Frames(2);
  // The mode is chosen by the pointer, which then rests over the form.
  ClickOn(f, *reg->baseMenu->Find("Register"));
  f.Frames(3);
  ASSERT_TRUE(reg->registerMenu->active);
  EXPECT_EQ(f.ui().canvas().selected(), reg->usernameField);
  reg->usernameField->SetText("");
  Type("dora");
  f.Frames(2);
  // Typed at once after the Tab, as a quick hand does: nothing is lost
  // while the keyboard passes to the next field.
  Tap(SDL_SCANCODE_TAB);
  Type("hidden");
  f.Frames(4);
  EXPECT_EQ(f.ui().canvas().selected(), reg->passwordField);
  Picture(f, "input_2_register_mode.png");
  EXPECT_EQ(reg->usernameField->text(), "dora");
  EXPECT_EQ(reg->passwordField->text(), "hidden");
  // On to Go and Back, then the skin choice beside them.
  Tap(SDL_SCANCODE_TAB);
  f.Frames(3);
  EXPECT_EQ(f.ui().canvas().selected(), reg->goButton);
  Tap(SDL_SCANCODE_TAB);
  f.Frames(3);
  EXPECT_EQ(f.ui().canvas().selected(), reg->backButton);
  Tap(SDL_SCANCODE_TAB);
  f.Frames(3);
  EXPECT_EQ(f.ui().canvas().selected(), reg->skinDropdown);
}

TEST(InterfaceInputWindow, AnOptionDialogsActionMenuLiesOverItsListAndTakesTheClick) {
  WindowClient w;
  ASSERT_TRUE(w.Open());
  test::InterfaceFixture& f = w.f;
  f.Connect();
  OptionMenuArgs args;
  args.xMin = 0.2f;
  args.xMax = 0.8f;
  args.yMin = 0.1f;
  args.yMax = 0.9f;
  args.menuID = "rooms";
  args.title = "Room ##7";
  args.targetID = 5;
  std::string options = "[";
  for (int i = 0; i < 30; ++i)
    options += std::string(i ? "," : "") + R"({"label": "Room ##)" + std::to_string(i) +
               R"(", "ID": "r)" + std::to_string(i) + "\"}";
  args.options = options + "]";
  args.actions = R"([{"label": "Book", "ID": "book"}, {"label": "Look", "ID": "look"}])";
  f.ui().ShowOptionMenu(args);
  auto* menu = f.Current<OptionMenu>();
  ASSERT_NE(menu, nullptr);
  f.Frames(3);
  ASSERT_GE(menu->buttonList.size(), 30u);
  // The list scrolls by the wheel over it.
  auto* scroll = dynamic_cast<ui::ScrollView*>(menu->contentPanel);
  ASSERT_NE(scroll, nullptr);
  EXPECT_GT(scroll->maxScroll(), 0);
  MoveTo(Centre(*scroll));
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -2;
  Push(wheel);
  f.Frames(3);
  EXPECT_GT(scroll->scrollOffset(), 0) << "the wheel scrolled the list";

  // A row's caption with "##" shows whole: wider than the same row cut.
  ClButton* row = menu->buttonList[2].Get();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->button->text, "Room ##2");
  const engine::Picture list = Picture(f, "input_3_option_list.png");
  const int whole = TextExtent(list, row->button->rect());
  row->button->text = "Room";
  const int cut = TextExtent(Picture(f, "input_3_option_list_cut.png"), row->button->rect());
  row->button->text = "Room ##2";
  EXPECT_GT(whole, cut + 15) << "the \"##2\" is drawn";

  // A click on the row opens its action menu at the pointer, over the rows.
  ClickOn(f, *row->button);
  ActionMenu* actions = f.ui().currentActionMenu.Get();
  ASSERT_NE(actions, nullptr);
  f.Frames(2);
  Picture(f, "input_4_action_menu.png");
  ui::Element* book = actions->containerT->children().front().get();
  const ui::Rect& br = book->rect();
  // The action lies over another row: that row does not get the pointer.
  ui::Element* under = f.ui().canvas().HitAt(br.x + br.width / 2, br.y + br.height / 2);
  EXPECT_EQ(under, book);
  f.TakeSent();
  ClickOn(f, *book);
  const auto sent = f.TakeSent();
  ASSERT_FALSE(sent.empty()) << "the action was sent";
  EXPECT_EQ(sent.front()[0], static_cast<uint8_t>(SvPacket::OptionAction));
  const std::string bytes(sent.front().begin(), sent.front().end());
  EXPECT_NE(bytes.find("r2"), std::string::npos) << "for the row clicked";
  EXPECT_NE(bytes.find("book"), std::string::npos);
  EXPECT_EQ(f.ui().currentActionMenu.Get(), nullptr);
}

struct NoteDialog : ModalPanel {
  ui::Label* note = nullptr;
  void BuildTemplate() override {
    note = mTransform->Add<ui::Label>("Note", "Read this before you pick a room.");
    note->SetFixed(0, 0, 480, 24);
  }
};

// A modal window over a server's option dialog: its rows below take no
// click until the window's own close control frees them; the dialog's
// closing by the server closes a window over it.
TEST(InterfaceInputWindow, AModalWindowOverADialogTakesTheClickUntilItCloses) {
  WindowClient w;
  ASSERT_TRUE(w.Open());
  test::InterfaceFixture& f = w.f;
  f.Connect();
  OptionMenuArgs args;
  args.xMin = 0.05f;
  args.xMax = 0.95f;
  args.yMin = 0.05f;
  args.yMax = 0.95f;
  args.menuID = "rooms";
  args.title = "Rooms";
  args.targetID = 5;
  args.options = R"([{"label": "Room 1", "ID": "r1"}, {"label": "Room 2", "ID": "r2"}])";
  args.actions = R"([{"label": "Book", "ID": "book"}])";
  f.ui().ShowOptionMenu(args);
  auto* menu = f.Current<OptionMenu>();
  ASSERT_NE(menu, nullptr);
  f.Frames(3);
  ASSERT_FALSE(menu->buttonList.empty());
  ClButton* row = menu->buttonList.front().Get();

  auto* dialog = f.ui().ShowModalPanel<NoteDialog>(menu, "NoteDialog");
  ModalWindow* window = dialog->modalWindow.Get();
  ASSERT_NE(window, nullptr);
  dialog->SetWindowTitle("Before you book");
  f.Frames(2);
  ClickOn(f, *row->button);
  EXPECT_EQ(f.ui().currentActionMenu.Get(), nullptr) << "the row below the window took the click";
  Picture(f, "input_8_modal_window.png");

  engine::Handle<NoteDialog> kept(dialog);
  ClickOn(f, *window->closeButton);
  f.Frames(2);
  EXPECT_EQ(kept.Get(), nullptr) << "the close control closed the window and its panel";
  EXPECT_EQ(f.Current<OptionMenu>(), menu) << "the dialog below stays";
  ClickOn(f, *row->button);
  EXPECT_NE(f.ui().currentActionMenu.Get(), nullptr) << "the row has the pointer again";
  f.ui().DestroyActionMenu();
  f.Frames(2);

  dialog = f.ui().ShowModalPanel<NoteDialog>(menu, "NoteDialog");
  kept = engine::Handle<NoteDialog>(dialog);
  engine::Handle<ModalWindow> keptWindow(dialog->modalWindow.Get());
  f.Frames(2);
  f.ui().DestroyCurrentMenu("rooms");
  f.Frames(2);
  EXPECT_EQ(f.Current<OptionMenu>(), nullptr);
  EXPECT_EQ(kept.Get(), nullptr);
  EXPECT_EQ(keptWindow.Get(), nullptr);
  Picture(f, "input_8_modal_window_closed.png");
}

TEST(InterfaceInputWindow, CyrillicAndThaiTypedIntoChatAreDrawn) {
  WindowClient w;
  ASSERT_TRUE(w.Open());
  test::InterfaceFixture& f = w.f;
  f.ui().ShowChatGlobalMenu();
  auto* chat = f.Current<ChatMenu>();
  ASSERT_NE(chat, nullptr);
  f.Frames(2);
  ASSERT_EQ(f.ui().canvas().selected(), chat->submitInput);
  const engine::Picture empty = Picture(f, "input_5_chat_empty.png");
  Type("Привет, ");
  Type("สวัสดี");
  f.Frames(3);
  EXPECT_EQ(chat->submitInput->text(), "Привет, สวัสดี");
  const engine::Picture typed = Picture(f, "input_5_chat_typed.png");
  ui::Rect r = chat->submitInput->rect();
  EXPECT_LT(TextExtent(empty, r), 10) << "only the caret";
  // Both scripts drawn as letters, not as "?" boxes: wide enough for all
  // fourteen.
  EXPECT_GT(TextExtent(typed, r), 100);
}

// Enter pressed and released within one frame (a quick tap) sends the chat
// line and closes the chat, whether the typing had a frame of its own or
// came in the same frame.
TEST(InterfaceInputWindow, AQuickEnterTapSendsTheChatLine) {
  WindowClient w;
  ASSERT_TRUE(w.Open());
  test::InterfaceFixture& f = w.f;
  f.Connect();
  const std::vector<uint8_t> sent = test::InterfaceFixture::Bytes(msg::sv::GlobalMessage{"hello"});
  // Frames after the chat opens, and after the typing, before the tap.
  struct Case {
    const char* name;
    int opened, typed;
  };
  for (const Case& c : {Case{"typed, then a tap", 2, 2}, Case{"typed and tapped at once", 2, 0},
                        Case{"all in the frame after opening", 1, 0}}) {
    SCOPED_TRACE(c.name);
    f.TakeSent();
    f.ui().ShowChatGlobalMenu();
    ASSERT_NE(f.Current<ChatMenu>(), nullptr);
    f.Frames(c.opened);
    Type("hello");
    f.Frames(c.typed);
    Tap(SDL_SCANCODE_RETURN);
    f.Frames(4);
    EXPECT_EQ(f.TakeSent(), (std::vector<std::vector<uint8_t>>{sent}));
    EXPECT_EQ(f.Current<ChatMenu>(), nullptr) << "the chat closes";
    if (f.Current<ChatMenu>()) f.ui().CloseCurrentMenu(true);
    f.Frames(2);
  }
}

// In the world of a real server: with the pause menu open the pointer is
// free, moving it over the menu leaves the view as it is and W does not
// walk; back in play the pointer is captured and the same motion turns the
// view.
TEST(InterfaceInputWindow, APointerOverAnOpenMenuLeavesTheViewAlone) {
  WindowClient w;
  ASSERT_TRUE(w.x.running());
  const uint16_t port = test::FreePort(SOCK_DGRAM);
  test::ServerProgram server(R"({"port": )" + std::to_string(port) +
                             R"(, "hostName": "127.0.0.1"})");
  server.AddPlugin(std::filesystem::path(QW_PLAYER_PLUGIN_DIR) / "playerrules.so");
  server.AddPlugin(std::filesystem::path(QW_CHAT_PLUGIN_DIR) / "chatrules.so");
  engine::WriteFileAtomic(server.dir.path / "skins.txt", "Citizen\n");
  server.Start();
  ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();
  ASSERT_TRUE(w.Open());
  test::InterfaceFixture& f = w.f;
  ClManager& m = *f.manager;
  f.Join(port);
  ASSERT_TRUE(f.RunUntil([&] { return f.Current<RegisterMenu>() != nullptr; })) << server.Output();
  auto* reg = f.Current<RegisterMenu>();
  reg->OpenRegisterMenu();
  f.Frames(2);
  // Registered by keys alone, without a pause: the name field has the
  // keyboard, Tab passes it to the password, Enter sends the form.
  reg->usernameField->SetText("");
  Type("carol");
  f.Frames(2);
  Tap(SDL_SCANCODE_TAB);
  Type("secret");
  f.Frames(2);
  EXPECT_EQ(f.ui().canvas().selected(), reg->passwordField) << "Tab from the name";
  Tap(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(f.RunUntil([&] {
    return m.myPlayer && m.myPlayer->gameObject()->activeInHierarchy();
  })) << "name "
      << reg->usernameField->text() << ", password " << reg->passwordField->text() << ", message "
      << m.gameMessage << "\n"
      << server.Output();
  ShPlayer* me = m.myPlayer.Get();
  // The fixture's rules greet the ready player with a dialog: Escape closes it.
  ASSERT_TRUE(f.RunUntil([&] { return f.ui().currentMenu.Get() != nullptr; }));
  Tap(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(f.RunUntil([&] { return f.ui().currentMenu.Get() == nullptr; }));
  f.Frames(3);
  EXPECT_FALSE(SceneManager::Current()->ClientCursor()) << "in play the pointer is captured";
  EXPECT_TRUE(f.app->window().pointerCaptured());

  // The pause menu: the pointer shows, the view and the place hold.
  Tap(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(f.RunUntil([&] { return f.ui().currentMenu.Get() != nullptr; }));
  f.Frames(2);
  EXPECT_TRUE(SceneManager::Current()->ClientCursor());
  EXPECT_FALSE(f.app->window().pointerCaptured());
  const engine::Quaternion view = me->ViewT()->rotation();
  const engine::Vector3 at = me->GetPosition();
  Key(SDL_SCANCODE_W, true);
  for (int i = 0; i < 20; ++i) {
    MoveTo({480.0f + static_cast<float>(i) * 8, 300}, 8, 3);
    f.Frames(1);
  }
  f.RunUntil([] { return false; }, 500ms);
  Key(SDL_SCANCODE_W, false);
  f.Frames(2);
  Picture(f, "input_6_pause_menu.png");
  EXPECT_LT(engine::Quaternion::Angle(view, me->ViewT()->rotation()), 0.01f)
      << "the pointer over the menu turned the view";
  EXPECT_LT((me->GetPosition() - at).Magnitude(), 0.05f) << "W walked under the menu";

  // Back in play the same motion turns the view.
  Tap(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(f.RunUntil([&] { return f.ui().currentMenu.Get() == nullptr; }));
  f.Frames(2);
  EXPECT_TRUE(f.app->window().pointerCaptured());
  for (int i = 0; i < 20; ++i) {
    MoveTo({480, 300}, 8, 0);
    f.Frames(1);
  }
  EXPECT_GT(engine::Quaternion::Angle(view, me->ViewT()->rotation()), 1.0f)
      << "the look turns the view in play";
  Picture(f, "input_7_play.png");

  // The chat key's own letter opens the chat and is not typed into it;
  // what follows at once is.
  Key(SDL_SCANCODE_T, true);
  Type("t");
  Key(SDL_SCANCODE_T, false);
  Type("hi");
  ASSERT_TRUE(f.RunUntil([&] { return f.Current<ChatMenu>() != nullptr; }));
  f.Frames(4);
  EXPECT_EQ(f.Current<ChatMenu>()->submitInput->text(), "hi");
  f.app.reset();
  server.Stop();
  EXPECT_EQ(server.WaitForExit(), 0);
}

}  // namespace
}  // namespace qw
