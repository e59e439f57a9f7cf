/*
 * Fills a grid with the folders and templates of the resource catalogue and acts on clicks.
 * FillBrowser lists a folder or a search result, and LoadPath hands the ids to the FillGrid
 * routine, which adds one button per frame through InitializeButton. A click on a folder opens it;
 * a click on a template gives it to the picker, if one was set, or places it on the map in front
 * of the camera. One load runs at a time, its id kept in loadRoutine_, and currentPath keeps the
 * open folder while a search is shown.
 */
#include "builder/TemplateBrowser.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "builder/EditorManager.h"
#include "builder/SceneCamera.h"
#include "engine/core/Scene.h"
#include "engine/render/Texture.h"
#include "engine/time/Routine.h"
#include "foundation/Paths.h"
#include "foundation/Util.h"
#include "foundation/UtilMath.h"
#include "world/MapPlacement.h"
#include "world/ResourceDB.h"
#include "world/SceneManager.h"
#include "world/SceneMap.h"

namespace qw::builder {

using engine::Vector3;

namespace {

// The folder part of a catalogue path ('\' between names).
std::string FolderOf(const std::string& path) {
  const auto cut = path.rfind('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// The reverse of FolderOf: an empty folder is the root, so "a" stays "a", while "a" and "b" give
// "a\b".
std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "\\" + name;
}

// An empty string counts as blank. The unsigned char matters because isspace is undefined for
// negative values.
bool Blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

// Cells.

void TemplateBrowserItemButton::Initialize(TemplateBrowser& b, BrowserAsset a, ui::Element& cell) {
  browser = &b;
  asset = std::move(a);
  button = cell.Add<ui::Button>("Item");
  button->SetStretch();
  rawImage = button->Add<ui::Image>("Thumbnail");
  rawImage->anchorMin = {0, 0};
  rawImage->anchorMax = {1, 1};
  rawImage->anchoredPosition = {0, -9};
  rawImage->sizeDelta = {-12, -30};
  // Picture and label ignore the pointer so that the button beneath them gets the click.
  rawImage->raycastTarget = false;
  objectLabel = button->Add<ui::Label>("Name", asset.name);
  objectLabel->anchorMin = {0, 1};
  objectLabel->anchorMax = {1, 1};
  objectLabel->pivot = {0.5f, 1};
  objectLabel->sizeDelta = {-4, 18};
  objectLabel->anchoredPosition = {0, -2};
  objectLabel->wrap = false;
  objectLabel->centered = true;
  objectLabel->fontSize = 11;
  objectLabel->raycastTarget = false;
  if (asset.folder) {
    rawImage->texture = Paths::GetResource<engine::Texture>(Paths::spriteFolderIcon);
    rawImage->scale = {0.5f, 0.5f};
    rawImage->anchoredPosition = {0, -4};
  } else if (SceneManager* sm = SceneManager::Current()) {
    // The picture is found by the object's name.
    engine::Scene* scene = sm->gameObject()->scene();
    // A short-lived, inactive object exists just to carry the name into GetSnapshot.
    engine::GameObject* named = scene->CreateObject(asset.name);
    named->SetActive(false);
    rawImage->texture = sm->GetSnapshot(*named);
    scene->Destroy(named);
  }
  // The handler captures this, so the item must keep its address for as long as the button can be
  // clicked; InitializeButton keeps it on the heap for that reason.
  button->onClick.push_back([this] { Clicked(); });
}

void TemplateBrowserItemButton::Clicked() {
  // Opening a folder clears items_ and so destroys this very item. The browser pointer is copied
  // first, and no member may be touched after FillBrowser.
  TemplateBrowser* b = browser;
  if (asset.folder) {
    b->FillBrowser(Join(b->currentPath, asset.name), false);
    return;
  }
  if (b->objectInspector) {
    // The callback and the template are copied before Close, since closing may take the browser
    // and this item with it. The picker then runs with the panel already closing.
    auto pick = b->objectInspector;
    auto chosen = asset.templ;
    b->Close();
    pick(chosen);
    return;
  }
  b->Place(asset.templ);
}

// The browser.

void TemplateBrowser::BuildTemplate() {
  mTransform->background = {0.1f, 0.11f, 0.14f, 0.92f};
  upButton = mTransform->Add<ui::Button>("Up", "Up", [this] { OpenParentDirectory(); });
  upButton->SetFixed(6, 6, 40, 26);
  pathText = mTransform->Add<ui::Label>("Path");
  pathText->SetFixed(52, 8, 300, 22);
  pathText->wrap = false;
  searchInput = mTransform->Add<ui::TextField>("Search");
  searchInput->anchorMin = {0, 0};
  searchInput->anchorMax = {1, 0};
  searchInput->pivot = {0, 0};
  searchInput->anchoredPosition = {6, 36};
  searchInput->sizeDelta = {-12, 26};
  searchInput->placeholder = "Search";
  searchInput->onValueChanged = [this](const std::string&) { EditSearch(); };
  closeButton = mTransform->Add<ui::Button>("Close", "X", [this] { Close(); });
  closeButton->anchorMin = closeButton->anchorMax = closeButton->pivot = {1, 0};
  closeButton->anchoredPosition = {-6, 6};
  closeButton->sizeDelta = {26, 26};
  closeButton->active = false;  // shown in picker mode
  scrollTransform = mTransform->Add<ui::ScrollView>("Grid");
  scrollTransform->SetStretch();
  // The grid starts below the search field, which ends at 36 + 26 = 62, and is made shorter by the
  // same 66 so that it does not run past the panel's lower edge.
  scrollTransform->anchoredPosition = {0, 66};
  scrollTransform->sizeDelta = {0, -66};
  scrollTransform->layout.kind = ui::LayoutGroup::Kind::Grid;
  scrollTransform->layout.cellSize = {kCellSize, kCellSize};
  scrollTransform->layout.constraintCount = 3;
}

void TemplateBrowser::OnCreated() { ModalPanel::OnCreated(); }

// Switches to picker mode: with a callback set, a clicked template is handed over instead of
// placed. The close button must exist by now, so BuildTemplate has to run first.
void TemplateBrowser::Initialize(Picker inspector, const std::string& windowTitle) {
  objectInspector = std::move(inspector);
  SetWindowTitle(windowTitle);
  closeButton->active = true;
}

void TemplateBrowser::Start() { FillBrowser({}, false); }

void TemplateBrowser::OnDestroy() {
  // A load still running ends at its next item, seeing the browser gone
  // (the scene may be going down with the scene manager's routines).
  loadRoutine_ = 0;
  items_.clear();
  ModalPanel::OnDestroy();
}

bool TemplateBrowser::Loading() const { return loadRoutine_ != 0; }

// Search mode leaves currentPath alone, which lets NullSearch return to the folder that was open.
// In folder mode an empty text means the root; an unknown folder gives an empty grid, and child
// ids without an item are skipped.
void TemplateBrowser::FillBrowser(const std::string& text, bool search) {
  for (auto i = scrollTransform->children().size(); i-- > 0;)
    scrollTransform->children()[i]->Destroy();
  // Cleared after the cells are told to go, because their buttons hold pointers to these items.
  items_.clear();
  ResourceDB& db = ResourceDB::Instance();
  if (search) {
    LoadPath(db.GetAllAssets(text));
    upButton->interactable = false;
    pathText->SetText(text);
    return;
  }
  currentPath = text;
  std::vector<ResourceItem*> items;
  if (ResourceItem* folder = text.empty() ? &db.root() : db.GetFolder(text))
    for (int32_t id : folder->children)
      if (ResourceItem* item = db.GetItem(id)) items.push_back(item);
  LoadPath(std::move(items));
  upButton->interactable = !Blank(currentPath);
  pathText->SetText(currentPath);
}

// From "a\b" this opens "a", and from "a" the root.
void TemplateBrowser::OpenParentDirectory() { FillBrowser(FolderOf(currentPath), false); }

void TemplateBrowser::NullSearch() {
  // The listener is taken off while the text is cleared. Otherwise a change event from SetText
  // would reach EditSearch, which sees blank text and calls this method again.
  auto listener = std::move(searchInput->onValueChanged);
  searchInput->SetText({});
  searchInput->onValueChanged = std::move(listener);
  FillBrowser(currentPath, false);
}

void TemplateBrowser::EditSearch() {
  if (Blank(searchInput->text()))
    NullSearch();
  else
    FillBrowser(searchInput->text(), true);
}

namespace {
// Runs on the scene manager, so the browser's own routines do not end it;
// it ends by itself once the browser is gone.
engine::Routine FillGrid(engine::Handle<TemplateBrowser> browser, std::vector<int32_t> ids,
                         std::function<void(BrowserAsset)> add, std::function<void()> done) {
  // Waiting a frame first lets LoadPath store the routine's id before done can clear it, even when
  // the list is empty.
  co_await engine::NextFrame{};
  for (int32_t id : ids) {
    // The browser is looked up again after each wait, as it may have been destroyed in between.
    TemplateBrowser* b = browser.Get();
    if (!b || b->destroyed() || !b->scrollTransform || b->scrollTransform->destroyed()) co_return;
    if (ResourceItem* item = ResourceDB::Instance().GetItem(id)) {
      if (item->type == ResourceItem::Type::Folder) {
        add({true, item->name, nullptr});
      } else if (item->type == ResourceItem::Type::Asset) {
        // A template that cannot be loaded stays out of the grid.
        if (auto t = item->LoadRuntime()) add({false, t->name(), t});
      }
    }
    // One item per frame spreads the loading out: 30 entries take about 30 frames to appear.
    co_await engine::NextFrame{};
  }
  if (browser.Get()) done();
}
}  // namespace

// Without a scene manager the grid stays empty. The previous load is stopped before the new one
// starts, so its late items cannot land in the new listing.
void TemplateBrowser::LoadPath(std::vector<ResourceItem*> items) {
  SceneManager* sm = SceneManager::Current();
  if (!sm) return;
  // Only the previous load stops; the scene manager's other routines go on.
  if (loadRoutine_) sm->StopRoutine(loadRoutine_);
  loadRoutine_ = 0;
  std::vector<int32_t> ids;
  ids.reserve(items.size());
  // Ids are passed on instead of pointers, so an item removed during the load is looked up, not
  // found and skipped.
  for (const ResourceItem* i : items) ids.push_back(i->ID);
  engine::Handle<TemplateBrowser> self(this);
  loadRoutine_ = sm->StartRoutine(FillGrid(
      self, std::move(ids),
      [self](BrowserAsset a) {
        if (TemplateBrowser* b = self.Get()) b->InitializeButton(std::move(a));
      },
      [self] {
        if (TemplateBrowser* b = self.Get()) b->loadRoutine_ = 0;
      }));
}

void TemplateBrowser::InitializeButton(BrowserAsset asset) {
  // The name is read here before asset is moved into the item below.
  auto* cell = scrollTransform->Add<ui::Element>(asset.name);
  auto item = std::make_unique<TemplateBrowserItemButton>();
  item->Initialize(*this, std::move(asset), *cell);
  items_.push_back(std::move(item));
}

// Placing.

Vector3 TemplateBrowser::PlacementPoint(const Ray& ray, const Vector3* objectHit,
                                        const Plane& ground) {
  Vector3 at;
  float increment = 0.01f;
  if (objectHit) {
    at = *objectHit;
  } else if (auto d = ground.Raycast(ray)) {
    at = ray.GetPoint(*d);
  } else {
    at = ray.GetPoint(10);
    increment = 1;
  }
  return Util::Snap(at, increment);
}

void TemplateBrowser::Place(const std::shared_ptr<const Template>& t) {
  SceneManager* sm = SceneManager::Current();
  const SceneCamera* cam = SceneCamera::Current();
  EditorManager* m = EditorManager::Current();
  if (!t || !sm || !cam || !m) return;
  const engine::Transform* ct = cam->transform();
  // The ray runs from the camera straight ahead, not through the pointer, which is over the
  // browser when a template is clicked.
  const Ray ray{ct->position(), ct->forward().Normalized()};
  engine::GameObject* hitObject = nullptr;
  Vector3 hit;
  const bool any = m->ObjectRaycast(ray, hitObject, hit);
  const Vector3 at = PlacementPoint(ray, any ? &hit : nullptr, horizontalPlane);
  engine::GameObject* placed =
      MapPlacement::InstantiateEditor(SceneMap::Of(*sm), Util::GetPrefabIndex(t->name()),
                                      sm->currentInterior, at, engine::Quaternion::Identity());
  // If nothing was created, the old selection stays.
  if (placed) m->SetSelection(placed);
}

}  // namespace qw::builder
