// The server loop: admission, dispatch of received messages and the ends
// of connections; the two primitive sends.
#include <exception>

#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "foundation/Util.h"
#include "foundation/UtilNet.h"
#include "server/SvManager.h"

namespace qw {

using engine::Log;
using engine::NetEventType;

engine::Routine SvManager::ServerLoop() {
  while (true) {
    engine::NetHost* host = Host();
    if (!host) co_return;
    // Every event that arrived before this frame is handled in this frame.
    const int result = host->Service(netEvent);
    if (result < 0) {
      Log::Error("[SVR] Transport failed; the server loop ends");
      co_return;
    }
    const NetEventType type = result == 0 ? NetEventType::None : netEvent.type;
    if (type == NetEventType::Connect || type == NetEventType::Receive ||
        type == NetEventType::Disconnect || type == NetEventType::Timeout) {
      HandleEvent(*host, netEvent);
      continue;
    }
    RaiseDigestedJoins();
    pathFinder.Update();
    Raise(GameSourceEvent::ManagerUpdate);
    co_await engine::NextFrame{};
  }
}

void SvManager::HandleEvent(engine::NetHost& host, const engine::NetEvent& event) {
  try {
    switch (event.type) {
      case NetEventType::Connect:
        Admit(host, event);
        break;
      case NetEventType::Receive:
        Dispatch(event);
        break;
      default:
        if (vote && vote->IsTarget(event.peer))
          kickedConnections.Limit(host.Address(event.peer), true);
        RemoveConnection(event.peer);
        break;
    }
  } catch (const std::exception& e) {
    // Nothing one peer sends may stop the loop.
    Log::Error("[SVR] Error handling transport event from {0}: {1}", host.Address(event.peer),
               e.what());
  }
}

void SvManager::Admit(engine::NetHost& host, const engine::NetEvent& event) {
  const engine::PeerId peer = event.peer;
  const std::string address = host.Address(peer);
  if (!JoinPlaceFree(address)) {
    Disconnect(peer, DisconnectTypes::Full);
  } else if (recentConnections.Limit(address, true)) {
    // Recorded even when a later test refuses the attempt.
    Disconnect(peer, DisconnectTypes::ServerIssue);
  } else if (connections.contains(peer)) {
    Disconnect(peer, DisconnectTypes::ServerIssue);
  } else if (kickedConnections.Limit(address, false)) {
    Disconnect(peer, DisconnectTypes::Kicked);
  } else if (IsBanned(address)) {
    Disconnect(peer, DisconnectTypes::Banned);
  } else if (event.data != VersionHash()) {
    Log::Warn("[SVR] Incompatible version: {0} : {1}", address, event.data);
    Disconnect(peer, DisconnectTypes::Incompatible);
  } else {
    manager->ConfigurePeer(peer);
    connections.emplace(peer, ConnectionData(peer)).first->second.lastProgress =
        engine::Time::Get().unscaledTime();
    // The client speaks first.
  }
}

bool SvManager::JoinPlaceFree(const std::string& address) const {
  // Joins in progress have a small pool of their own, at most kJoinsPerAddress
  // of it per address, so connections that never log in keep no player out.
  if (static_cast<std::int64_t>(connectedPlayers.size()) >= settings.players) return false;
  const engine::NetHost* host = Host();
  std::size_t joining = 0, fromAddress = 0;
  for (const auto& [peer, data] : connections) {
    if (connectedPlayers.contains(peer)) continue;
    ++joining;
    if (host && host->Address(peer) == address) ++fromAddress;
  }
  return static_cast<std::int64_t>(joining) <
             std::min<std::int64_t>(settings.players, kJoinPlaces) &&
         fromAddress < kJoinsPerAddress;
}

bool SvManager::IsBanned(const std::string& address) {
  if (!database || !database->Bans) return false;
  try {
    return database->Bans->FindById(address).has_value();
  } catch (const std::exception& e) {
    // A record that can't be read counts as a ban rather than letting
    // every banned address in while the database is broken.
    Log::Error("[DB] Ban record of {0} unreadable: {1}", address, e.what());
    return true;
  }
}

void SvManager::Dispatch(const engine::NetEvent& event) {
  // A packet larger than the receive buffer is dropped there, never copied.
  if (!Buffers::Receive(event.packet)) return;
  if (Buffers::reader.Remaining() < 1) return;  // no id: nothing to handle
  const SvPacket id = Buffers::reader.ReadSvPacket();
  const auto player = connectedPlayers.find(event.peer);
  if (player != connectedPlayers.end() && player->second) {
    try {
      const ServerParts::Handler* h = handler.Find(id);
      if (!h) throw std::runtime_error("no handler for this message");
      (*h)(*player->second);
    } catch (const std::exception& e) {
      if (MayWarn(event.peer))
        Log::Error("[SVR] Error handling packet {0}: {1}", ToString(id), e.what());
    }
    return;
  }
  HandleHandshake(event.peer, id);
}

bool SvManager::MayWarn(engine::PeerId peer) {
  int heldBack = 0;
  const bool allowed = warningLimits_[peer].Allow(engine::Time::Get().unscaledTime(), heldBack);
  if (heldBack > 0)
    Log::Warn("[SVR] {0} more warnings from {1} held back", heldBack,
              Host() ? Host()->Address(peer) : std::string("?"));
  return allowed;
}

void SvManager::HandleHandshake(engine::PeerId peer, SvPacket id) {
  // Requests of joined players from a peer that has not logged in.
  if (id > SvPacket::Loaded) return;
  auto it = connections.find(peer);
  if (it == connections.end() || !it->second.ApplyHandshake(id)) {
    Disconnect(peer, DisconnectTypes::ServerIssue);
    return;
  }
  // An acknowledgement is owed only for a full window; one sent unasked
  // must not keep a join alive.
  if (id != SvPacket::ResetPacketCounter || it->second.packetCounter >= Util::packetLimit)
    it->second.lastProgress = engine::Time::Get().unscaledTime();
  try {
    HandshakeMessage(it->second, id);
  } catch (const std::exception& e) {
    if (MayWarn(peer)) Log::Error("[SVR] Error handling packet {0}: {1}", ToString(id), e.what());
  }
}

void SvManager::SendToConnection(engine::PeerId connection, Channel channel) {
  if (engine::NetHost* host = Host())
    Util::CustomSend(*host, connection, Buffers::Message(), channel);
}

void SvManager::SendToConnections(std::span<const engine::PeerId> connections, Channel channel) {
  if (engine::NetHost* host = Host())
    host->SendToMany(connections, Buffers::Message(), Util::ToDelivery(channel));
}

void SvManager::SendWrittenToAll(Channel channel) {
  // One packet shared by everyone it goes to.
  writtenToAll_.clear();
  parts_->ForEachHuman([&](HumanRoute& route) {
    if (!route.holdPackets) {
      writtenToAll_.push_back(route.connection);
    } else if (channel == Channel::Reliable && route.packetQueue) {
      HoldMessage(*route.packetQueue, channel);
    }
  });
  if (!writtenToAll_.empty()) SendToConnections(writtenToAll_, channel);
}

void SvManager::DrawLine(engine::Vector3 start, engine::Vector3 end, engine::Color color,
                         float duration) {
  SendToAll(Channel::Reliable, msg::cl::DrawLine{start, end, color, duration});
}

void SvManager::Disconnect(engine::PeerId connection, std::uint32_t data) {
  if (engine::NetHost* host = Host()) host->DisconnectNow(connection, data);
  RemoveConnection(connection);
}

void SvManager::KickConnection(engine::PeerId connection) {
  if (engine::NetHost* host = Host()) kickedConnections.Limit(host->Address(connection), true);
  Disconnect(connection, DisconnectTypes::Kicked);
}

void SvManager::RemoveConnection(engine::PeerId connection) {
  warningLimits_.erase(connection);
  if (connections.erase(connection) == 0) return;
  auto it = connectedPlayers.find(connection);
  if (it != connectedPlayers.end() && it->second) parts_->DestroyPlayer(*it->second);
}

}  // namespace qw
