/*
 * Turns chat lines that begin with a slash into calls of registered handlers. The shared table is
 * keyed by lower-case name and word count, the command word included, with one entry for each
 * accepted count and one under count 0 that only supplies the usage text. OnEvent splits the line,
 * finds the entry, checks the permission and calls Invoke, which runs the command's own test,
 * converts the words and calls the handler. Commands registered between BeginModule and EndModule
 * without a namespace of their own receive the module's when it ends, and permission names are
 * built from it.
 */
#include "server/plugin/CommandHandler.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/state/ProcessState.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "foundation/GameEvents.h"
#include "foundation/GameSourceEvent.h"
#include "server/plugin/Group.h"
#include "world/SceneManager.h"
#include "world/Template.h"

namespace qw {

using engine::Log;

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The whole word as a number; a word with anything left over does not convert.
template <class T>
std::optional<T> Parse(const std::string& word) {
  T value{};
  const char* end = word.data() + word.size();
  auto [at, ec] = std::from_chars(word.data(), end, value);
  // "12abc" stops before the end and fails, a number too large for T sets ec, and a leading plus
  // sign is not accepted by from_chars.
  if (ec != std::errc() || at != end || word.empty()) return std::nullopt;
  return value;
}

}  // namespace

void SendGameMessage(ShPlayer& player, const std::string& message) {
  if (player.svEntity && player.svEntity->playerService)
    player.svEntity->playerService->SendGameMessage(message);
}

std::map<CommandHandler::Key, Command>& CommandHandler::Commands() {
  static std::map<Key, Command>& commands =
      engine::ProcessWide<std::map<Key, Command>>("CommandHandler commands");
  return commands;
}

std::string Command::PermissionText() const { return Namespace + "." + Permission.value_or(Name); }

bool Command::PlayerHasPermission(ShPlayer& player) const {
  // A permission that is present but empty opens the command to everyone; an absent one falls back
  // to the command's name in PermissionText.
  if (Permission && Permission->empty()) return true;
  return GroupManager::HasPermission(player, PermissionText());
}

std::string Command::GetUsage() const {
  std::string usage = "&7Usage: &c/" + Name;
  // Parameter 0 is the calling player, which nobody types, so the listing starts at 1. Colour
  // tells optional parameters (&7) from required ones (&f).
  for (std::size_t i = 1; i < FullParameters.size(); ++i)
    usage += (FullParameters[i].defaultValue ? " &7" : " &f") + FullParameters[i].name;
  return usage;
}

std::variant<CommandValue, std::string> Command::ConvertType(const CommandParameter& parameter,
                                                             const std::string& word) {
  using Type = CommandParameter::Type;
  switch (parameter.type) {
    case Type::Enum: {
      const CommandEnum* e = parameter.enumType;
      if (e) {
        const std::string lower = Lower(word);
        for (const auto& [name, value] : e->values)
          if (Lower(name) == lower) return CommandValue(value);
        // Names win over numbers, and a number is accepted only if it is one of the enum's values.
        if (auto n = Parse<int>(word))
          for (const auto& [name, value] : e->values)
            if (value == *n) return CommandValue(value);
      }
      return "No value named '" + word + "' inside the " + (e ? e->name : std::string()) +
             " enum has been found";
    }
    case Type::Player: {
      ShPlayer* player = nullptr;
      if (EntityCollections::TryGetPlayerByNameOrID(word, player)) return CommandValue(player);
      return "A player with the ID or Name '" + word + "' was not found";
    }
    case Type::Entity: {
      SceneManager* scene = SceneManager::Current();
      auto found = scene ? scene->GetEntity(word) : nullptr;
      if (!found) return "An entity template with the Name '" + word + "' was not found";
      // The second lookup adds the class, so a wrong type gets a different message from an unknown
      // name.
      if (!parameter.className.empty()) {
        found = scene->GetEntity(word, parameter.className);
        if (!found)
          return "Argument '" + word + "' is not the correct type: '" + parameter.className + "'";
      }
      return CommandValue(found);
    }
    case Type::Int:
      if (auto v = Parse<int>(word)) return CommandValue(*v);
      return "'" + word + "' is not a whole number";
    case Type::Float:
      if (auto v = Parse<float>(word)) return CommandValue(*v);
      return "'" + word + "' is not a number";
    case Type::Bool: {
      const std::string lower = Lower(word);
      if (lower == "true") return CommandValue(true);
      if (lower == "false") return CommandValue(false);
      return "'" + word + "' is neither True nor False";
    }
    case Type::Text:
      // The explicit CommandValue matters: a bare string would select the variant's other
      // alternative, which callers read as a failure message.
      return CommandValue(word);
  }
  return "'" + word + "' cannot be converted";
}

// Returns one value for each parameter after the player: typed words first, then defaults. For a
// player, a target and an amount defaulting to 1, the words "/give bob" with count 2 yield bob and
// 1. On a failed conversion the reason is sent here, and Invoke adds the usage line.
std::optional<std::vector<CommandValue>> Command::GetParsedArguments(
    ShPlayer& player, const std::vector<std::string>& words, std::size_t inputCount) const {
  if (inputCount != PartialCount || words.size() < inputCount) return std::nullopt;
  std::vector<CommandValue> values;
  for (std::size_t i = 1; i < inputCount; ++i) {
    auto converted = ConvertType(FullParameters[i], words[i]);
    if (auto* failure = std::get_if<std::string>(&converted)) {
      SendGameMessage(player, *failure);
      return std::nullopt;
    }
    values.push_back(std::get<CommandValue>(std::move(converted)));
  }
  for (std::size_t i = inputCount; i < FullParameters.size(); ++i)
    values.push_back(FullParameters[i].defaultValue.value_or(CommandValue()));
  return values;
}

bool Command::Invoke(ShPlayer& player, const std::vector<std::string>& words,
                     std::size_t inputCount) const {
  // The command's own test comes before any conversion, so a refused player hears "Unable"
  // whatever was typed.
  if (TestMethod && !TestMethod(player, *this)) {
    SendGameMessage(player, "Unable");
    return false;
  }
  auto values = GetParsedArguments(player, words, inputCount);
  if (!values) {
    SendGameMessage(player, GetUsage());
    return false;
  }
  Method(player, *values);
  return true;
}

bool CommandHandler::RegisterCommand(const std::string& name,
                                     std::vector<CommandParameter> parameters,
                                     CommandMethod handler, CommandTest test,
                                     std::optional<std::string> permission,
                                     std::optional<std::string> groupNamespace) {
  Log::Info("[CMD] Registering Command: {}", name);
  if (parameters.empty() || parameters[0].type != CommandParameter::Type::Player || !handler) {
    Log::Error("[CMD] First '{}' argument must be of type ShPlayer", name);
    return false;
  }
  // The player parameter stands for the command word, so parameter counts equal word counts. A
  // player, a target and one optional amount give required = 2 and optional = 1, hence entries for
  // 2 and 3 words.
  std::size_t required = 0, optional = 0;
  for (const auto& p : parameters) (p.defaultValue ? optional : required) += 1;
  auto make = [&](std::size_t count) {
    Command c;
    c.Name = name;
    c.Method = handler;
    c.TestMethod = test;
    c.Permission = permission;
    c.Namespace = groupNamespace.value_or(Group::defaultNamespace);
    c.FullParameters = parameters;
    c.PartialCount = count;
    return c;
  };
  const std::string lower = Lower(name);
  // Only commands without a namespace of their own, registered while a module is open, are noted
  // for EndModule.
  const bool claimable = !groupNamespace && ModuleKeys();
  // The usage entry belongs to the last handler registered under the name.
  Commands().insert_or_assign(Key{lower, 0}, make(0));
  if (claimable) ModuleKeys()->push_back(Key{lower, 0});
  for (std::size_t count = required; count <= required + optional; ++count) {
    // The first handler keeps a contested count. Registration stops there, and entries already
    // added for smaller counts stay.
    if (Commands().contains(Key{lower, count})) {
      Log::Warn("[CMD] Command with the name '{0}' and {1} arguments was already found!", name,
                count);
      return false;
    }
    Commands().emplace(Key{lower, count}, make(count));
    if (claimable) ModuleKeys()->push_back(Key{lower, count});
  }
  return true;
}

std::optional<std::vector<CommandHandler::Key>>& CommandHandler::ModuleKeys() {
  static std::optional<std::vector<Key>>& keys =
      engine::ProcessWide<std::optional<std::vector<Key>>>("CommandHandler module keys");
  return keys;
}

// An engaged list marks a module as open; emplace starts an empty one and drops a list still open.
void CommandHandler::BeginModule() { ModuleKeys().emplace(); }

void CommandHandler::EndModule(const std::string& groupNamespace) {
  auto& keys = ModuleKeys();
  if (!keys) return;
  const bool blank = std::all_of(groupNamespace.begin(), groupNamespace.end(), [](char c) {
    return std::isspace(static_cast<unsigned char>(c));
  });
  const std::string ns = blank ? Group::defaultNamespace : groupNamespace;
  // The lookup uses find, so a key without an entry is passed over instead of creating an empty
  // command.
  for (const Key& key : *keys)
    if (auto it = Commands().find(key); it != Commands().end()) it->second.Namespace = ns;
  keys.reset();
}

bool CommandHandler::RegisterCommand(PermEnum permEnum, std::vector<CommandParameter> parameters,
                                     CommandMethod handler) {
  return RegisterCommand(std::string(Name(permEnum)), std::move(parameters), std::move(handler));
}

bool CommandHandler::RegisterCommand(const std::vector<std::string>& commandAliases,
                                     std::vector<CommandParameter> parameters,
                                     CommandMethod handler, CommandTest test,
                                     std::optional<std::string> permission,
                                     std::optional<std::string> groupNamespace) {
  // Stops at the first name that fails; the aliases before it stay registered.
  for (const std::string& name : commandAliases)
    if (!RegisterCommand(name, parameters, handler, test, permission, groupNamespace)) return false;
  return true;
}

// Cuts the line at quotes: even pieces are split at spaces, odd ones lie inside quotes and stay
// whole, even when empty. /msg "Big Bob" hi there gives /msg, Big Bob, hi and there. An unclosed
// quote makes the rest of the line one word.
std::vector<std::string> CommandHandler::Split(const std::string& line) {
  std::vector<std::string> words;
  std::size_t piece = 0, from = 0;
  while (true) {
    const std::size_t quote = line.find('"', from);
    const std::string_view part = std::string_view(line).substr(
        from, quote == std::string::npos ? std::string::npos : quote - from);
    if (piece % 2 == 1) {
      words.emplace_back(part);
    } else {
      std::size_t at = 0;
      while (at <= part.size()) {
        const std::size_t space = part.find(' ', at);
        const auto word = part.substr(at, space == std::string_view::npos ? part.npos : space - at);
        if (!word.empty()) words.emplace_back(word);
        if (space == std::string_view::npos) break;
        at = space + 1;
      }
    }
    if (quote == std::string::npos) break;
    from = quote + 1;
    ++piece;
  }
  return words;
}

bool CommandHandler::OnEvent(ShPlayer& player, const std::string& message) {
  // False means the line is no command; from here on the result is true, even when the command is
  // unknown or refused.
  if (message.empty() || message[0] != '/') return false;
  GameEvents::Raise(GameSourceEvent::PlayerCommand, &player, message);
  std::vector<std::string> words = Split(message);
  const std::string name = words.empty() ? std::string() : Lower(words[0].substr(1));
  std::size_t n = words.size();
  // Tries the full word count first, then joins the last two words and tries again, so a final
  // parameter can take several words unquoted. With an entry for 2 words, "/say hello big world"
  // goes from 4 words to 3 and then to /say and "hello big world".
  while (true) {
    auto it = Commands().find(Key{name, n});
    if (it != Commands().end() && n > 0) {
      if (it->second.PlayerHasPermission(player))
        it->second.Invoke(player, words, n);
      else
        SendGameMessage(player, "No Permission");
      return true;
    }
    // The name was taken before any joining, so an entry for one word still matches after the last
    // join, and the surplus words are ignored.
    if (n < 2) break;
    words[n - 2] += " " + words[n - 1];
    words.pop_back();
    --n;
  }
  // Reached when no count matched, for example with too few words; the entry under count 0 then
  // supplies the usage.
  auto usage = Commands().find(Key{name, 0});
  SendGameMessage(player, usage != Commands().end() ? usage->second.GetUsage()
                                                    : std::string("Command Not Found"));
  return true;
}

}  // namespace qw
