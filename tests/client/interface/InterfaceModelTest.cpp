// The retained interface model without a window: names in sibling order,
// anchors and pivots, layout groups, the widgets' events, deferred
// destruction, and colour codes and tags in the text the server and the
// players send.
#include <gtest/gtest.h>
#include <imgui.h>

#include "client/RichText.h"
#include "client/interface/ui/Canvas.h"
#include "engine/gfx/Gui.h"
#include "engine/gfx/Window.h"

namespace qw {
namespace {

TEST(InterfaceModel, FindsChildrenByPathAndKeepsSiblingOrder) {
  ui::Canvas canvas;
  auto* list = canvas.root().Add<ui::Element>("List");
  for (const char* n : {"a", "b", "c"}) list->Add<ui::Button>(n, n);
  list->Find("c")->SetSiblingIndex(0);
  std::string order;
  for (auto& c : list->children()) order += c->name;
  EXPECT_EQ(order, "cab");
  // The order is now c, a, b, so b is the child at index 2.
  EXPECT_EQ(canvas.root().Find("List/b"), list->children()[2].get());
  // A bare name is also found further down: b is a child of the list, not of the root.
  EXPECT_EQ(canvas.root().Find("b"), list->children()[2].get());
  EXPECT_EQ(canvas.root().Find("List/z"), nullptr);
  EXPECT_TRUE(list->Find("a")->IsChildOf(list));
}

TEST(InterfaceModel, PlacesByAnchorsPivotAndLayoutGroups) {
  ui::Canvas canvas;
  canvas.SetSize(800, 600);
  auto* centred = canvas.root().Add<ui::Element>("Centred");
  // Equal anchors mean one point, here (400, 300), and sizeDelta is then the size itself: 400 -
  // 200 / 2 = 300 and 300 - 100 / 2 = 250.
  centred->anchorMin = centred->anchorMax = {0.5f, 0.5f};
  centred->sizeDelta = {200, 100};
  auto* band = canvas.root().Add<ui::Element>("Band");
  // Anchored to both ends of the width, sizeDelta.x is added to the parent's: 800 - 20 = 780. Y
  // grows downwards, so anchor 1 is the bottom edge, and with the pivot at 1 the top lies at 600 -
  // 20 - 40 = 540.
  band->anchorMin = {0, 1};
  band->anchorMax = {1, 1};
  band->pivot = {0, 1};
  band->anchoredPosition = {10, -20};
  band->sizeDelta = {-20, 40};
  auto* column = canvas.root().Add<ui::Element>("Column");
  column->SetFixed(0, 0, 300, 400);
  column->layout.kind = ui::LayoutGroup::Kind::Vertical;
  column->layout.padding = 5;
  column->layout.spacing = 4;
  for (int i = 0; i < 3; ++i) column->Add<ui::Button>("row")->sizeDelta = {0, 30};
  column->children()[1]->active = false;  // an inactive child takes no room
  canvas.Layout();
  const ui::Rect& c = centred->rect();
  EXPECT_EQ((std::vector<float>{c.x, c.y, c.width, c.height}),
            (std::vector<float>{300, 250, 200, 100}));
  const ui::Rect& b = band->rect();
  EXPECT_EQ((std::vector<float>{b.x, b.y, b.width, b.height}),
            (std::vector<float>{10, 540, 780, 40}));
  EXPECT_EQ(column->children()[0]->rect().y, 5);
  // 5 of padding, the first row's 30 and one spacing of 4 make 39; if the inactive row counted it
  // would be 73.
  EXPECT_EQ(column->children()[2]->rect().y, 39);
  // The rows ask for no width of their own and get the column's less the padding on both sides:
  // 300 - 2 * 5.
  EXPECT_EQ(column->children()[2]->rect().width, 290);
}

TEST(InterfaceModel, TextFieldsKeepTheirContentTypeAndLimit) {
  struct Case {
    int type, limit;
    std::string typed, kept;
  } cases[] = {
      {ui::TextField::Standard, 0, "hello world", "hello world"},
      {ui::TextField::Standard, 5, "hello world", "hello"},
      {ui::TextField::IntegerNumber, 0, "-12a3", "-123"},
      {ui::TextField::Alphanumeric, 0, "a b_1", "ab1"},
      {ui::TextField::Standard, 3, "\xC3\xA9t\xC3\xA9!", "\xC3\xA9t\xC3\xA9"},
  };
  // A limit of 0 means none, and the limit counts characters rather than bytes: the last case
  // keeps three characters in five bytes.
  for (const Case& c : cases) {
    ui::TextField f("f");
    // Type and limit are set ahead of the text because SetText is where they are applied.
    f.contentType = c.type;
    f.characterLimit = c.limit;
    f.SetText(c.typed);
    EXPECT_EQ(f.text(), c.kept) << c.typed;
  }
}

TEST(InterfaceModel, EventsRunInOrderAndDestructionWaitsForTheFrameEnd) {
  ui::Canvas canvas;
  std::vector<std::string> heard;
  auto* field = canvas.root().Add<ui::TextField>("Line");
  field->onSubmit = [&](const std::string& t) { heard.push_back("submit " + t); };
  field->onEndEdit = [&](const std::string& t) { heard.push_back("end " + t); };
  field->SetText("hi");
  // Submitting reports the submit first and the end of the edit after it.
  field->Submit();
  auto* button = canvas.root().Add<ui::Button>("Close", "Close");
  // The handler destroys the button it belongs to. As the destruction is put off, the list of
  // handlers is still there to go on with the second one.
  button->onClick.push_back([&] {
    heard.push_back("first");
    button->Destroy();
  });
  button->onClick.push_back([&] { heard.push_back("second"); });
  button->Click();
  button->Click();  // gone from the tree: no more clicks
  EXPECT_EQ(heard, (std::vector<std::string>{"submit hi", "end hi", "first", "second"}));
  // The destroyed button remains among the children until Collect.
  EXPECT_EQ(canvas.root().children().size(), 2u);
  // Selecting a button already marked for destruction checks that Collect also drops the
  // selection, which would otherwise point at a freed element.
  canvas.SetSelected(button);
  canvas.Collect();
  EXPECT_EQ(canvas.root().children().size(), 1u);
  EXPECT_EQ(canvas.selected(), nullptr);

  auto* drop = canvas.root().Add<ui::Dropdown>("Choice");
  int changes = 0;
  drop->onValueChanged = [&](int) { ++changes; };
  drop->AddOption("one");
  drop->AddOption("two");
  drop->SetValue(1);
  drop->SetValue(1);
  // 7 is brought down to 1, which is already the value, so like the repeated 1 before it this
  // reports no change.
  drop->SetValue(7);  // past the end: the last option
  EXPECT_EQ(drop->value(), 1);
  EXPECT_EQ(changes, 1);
  // Given no element, this listener is heard with nothing selected. The token takes it out again,
  // so the second Submit adds no "enter".
  int token = canvas.AddSubmitListener([&] { heard.push_back("enter"); });
  canvas.Submit();
  canvas.RemoveSubmitListener(token);
  canvas.Submit();
  EXPECT_EQ(heard.back(), "enter");
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "enter"), 1);
}

TEST(InterfaceModel, DrawsWithoutAWindow) {
  auto window = engine::CreateHeadlessWindow(640, 480);
  engine::Gui gui(*window);
  ui::Canvas canvas;
  canvas.SetSize(640, 480);
  auto* panel = canvas.root().Add<ui::Element>("Panel");
  panel->SetStretch(10);
  panel->background = {0, 0, 0, 1};
  panel->Add<ui::Label>("Text")->SetColorCoded("&cred&f plain");
  panel->Add<ui::Button>("Go", "Go")->SetFixed(10, 40, 100, 30);
  panel->Add<ui::TextField>("Field")->SetFixed(10, 80, 200, 30);
  panel->Add<ui::Dropdown>("Drop")->SetFixed(10, 120, 200, 30);
  auto* scroll = panel->Add<ui::ScrollView>("Scroll");
  scroll->SetFixed(10, 160, 200, 100);
  for (int i = 0; i < 20; ++i) scroll->Add<ui::Label>("l", "line")->sizeDelta = {0, 20};
  // Scrolled to the end, so the list is also drawn with its first rows outside the view.
  scroll->SetVerticalNormalizedPosition(0);
  for (int frame = 0; frame < 3; ++frame) {
    // ImGui needs the drawing between NewFrame and Render; the draw data read after the loop is
    // that of the last Render.
    gui.NewFrame(1.0f / 60);
    canvas.Draw();
    gui.Render();
  }
  EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
}

TEST(RichText, ColourCodesColourAndTagsFromOutsideStayText) {
  struct Case {
    std::string raw, visible;
    int coloured;
  } cases[] = {
      {"&cDanger&f zone", "Danger zone", 1},
      {"<b>bold</b> &ared", "<b>bold</b> red", 1},
      {"<color=#ff0000>fake</color>", "<color=#ff0000>fake</color>", 0},
      {"plain", "plain", 0},
  };
  for (const Case& c : cases) {
    // ColorCoded has to keep foreign tags as plain text before the parser sees them, or "<b>"
    // would vanish from the visible text and the fake colour would count as coloured.
    const auto runs = ParseRichText(ColorCoded(c.raw));
    std::string visible;
    int coloured = 0;
    for (const auto& r : runs) {
      visible += r.text;
      // A run after "&f" does not count as coloured, so "&cDanger&f zone" has one coloured run,
      // "Danger".
      coloured += r.colored ? 1 : 0;
    }
    EXPECT_EQ(visible, c.visible) << c.raw;
    EXPECT_EQ(coloured, c.coloured) << c.raw;
  }
  const auto red = ParseRichText(ColorCoded("&cx"));
  // A leading code leaves no empty run before it. The check must stop the test, as red[0] is read
  // next.
  ASSERT_EQ(red.size(), 1u);
  EXPECT_EQ(red[0].color, (TextColor{1, 85 / 255.0f, 85 / 255.0f, 1}));
}

}  // namespace
}  // namespace qw
