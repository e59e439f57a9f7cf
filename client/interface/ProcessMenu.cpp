/*
 * Fills a window with one row per processing option of a processor and turns a row's action into a
 * request to the server. ProcessMenu keeps a handle to the processor; FillButtons wraps that
 * handle and an option index in a ProcessInfo, and the row resolves both again whenever it needs
 * them. The labels that Initialize writes to are made in BuildTemplate, so the template has to be
 * built first, for the menu as for its rows. No item is changed here: the row only sends the
 * processor's ID and the option index.
 */
#include "client/interface/ProcessMenu.h"

#include "client/ClManager.h"
#include "client/interface/InterfaceManager.h"
#include "entities/core/ShPlayer.h"
#include "entities/items/ShFurniture.h"
#include "foundation/Util.h"
#include "foundation/messages/ToServerCrime.h"
#include "world/SceneManager.h"

namespace qw {

namespace {

// The item name of a template name; empty for a name no item template has.
std::string ItemNameOf(const std::string& templateName) {
  SceneManager* sm = SceneManager::Current();
  // The name is looked up untyped first, so an index is derived only from a name the scene manager
  // knows. The typed lookup then yields null for an entity that is not an item, which also ends as
  // an empty string.
  if (!sm || templateName.empty() || !sm->GetEntity(templateName)) return {};
  const ShItem* item = sm->GetEntity<ShItem>(Util::GetPrefabIndex(templateName));
  return item ? item->itemName : std::string();
}

ui::Label* Half(ui::Element& row, const char* name, float from, float to) {
  auto* l = row.Add<ui::Label>(name);
  l->anchorMin = {from, 0};
  l->anchorMax = {to, 1};
  // With the pivot in the corner, the offset of 8, 4 and the size of -12, -8 leave a margin of 8
  // on the left and 4 on the other sides, so the two halves of a row do not touch.
  l->pivot = {0, 0};
  l->anchoredPosition = {8, 4};
  l->sizeDelta = {-12, -8};
  return l;
}

}  // namespace

std::string ClProcessButton::GetInventoryText(const std::vector<InventoryStruct>& items,
                                              const std::string& equipableName) {
  std::string text;
  if (std::string tool = ItemNameOf(equipableName); !tool.empty()) text = "Equip: " + tool + "\n";
  // Names are gathered before joining so that a skipped item leaves no blank line: of three items
  // whose second has no template, two lines remain with one newline between them. The tool line
  // brings its own newline, even when no item follows.
  std::vector<std::string> lines;
  for (const InventoryStruct& i : items)
    if (std::string name = ItemNameOf(i.itemName); !name.empty())
      lines.push_back(std::to_string(i.count) + "x " + name);
  for (size_t k = 0; k < lines.size(); ++k) {
    text += lines[k];
    if (k + 1 < lines.size()) text += "\n";
  }
  return text;
}

void ClProcessButton::BuildTemplate(ui::Element& parent) {
  auto* row = parent.Add<ui::Element>("ProcessButton");
  row->sizeDelta = {0, 64};
  buttonTransform = row;
  button = row->Add<ui::Button>("Button");
  button->SetStretch();
  button->onClick.push_back([this] { ShowActionMenu(); });
  inputLabel = Half(*row, "Input", 0, 0.5f);
  outputLabel = Half(*row, "Output", 0.5f, 1);
}

void ClProcessButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClButton::Initialize(info);
  // The cast is unchecked: this row must be given a ProcessInfo, which is what
  // ProcessMenu::FillButtons creates.
  processInfo = std::static_pointer_cast<ProcessInfo>(info);
  const ShProcessor* p = processInfo->processor.Get();
  // A negative index becomes a huge unsigned value, so the single comparison below rejects it
  // together with one past the end. In that case, or when the processor is gone, the labels keep
  // their template text.
  const auto index = static_cast<size_t>(processInfo->optionIndex);
  if (!p || index >= p->processOptions.size()) return;
  const ProcessOption& option = p->processOptions[index];
  inputLabel->SetText(GetInventoryText(option.input, option.equipableName));
  outputLabel->SetText(GetInventoryText(option.output, {}));
  const ShPlayer* local = ui ? ui->clManager().myPlayer.Get() : nullptr;
  // The test runs once, when the row is filled. A later change in what the player carries shows
  // only after the rows are filled again.
  button->interactable = local && p->ProcessTest(*local, processInfo->optionIndex);
}

void ClProcessButton::RefreshActions() {
  actions->emplace_back(ButtonIndex::ProcessButton, MyCallbackReturnBool{},
                        MyCallback<>([this] { ProcessAction(); }));
}

void ClProcessButton::ProcessAction() {
  // The handle is resolved again because the processor may have gone since the row was filled;
  // then nothing is sent.
  const ShProcessor* p = processInfo ? processInfo->processor.Get() : nullptr;
  if (p && ui)
    ui->clManager().Send(Channel::Reliable,
                         msg::sv::ProcessAction{p->ID, processInfo->optionIndex});
}

void ProcessMenu::BuildTemplate() {
  auto* rect = root->Add<ui::Element>("Rect");
  rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
  rect->sizeDelta = {560, 380};
  rect->background = {0.07f, 0.09f, 0.12f, 0.94f};
  title = rect->Add<ui::Label>("Title", "Process");
  title->anchorMin = {0, 0};
  title->anchorMax = {1, 0};
  title->pivot = {0, 0};
  title->anchoredPosition = {12, 10};
  title->sizeDelta = {-60, 24};
  auto* close = rect->Add<ui::Button>("Close", "X", [this] { CloseMenu(); });
  close->anchorMin = close->anchorMax = {1, 0};
  close->pivot = {1, 0};
  close->anchoredPosition = {-8, 8};
  close->sizeDelta = {28, 26};
  auto* scroll = rect->Add<ui::ScrollView>("Scroll");
  scroll->SetStretch(12);
  // Replaces part of the even margin set above: the list starts 44 down, below the title, and the
  // height of -56 is that 44 plus 12 at the bottom, so 324 of the 380 remain.
  scroll->anchoredPosition = {12, 44};
  scroll->sizeDelta = {-24, -56};
  contentPanel = scroll;
}

void ProcessMenu::Initialize(ShProcessor* target) {
  // FillButtons reads this handle, so it is set before the base class starts the list. Without a
  // target or an item name the title stays "Process".
  processor = target;
  if (target && !target->itemName.empty()) title->SetText(target->itemName);
  ListMenu::Initialize();
}

ClButton* ProcessMenu::MakeButton(engine::GameObject& object) {
  return object.AddComponent<ClProcessButton>();
}

void ProcessMenu::FillButtons() {
  if (const ShProcessor* p = processor.Get())
    for (size_t i = 0; i < p->processOptions.size(); ++i) {
      // Each row gets its own info, since the row keeps the shared pointer and reads it again on
      // its action.
      auto info = std::make_shared<ProcessInfo>();
      info->parent = contentPanel;
      info->processor = processor;
      // The position in processOptions is the value sent to the server, so skipping or sorting
      // options here must not renumber them.
      info->optionIndex = static_cast<int>(i);
      CreateButton(info);
    }
  ListMenu::FillButtons();
}

}  // namespace qw
