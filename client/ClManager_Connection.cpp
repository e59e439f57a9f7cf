// The client's one link to one server: the connection, the client loop
// that drains the transport every frame, the guarded dispatch and the one
// send path.
#include <exception>

#include "client/ClManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "foundation/ConnectionData.h"
#include "foundation/UtilNet.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

using engine::Log;

// Joining, running and leaving a server. ConnectToServer builds the handler table and the voice
// codecs, starts a host and, if the connect call succeeds, starts ClientLoop, which passes each
// received packet through the shared Buffers::reader to Dispatch. Messages going out are written
// to the shared Buffers::writer between BeginSend and EndSend. A failed connect, the end of the
// loop and EndJoin each set closing_ and hand a disconnect code to ReloadGame or, without a
// SceneManager, leave it in disconnectIndex.
void ClManager::ConnectToServer(const std::string& hostName, uint16_t port) {
  BuildHandlerTable();
  if (engine::GameObject* scenery = menuScenery.Get()) scenery->scene()->Destroy(scenery);
  std::string error;
  encoder = engine::VoiceEncoder::Create(kVoiceRate, 1, kVoiceApplication, error);
  // The decoder is tried only after the encoder succeeded, so the logged error belongs to the step
  // that failed. The join goes on without voice.
  if (encoder) decoder = engine::VoiceDecoder::Create(kVoiceRate, 1, error);
  if (!encoder || !decoder) Log::Error("[CLIENT] OPUS Recording library error: {0}", error);
  voiceCapture = std::make_unique<VoiceCapture>(encoder.get(), [this](std::span<const uint8_t> f) {
    Send(Channel::Unreliable, msg::sv::VoiceChat{msg::Bytes(f)});
  });
  ShManager* sh = Shared();
  if (!sh) return;
  hostName_ = hostName;
  sh->host = ShManager::StartHost(1, 0, "");
  if (SceneManager* sm = SceneMgr()) sm->ShowLoadingWindow();
  screen = Screen::Connecting;
  SetStatus("Connecting to " + hostName + ":" + std::to_string(port));
  if (sh->Connect(sh->host.get(), hostName, port, sh->connection)) {
    StartRoutine(ClientLoop());
  } else {
    Log::Error("[CLIENT] Clienthost could not connect to: {0}", hostName);
    closing_ = true;
    sh->HostCleanup();
    if (SceneManager* sm = SceneMgr())
      sm->ReloadGame(static_cast<uint32_t>(DisconnectTypes::ClientIssue));
    else
      SceneManager::disconnectIndex = static_cast<uint32_t>(DisconnectTypes::ClientIssue);
  }
}

engine::Routine ClManager::ClientLoop() {
  uint32_t code = 0;
  ShManager* sh = Shared();
  engine::NetEvent netEvent;
  while (sh->host) {
    int r = sh->host->Service(netEvent);
    if (r < 0) break;
    // Zero means nothing is waiting, and only then does the routine yield. With three events
    // queued, all three are handled in this frame and the fourth call ends the turn.
    if (r == 0) {
      co_await engine::NextFrame{};
      continue;
    }
    bool closed = false;
    switch (netEvent.type) {
      case engine::NetEventType::Connect:
        connected_ = true;
        ShManager::ConfigurePeer(*sh->host, netEvent.peer);
        SetStatus("Connected to " + hostName_);
        // Not an Android client.
        Send(Channel::Reliable, msg::sv::Ready{0});
        break;
      case engine::NetEventType::Receive:
        if (Buffers::Receive(netEvent.packet)) Dispatch();
        break;
      case engine::NetEventType::Disconnect:
        code = netEvent.data;
        closed = true;
        break;
      case engine::NetEventType::Timeout:
        code = static_cast<uint32_t>(DisconnectTypes::Timeout);
        closed = true;
        break;
      default:
        break;
    }
    // A handler may have ended the join.
    if (closing_) co_return;
    // This does not leave the loop itself; the test of sh->host at the top does, and the code then
    // goes to the reload below.
    if (closed) {
      connected_ = false;
      sh->HostCleanup();
    }
  }
  connected_ = false;
  closing_ = true;
  if (SceneManager* sm = SceneMgr())
    sm->ReloadGame(code);
  else
    SceneManager::disconnectIndex = code;
}

void ClManager::Dispatch() {
  MyReader& reader = Buffers::reader;
  reader.SeekZero();
  ClPacket id{};
  try {
    id = reader.ReadClPacket();
  } catch (const std::exception&) {
    return;  // an empty packet
  }
  const int k = static_cast<int>(id);
  if (k >= kHandlerCount) {
    // The enumeration prints its bound as "Max", any other byte as its number.
    Log::Error("[CLIENT] Invalid packet: {0}", id == ClPacket::Max ? "Max" : ToString(id));
    return;
  }
  // A message that does not read or apply is dropped on its own; the
  // connection's other traffic goes on.
  try {
    // The handler reads on from where the packet id ended in the shared reader. An id without a
    // row is ignored.
    if (const Handler* h = handler_.Find(id)) (*h)(*this);
  } catch (const std::exception& e) {
    Log::Error("[CLIENT] Dropped {0} message: {1}", ToString(id), e.what());
  }
}

// On false nothing was written, and the caller must not go on to EndSend. The writer is rewound
// here, so one message has to be finished before the next begins.
bool ClManager::BeginSend(SvPacket packet) {
  ShManager* sh = Shared();
  if (!sh || !sh->host || !sh->connection) return false;
  Buffers::writer.SeekZero();
  Buffers::writer.WriteByte(static_cast<uint8_t>(packet));
  return true;
}

// Host and connection are used unchecked; BeginSend has tested both.
void ClManager::EndSend(Channel channel) {
  ShManager* sh = Shared();
  Util::CustomSend(*sh->host, *sh->connection, Buffers::writer.Written(), channel);
}

void ClManager::EndJoin(DisconnectTypes code, const std::string& reason) {
  Log::Error("[CLIENT] {0}", reason);
  ShManager* sh = Shared();
  // When a handler calls this from inside Dispatch, ClientLoop sees the flag on return and stops
  // without a second reload.
  closing_ = true;
  connected_ = false;
  if (sh && sh->host) {
    // The peer is told while the host still exists, so this must come before the cleanup.
    if (sh->connection) sh->host->DisconnectNow(*sh->connection, 0);
    sh->HostCleanup();
  }
  if (SceneManager* sm = SceneMgr())
    sm->ReloadGame(static_cast<uint32_t>(code));
  else
    SceneManager::disconnectIndex = static_cast<uint32_t>(code);
}

}  // namespace qw
