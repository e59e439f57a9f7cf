/*
 * Connects menus to the client manager and gives server-opened dialogs their place and their
 * closing report. InitializeSized turns the server's screen fractions into anchors and stores the
 * identifier that CanDestroy and DestroyMenu rely on later.
 */
#include "client/interface/GameMenu.h"

#include <cmath>

#include "client/ClManager.h"
#include "client/ClientInterface.h"
#include "client/interface/InterfaceManager.h"
#include "engine/log/Log.h"
#include "foundation/Util.h"
#include "world/ShManager.h"

namespace qw {

// Dereferences ui without a check, so ui must be set before a menu uses this. The ShManager below
// is looked up afresh and may be null.
ClManager& ClientReach::clManager() const { return ui->clManager(); }
ShManager* ClientReach::shManager() const { return ShManager::Current(); }

void SizedMenu::InitializeSized(const SizedMenuArgs& args) {
  if (rectT) {
    SizedMenuArgs place = args;
    // One bad value replaces the whole rectangle, since the other three make no sense without it.
    if (!std::isfinite(args.xMin) || !std::isfinite(args.yMin) || !std::isfinite(args.xMax) ||
        !std::isfinite(args.yMax)) {
      // No number is no place: the middle of the screen instead.
      engine::Log::Warn("[CLIENT] A dialog placed at no number is shown in the middle");
      place.xMin = place.yMin = 0.25f;
      place.xMax = place.yMax = 0.75f;
    }
    // The server's fractions count up from the bottom; the tree's y runs down.
    rectT->anchorMin = {place.xMin, 1 - place.yMax};
    // With yMin 0.2 and yMax 0.5 the anchors run from 0.5 to 0.8. The zero size further down makes
    // the dialog fill exactly that span.
    rectT->anchorMax = {place.xMax, 1 - place.yMin};
    rectT->pivot = {0.5f, 0.5f};
    rectT->anchoredPosition = {0, 0};
    rectT->sizeDelta = {0, 0};
  }
  menuID = args.menuID;
  ListMenu::Initialize();
}

// An empty id closes any dialog; otherwise it must name this one.
bool SizedMenu::CanDestroy(const std::string& id) { return id.empty() || id == menuID; }

void SizedMenu::DestroyMenu(bool manual) {
  // Reported before the base class destroys the menu, and only for a dialog with an identifier in
  // a started game.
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
  // The lists hold plain pointers, so they are emptied once the touch objects are destroyed. The
  // desktop objects stay in the tree.
  standaloneObjects.clear();
  mobileObjects.clear();
}

}  // namespace qw
