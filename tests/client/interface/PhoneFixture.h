// A headless client with the interface, the shipped action labels and a
// recording transport, for the player list, the administrators' menus and
// the phone: players arrive as the server sends them, and a test reads the
// labels a row's action menu offers and the exact requests sent.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/interface/ActionMenu.h"
#include "engine/gfx/Window.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "foundation/SvPacket.h"
#include "foundation/Util.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "tests/support/ScriptedWindow.h"

namespace qw::test {

struct Wire : ByteBuilder<Wire> {
  explicit Wire(SvPacket id) { Byte(static_cast<uint8_t>(id)); }
  Wire& Bool(bool v) { return Byte(v ? 1 : 0); }
};

struct PhoneFixture : InterfaceFixture {
  ScriptedWindow* window = nullptr;
  PhoneFixture() {
    std::filesystem::copy_file(std::filesystem::path(QW_RUNTIME_DIR) / "translations.json",
                               dir.path / "translations.json");
    auto owned = std::make_unique<ScriptedWindow>();
    window = owned.get();
    manager = &Start(std::move(owned));
    Connect();
  }
  // The key down for one frame, then up.
  void PressKey(engine::Key k) {
    window->next = [k](engine::InputState& in) { in.SetKey(k, true); };
    Frames();
    window->next = [k](engine::InputState& in) { in.SetKey(k, false); };
    Frames();
  }
  struct FromServer : ByteBuilder<FromServer> {
    explicit FromServer(ClPacket id) : ByteBuilder(id) {}
    FromServer& Bool(bool v) { return Byte(v ? 1 : 0); }
  };
  // A human player as the server adds it (the own one when main).
  ShPlayer* AddPlayer(int32_t id, const std::string& name, bool main,
                      const std::string& profile = "") {
    Receive(FromServer(ClPacket::AddEntity)
                .Int(Util::GetPrefabIndex("Citizen"))
                .Int(id)
                .Str("{}")
                .Bool(true)
                .Bool(main)
                .Str(name)
                .Str(name)
                .Byte(0)
                .Str(profile)
                .b);
    return EntityCollections::FindByID<ShPlayer>(id);
  }
  void Remove(int32_t id) {
    Receive(FromServer(ClPacket::DestroyEntity).Int(id).b);
    Frames(2);
  }
  void GrantAll() { manager->permissions.assign(kPermEnumCount, 1); }
  void GrantNone() { manager->permissions.assign(kPermEnumCount, 0); }
  // The labels the row's action menu shows, in order.
  std::vector<std::string> Offered(ClActionable* row) {
    std::vector<std::string> out;
    ActionMenu* menu = ui().ButtonActionMenu(row);
    for (const auto& c : menu->containerT->children())
      if (auto* b = dynamic_cast<ui::Button*>(c.get())) out.push_back(b->text);
    ui().DestroyActionMenu();
    return out;
  }
  // Clicks the offered action with that label; false when not offered.
  bool Choose(ClActionable* row, const std::string& label) {
    ActionMenu* menu = ui().ButtonActionMenu(row);
    for (const auto& c : menu->containerT->children())
      if (auto* b = dynamic_cast<ui::Button*>(c.get()); b && b->text == label) {
        b->Click();
        return true;
      }
    ui().DestroyActionMenu();
    return false;
  }
};

}  // namespace qw::test
