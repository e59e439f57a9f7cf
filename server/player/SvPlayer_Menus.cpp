// SvPlayer: the menus, panels and links plugins open on one player's
// client, the client's answers, and chat lines. The answers carry the
// plugin's own identifiers back in game events; an answer naming a menu,
// target, option or action the player was not shown is refused, so a
// plugin never hears of a choice it did not offer.
#include <algorithm>

#include "engine/log/Log.h"
#include "entities/core/ShPlayer.h"
#include "foundation/ClientText.h"
#include "foundation/GameEvents.h"
#include "foundation/messages/ToClientPlayer.h"
#include "server/player/SvPlayer.h"

namespace qw {

using engine::Log;

namespace {

// A missing list and an empty list both give no IDs, and Contains then refuses whatever the client
// names. The labels are dropped because answers carry IDs alone.
std::vector<std::string> IDsOf(const std::optional<std::vector<LabelID>>& labels) {
  std::vector<std::string> ids;
  if (labels)
    for (const LabelID& l : *labels) ids.push_back(l.ID);
  return ids;
}

bool Contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// A missing list becomes the text null and an empty one becomes [], so the client can tell "no
// list given" from "nothing in it". One entry with label Buy and ID b gives an array of one object
// with those two members.
std::string SvPlayer::LabelsJson(const std::optional<std::vector<LabelID>>& labels) {
  if (!labels) return "null";
  engine::Json list = engine::Json::array();
  for (const LabelID& l : *labels) list.push_back(engine::Json{{"label", l.label}, {"ID", l.ID}});
  return list.dump();
}

void SvPlayer::SendTextMenu(const std::string& title, const std::string& text,
                            const std::string& menuID, float xMin, float yMin, float xMax,
                            float yMax) {
  // One menu is remembered at a time. Showing a text menu therefore ends the option or input menu
  // before it: kind Text passes neither SvOptionAction nor SvSubmitInput.
  shownMenu_ = {ShownMenu::Kind::Text, menuID, 0, {}, {}};
  Send(SvSendType::Self, Channel::Reliable,
       msg::cl::TextMenu{xMin, yMin, xMax, yMax, menuID, title, text});
}

void SvPlayer::SendOptionMenu(const std::string& title, int targetID, const std::string& menuID,
                              const std::optional<std::vector<LabelID>>& options,
                              const std::optional<std::vector<LabelID>>& actions, float xMin,
                              float yMin, float xMax, float yMax) {
  // Both ID lists are kept because an answer names one option and one action. If either list is
  // missing or empty, no answer to this menu can pass.
  shownMenu_ = {ShownMenu::Kind::Option, menuID, targetID, IDsOf(options), IDsOf(actions)};
  const std::string optionsJson = LabelsJson(options), actionsJson = LabelsJson(actions);
  Send(SvSendType::Self, Channel::Reliable,
       msg::cl::OptionMenu{xMin, yMin, xMax, yMax, menuID, title, targetID, optionsJson,
                           actionsJson});
}

void SvPlayer::SendInputMenu(const std::string& title, int targetID, const std::string& menuID,
                             int contentType, int characterLimit, float xMin, float yMin,
                             float xMax, float yMax) {
  // An input answer is matched on kind, menu and target, so the record has no ID lists to keep.
  shownMenu_ = {ShownMenu::Kind::Input, menuID, targetID, {}, {}};
  Send(SvSendType::Self, Channel::Reliable,
       msg::cl::InputMenu{xMin, yMin, xMax, yMax, menuID, title, targetID, contentType,
                          characterLimit});
}

void SvPlayer::SendTextPanel(const std::string& text, const std::string& menuID,
                             const std::optional<std::vector<LabelID>>& options) {
  // The panel has its own record beside the menu's, so opening a menu leaves the panel's buttons
  // valid. The flag tells a panel with an empty menuID from no panel at all.
  shownPanel_ = {true, menuID, IDsOf(options)};
  const std::string optionsJson = LabelsJson(options);
  Send(SvSendType::Self, Channel::Reliable, msg::cl::ShowTextPanel{menuID, text, optionsJson});
}

void SvPlayer::DestroyTextPanel(const std::string& menuID) {
  // An empty ID stands for whichever panel is up. Another panel's ID leaves the record alone, yet
  // the client gets the message either way.
  if (menuID.empty() || menuID == shownPanel_.menuID) shownPanel_ = {};
  Send(SvSendType::Self, Channel::Reliable, msg::cl::DestroyTextPanel{menuID});
}

void SvPlayer::DestroyMenu(const std::string& menuID) {
  // Same rule as for panels, and SvMinigameStop relies on the empty ID. With "shop" recorded,
  // destroying "bank" leaves answers to "shop" valid.
  if (menuID.empty() || menuID == shownMenu_.menuID) shownMenu_ = {};
  Send(SvSendType::Self, Channel::Reliable, msg::cl::DestroyMenu{menuID});
}

void SvPlayer::SvOpenURL(const std::string& url, const std::string& title) {
  Send(SvSendType::Self, Channel::Reliable, msg::cl::OpenURL{url, title});
}

void SvPlayer::SvOptionAction(int targetID, const std::string& menuID, const std::string& optionID,
                              const std::string& actionID) {
  // This refers to the live record, not a copy. A handler of the event may open another menu and
  // overwrite it, so do not read it after the raise.
  const ShownMenu& m = shownMenu_;
  // The kind is compared too, since an input menu may reuse the same menuID and target. An
  // accepted answer leaves the record in place, so the menu can be answered again until it is
  // replaced, destroyed or closed.
  if (m.kind != ShownMenu::Kind::Option || m.menuID != menuID || m.targetID != targetID ||
      !Contains(m.options, optionID) || !Contains(m.actions, actionID)) {
    // MayWarn decides about the log line alone; the answer is refused whether or not it is logged.
    if (MayWarn())
      Log::Warn("[SVR] {0} answered an option menu it was not shown ({1})", player->username,
                Util::LogText(menuID));
    return;
  }
  GameEvents::Raise(GameSourceEvent::PlayerOptionAction, player, targetID, menuID, optionID,
                    actionID);
}

void SvPlayer::SvSubmitInput(int targetID, const std::string& menuID, const std::string& input) {
  const ShownMenu& m = shownMenu_;
  // The text itself is never logged: a password field sends one.
  if (m.kind != ShownMenu::Kind::Input || m.menuID != menuID || m.targetID != targetID) {
    if (MayWarn())
      Log::Warn("[SVR] {0} answered an input menu it was not shown ({1})", player->username,
                Util::LogText(menuID));
    return;
  }
  GameEvents::Raise(GameSourceEvent::PlayerSubmitInput, player, targetID, menuID, input);
}

void SvPlayer::SvTextPanelButton(const std::string& menuID, const std::string& optionID) {
  if (!shownPanel_.shown || shownPanel_.menuID != menuID ||
      !Contains(shownPanel_.options, optionID)) {
    if (MayWarn())
      Log::Warn("[SVR] {0} pressed a panel button it was not shown ({1})", player->username,
                Util::LogText(menuID));
    return;
  }
  GameEvents::Raise(GameSourceEvent::PlayerTextPanelButton, player, menuID, optionID);
}

void SvPlayer::SvMenuClosed(const std::string& menuID, bool manualClose) {
  // The record is cleared before the event goes out. A handler that opens the next menu writes a
  // new record, and clearing afterwards would wipe it.
  if (menuID.empty() || menuID == shownMenu_.menuID) shownMenu_ = {};
  GameEvents::Raise(GameSourceEvent::PlayerMenuClosed, player, menuID, manualClose);
}

// The line leaves here as an event and nothing else: this method sends no message to other
// clients. The same goes for local chat below.
void SvPlayer::SvGlobalChatMessage(const std::string& message) {
  GameEvents::Raise(GameSourceEvent::PlayerGlobalChatMessage, player, message);
}

void SvPlayer::SvLocalChatMessage(const std::string& message) {
  GameEvents::Raise(GameSourceEvent::PlayerLocalChatMessage, player, message);
}

}  // namespace qw
