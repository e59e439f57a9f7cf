// The template browser: the template catalogue (ResourceDB) as a grid of
// thumbnails with folders, an up control and a name search over every
// folder. The grid fills one item a frame from a routine run on the scene
// manager; a new fill stops only the previous one. A click on a folder
// opens it; in picker mode (an object inspector asked) a template goes to
// the inspector and the window closes; otherwise the template is placed
// where the builder camera looks (an object hit or the ground, on a 1 cm
// grid, else 10 m ahead on a 1 m grid) and selected, and the browser stays.
// A modal panel: in a window of its own, or part of the builder's side
// panel. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "builder/ViewMath.h"
#include "client/interface/Panel.h"
#include "world/Template.h"

namespace qw {
class ResourceItem;
}

namespace qw::builder {

class TemplateBrowser;

// What a cell stands for: a folder (by name) or a template.
struct BrowserAsset {
  bool folder = false;
  std::string name;
  std::shared_ptr<const Template> templ;
};

class TemplateBrowserItemButton {
 public:
  ui::Button* button = nullptr;
  ui::Image* rawImage = nullptr;
  ui::Label* objectLabel = nullptr;
  BrowserAsset asset;
  TemplateBrowser* browser = nullptr;

  void Initialize(TemplateBrowser& browser, BrowserAsset asset, ui::Element& cell);
  void Clicked();
};

class TemplateBrowser : public ModalPanel {
 public:
  static constexpr float kCellSize = 96;
  // The picked template goes here (picker mode), or nowhere.
  using Picker = std::function<void(std::shared_ptr<const Template>)>;

  std::string currentPath;
  Picker objectInspector;
  Plane horizontalPlane = Plane::Through({0, 1, 0}, {0, 0, 0});
  ui::Button* closeButton = nullptr;
  ui::Button* upButton = nullptr;
  ui::Label* pathText = nullptr;
  ui::TextField* searchInput = nullptr;
  ui::ScrollView* scrollTransform = nullptr;

  void BuildTemplate() override;
  void OnCreated() override;
  // Picker mode: the inspector's listener and the window's title.
  void Initialize(Picker objectInspector, const std::string& windowTitle);

  void FillBrowser(const std::string& text, bool search);
  void OpenParentDirectory();
  void NullSearch();
  void EditSearch();
  // The grid's cells in order, loaded so far.
  const std::vector<std::unique_ptr<TemplateBrowserItemButton>>& Items() const { return items_; }
  // A load is still filling the grid.
  bool Loading() const;

  // Where a template clicked in the builder lands: on the object hit, else
  // on the plane ahead (both to 0.01 m), else 10 m along the ray (to 1 m).
  static engine::Vector3 PlacementPoint(const Ray& ray, const engine::Vector3* objectHit,
                                        const Plane& ground);
  // Places the template at the builder camera's look and selects it.
  void Place(const std::shared_ptr<const Template>& t);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  friend class TemplateBrowserItemButton;
  void LoadPath(std::vector<ResourceItem*> items);
  void InitializeButton(BrowserAsset asset);
  std::vector<std::unique_ptr<TemplateBrowserItemButton>> items_;
  int loadRoutine_ = 0;
};

}  // namespace qw::builder
