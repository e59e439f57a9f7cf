// The requests of a joined player that the server reads today, one
// definition each (see Wire.h for the form); the handler table lists
// every id and reads through these.
#pragma once

#include <cstdint>

#include "engine/math/Vector.h"
#include "foundation/SvPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::sv {

struct CrackStart {
  static constexpr SvPacket kId = SvPacket::CrackStart;
  std::int32_t entityID = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID);
  }
};

struct UpdateRotation {
  static constexpr SvPacket kId = SvPacket::UpdateRotation;
  engine::Quaternion rotation;
  template <class V>
  void Fields(V& v) {
    v(rotation);
  }
};

struct GlobalMessage {
  static constexpr SvPacket kId = SvPacket::GlobalMessage;
  Text message;
  template <class V>
  void Fields(V& v) {
    v(message);
  }
};

struct LocalMessage {
  static constexpr SvPacket kId = SvPacket::LocalMessage;
  Text message;
  template <class V>
  void Fields(V& v) {
    v(message);
  }
};

struct RequestServerInfo {
  static constexpr SvPacket kId = SvPacket::RequestServerInfo;
  template <class V>
  void Fields(V&) {}
};

// The client has built the world it was streamed.
struct Initialized {
  static constexpr SvPacket kId = SvPacket::Initialized;
  template <class V>
  void Fields(V&) {}
};

struct OptionAction {
  static constexpr SvPacket kId = SvPacket::OptionAction;
  std::int32_t targetID = 0;
  Text menuID;
  Text optionID;
  Text actionID;
  template <class V>
  void Fields(V& v) {
    v(targetID, menuID, optionID, actionID);
  }
};

struct TextPanelButton {
  static constexpr SvPacket kId = SvPacket::TextPanelButton;
  Text menuID;
  Text optionID;
  template <class V>
  void Fields(V& v) {
    v(menuID, optionID);
  }
};

struct SubmitInput {
  static constexpr SvPacket kId = SvPacket::SubmitInput;
  std::int32_t targetID = 0;
  Text menuID;
  Text input;
  template <class V>
  void Fields(V& v) {
    v(targetID, menuID, input);
  }
};

struct MenuClosed {
  static constexpr SvPacket kId = SvPacket::MenuClosed;
  Text menuID;
  bool manualClose = false;
  template <class V>
  void Fields(V& v) {
    v(menuID, manualClose);
  }
};

}  // namespace qw::msg::sv
