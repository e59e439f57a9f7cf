// The workshop browser: pages of the workshop's items by search text and
// by one of five lists, each item an entry (WorkshopItemNode) with its
// preview, title, stripped description, counts, download state and the
// subscribe, favourite and up-vote buttons. It asks the workshop service
// (WorkshopMain) and shows what its answers bring; an entry changes only
// when the service's answer arrives. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/interface/GameMenu.h"
#include "client/interface/workshop/WorkshopMain.h"

namespace qw {

class WorkshopMenu;

class WorkshopItemNode : public engine::Component {
 public:
  ui::Element* row = nullptr;
  ui::Label *textName = nullptr, *textDescription = nullptr, *textVotesUp = nullptr,
            *textFavorites = nullptr, *textSubscriptions = nullptr, *textDownloadProgress = nullptr;
  ui::Image* image = nullptr;
  ui::Button *btnFavorites = nullptr, *btnFavoritesActive = nullptr;
  ui::Button *btnSubscriptions = nullptr, *btnSubscriptionsActive = nullptr;
  ui::Button *btnVotesUp = nullptr, *btnVotesUpActive = nullptr;
  std::shared_ptr<WorkshopItem> item;

  // Makes the entry's elements under parent (the entry template).
  void BuildTemplate(ui::Element& parent);
  void Initialize(std::shared_ptr<WorkshopItem> shown);
  void Refresh();
  void Subscribe();
  void Unsubscribe();
  void AddFavorite();
  void RemovedFavorite();
  void VoteUp();
  void VoteSkip();

  // A description without its bracketed tags ("[b]", "[url=...]").
  static std::string StripTags(const std::string& description);
  // What is shown of a stripped description: without its links (runs from
  // "http" to the next white space), trimmed.
  static std::string StripLinks(const std::string& description);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;
};

class WorkshopMenu : public GameMenu {
 public:
  static constexpr int kMaxPages = 100;
  ui::Element* contentPanel = nullptr;
  ui::TextField* searchInput = nullptr;
  ui::Button* searchButton = nullptr;
  ui::Dropdown* queryDropdown = nullptr;
  ui::Button *previousButton = nullptr, *nextButton = nullptr, *refreshButton = nullptr;
  ui::Dropdown* pageDropdown = nullptr;
  std::map<PublishedFileId, engine::Handle<WorkshopItemNode>> itemNodes;
  // The entries in their shown order.
  std::vector<engine::Handle<WorkshopItemNode>> entries;
  int pageCount = 1;
  int selectedPage = 1;

  void BuildTemplate() override;
  void Initialize();
  void LoadItems();
  void Refresh();
  void SelectPage(int page);
  void SetItems(const std::vector<std::shared_ptr<WorkshopItem>>& items, int pages);
  void SetPageCount(int count);
  void UpdateUI();
  void Clear();

 protected:
  void OnDestroy() override;

 private:
  void Query(bool checkDelta);
};

}  // namespace qw
