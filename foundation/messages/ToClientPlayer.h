// The messages the server player sends to one player's client: game
// messages and names, the menus, panels and links plugins open, the
// interior copies of the join stream and the restored character's blobs
// (see Wire.h for the form; the blobs inside byte arrays are big-endian).
#pragma once

#include <cstdint>

#include "foundation/ClPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::cl {

// ---- the player's own client -----------------------------------------------

// One line of text; colour codes are the client's to read.
struct GameMessage {
  static constexpr ClPacket kId = ClPacket::GameMessage;
  Text text;
  template <class V>
  void Fields(V& v) {
    v(text);
  }
};

// Text the client reads and discards.
struct ExecuteCS {
  static constexpr ClPacket kId = ClPacket::ExecuteCS;
  Text expression;
  template <class V>
  void Fields(V& v) {
    v(expression);
  }
};
struct ExecuteJS {
  static constexpr ClPacket kId = ClPacket::ExecuteJS;
  Text expression;
  template <class V>
  void Fields(V& v) {
    v(expression);
  }
};

// One byte per PermEnum value in order: 1 when granted.
struct Permissions {
  static constexpr ClPacket kId = ClPacket::Permissions;
  Bytes granted;
  template <class V>
  void Fields(V& v) {
    v(granted);
  }
};

// To every human: the name shown for a player.
struct DisplayName {
  static constexpr ClPacket kId = ClPacket::DisplayName;
  std::int32_t playerID = 0;
  Text displayName;
  template <class V>
  void Fields(V& v) {
    v(playerID, displayName);
  }
};

// An apartment interior's copy that exists; it stands at height
// -100 x (copyKey + 1).
struct CloneInterior {
  static constexpr ClPacket kId = ClPacket::CloneInterior;
  std::int32_t interiorPlace = 0;
  std::int32_t copyPlace = 0;
  std::int32_t copyKey = 0;
  template <class V>
  void Fields(V& v) {
    v(interiorPlace, copyPlace, copyKey);
  }
};

// ---- menus, panels and links -------------------------------------------------

// The menu area: fractions of the screen, (0, 0) bottom left.
struct TextMenu {
  static constexpr ClPacket kId = ClPacket::TextMenu;
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  Text menuID;
  Text title;
  Text text;
  template <class V>
  void Fields(V& v) {
    v(xMin, yMin, xMax, yMax, menuID, title, text);
  }
};

// Options and actions are JSON arrays of {"label", "ID"}, or null.
struct OptionMenu {
  static constexpr ClPacket kId = ClPacket::OptionMenu;
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  Text menuID;
  Text title;
  std::int32_t targetID = 0;
  Text options;
  Text actions;
  template <class V>
  void Fields(V& v) {
    v(xMin, yMin, xMax, yMax, menuID, title, targetID, options, actions);
  }
};

struct InputMenu {
  static constexpr ClPacket kId = ClPacket::InputMenu;
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  Text menuID;
  Text title;
  std::int32_t targetID = 0;
  std::int32_t contentType = 0;
  std::int32_t characterLimit = 0;
  template <class V>
  void Fields(V& v) {
    v(xMin, yMin, xMax, yMax, menuID, title, targetID, contentType, characterLimit);
  }
};

struct ShowTextPanel {
  static constexpr ClPacket kId = ClPacket::ShowTextPanel;
  Text menuID;
  Text text;
  Text options;
  template <class V>
  void Fields(V& v) {
    v(menuID, text, options);
  }
};

struct DestroyTextPanel {
  static constexpr ClPacket kId = ClPacket::DestroyTextPanel;
  Text menuID;
  template <class V>
  void Fields(V& v) {
    v(menuID);
  }
};

// Closes the menu of that id; empty: the menu now open.
struct DestroyMenu {
  static constexpr ClPacket kId = ClPacket::DestroyMenu;
  Text menuID;
  template <class V>
  void Fields(V& v) {
    v(menuID);
  }
};

struct OpenURL {
  static constexpr ClPacket kId = ClPacket::OpenURL;
  Text url;
  Text title;
  template <class V>
  void Fields(V& v) {
    v(url, title);
  }
};

// ---- the restored character ----------------------------------------------------

// Per inventory entry: item template index, count.
struct SerializedItems {
  static constexpr ClPacket kId = ClPacket::SerializedItems;
  Bytes items;
  template <class V>
  void Fields(V& v) {
    v(items);
  }
};

// Muzzle, sight and underbarrel template indices of the held item.
struct SerializedAttachments {
  static constexpr ClPacket kId = ClPacket::SerializedAttachments;
  Bytes attachments;
  template <class V>
  void Fields(V& v) {
    v(attachments);
  }
};

// Per offence: crime byte, one template index per wearable slot, witness
// ID, seconds since it was committed.
struct SerializedOffenses {
  static constexpr ClPacket kId = ClPacket::SerializedOffenses;
  Bytes offenses;
  template <class V>
  void Fields(V& v) {
    v(offenses);
  }
};

struct SerializedWearables {
  static constexpr ClPacket kId = ClPacket::SerializedWearables;
  Bytes wearables;
  template <class V>
  void Fields(V& v) {
    v(wearables);
  }
};

// The stats as floats, then part, effect and amount per injury.
struct SerializedHealth {
  static constexpr ClPacket kId = ClPacket::SerializedHealth;
  Bytes health;
  template <class V>
  void Fields(V& v) {
    v(health);
  }
};

struct UnreadMessages {
  static constexpr ClPacket kId = ClPacket::UnreadMessages;
  std::int32_t count = 0;
  template <class V>
  void Fields(V& v) {
    v(count);
  }
};

}  // namespace qw::msg::cl
