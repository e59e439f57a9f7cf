// The join handshake of a connection that has not logged in: the client's
// platform, its cache report, the registration menu, and the registration
// or login data handed to the plugins, which decide with the operations
// below whether and how the player enters the world.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include "engine/core/BackgroundWork.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/crypto/PasswordDigest.h"
#include "engine/log/Log.h"
#include "foundation/ClientText.h"
#include "foundation/GameEvents.h"
#include "foundation/Paths.h"
#include "foundation/Util.h"
#include "foundation/UtilRandom.h"
#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToServer.h"
#include "server/SvManager.h"

namespace qw {

using engine::Log;

void SvManager::HandshakeMessage(ConnectionData& connection, SvPacket id) {
  MyReader& reader = Buffers::reader;
  switch (id) {
    case SvPacket::Ready: {
      msg::sv::Ready ready;
      msg::Read(reader, ready);
      connection.platform = static_cast<ClientPlatform>(ready.platform);
      SendTransferInfo(connection);
      break;
    }
    case SvPacket::Cache: {
      // A list of a bad length reads as none, which no pack count matches,
      // not even none.
      msg::sv::Cache cache;
      cache.cachedAssets.Assign(std::nullopt);
      cache.cachedMap = connection.cachedMap;
      try {
        msg::Read(reader, cache);
      } catch (const std::exception& e) {
        // What was read stands; the check below decides.
        Log::Error("[SVR] Cache packet error: {}", e.what());
      }
      const bool present = cache.cachedAssets.valid();
      connection.cachedAssets = cache.cachedAssets.vector();
      connection.cachedMap = cache.cachedMap;
      if (present && ValidCacheData(connection)) {
        SendServerData(connection);
      } else {
        Disconnect(connection.connection, DisconnectTypes::ClientIssue);
      }
      break;
    }
    case SvPacket::ResetPacketCounter:
      connection.packetCounter = 0;
      break;
    case SvPacket::Register:
      TryJoin(connection, true);
      break;
    case SvPacket::Login:
      TryJoin(connection, false);
      break;
    case SvPacket::Loaded: {
      if (manager->SkinNames().empty() && !toldNoSkins_) {
        toldNoSkins_ = true;
        Log::Warn("[SVR] The registration menu offers no skin: {} names no player template",
                  Paths::skinsFile);
      }
      msg::Encode(Buffers::writer, msg::cl::RegisterMenu{manager->SkinNames()});
      SendToConnection(connection.connection, Channel::Reliable);
      break;
    }
    default:
      break;
  }
}

void SvManager::TryJoin(ConnectionData& connection, bool registering) {
  // A plugin's handler may end the connection, which removes its record.
  const engine::PeerId peer = connection.connection;
  MyReader& reader = Buffers::reader;
  try {
    // Register is Login plus the character's look.
    const auto takeCredentials = [&](const auto& m) {
      connection.username = Util::CleanCredential(m.username.str());
      connection.passwordHash = m.passwordHash;
      connection.languageIndex = m.languageIndex;
      connection.deviceID = m.deviceID.str();
      connection.profileURL = m.profileURL.str();
    };
    if (registering) {
      msg::sv::Register m;
      msg::Read(reader, m);
      takeCredentials(m);
      connection.skinIndex = m.skinIndex;
      connection.wearableIndices = m.wearableIndices.vector();
    } else {
      msg::sv::Login m;
      msg::Read(reader, m);
      takeCredentials(m);
    }

    if (!(registering ? ValidRegisterData(connection) && ValidConnectData(connection)
                      : ValidConnectData(connection))) {
      Disconnect(peer, DisconnectTypes::ClientIssue);
      return;
    }
    // Nobody may try passwords without end: counted per address, so a new
    // connection starts no new count, and wrong passwords per account and
    // address.
    const std::string address = Host() ? Host()->Address(peer) : std::string();
    if (joinAttempts.Limit(address, false) ||
        (!registering && loginFailures.Limit(LoginKey(connection.username, peer), false))) {
      RegisterFail(peer, tooManyAttempts);
      return;
    }
    joinAttempts.Limit(address, true);
    // A name ends up in logs, lists and files: a new one must be a clean,
    // printable credential.
    if (registering && (!Util::ValidCredential(connection.username) ||
                        Util::HasControlOrFormat(connection.username))) {
      RegisterFail(peer, fmt::format("Invalid username (min: {0}, max: {1})", Util::minCredential,
                                     Util::maxCredential));
      return;
    }
    if (registering) {
      SvTryRegister(connection);
    } else {
      SvTryLogin(connection);
    }
  } catch (const std::exception& e) {
    JoinFailed(peer, registering, e);
  }
}

std::string SvManager::LoginKey(const std::string& username, engine::PeerId peer) const {
  return username + '\n' + (Host() ? Host()->Address(peer) : std::string());
}

void SvManager::JoinFailed(engine::PeerId peer, bool registering, const std::exception& e) {
  if (registering) {
    Log::Warn("[SVR] Register Exception: {}", e.what());
  } else {
    Log::Warn("[SVR] Login Exception: {}", e.what());
  }
  if (Connected(peer)) Disconnect(peer, DisconnectTypes::ServerIssue);
}

void SvManager::SendTransferInfo(const ConnectionData& connectionData) {
  const auto& packs = manager->GetAssetData(connectionData.platform);
  // What runs, not what was asked for: a web server that did not start is off.
  msg::Encode(Buffers::writer,
              msg::cl::TransferInfo{
                  .assetKeys = msg::TextList::Of<&AssetEntry::key>(std::span(packs)),
                  .mapHash = manager->MapHash(),
                  .httpPort = settings.http.port,
                  .https = webServer && settings.http.https,
                  .cef = webServer != nullptr,
              });
  SendToConnection(connectionData.connection, Channel::Reliable);
}

bool SvManager::ValidCacheData(const ConnectionData& connectData) const {
  return connectData.cachedAssets.size() == manager->GetAssetData(connectData.platform).size();
}

bool SvManager::ValidRegisterData(const ConnectionData& connectData) const {
  return connectData.skinIndex < manager->SkinNames().size() &&
         connectData.wearableIndices.size() == static_cast<std::size_t>(kWearableSlotCount);
}

bool SvManager::ValidConnectData(const ConnectionData& connectData) const {
  return ValidCacheData(connectData) && connectData.languageIndex < Util::languages.size();
}

void SvManager::SvTryRegister(ConnectionData& connectionData) {
  // The new account's digest is slow on purpose: it is made on a worker,
  // and the event raised when it is back.
  connectionData.passwordDigest.clear();
  RaiseWhenDigested(connectionData, true, [value = connectionData.passwordHash] {
    return Digested{engine::PasswordDigest::Make(value), true};
  });
}

void SvManager::SvTryLogin(ConnectionData& connectionData) {
  // The rules check the password against the stored digest, which is slow
  // on purpose: a burst of logins would stretch the frame. So the digest is
  // checked on a worker first, and the event raised when the answer is back,
  // with the rules' own check answered from it. Reading the stored account
  // (a query and a parse) waits its turn among the joins as well.
  const engine::PeerId peer = connectionData.connection;
  digestedJoins_.push_back(
      [this, peer, username = connectionData.username, value = connectionData.passwordHash] {
        const auto it = connections.find(peer);
        if (it == connections.end() || it->second.username != username ||
            it->second.passwordHash != value)
          return;
        try {
          User stored;
          if (!TryGetUserData(username, stored) || stored.PasswordHash.empty()) {
            GameEvents::Raise(GameSourceEvent::ManagerTryLogin, this, &it->second);
            return;
          }
          RaiseWhenDigested(it->second, false, [value, digest = stored.PasswordHash] {
            return Digested{digest, engine::PasswordDigest::Verify(value, digest)};
          });
        } catch (const std::exception& e) {
          JoinFailed(peer, false, e);
        }
      });
}

void SvManager::RaiseWhenDigested(ConnectionData& connectionData, bool registering,
                                  std::function<Digested()> digest) {
  const engine::PeerId peer = connectionData.connection;
  engine::BackgroundWork::Run([this, alive = std::weak_ptr<bool>(alive_), peer, registering,
                               value = connectionData.passwordHash,
                               username = connectionData.username, digest = std::move(digest)] {
    Digested made = digest();
    engine::MainThreadQueue::Instance().Post([=, this, made = std::move(made)] {
      if (alive.expired()) return;
      // Raised from the server loop a few at a time: answers that come back
      // together must not all spawn their players in one frame.
      digestedJoins_.push_back([=, this] {
        // Gone, or another registration or login on the connection since.
        const auto it = connections.find(peer);
        if (it == connections.end() || it->second.username != username ||
            it->second.passwordHash != value)
          return;
        try {
          if (registering) {
            it->second.passwordDigest = made.digest;
            GameEvents::Raise(GameSourceEvent::ManagerTryRegister, this, &it->second);
          } else {
            // The rules' check of this value against the stored digest.
            const engine::PasswordDigest::Checked checked(value, made.digest, made.matches);
            if (!made.matches) loginFailures.Limit(LoginKey(username, peer), true);
            GameEvents::Raise(GameSourceEvent::ManagerTryLogin, this, &it->second);
          }
        } catch (const std::exception& e) {
          JoinFailed(peer, registering, e);
        }
      });
    });
  });
}

void SvManager::RaiseDigestedJoins() {
  // What earlier joins left for the last frame is paid first: a run of
  // joins then waits while that work is still owed.
  joinAllowance_ = std::min<std::chrono::steady_clock::duration>(
      joinAllowance_ - std::exchange(joinFollowUp_, {}) + kDigestedJoinsShare, kDigestedJoinsShare);
  while (!digestedJoins_.empty() && joinAllowance_.count() > 0) {
    const auto start = std::chrono::steady_clock::now();
    std::function<void()> join = std::move(digestedJoins_.front());
    digestedJoins_.pop_front();
    join();
    joinAllowance_ -= std::chrono::steady_clock::now() - start;
  }
}

bool SvManager::TryGetUserData(const std::string& accountID, User& playerData) {
  if (!database || !database->Users) return false;
  try {
    auto user = database->Users->FindById(accountID);
    if (!user) return false;
    playerData = std::move(*user);
    return true;
  } catch (const std::exception& e) {
    Log::Error("[DB] Account {0} unreadable: {1}", accountID, e.what());
    unreadableAccounts.insert(accountID);
    return false;
  }
}

bool SvManager::HandleWhitelist(const std::string& accountID) const {
  if (!settings.whitelist) return true;
  return files && files->HandleWhitelist(accountID, true);
}

bool SvManager::PlayerPlaceFree(engine::PeerId peer) {
  if (static_cast<std::int64_t>(connectedPlayers.size()) < settings.players) return true;
  Disconnect(peer, DisconnectTypes::Full);
  return false;
}

void SvManager::LoadSavedPlayer(const User& playerData, ConnectionData& connectionData) {
  const engine::PeerId peer = connectionData.connection;
  if (!PlayerPlaceFree(peer)) return;
  const auto templateName = manager->PlayerTemplateName(playerData.Character.SkinIndex);
  if (!templateName) {
    Disconnect(peer, DisconnectTypes::ServerIssue);
    return;
  }
  const Character& character = playerData.Character;
  SavedPlacement placement;
  if (settings.map == character.MapName) {
    if (character.PlaceIndex >= 0 &&
        static_cast<std::size_t>(character.PlaceIndex) < manager->PlaceCount()) {
      placement = {true, character.Position, character.Rotation, character.PlaceIndex};
    } else {
      // Another map of the same name: the saved place is not there.
      Log::Warn("[SVR] {0} was saved in place {1}, which this map lacks; starting in the exterior",
                playerData.ID, character.PlaceIndex);
    }
  }
  if (!parts_->SpawnSavedPlayer(*this, playerData, connectionData, *templateName, placement)) {
    Log::Error("[SVR] Could not spawn the saved player {}", playerData.ID);
    if (Connected(peer)) Disconnect(peer, DisconnectTypes::ServerIssue);
  }
}

void SvManager::AddNewPlayer(ConnectionData& connectionData, const Persistent* persistent) {
  const engine::PeerId peer = connectionData.connection;
  if (!PlayerPlaceFree(peer)) return;
  const auto& skins = manager->SkinNames();
  if (connectionData.skinIndex >= skins.size()) {
    Log::Error("[SVR] No skin {0} for the new player {1}", connectionData.skinIndex,
               connectionData.username);
    Disconnect(peer, DisconnectTypes::ServerIssue);
    return;
  }
  // A map without spawn locations can't place anyone.
  if (spawnLocations.empty()) {
    Log::Error("[SVR] No spawn locations for the new player {}", connectionData.username);
    Disconnect(peer, DisconnectTypes::ServerIssue);
    return;
  }
  const auto spawnIndex =
      static_cast<std::size_t>(Util::RandomRange(0, static_cast<int>(spawnLocations.size())));
  if (!parts_->SpawnNewPlayer(*this, connectionData, skins[connectionData.skinIndex], spawnIndex,
                              persistent)) {
    Log::Error("[SVR] Could not spawn the new player {}", connectionData.username);
    if (Connected(peer)) Disconnect(peer, DisconnectTypes::ServerIssue);
  }
}

void SvManager::RegisterFail(engine::PeerId connection, const std::string& message) {
  msg::Encode(Buffers::writer, msg::cl::RegisterFail{message});
  SendToConnection(connection, Channel::Reliable);
}

}  // namespace qw
