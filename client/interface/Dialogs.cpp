/*
 * Builds the server's dialogs, fills them from the arguments it sent and returns the player's
 * answers. The text, option and input dialogs share one frame with a title and a close button; the
 * link prompt lays out its own. An option's answer carries target, menu, option and action
 * identifiers, and an input line's carries target, menu and text, so the server can match a reply
 * to its dialog. Option rows hold copies of all they need to answer.
 */
#include "client/interface/Dialogs.h"

#include "client/ClManager.h"
#include "client/interface/InterfaceManager.h"
#include "engine/io/Json.h"
#include "engine/io/OpenLink.h"
#include "engine/log/Log.h"
#include "foundation/Util.h"

namespace qw {

namespace {

// The dialog's frame: a panel in the server's rectangle with its title.
ui::Element* DialogFrame(Menu& menu, ui::Label*& title) {
  ui::Element* rect = menu.root->Add<ui::Element>("Rect");
  rect->background = {0.07f, 0.09f, 0.12f, 0.94f};
  title = rect->Add<ui::Label>("Title");
  title->anchorMin = {0, 0};
  title->anchorMax = {1, 0};
  title->pivot = {0, 0};
  title->anchoredPosition = {12, 10};
  // The title starts at 12 and is 60 narrower than the frame, so it ends 48 before the right edge.
  // The close button takes the last 36, which leaves a gap of 12.
  title->sizeDelta = {-60, 24};
  auto* close = rect->Add<ui::Button>("Close", "X", [&menu] { menu.CloseMenu(); });
  close->anchorMin = close->anchorMax = {1, 0};
  close->pivot = {1, 0};
  close->anchoredPosition = {-8, 8};
  close->sizeDelta = {28, 26};
  return rect;
}

}  // namespace

// A bad entry costs less than a bad list. An element that is not an object is skipped, and a
// missing or non-string field stays empty: [{"label":"A"}, 5] gives one entry with label A and an
// empty ID. Text that does not parse, or is not an array, gives an empty list.
std::vector<LabelID> ParseLabelIDs(const std::string& json, const char* what) {
  std::vector<LabelID> list;
  try {
    engine::Json j = engine::ParseJson(json, what);
    if (!j.is_array()) throw std::runtime_error("not a list");
    for (const auto& e : j) {
      if (!e.is_object()) continue;
      LabelID l;
      if (auto it = e.find("label"); it != e.end() && it->is_string()) l.label = *it;
      if (auto it = e.find("ID"); it != e.end() && it->is_string()) l.ID = *it;
      list.push_back(std::move(l));
    }
  } catch (const std::exception& e) {
    // A list the server got wrong shows no entries rather than ending the
    // client.
    engine::Log::Error("[CLIENT] The {0} do not read: {1}", what, e.what());
    list.clear();
  }
  return list;
}

void TextMenu::BuildTemplate() {
  rectT = DialogFrame(*this, title);
  text = rectT->Add<ui::Label>("Text");
  text->SetStretch(12);
  text->anchoredPosition = {12, 44};
  // The height is reduced by the 44 above the text and a margin of 12 below, together 56; the
  // width by 12 on each side.
  text->sizeDelta = {-24, -56};
}

void TextMenu::Initialize(const TextMenuArgs& args) {
  InitializeSized(args);
  title->SetColorCoded(args.title);
  text->SetColorCoded(args.text);
}

void OptionMenu::BuildTemplate() {
  rectT = DialogFrame(*this, title);
  auto* scroll = rectT->Add<ui::ScrollView>("Scroll");
  scroll->SetStretch(12);
  scroll->anchoredPosition = {12, 44};
  scroll->sizeDelta = {-24, -56};
  contentPanel = scroll;
}

void OptionMenu::Initialize(const OptionMenuArgs& args) {
  title->SetColorCoded(args.title);
  targetID = args.targetID;
  // Target and lists are set before InitializeSized, because FillButtons copies them into the rows
  // and rows made earlier would lack them.
  optionData = ParseLabelIDs(args.options, "options");
  actionData = ParseLabelIDs(args.actions, "actions");
  InitializeSized(args);
}

ClButton* OptionMenu::MakeButton(engine::GameObject& object) {
  return object.AddComponent<ClOptionMenuButton>();
}

void OptionMenu::FillButtons() {
  for (const LabelID& entry : optionData) {
    auto info = std::make_shared<OptionInfo>();
    info->parent = contentPanel;
    info->targetID = targetID;
    info->menuID = menuID;
    info->optionID = entry.ID;
    info->label = entry.label;
    // Each row gets the same actions, since the server sends one action list for the whole dialog.
    info->actionData = actionData;
    CreateButton(info);
  }
  ListMenu::FillButtons();
}

void ClOptionMenuButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClButton::Initialize(info);
  // The cast is unchecked: these buttons must be given the OptionInfo that FillButtons makes.
  optionInfo = std::static_pointer_cast<OptionInfo>(info);
  // The button shows plain text: its colour codes are read, its tags are not.
  button->text = VisibleText(ColorCoded(optionInfo->label));
}

void ClOptionMenuButton::RefreshActions() {
  for (const LabelID& a : optionInfo->actionData) {
    // The identifier is copied into the callback, which runs later, when the player picks the
    // action.
    std::string id = a.ID;
    actions->emplace_back(VisibleText(ColorCoded(a.label)), MyCallbackReturnBool{},
                          MyCallback<>([this, id] { SendAction(id); }));
  }
}

void ClOptionMenuButton::SendAction(const std::string& actionID) {
  ui->clManager().Send(Channel::Reliable,
                       msg::sv::OptionAction{optionInfo->targetID, optionInfo->menuID,
                                             optionInfo->optionID, actionID});
}

void InputMenu::BuildTemplate() {
  rectT = DialogFrame(*this, title);
  submitInput = rectT->Add<ui::TextField>("Input");
  submitInput->anchorMin = {0, 0};
  submitInput->anchorMax = {1, 0};
  submitInput->pivot = {0, 0};
  submitInput->anchoredPosition = {12, 48};
  submitInput->sizeDelta = {-24, 28};
  auto* hint = rectT->Add<ui::Label>("Hint", "Enter to send");
  hint->anchorMin = {0, 0};
  hint->anchorMax = {1, 0};
  hint->pivot = {0, 0};
  hint->anchoredPosition = {12, 84};
  hint->sizeDelta = {-24, 20};
  hint->color = {0.7f, 0.7f, 0.7f, 1};
}

void InputMenu::Initialize(const InputMenuArgs& args) {
  title->SetColorCoded(args.title);
  targetID = args.targetID;
  submitInput->contentType = args.contentType;
  // A negative limit from the server becomes 0.
  submitInput->characterLimit = std::max(0, args.characterLimit);
  InitializeSized(args);
  // The field is selected so that the player can type without clicking it first.
  canvas().SetSelected(submitInput);
}

// The number is the one GetPrefabIndex gives for the text, so the server has to compare against
// the same function's result.
std::string InputMenu::PasswordText(const std::string& typed) {
  return std::to_string(Util::GetPrefabIndex(typed));
}

// The reply goes out before the menu is destroyed, since it is built from the menu's own fields.
// An empty line is sent like any other.
void InputMenu::SubmitHandler() {
  std::string text = submitInput->text();
  if (submitInput->contentType == ui::TextField::Password) text = PasswordText(text);
  clManager().Send(Channel::Reliable, msg::sv::SubmitInput{targetID, menuID, text});
  DestroyMenu(false);
}

void OpenURLMenu::BuildTemplate() {
  ui::Element* rect = root->Add<ui::Element>("Rect");
  rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
  rect->sizeDelta = {520, 170};
  rect->background = {0.07f, 0.09f, 0.12f, 0.94f};
  titleText = AddTitle(*rect, "Title", 12);
  urlText = AddTitle(*rect, "URL", 48);
  auto* open = rect->Add<ui::Button>("Open", "Open", [this] { Open(); });
  open->SetFixed(120, 118, 130, 34);
  auto* close = rect->Add<ui::Button>("Close", "Close", [this] { CloseMenu(); });
  close->SetFixed(270, 118, 130, 34);
}

void OpenURLMenu::Initialize(const OpenURLMenuArgs& args) {
  // The link is set as plain text, without colour codes being read, because Open takes it back
  // from this label: what is shown is what is opened.
  urlText->SetText(args.url);
  titleText->SetColorCoded(args.title);
  Menu::Initialize();
}

// The prompt closes whether or not the link was opened; after a refusal the game message is what
// remains.
void OpenURLMenu::Open() {
  // Only web links: a server must not start other programs through
  // custom link schemes or local files.
  if (!engine::OpenLink(urlText->text()))
    clManager().ShowGameMessage("Only http and https links can be opened");
  DestroyMenu(false);
}

}  // namespace qw
