// The built-in chat commands, registered once during start-up after the
// plugins (whose commands of the same name and count win). Save, the time
// scale, the environment and the item transfers act here; the others are
// the server player's operations, reached through ServerParts.
#include <algorithm>

#include "engine/log/Log.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "foundation/DeltaInv.h"
#include "foundation/Util.h"
#include "server/SvManager.h"
#include "server/plugin/CommandHandler.h"
#include "server/plugin/Group.h"
#include "world/Template.h"

namespace qw {

namespace {

using Type = CommandParameter::Type;
using Params = std::vector<CommandParameter>;

// Each list in RegisterCommands opens with this entry, yet the values handed to a handler start
// after it: for Give, v[0] is the item, v[1] the amount and v[2] the target.
CommandParameter P() { return CommandParameter::Caller("p"); }
CommandParameter Player(const char* name) { return {name, Type::Player}; }
// The default is a null ShPlayer*, cast so that the value holds the player alternative and not
// another type. TargetOr reads that null as the caller.
CommandParameter OptionalPlayer(const char* name) {
  return {name, Type::Player, CommandValue(static_cast<ShPlayer*>(nullptr))};
}
CommandParameter Text(const char* name) { return {name, Type::Text}; }
CommandParameter Int(const char* name) { return {name, Type::Int}; }
CommandParameter Float(const char* name) { return {name, Type::Float}; }

// The given player while it is still in the world, else the caller.
ShPlayer& TargetOr(ShPlayer& caller, const CommandValue& value) {
  // get_if yields null instead of throwing when the value holds another type. The lookup by ID has
  // to return this very object, so an ID that now belongs to a different entity also falls back to
  // the caller.
  auto* const* given = std::get_if<ShPlayer*>(&value);
  if (given && *given && EntityCollections::FindByID((*given)->ID) == *given) return **given;
  return caller;
}

// Needs at least three values, all floats, as the rgb list declares; the fourth component is fixed
// at 1.
engine::Vector4 Opaque(std::span<const CommandValue> v) {
  return {std::get<float>(v[0]), std::get<float>(v[1]), std::get<float>(v[2]), 1};
}

}  // namespace

// The handlers stored here capture this, so the manager has to outlive the registered commands.
void SvManager::RegisterCommands() {
  // The server player's operations: the command's name, caller and values.
  auto player = [this](std::string name) {
    // The name is captured by copy because the handler runs long after this factory has returned;
    // a reference to the parameter would dangle.
    return [this, name](ShPlayer& caller, std::span<const CommandValue> values) {
      parts_->PlayerCommand(*this, name, caller, values);
    };
  };
  // Those with a target default it to the caller first.
  auto targeted = [this](std::string name) {
    return [this, name](ShPlayer& caller, std::span<const CommandValue> values) {
      // The span covers this one local, so it holds only until PlayerCommand returns. The
      // operation receives a resolved player here, never the null default.
      const CommandValue target(&TargetOr(caller, values[0]));
      parts_->PlayerCommand(*this, name, caller, std::span(&target, 1));
    };
  };
  CommandHandler::RegisterCommand("Help", {P()}, player("Help"), nullptr, "");
  CommandHandler::RegisterCommand("Ping", {P()}, player("Ping"), nullptr, "");

  // Shared by the commands without arguments. perm and environment take their list by value, so
  // the std::move inside them empties a copy and leaves this one whole for the next registration.
  const Params none{P()};
  const auto perm = [&](PermEnum p, Params params, CommandMethod method) {
    CommandHandler::RegisterCommand(p, std::move(params), std::move(method));
  };
  perm(PermEnum::PingAll, none, player("PingAll"));
  perm(PermEnum::Save, none, [this](ShPlayer&, std::span<const CommandValue>) { SaveAll(); });
  perm(PermEnum::TimeScale, {P(), Float("timeScale")},
       [this](ShPlayer& caller, std::span<const CommandValue> v) {
         // The same check as the client message's, then the clamp.
         if (!GroupManager::HasPermissionQW(caller, PermEnum::TimeScale)) return;
         // A request of 5 becomes 2 and one of -1 becomes 0, while 0.5 passes unchanged.
         SvSetTimeScale(std::clamp(std::get<float>(v[0]), 0.0f, 2.0f));
       });
  perm(PermEnum::PlayerRecords, none, player("PlayerRecords"));
  perm(PermEnum::BanRecords, none, player("BanRecords"));
  perm(PermEnum::VoteStart, {P(), Int("voteIndex"), Int("ID")}, player("VoteStart"));
  perm(PermEnum::Kick, {P(), Player("player"), Text("reason")}, player("Kick"));
  perm(PermEnum::Ban, {P(), Player("player"), Text("reason")}, player("Ban"));
  perm(PermEnum::BanAccount, {P(), Text("username"), Text("reason")}, player("BanAccount"));
  perm(PermEnum::DeleteAccount, {P(), Text("username")}, player("DeleteAccount"));
  perm(PermEnum::UnbanIP, {P(), Text("IP")}, player("UnbanIP"));
  // The operation's name is taken from Name(p) here, so the text it returns must be one that
  // PlayerCommand knows. It is copied into a std::string that the handler then owns.
  for (PermEnum p : {PermEnum::Restrain, PermEnum::Teleport, PermEnum::Summon, PermEnum::RemoveJob})
    perm(p, {P(), Player("player")}, player(std::string(Name(p))));
  // These go through targeted because their player may be omitted; the four above require one and
  // pass their values on untouched.
  for (PermEnum p : {PermEnum::Heal, PermEnum::ClearCrimes, PermEnum::Spectate})
    perm(p, {P(), OptionalPlayer("target")}, targeted(std::string(Name(p))));
  perm(PermEnum::StopServer, none, player("StopServer"));
  perm(PermEnum::GodMode, none, player("GodMode"));

  const auto environment = [&](const char* name, Params params, CommandMethod method) {
    CommandHandler::RegisterCommand(name, std::move(params), std::move(method), nullptr,
                                    "environment");
  };
  using V = std::span<const CommandValue>;
  environment("DefaultEnvironment", none, [this](ShPlayer&, V) { SvSetDefaultEnvironment(); });
  environment("CustomEnvironment", none, [this](ShPlayer&, V) { SvCustomEnvironment(); });
  environment("DayFraction", {P(), Float("fraction")},
              [this](ShPlayer&, V v) { SvSetDayFraction(std::get<float>(v[0])); });
  environment("WeatherFraction", {P(), Float("fraction")},
              [this](ShPlayer&, V v) { SvSetWeatherFraction(std::get<float>(v[0])); });
  const Params rgb{P(), Float("r"), Float("g"), Float("b")};
  environment("SkyColor", rgb, [this](ShPlayer&, V v) { SvSetSkyColor(Opaque(v)); });
  environment("CloudColor", rgb, [this](ShPlayer&, V v) { SvSetCloudColor(Opaque(v)); });
  environment("WaterColor", rgb, [this](ShPlayer&, V v) { SvSetWaterColor(Opaque(v)); });
  environment("CloudHeight", {P(), Float("height")},
              [this](ShPlayer&, V v) { SvSetCloudHeight(std::get<float>(v[0])); });

  // An Entity argument reaches the handlers as a shared pointer to a Template, not as an object in
  // the world; both transfer helpers rely on that when they read v[0].
  const CommandParameter item("item", Type::Entity, std::nullopt, "Quenwick.Entities.ShItem");
  CommandHandler::RegisterCommand(
      "Give", {P(), item, {"amount", Type::Int, CommandValue(1)}, OptionalPlayer("target")},
      [](ShPlayer& caller, V v) { HelperTransferGive(caller, v); }, nullptr, "transfer");
  // The default of -1 is no quantity: HelperTransferTake reads it as all that the target holds.
  CommandHandler::RegisterCommand(
      "Take", {P(), item, {"amount", Type::Int, CommandValue(-1)}, OptionalPlayer("target")},
      [](ShPlayer& caller, V v) { HelperTransferTake(caller, v); }, nullptr, "transfer");
}

// The values must come in the order registered for Give, since std::get throws
// std::bad_variant_access on a mismatched type. Inventories work by prefab index, so the template
// is translated through its name.
void SvManager::HelperTransferGive(ShPlayer& caller, std::span<const CommandValue> v) {
  ShPlayer& target = TargetOr(caller, v[2]);
  const auto& t = std::get<std::shared_ptr<const Template>>(v[0]);
  target.TransferItem(DeltaInv::AddToMe, Util::GetPrefabIndex(t->name()), std::get<int>(v[1]),
                      true);
}

void SvManager::HelperTransferTake(ShPlayer& caller, std::span<const CommandValue> v) {
  ShPlayer& target = TargetOr(caller, v[2]);
  const auto& t = std::get<std::shared_ptr<const Template>>(v[0]);
  const int32_t index = Util::GetPrefabIndex(t->name());
  int amount = std::get<int>(v[1]);
  // Any negative amount means everything, counted on the target and not on the caller. With 7
  // held, the default -1 becomes 7; a request for 3 stays 3, and 0 stays 0.
  if (amount < 0) amount = target.MyItemCount(index);
  target.TransferItem(DeltaInv::RemoveFromMe, index, amount, true);
}

}  // namespace qw
