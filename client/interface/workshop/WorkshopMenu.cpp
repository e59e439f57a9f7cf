/*
 * Shows the workshop browser: a search field, a list choice, a page bar and one row per item. User
 * input ends in Query, which hands the current text, list and page to WorkshopMain; the answer
 * comes back through SetItems, which replaces the rows and the page count. A row is run by a
 * WorkshopItemNode component that fills the widgets, passes clicks to WorkshopMain and polls the
 * download text. The row widget lives in the scroll view while its node lives under the menu's
 * object, so the two have to be destroyed together.
 */
#include "client/interface/workshop/WorkshopMenu.h"

#include <algorithm>

#include "client/interface/InterfaceManager.h"
#include "engine/core/Scene.h"
#include "foundation/Restricted.h"
#include "foundation/Util.h"

namespace qw {

namespace {

// Holds the 80-high preview with 8 above and 8 below.
constexpr float kRowHeight = 96;
constexpr ui::Color kPanel{0.06f, 0.08f, 0.11f, 0.93f};

// Hands the element back, so adding, placing and storing it fit in one expression.
template <class T>
T* Place(T* e, float x, float y, float w, float h) {
  e->SetFixed(x, y, w, h);
  return e;
}

// A label placed at the right edge of its parent.
ui::Label* RightLabel(ui::Element& parent, const char* name, float right, float y, float w) {
  auto* l = parent.Add<ui::Label>(name);
  l->anchorMin = l->anchorMax = {1, 0};
  l->pivot = {1, 0};
  // The right argument is the distance from the parent's right edge, hence the minus sign.
  l->anchoredPosition = {-right, y};
  l->sizeDelta = {w, 22};
  l->wrap = false;
  return l;
}

ui::Button* RightButton(ui::Element& parent, const char* name, const char* text, float right,
                        float y, float w) {
  auto* b = parent.Add<ui::Button>(name, text);
  b->anchorMin = b->anchorMax = {1, 0};
  b->pivot = {1, 0};
  b->anchoredPosition = {-right, y};
  b->sizeDelta = {w, 26};
  return b;
}

}  // namespace

// Entries.

std::string WorkshopItemNode::StripTags(const std::string& d) {
  // "[b]Hi[/b] []" becomes "Hi []": empty brackets stay, and so does a "[" that is never closed.
  // The first "]" ends a tag, so "[a[b]c]" leaves "c]".
  std::string out;
  out.reserve(d.size());
  for (size_t i = 0; i < d.size();) {
    if (d[i] == '[') {
      const size_t close = d.find(']', i + 1);
      // "[" then one or more characters other than "]" then "]".
      if (close != std::string::npos && close > i + 1) {
        i = close + 1;
        continue;
      }
    }
    out += d[i++];
  }
  return out;
}

std::string WorkshopItemNode::StripLinks(const std::string& d) {
  auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  std::string out;
  out.reserve(d.size());
  for (size_t i = 0; i < d.size();) {
    // Matches "http" anywhere, even inside a word, and drops everything up to the next white
    // space. The spaces on both sides remain, so "get httpfoo now" becomes "get  now"; only the
    // ends are trimmed. Near the end of the text compare looks at the characters that are left and
    // does not run past them.
    if (d.compare(i, 4, "http") == 0) {
      while (i < d.size() && !space(d[i])) ++i;
      continue;
    }
    out += d[i++];
  }
  return std::string(Util::Trim(out));
}

void WorkshopItemNode::BuildTemplate(ui::Element& parent) {
  row = parent.Add<ui::Element>("Entry");
  row->sizeDelta = {0, kRowHeight};
  row->background = {1, 1, 1, 0.05f};
  image = Place(row->Add<ui::Image>("Preview", ui::Color{0.15f, 0.17f, 0.2f, 1}), 8, 8, 80, 80);
  textName = Place(row->Add<ui::Label>("Name"), 100, 8, 420, 24);
  textName->fontSize = 22;
  textName->wrap = false;
  textDescription = Place(row->Add<ui::Label>("Description"), 100, 36, 420, 54);
  textDownloadProgress = RightLabel(*row, "DownloadProgress", 12, 66, 120);
  textDownloadProgress->color = {0.55f, 0.85f, 1, 1};
  struct Pair {
    const char* off;
    const char* on;
    const char* offText;
    const char* onText;
    const char* count;
    ui::Button** offButton;
    ui::Button** onButton;
    ui::Label** label;
  };
  // Both buttons of a pair get the same place, and Refresh activates one of the two. The table
  // stores the addresses of the node's fields, so one loop creates the widgets and fills the
  // fields.
  const Pair pairs[] = {
      {"Subscribe", "Unsubscribe", "Subscribe", "Subscribed", "Subscriptions", &btnSubscriptions,
       &btnSubscriptionsActive, &textSubscriptions},
      {"Favorite", "Unfavorite", "Favourite", "Favourited", "Favorites", &btnFavorites,
       &btnFavoritesActive, &textFavorites},
      {"VoteUp", "VoteSkip", "Vote up", "Voted up", "VotesUp", &btnVotesUp, &btnVotesUpActive,
       &textVotesUp},
  };
  // Columns run leftwards from the right edge at 140, 258 and 376; a step of 118 is the width of
  // 110 plus a gap of 8. The download text fits into the space right of them.
  float right = 140;
  for (const Pair& p : pairs) {
    *p.label = RightLabel(*row, p.count, right, 8, 110);
    (*p.label)->centered = true;
    *p.offButton = RightButton(*row, p.off, p.offText, right, 34, 110);
    *p.onButton = RightButton(*row, p.on, p.onText, right, 34, 110);
    (*p.onButton)->colorMultiplier = {0.5f, 1.3f, 0.6f, 1};
    right += 118;
  }
}

// Needs the buttons from BuildTemplate; an incomplete pair is skipped. It must run once per node,
// because handlers are appended and a second run would send every request twice.
void WorkshopItemNode::Start() {
  auto attach = [this](ui::Button* off, ui::Button* on, void (WorkshopItemNode::*offOp)(),
                       void (WorkshopItemNode::*onOp)()) {
    if (!off || !on) return;
    off->onClick.push_back([this, offOp] { (this->*offOp)(); });
    on->onClick.push_back([this, onOp] { (this->*onOp)(); });
  };
  attach(btnFavorites, btnFavoritesActive, &WorkshopItemNode::AddFavorite,
         &WorkshopItemNode::RemovedFavorite);
  attach(btnSubscriptions, btnSubscriptionsActive, &WorkshopItemNode::Subscribe,
         &WorkshopItemNode::Unsubscribe);
  attach(btnVotesUp, btnVotesUpActive, &WorkshopItemNode::VoteUp, &WorkshopItemNode::VoteSkip);
}

// Call after BuildTemplate, since it writes into the widgets made there. An empty preview path or
// an unreadable picture leaves the grey tile.
void WorkshopItemNode::Initialize(std::shared_ptr<WorkshopItem> shown) {
  item = std::move(shown);
  // The local catalogue's previews are files on this machine.
  if (image && item && !item->PreviewImageURL.empty())
    if (auto texture = Restricted::LoadPNG(item->PreviewImageURL)) {
      image->texture = texture;
      image->color = {1, 1, 1, 1};
    }
  Refresh();
}

void WorkshopItemNode::Refresh() {
  if (!item || !row) return;
  if (textName) textName->SetText(item->ItemTitle);
  // The stripped text is written back to the shared item, and stripping it again on a later
  // Refresh changes nothing. Links are removed just for the label, so the item keeps them.
  item->Description = StripTags(item->Description);
  if (textDescription) textDescription->SetText(StripLinks(item->Description));
  if (textVotesUp) textVotesUp->SetText(std::to_string(item->VotesUp));
  if (textFavorites) textFavorites->SetText(std::to_string(item->Favorites));
  if (textSubscriptions) textSubscriptions->SetText(std::to_string(item->Subscriptions));
  // Keeps exactly one button of a pair active, so the visible one both shows the state and offers
  // the opposite action.
  auto pair = [](ui::Button* off, ui::Button* on, bool state) {
    if (!off || !on) return;
    on->active = state;
    off->active = !state;
  };
  pair(btnFavorites, btnFavoritesActive, item->IsFavorited);
  pair(btnSubscriptions, btnSubscriptionsActive, item->IsSubscribed);
  pair(btnVotesUp, btnVotesUpActive, item->IsVotedUp);
}

// Polled rather than pushed: the text follows the backend's state and the label hides as soon as
// there is nothing to report.
void WorkshopItemNode::Update() {
  if (!row || !textDownloadProgress) return;
  auto text = item ? item->GetDownloadString() : std::nullopt;
  textDownloadProgress->active = text.has_value();
  if (text) textDownloadProgress->SetText(*text);
}

void WorkshopItemNode::OnDestroy() {
  // The row is a child of the list, not of this node's object, so it has to be destroyed
  // explicitly. Clear sets row to null beforehand, which prevents a second Destroy.
  if (row) row->Destroy();
  row = nullptr;
  item.reset();
}

// Without a client service or an item the click does nothing. The buttons change in Refresh, which
// WorkshopMain calls after a successful answer; the five methods below follow the same pattern.
void WorkshopItemNode::Subscribe() {
  if (WorkshopMain* s = WorkshopMain::Main(); s && item) s->Subscribe(*item);
}
void WorkshopItemNode::Unsubscribe() {
  if (WorkshopMain* s = WorkshopMain::Main(); s && item) s->Unsubscribe(*item);
}
void WorkshopItemNode::AddFavorite() {
  if (WorkshopMain* s = WorkshopMain::Main(); s && item) s->AddFavorite(*item);
}
void WorkshopItemNode::RemovedFavorite() {
  if (WorkshopMain* s = WorkshopMain::Main(); s && item) s->RemoveFavorite(*item);
}
void WorkshopItemNode::VoteUp() {
  if (WorkshopMain* s = WorkshopMain::Main(); s && item) s->Vote(*item, true);
}
void WorkshopItemNode::VoteSkip() {
  if (WorkshopMain* s = WorkshopMain::Main(); s && item) s->Vote(*item, false);
}

// The browser.

void WorkshopMenu::BuildTemplate() {
  auto* panel = root->Add<ui::Element>("Panel");
  panel->SetStretch(40);
  panel->background = kPanel;
  AddTitle(*panel, "Title", 10)->SetText("Workshop");
  searchInput = Place(panel->Add<ui::TextField>("Search"), 16, 48, 300, 30);
  searchInput->placeholder = "Search";
  searchButton = Place(panel->Add<ui::Button>("SearchButton", "Search"), 324, 48, 90, 30);
  queryDropdown = Place(panel->Add<ui::Dropdown>("Query"), 422, 48, 170, 30);
  // The order must match QueryType, because Query casts the chosen index straight to it.
  for (const char* o : {"All", "Favourites", "Voted up", "Subscribed", "Published"})
    queryDropdown->AddOption(o);
  refreshButton = Place(panel->Add<ui::Button>("Refresh", "Refresh"), 600, 48, 100, 30);
  auto* scroll = panel->Add<ui::ScrollView>("List");
  scroll->SetStretch(16);
  scroll->anchoredPosition = {16, 88};
  // The 144 is the 88 above the list plus 56 below it, where the 32-high page bar sits 12 from the
  // edge.
  scroll->sizeDelta = {-32, -144};
  scroll->background = {0, 0, 0, 0.25f};
  contentPanel = scroll;
  auto* pages = panel->Add<ui::Element>("Pages");
  pages->anchorMin = pages->anchorMax = {0, 1};
  pages->pivot = {0, 1};
  pages->anchoredPosition = {16, -12};
  pages->sizeDelta = {260, 32};
  previousButton = Place(pages->Add<ui::Button>("Previous", "<"), 0, 0, 50, 32);
  pageDropdown = Place(pages->Add<ui::Dropdown>("Page"), 58, 0, 90, 32);
  nextButton = Place(pages->Add<ui::Button>("Next", ">"), 156, 0, 50, 32);
  auto* back = panel->Add<ui::Button>("Back", "Back", [this] { ShowMainMenu(); });
  back->anchorMin = back->anchorMax = {1, 1};
  back->pivot = {1, 1};
  back->anchoredPosition = {-16, -12};
  back->sizeDelta = {120, 32};
}

void WorkshopMenu::Initialize() {
  Menu::Initialize();
  WorkshopMain* s = WorkshopMain::Main();
  if (s) {
    s->menu = this;
    // A new browser is empty: whatever the last query was, it asks again.
    s->ForgetLastQuery();
  }
  // Ending the edit and clicking Search may both ask for the same thing; the repeat check in
  // QueryItems drops the second request.
  searchInput->onEndEdit = [this](const std::string&) { LoadItems(); };
  searchButton->onClick.push_back([this] { LoadItems(); });
  queryDropdown->onValueChanged = [this](int) { LoadItems(); };
  // The dropdown counts from 0 and pages count from 1.
  pageDropdown->onValueChanged = [this](int i) { SelectPage(i + 1); };
  // May ask for page 0, and Next for one past the last; SelectPage clamps both.
  previousButton->onClick.push_back([this] { SelectPage(selectedPage - 1); });
  nextButton->onClick.push_back([this] { SelectPage(selectedPage + 1); });
  refreshButton->onClick.push_back([this] { Refresh(); });
  pageCount = 1;
  UpdateUI();
  // Comes last, after the menu is registered with the service and the last query is forgotten.
  // Otherwise the answer would find no menu, or the query could be dropped as a repeat and the
  // list stay empty.
  LoadItems();
}

void WorkshopMenu::Query(bool checkDelta) {
  WorkshopMain* s = WorkshopMain::Main();
  if (!s) return;
  // A negative dropdown value is taken as 0, the All list.
  const int list = std::max(queryDropdown->value(), 0);
  // The old rows go when a query was really sent; a dropped repeat leaves them standing. The
  // clearing follows the send, so this relies on the answer coming after QueryItems has returned.
  if (s->QueryItems(searchInput->text(), static_cast<QueryType>(list),
                    static_cast<uint32_t>(selectedPage), checkDelta))
    Clear();
}

void WorkshopMenu::LoadItems() {
  // A text search always runs over every item.
  if (!Util::IsNullOrWhiteSpace(searchInput->text()))
    queryDropdown->SetValue(static_cast<int>(QueryType::All), false);
  Query(true);
}

// Skips the repeat check, so the same text, list and page are asked for again.
void WorkshopMenu::Refresh() { Query(false); }

void WorkshopMenu::SelectPage(int page) {
  // Needs pageCount to be at least 1, which Initialize, SetItems and SetPageCount ensure. On page
  // 3 of 3, Next asks for 4, gets 3 and sends nothing.
  page = std::clamp(page, 1, pageCount);
  const int previous = selectedPage;
  selectedPage = page;
  if (page != previous) {
    UpdateUI();
    LoadItems();
  }
}

void WorkshopMenu::SetItems(const std::vector<std::shared_ptr<WorkshopItem>>& items, int pages) {
  Clear();
  for (const auto& item : items) {
    // One row per id: a repeated id is skipped, as the map could hold just one of its nodes and
    // answers would miss the other.
    if (itemNodes.count(item->FileID)) continue;
    engine::GameObject* o = gameObject()->scene()->CreateObject("WorkshopItem", transform());
    auto* node = o->AddComponent<WorkshopItemNode>();
    // The widgets must exist before Initialize fills them. The node is entered in itemNodes for
    // lookup by id and in entries for Clear.
    node->BuildTemplate(*contentPanel);
    itemNodes[item->FileID] = node;
    entries.emplace_back(node);
    node->Initialize(item);
  }
  // The cap bounds the page dropdown, which gets one option per page.
  pageCount = std::clamp(pages, 1, kMaxPages);
  UpdateUI();
}

void WorkshopMenu::SetPageCount(int count) {
  pageCount = std::clamp(count, 1, kMaxPages);
  UpdateUI();
}

// Rebuilds the page options from pageCount and selects the current page again, so call it after
// either has changed.
void WorkshopMenu::UpdateUI() {
  pageDropdown->ClearOptions();
  for (int i = 1; i <= pageCount; ++i) pageDropdown->AddOption(std::to_string(i));
  pageDropdown->SetValue(selectedPage - 1, false);
}

void WorkshopMenu::Clear() {
  for (auto& h : entries)
    if (WorkshopItemNode* n = h.Get()) {
      // The row is destroyed and nulled before its node, so the node's OnDestroy finds nothing
      // left to destroy, whenever it runs. Nodes that are already gone give a null handle and are
      // skipped.
      if (n->row) n->row->Destroy();
      n->row = nullptr;
      n->item.reset();
      gameObject()->scene()->Destroy(n->gameObject());
    }
  entries.clear();
  itemNodes.clear();
}

void WorkshopMenu::OnDestroy() {
  // Clears before the base class tears down, while the scene can still be reached through
  // gameObject.
  Clear();
  GameMenu::OnDestroy();
}

}  // namespace qw
