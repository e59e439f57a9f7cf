#include "client/interface/GameMenu.h"

#include "client/ClManager.h"
#include "client/ClientInterface.h"
#include "client/interface/InterfaceManager.h"
#include "foundation/Util.h"
#include "world/ShManager.h"

namespace qw {

ClManager& ClientReach::clManager() const { return ui->clManager(); }
ShManager* ClientReach::shManager() const { return ShManager::Current(); }

void SizedMenu::InitializeSized(const SizedMenuArgs& args) {
  if (rectT) {
    // The server's fractions count up from the bottom; the tree's y runs down.
    rectT->anchorMin = {args.xMin, 1 - args.yMax};
    rectT->anchorMax = {args.xMax, 1 - args.yMin};
    rectT->pivot = {0.5f, 0.5f};
    rectT->anchoredPosition = {0, 0};
    rectT->sizeDelta = {0, 0};
  }
  menuID = args.menuID;
  ListMenu::Initialize();
}

bool SizedMenu::CanDestroy(const std::string& id) { return id.empty() || id == menuID; }

void SizedMenu::DestroyMenu(bool manual) {
  if (ShManager::gameStarted && !Util::IsNullOrWhiteSpace(menuID) && ui)
    clManager().Send(Channel::Reliable, msg::sv::MenuClosed{menuID, manual});
  ListMenu::DestroyMenu(manual);
}

ClButton* SizedMenu::MakeButton(engine::GameObject& object) {
  return object.AddComponent<ClButton>();
}

void SpecializedMenu::Initialize() {
  Menu::Initialize();
  // A desktop client: the touch-only objects go.
  for (ui::Element* e : mobileObjects) e->Destroy();
  standaloneObjects.clear();
  mobileObjects.clear();
}

}  // namespace qw
