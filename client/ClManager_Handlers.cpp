// The handler table: row k handles server message k. The handlers of the
// messages whose client parts are not built yet leave them unread.
#include "client/ClManager.h"

namespace qw {

void ClManager::BuildHandlerTable() {
  handler_.fill(&ClManager::Unhandled);
  auto set = [this](ClPacket id, Handler h) { handler_[static_cast<size_t>(id)] = h; };
  set(ClPacket::AddEntity, &ClManager::AddEntityHandler);
  set(ClPacket::DestroyEntity, &ClManager::DestroyEntity);
  set(ClPacket::ActivateEntity, &ClManager::ActivateEntity);
  set(ClPacket::DeactivateEntity, &ClManager::DeactivateEntity);
  set(ClPacket::AddEntityArray, &ClManager::AddEntityArray);
  set(ClPacket::UpdateSmooth, &ClManager::UpdateSmooth);
  set(ClPacket::Relocate, &ClManager::Relocate);
  set(ClPacket::Spawn, &ClManager::Spawn);
  set(ClPacket::Restore, &ClManager::Restore);
  // RepositionSelf and Force act on the local player, which this client
  // does not have yet: they are ignored, as the rules say for that case.
  set(ClPacket::TransferInfo, &ClManager::TransferInfo);
  set(ClPacket::JobData, &ClManager::ProcessJobs);
  set(ClPacket::AssetData, &ClManager::AssetData);
  set(ClPacket::MapData, &ClManager::MapData);
  set(ClPacket::FinishedData, &ClManager::FinishedData);
  set(ClPacket::LoadingMenu, &ClManager::LoadingMenu);
  set(ClPacket::ExecuteCS, &ClManager::ExecuteCSHandler);
  set(ClPacket::ExecuteJS, &ClManager::ExecuteJSHandler);
}

// The client never runs code that a server sends.
void ClManager::ExecuteCSHandler() { Buffers::reader.ReadString(); }
void ClManager::ExecuteJSHandler() { Buffers::reader.ReadString(); }

}  // namespace qw
