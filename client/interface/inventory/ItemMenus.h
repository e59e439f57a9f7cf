// What the interface manager knows of the item menus: their templates and
// which of them the server's messages ask about. Main thread only.
#pragma once

#include "client/ClientInterface.h"

namespace qw {

class Menu;
class MenuRegistry;

// Registers the inventory and minigame menu templates.
void RegisterItemMenus(MenuRegistry& templates);
// Trade, Hacking or Cracking for those menus; None for any other.
OpenMenu ItemMenuKind(const Menu& menu);

}  // namespace qw
