// The chat command registry. A command is a name and a handler whose
// parameters are described to the registry (name, type, default); the
// first is always the calling player. A typed line ("/kick bob you are
// out") is split into words (a quoted stretch is one word), the command is
// found by its lower-case name and word count (surplus words join the last
// parameter), the caller's permission is checked, each word is converted
// to its parameter's type (the whole word, or the conversion fails) and
// the handler runs. Every refusal is a game message to the caller. The
// program registers its own commands; plugins register theirs and hand
// typed lines to OnEvent from their chat handlers. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/Enums.h"

namespace qw {

class ShPlayer;
class Template;

// A converted argument: a player, an entity template, an enumeration value,
// a number, a truth value or a text.
using CommandValue = std::variant<std::monostate, ShPlayer*, std::shared_ptr<const Template>, int,
                                  float, bool, std::string>;

// An enumeration parameter's values by name.
struct CommandEnum {
  std::string name;
  std::vector<std::pair<std::string, int>> values;
};

struct CommandParameter {
  enum class Type { Player, Entity, Enum, Int, Float, Bool, Text };
  CommandParameter(std::string name_, Type type_,
                   std::optional<CommandValue> defaultValue_ = std::nullopt,
                   std::string className_ = {}, const CommandEnum* enumType_ = nullptr)
      : name(std::move(name_)),
        type(type_),
        defaultValue(std::move(defaultValue_)),
        className(std::move(className_)),
        enumType(enumType_) {}
  std::string name;
  Type type = Type::Text;
  // Set for a parameter that may be left out.
  std::optional<CommandValue> defaultValue;
  // Entity: the class the template's shared half must be of (empty: any);
  // Enum: its values.
  std::string className;
  const CommandEnum* enumType = nullptr;

  static CommandParameter Caller(std::string name = "player") {
    return {std::move(name), Type::Player};
  }
};

// The handler: the caller, then one value per parameter after the first.
using CommandMethod = std::function<void(ShPlayer&, std::span<const CommandValue>)>;
using CommandTest = std::function<bool(ShPlayer&, const class Command&)>;

class Command {
 public:
  std::string Name;
  CommandMethod Method;
  CommandTest TestMethod;
  // None: the permission is the name; empty: everyone may use it.
  std::optional<std::string> Permission;
  // The namespace of the permission: the registering plugin's, "qw" for
  // the program's own commands.
  std::string Namespace;
  std::vector<CommandParameter> FullParameters;
  std::size_t PartialCount = 0;  // the argument count, the caller included

  std::span<const CommandParameter> PartialParameters() const {
    return std::span(FullParameters).first(PartialCount);
  }
  // namespace + "." + permission (or name), granted by the groups.
  std::string PermissionText() const;
  bool PlayerHasPermission(ShPlayer& player) const;
  // Test, convert, run; false (and the caller told why) when it didn't run.
  bool Invoke(ShPlayer& player, const std::vector<std::string>& words,
              std::size_t inputCount) const;
  std::string GetUsage() const;
  // The values for the handler; none (and the caller told why) when a word
  // does not convert or the count is wrong.
  std::optional<std::vector<CommandValue>> GetParsedArguments(ShPlayer& player,
                                                              const std::vector<std::string>& words,
                                                              std::size_t inputCount) const;
  // One word as the parameter's type; the failure's message otherwise.
  static std::variant<CommandValue, std::string> ConvertType(const CommandParameter& parameter,
                                                             const std::string& word);
};

class CommandHandler {
 public:
  struct Key {
    std::string name;  // lower case
    std::size_t count;
    auto operator<=>(const Key&) const = default;
  };
  static std::map<Key, Command>& Commands();

  // Without a namespace, a command registered while a plugin loads takes
  // that plugin's GroupNamespace (see BeginModule); any other takes "qw".
  static bool RegisterCommand(const std::string& name, std::vector<CommandParameter> parameters,
                              CommandMethod handler, CommandTest test = nullptr,
                              std::optional<std::string> permission = std::nullopt,
                              std::optional<std::string> groupNamespace = std::nullopt);
  // Under the permission's name, with that name as its permission.
  static bool RegisterCommand(PermEnum permEnum, std::vector<CommandParameter> parameters,
                              CommandMethod handler);
  // The same handler under each name in turn; false at the first refusal.
  static bool RegisterCommand(const std::vector<std::string>& commandAliases,
                              std::vector<CommandParameter> parameters, CommandMethod handler,
                              CommandTest test = nullptr,
                              std::optional<std::string> permission = std::nullopt,
                              std::optional<std::string> groupNamespace = std::nullopt);
  // The plugin loader brackets each module's loading: commands registered
  // in between without a namespace are given the module's namespace at the
  // end (its Info is known only once its entry class is built).
  static void BeginModule();
  static void EndModule(const std::string& groupNamespace);
  // One typed line; false only when it does not begin with '/'.
  static bool OnEvent(ShPlayer& player, const std::string& message);
  // The words of a line: quoted stretches whole, the rest split at spaces.
  static std::vector<std::string> Split(const std::string& line);
  static void Clear() { Commands().clear(); }

 private:
  // The keys registered since BeginModule; none outside a module's loading.
  static std::optional<std::vector<Key>>& ModuleKeys();
};

// Calls f(player, values as A...) from a handler's values.
template <class... A, class F>
CommandMethod BindCommand(F f) {
  return [f = std::move(f)](ShPlayer& player, std::span<const CommandValue> values) {
    [&]<std::size_t... I>(std::index_sequence<I...>) { f(player, std::get<A>(values[I])...); }
    (std::index_sequence_for<A...>{});
  };
}

// A game message to one player (through its server half; none without).
void SendGameMessage(ShPlayer& player, const std::string& message);

}  // namespace qw
