// The numbered game events: every point where the server hands a rule to
// the plugins. Numbers are part of the plugin interface and never change:
// manager events 100-108, entity 200-205, destroyable 300-302, movable
// 400-402, player 500-546. The registry accepts any number; these are the
// ones the server raises. Constants only; any thread.
#pragma once

#include <string_view>

namespace qw {

#define QW_GAME_SOURCE_EVENTS(X)  \
  X(ManagerStart, 100)            \
  X(ManagerUpdate, 101)           \
  X(ManagerFixedUpdate, 102)      \
  X(ManagerConsoleInput, 103)     \
  X(ManagerTryLogin, 104)         \
  X(ManagerTryRegister, 105)      \
  X(ManagerSave, 106)             \
  X(ManagerLoad, 107)             \
  X(ManagerReadGroups, 108)       \
  X(EntityInitialize, 200)        \
  X(EntityDestroy, 201)           \
  X(EntityAddItem, 202)           \
  X(EntityRemoveItem, 203)        \
  X(EntityRespawn, 204)           \
  X(EntityTransferItem, 205)      \
  X(DestroyableDamage, 300)       \
  X(DestroyableDeath, 301)        \
  X(DestroyableDestroySelf, 302)  \
  X(MovableDamage, 400)           \
  X(MovableDeath, 401)            \
  X(MovableRespawn, 402)          \
  X(PlayerInitialize, 500)        \
  X(PlayerDestroy, 501)           \
  X(PlayerCommand, 502)           \
  X(PlayerGlobalChatMessage, 503) \
  X(PlayerLocalChatMessage, 504)  \
  X(PlayerDamage, 505)            \
  X(PlayerDeath, 506)             \
  X(PlayerSecurityPanel, 507)     \
  X(PlayerBuyApartment, 508)      \
  X(PlayerSellApartment, 509)     \
  X(PlayerInvite, 510)            \
  X(PlayerKickOut, 511)           \
  X(PlayerRespawn, 512)           \
  X(PlayerReward, 513)            \
  X(PlayerJailCriminal, 514)      \
  X(PlayerGoToJail, 515)          \
  X(PlayerCrime, 516)             \
  X(PlayerKick, 517)              \
  X(PlayerBan, 518)               \
  X(PlayerAddItem, 519)           \
  X(PlayerRemoveItem, 520)        \
  X(PlayerRemoveItemsDeath, 521)  \
  X(PlayerRemoveItemsJail, 522)   \
  X(PlayerSave, 523)              \
  X(PlayerInjury, 524)            \
  X(PlayerRestrain, 525)          \
  X(PlayerUnrestrain, 526)        \
  X(PlayerServerInfo, 527)        \
  X(PlayerDisplayName, 528)       \
  X(PlayerEnterDoor, 529)         \
  X(PlayerFollower, 530)          \
  X(PlayerOptionAction, 531)      \
  X(PlayerSubmitInput, 532)       \
  X(PlayerReady, 533)             \
  X(PlayerPoint, 534)             \
  X(PlayerAlert, 535)             \
  X(PlayerMinigameFinished, 536)  \
  X(PlayerDestroySelf, 537)       \
  X(PlayerTransferItem, 538)      \
  X(PlayerMenuClosed, 539)        \
  X(PlayerHandsUp, 540)           \
  X(PlayerVideoPanel, 541)        \
  X(PlayerTextPanelButton, 542)   \
  X(PlayerSetEquipable, 543)      \
  X(PlayerCrackStart, 544)        \
  X(PlayerMount, 545)             \
  X(PlayerDismount, 546)

enum class GameSourceEvent : int {
#define QW_EVENT_ENUMERATOR(name, id) name = id,
  QW_GAME_SOURCE_EVENTS(QW_EVENT_ENUMERATOR)
#undef QW_EVENT_ENUMERATOR
};

inline constexpr int kGameSourceEventCount = 68;

// The event's name ("PlayerDamage"), or empty for a number that names none.
std::string_view GameSourceEventName(int eventID);

}  // namespace qw
