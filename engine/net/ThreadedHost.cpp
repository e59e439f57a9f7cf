// The threaded NetHost. Three buffers each way rotate under one mutex: the
// side that fills, the one handed over, and the side that empties. A buffer
// handed over is taken only when the other side's last one was taken, so
// neither side ever waits for the other's work, only for the swap itself.
#include "engine/net/ThreadedHost.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/log/Log.h"
#include "engine/net/NetHost.h"

namespace qw::engine {
namespace {

using Clock = std::chrono::steady_clock;

// The transport thread looks for work at least this often.
constexpr auto kIdleWait = std::chrono::milliseconds(1);
// How often the measured round trips are handed to the frame thread.
constexpr auto kRoundTripInterval = std::chrono::milliseconds(250);
// At shutdown, how long packets still unacknowledged are waited for.
constexpr auto kShutdownLimit = std::chrono::seconds(1);
// At most one report of each kind in this time.
constexpr auto kReportInterval = std::chrono::seconds(10);

// What the frame thread can ask of the transport thread. Commands run in the order they were
// queued, so a disconnect comes after the packets sent before it.
enum class Op : std::uint8_t {
  Send,
  SendToMany,
  DisconnectNow,
  DisconnectLater,
  Close,  // the frame could not hand over a reliable packet: ends with a Timeout event
  Timeout,
  Throttle,
};

// One queued call. Its bytes and receivers are offsets into the vectors of the same Outgoing,
// because pointers would dangle when those vectors grow. Which fields count depends on op; the
// others keep their defaults.
struct Command {
  Op op = Op::Send;
  Delivery delivery = Delivery::Reliable;
  PeerId peer = 0;
  std::uint32_t data = 0;
  std::uint32_t offset = 0;  // the bytes
  std::uint32_t length = 0;
  std::uint32_t firstReceiver = 0;  // SendToMany
  std::uint32_t receiverCount = 0;
  PeerTimeout timeout;
  PeerThrottle throttle;
};

// Calls on their way to the transport thread. The three vectors are swapped and cleared together,
// since commands index into the other two. Clear keeps their capacity, so the rotating buffers
// seldom need to allocate.
struct Outgoing {
  std::vector<Command> commands;
  std::vector<std::uint8_t> bytes;
  std::vector<PeerId> receivers;

  void Reserve(const HandOverLimits& l) {
    commands.reserve(l.packets);
    bytes.reserve(l.packetBytes);
    receivers.reserve(l.receivers);
  }
  // Commands alone decide, because bytes and receivers are stored only along with a command that
  // uses them.
  bool Empty() const { return commands.empty(); }
  void Clear() {
    commands.clear();
    bytes.clear();
    receivers.clear();
  }
};

// Events and measured round trips on their way to the frame thread. Each Entry refers to its
// payload by offset into bytes.
struct Incoming {
  struct Entry {
    NetEventType type = NetEventType::None;
    PeerId peer = 0;
    std::uint32_t data = 0;
    std::uint32_t offset = 0;  // the packet, or a Connect event's address text
    std::uint32_t length = 0;
  };
  std::vector<Entry> events;
  std::vector<std::uint8_t> bytes;
  std::vector<std::pair<PeerId, std::uint32_t>> roundTrips;

  void Reserve(const HandOverLimits& l, std::size_t peerCount) {
    events.reserve(l.events);
    bytes.reserve(l.eventBytes);
    roundTrips.reserve(peerCount);
  }
  // Round trips alone are worth handing over, so a batch can be non-empty and still have no
  // events.
  bool Empty() const { return events.empty() && roundTrips.empty(); }
  void Clear() {
    events.clear();
    bytes.clear();
    roundTrips.clear();
  }
  void Add(NetEventType type, PeerId peer, std::uint32_t data,
           std::span<const std::uint8_t> payload) {
    // The offset is read before the payload is appended: with 100 bytes stored, a 40-byte packet
    // gets offset 100 and length 40.
    events.push_back({type, peer, data, static_cast<std::uint32_t>(bytes.size()),
                      static_cast<std::uint32_t>(payload.size())});
    bytes.insert(bytes.end(), payload.begin(), payload.end());
  }
};

// Connecting has a slot of its own instead of a Command, because the caller waits for the result.
struct ConnectRequest {
  std::string hostName;
  std::uint16_t port = 0;
  std::uint32_t data = 0;
};

// Without a peer the attempt could not be started, and the address stays empty.
struct ConnectReply {
  std::optional<PeerId> peer;
  std::string address;
};

// The frame thread works from its own view of the peers, peers_, which trails the transport by the
// batches still under way. The transport thread keeps threadPeers_ for itself. Success from a
// sending method therefore means queued in out_, not yet passed to inner_.
class ThreadedHost final : public NetHost {
 public:
  ThreadedHost(const HostSettings& settings, const HandOverLimits& limits)
      : inner_(CreateEnetHost(settings)), limits_(limits) {
    if (!inner_->IsSet()) return;
    // All three buffers of each direction get the full capacity, since any of them can be the one
    // being filled after a few swaps.
    for (Outgoing* o : {&out_, &handedOut_, &work_}) o->Reserve(limits_);
    for (Incoming* i : {&in_, &ready_, &current_}) i->Reserve(limits_, settings.peerCount);
    peers_.reserve(settings.peerCount);
    threadPeers_.reserve(settings.peerCount);
    // Started last, because Run uses the buffers, the mutex and the flags at once. A host that is
    // not set never gets a thread.
    thread_ = std::thread([this] { Run(); });
  }

  ~ThreadedHost() override {
    if (!thread_.joinable()) return;
    {
      // What the frame sent last still goes out.
      std::unique_lock lock(mutex_);
      // Swapping earlier would bring commands not yet taken back into out_, where nothing would
      // run them. As stop_ is set under the same lock, the thread sees the last commands and the
      // stop in one pass and runs the commands before it leaves.
      taken_.wait(lock, [&] { return handedOut_.Empty(); });
      std::swap(out_, handedOut_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  bool IsSet() const override { return inner_->IsSet(); }
  const std::string& Error() const override { return inner_->Error(); }
  std::uint16_t Port() const override { return inner_->Port(); }

  // Blocks the frame thread until the transport thread has made the attempt, including any name
  // lookup inside it. Commands queued earlier stay in out_ and are not handed over by this call.
  std::optional<PeerId> Connect(const std::string& hostName, std::uint16_t port,
                                std::uint32_t data) override {
    if (!IsSet()) return std::nullopt;
    ConnectReply reply;
    {
      std::unique_lock lock(mutex_);
      connectRequest_ = ConnectRequest{hostName, port, data};
      wake_.notify_one();
      taken_.wait(lock, [&] { return connectReply_.has_value(); });
      reply = std::move(*connectReply_);
      // A reply left here would satisfy the wait of the next Connect at once, with the wrong peer.
      connectReply_.reset();
    }
    // The peer is known but not connected yet, so Send refuses it until its Connect event is
    // served. The entry is also what lets the Timeout of an unanswered attempt through in Service.
    if (reply.peer) peers_[*reply.peer] = PeerView{std::move(reply.address), false, 0};
    return reply.peer;
  }

  // Serves one batch per frame. A batch of two events gives 1, 1 and then 0; the call after that 0
  // hands over the outgoing commands and fetches a new batch. Callers should thus go on until they
  // get 0, or the next batch is not fetched.
  int Service(NetEvent& out) override {
    out = NetEvent{};
    departed_.reset();
    if (!IsSet() || failed_.load(std::memory_order_acquire)) return -1;
    for (;;) {
      if (next_ == current_.events.size()) {
        if (!batchDone_) {
          batchDone_ = true;
          return 0;  // the end of this frame's events
        }
        StartBatch();
        batchDone_ = true;
        if (current_.events.empty()) return 0;
        batchDone_ = false;
      }
      const Incoming::Entry& e = current_.events[next_++];
      const std::span<const std::uint8_t> bytes{current_.bytes.data() + e.offset, e.length};
      if (e.type == NetEventType::Connect) {
        // Creates the entry for a peer that connected to this host, and completes the one Connect
        // made for an outbound peer.
        PeerView& view = peers_[e.peer];
        view.address.assign(bytes.begin(), bytes.end());
        view.connected = true;
        view.closing = false;
        out.type = e.type;
        out.peer = e.peer;
        out.data = e.data;
        return 1;
      }
      // A peer ended here hears no more.
      auto it = peers_.find(e.peer);
      // This also drops a second end event for one connection, such as the transport's own Timeout
      // followed by the one a Close command adds.
      if (it == peers_.end()) continue;
      out.type = e.type;
      out.peer = e.peer;
      out.data = e.data;
      if (e.type == NetEventType::Receive) {
        // The span points into current_, whose bytes stay in place until StartBatch clears them in
        // a later call.
        out.packet = bytes;
      } else {
        // The address is saved before the entry goes, so that Address() can still answer while the
        // caller handles this event. The next Service call forgets it.
        departed_ = std::pair{e.peer, std::move(it->second.address)};
        peers_.erase(it);
      }
      return 1;
    }
  }

  bool Send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery delivery) override {
    PeerView* view = Connected(peer);
    if (view == nullptr) return false;
    if (!Fits(bytes.size(), 0)) {
      Overflow(delivery, std::span{&peer, 1});
      return false;
    }
    Command c;
    c.op = Op::Send;
    c.delivery = delivery;
    c.peer = peer;
    AddBytes(c, bytes);
    out_.commands.push_back(c);
    return true;
  }

  std::size_t SendToMany(std::span<const PeerId> peers, std::span<const std::uint8_t> bytes,
                         Delivery delivery) override {
    // The whole list is counted, connected or not, before anything is stored, so a refused message
    // leaves no stray receivers or bytes behind.
    if (!Fits(bytes.size(), peers.size())) {
      Overflow(delivery, peers);
      return 0;
    }
    Command c;
    c.op = Op::SendToMany;
    c.delivery = delivery;
    c.firstReceiver = static_cast<std::uint32_t>(out_.receivers.size());
    for (PeerId p : peers)
      if (Connected(p) != nullptr) out_.receivers.push_back(p);
    c.receiverCount = static_cast<std::uint32_t>(out_.receivers.size()) - c.firstReceiver;
    // No receiver was appended in this case, so there is nothing to undo.
    if (c.receiverCount == 0) return 0;
    AddBytes(c, bytes);
    out_.commands.push_back(c);
    return c.receiverCount;
  }

  void DisconnectNow(PeerId peer, std::uint32_t data) override {
    // Erasing the entry makes Service skip this peer's events that are already in a batch. An
    // unknown peer queues nothing.
    if (peers_.erase(peer) == 0) return;
    Control(Op::DisconnectNow, peer, data);
  }

  void DisconnectLater(PeerId peer, std::uint32_t data) override {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    // The entry itself stays, so packets still arriving and the final Disconnect event reach the
    // caller.
    it->second.connected = false;  // nothing more may be queued, as with ENet
    Control(Op::DisconnectLater, peer, data);
  }

  void SetTimeout(PeerId peer, const PeerTimeout& timeout) override {
    if (!peers_.contains(peer)) return;
    Command& c = Control(Op::Timeout, peer, 0);
    c.timeout = timeout;
  }

  void SetThrottle(PeerId peer, const PeerThrottle& throttle) override {
    if (!peers_.contains(peer)) return;
    Command& c = Control(Op::Throttle, peer, 0);
    c.throttle = throttle;
  }

  std::uint32_t RoundTripTime(PeerId peer) const override {
    auto it = peers_.find(peer);
    return it != peers_.end() ? it->second.roundTrip : 0;
  }

  std::string Address(PeerId peer) const override {
    auto it = peers_.find(peer);
    if (it != peers_.end()) return it->second.address;
    if (departed_ && departed_->first == peer) return departed_->second;
    return {};
  }

  bool IsConnected(PeerId peer) const override {
    auto it = peers_.find(peer);
    return it != peers_.end() && it->second.connected;
  }

  void Flush() override {
    if (!IsSet()) return;
    {
      std::lock_guard lock(mutex_);
      HandOverOutgoing();
    }
    wake_.notify_one();
  }

 private:
  struct PeerView {
    std::string address;
    bool connected = false;
    std::uint32_t roundTrip = 0;
    bool closing = false;  // a Close is on its way
  };

  PeerView* Connected(PeerId peer) {
    auto it = peers_.find(peer);
    return it != peers_.end() && it->second.connected ? &it->second : nullptr;
  }

  // One message larger than the whole buffer still goes, alone.
  bool Fits(std::size_t bytes, std::size_t receivers) const {
    // With a packetBytes of 1000, a 1500-byte message is taken while no bytes are stored, and then
    // even a 1-byte one is refused until the next hand-over. A receiver list longer than the limit
    // is refused even by an empty buffer.
    if (out_.commands.size() >= limits_.packets) return false;
    if (!out_.bytes.empty() && out_.bytes.size() + bytes > limits_.packetBytes) return false;
    return out_.receivers.size() + receivers <= limits_.receivers;
  }

  void AddBytes(Command& c, std::span<const std::uint8_t> bytes) {
    c.offset = static_cast<std::uint32_t>(out_.bytes.size());
    c.length = static_cast<std::uint32_t>(bytes.size());
    out_.bytes.insert(out_.bytes.end(), bytes.begin(), bytes.end());
  }

  // Control commands always fit: they are few, and losing one would leave
  // a peer in the wrong state.
  Command& Control(Op op, PeerId peer, std::uint32_t data) {
    Command c;
    c.op = op;
    c.peer = peer;
    c.data = data;
    out_.commands.push_back(c);
    // The reference holds only until the next command is queued, so callers fill in the extra
    // fields at once.
    return out_.commands.back();
  }

  // Handles a message that Fits refused. An unreliable one counts as a single drop however many
  // receivers it had; a reliable one closes each connected receiver.
  void Overflow(Delivery delivery, std::span<const PeerId> peers) {
    if (delivery != Delivery::Reliable) {
      ++droppedPackets_;
    } else {
      // A reliable stream with a hole in it is no stream: the connection ends.
      for (PeerId p : peers) {
        PeerView* view = Connected(p);
        if (view == nullptr || view->closing) continue;
        // Further sends are refused from here on, but the entry stays so that the Timeout event
        // from the Close command is delivered.
        view->connected = false;
        view->closing = true;
        Control(Op::Close, p, 0);
        ++closedPeers_;
      }
    }
    const auto now = Clock::now();
    // The counts keep growing while reports are held back. A drop at 0 s logs 1, drops at 3 s and
    // 6 s stay silent, and one at 12 s logs 3.
    if (reportedOverflow_ && now - lastOverflowReport_ < kReportInterval) return;
    Log::Warn(
        "[NET] Outgoing packets did not fit the transport's queue: {0} unreliable dropped, {1} "
        "connections closed",
        droppedPackets_, closedPeers_);
    droppedPackets_ = closedPeers_ = 0;
    lastOverflowReport_ = now;
    reportedOverflow_ = true;
  }

  // Frame thread, mutex held.
  void HandOverOutgoing() {
    // If the transport thread has not taken the last buffer, out_ simply goes on filling and keeps
    // its order. The size limits matter mainly then.
    if (handedOut_.Empty() && !out_.Empty()) std::swap(out_, handedOut_);
  }

  void StartBatch() {
    {
      std::lock_guard lock(mutex_);
      HandOverOutgoing();
      // Cleared before the swap, because this buffer becomes ready_, and the transport thread
      // hands over a new batch only when ready_ is empty.
      current_.Clear();
      std::swap(current_, ready_);
    }
    wake_.notify_one();
    next_ = 0;
    // Round trips are applied before the batch's events, so a peer whose Connect event is still to
    // be served here has no entry yet and gets its value from a later batch.
    for (auto [peer, roundTrip] : current_.roundTrips) {
      auto it = peers_.find(peer);
      if (it != peers_.end()) it->second.roundTrip = roundTrip;
    }
  }

  // The transport thread from here on.
  void Run() {
    pthread_setname_np(pthread_self(), "qw-transport");
    auto lastRoundTrips = Clock::now();
    for (;;) {
      std::optional<ConnectRequest> connect;
      bool stopping = false;
      {
        std::unique_lock lock(mutex_);
        // Arriving network traffic does not signal wake_, so the time-out is what keeps the
        // transport serviced while the frame thread is idle.
        wake_.wait_for(lock, kIdleWait, [&] {
          return stop_ || connectRequest_ || !handedOut_.Empty() ||
                 (ready_.Empty() && !in_.Empty());
        });
        // work_ was cleared in the pass that last used it, so this leaves handedOut_ empty, as
        // HandOverOutgoing and the destructor need.
        std::swap(work_, handedOut_);
        connect = std::move(connectRequest_);
        // A moved-from optional still holds a value; without the reset the same connection would
        // be attempted again in the next pass.
        connectRequest_.reset();
        stopping = stop_;
      }
      taken_.notify_all();
      if (!work_.Empty()) {
        Execute(work_);
        work_.Clear();
        // Sends even when Receive does not service the host, which is so while inFull_ is set and
        // in the last pass.
        inner_->Flush();
      }
      if (connect) {
        ConnectReply reply;
        reply.peer = inner_->Connect(connect->hostName, connect->port, connect->data);
        if (reply.peer) {
          reply.address = inner_->Address(*reply.peer);
          threadPeers_.insert(*reply.peer);
        }
        {
          std::lock_guard lock(mutex_);
          connectReply_ = std::move(reply);
        }
        taken_.notify_all();
      }
      if (stopping) break;
      Receive();
      // The second condition keeps one set of measurements at most in in_, so a stalled frame
      // thread does not make it grow.
      if (Clock::now() - lastRoundTrips >= kRoundTripInterval && in_.roundTrips.empty()) {
        lastRoundTrips = Clock::now();
        for (PeerId p : threadPeers_) in_.roundTrips.emplace_back(p, inner_->RoundTripTime(p));
      }
      std::lock_guard lock(mutex_);
      // While the frame thread has not taken ready_, in_ goes on collecting until Receive finds it
      // full.
      if (ready_.Empty() && !in_.Empty()) {
        std::swap(in_, ready_);
        inFull_ = false;
      }
    }
    Settle();
  }

  void Execute(const Outgoing& o) {
    for (const Command& c : o.commands) {
      const std::span<const std::uint8_t> bytes{o.bytes.data() + c.offset, c.length};
      switch (c.op) {
        case Op::Send:
          inner_->Send(c.peer, bytes, c.delivery);
          break;
        case Op::SendToMany:
          inner_->SendToMany({o.receivers.data() + c.firstReceiver, c.receiverCount}, bytes,
                             c.delivery);
          break;
        case Op::DisconnectNow:
          inner_->DisconnectNow(c.peer, c.data);
          threadPeers_.erase(c.peer);
          break;
        case Op::Close:
          inner_->DisconnectNow(c.peer, c.data);
          threadPeers_.erase(c.peer);
          // DisconnectNow gives no event of its own, so the one the frame thread is waiting for is
          // added here.
          in_.Add(NetEventType::Timeout, c.peer, 0, {});
          break;
        case Op::DisconnectLater:
          // The peer stays in threadPeers_ until Receive sees its Disconnect or Timeout event.
          inner_->DisconnectLater(c.peer, c.data);
          break;
        case Op::Timeout:
          inner_->SetTimeout(c.peer, c.timeout);
          break;
        case Op::Throttle:
          inner_->SetThrottle(c.peer, c.throttle);
          break;
      }
    }
  }

  // Takes what ENet has until the batch is full; the rest waits in ENet.
  void Receive() {
    if (inFull_) return;
    NetEvent e;
    // Sizes are checked before each event, so the last packet may go past the limit: with 90 of
    // 100 bytes used, a 50-byte packet is still taken and ends the batch at 140.
    while (in_.events.size() < limits_.events && in_.bytes.size() < limits_.eventBytes) {
      const int r = inner_->Service(e);
      if (r < 0) {
        failed_.store(true, std::memory_order_release);
        return;
      }
      if (r == 0) return;
      switch (e.type) {
        case NetEventType::Connect: {
          threadPeers_.insert(e.peer);
          // The address text travels as the event's payload, because the frame thread does not
          // query inner_ for it.
          const std::string address = inner_->Address(e.peer);
          in_.Add(e.type, e.peer, e.data,
                  {reinterpret_cast<const std::uint8_t*>(address.data()), address.size()});
          break;
        }
        case NetEventType::Receive:
          // Add copies the bytes, which the transport keeps valid only until its next Service
          // call.
          in_.Add(e.type, e.peer, e.data, e.packet);
          break;
        case NetEventType::Disconnect:
        case NetEventType::Timeout:
          threadPeers_.erase(e.peer);
          in_.Add(e.type, e.peer, e.data, {});
          break;
        case NetEventType::None:
          break;
      }
    }
    inFull_ = true;
    ++leftInEnet_;
    const auto now = Clock::now();
    if (reportedLeft_ && now - lastLeftReport_ < kReportInterval) return;
    Log::Warn("[NET] Transport events left for the next frame: {0} full batches", leftInEnet_);
    leftInEnet_ = 0;
    lastLeftReport_ = now;
    reportedLeft_ = true;
  }

  // What was sent and is still unacknowledged by a peer that answers gets
  // its chance; what arrives meanwhile has nobody to go to.
  void Settle() {
    const auto deadline = Clock::now() + kShutdownLimit;
    NetEvent e;
    // Servicing takes in acknowledgements and drives resends, so the loop has to go on even though
    // the events are discarded. Peers that never answer cost at most about the time limit.
    while (!EnetHostSettled(*inner_) && Clock::now() < deadline) {
      while (inner_->Service(e) > 0) {
      }
      std::this_thread::sleep_for(kIdleWait);
    }
  }

  std::unique_ptr<NetHost> inner_;  // the transport thread's once it runs
  const HandOverLimits limits_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;   // the transport thread has work
  std::condition_variable taken_;  // it took the outgoing buffer, or answered a connect
  // Set by Receive and read by Service without the mutex. Nothing clears it, so a failed host
  // stays failed.
  std::atomic<bool> failed_{false};

  // Under the mutex.
  Outgoing handedOut_;
  Incoming ready_;
  std::optional<ConnectRequest> connectRequest_;
  std::optional<ConnectReply> connectReply_;
  bool stop_ = false;

  // The frame thread's.
  Outgoing out_;
  Incoming current_;
  // Index in current_.events of the next event to serve.
  std::size_t next_ = 0;
  // True when the next Service call may fetch a batch; starts true so that the first call does.
  bool batchDone_ = true;
  std::unordered_map<PeerId, PeerView> peers_;
  std::optional<std::pair<PeerId, std::string>> departed_;
  std::size_t droppedPackets_ = 0;
  std::size_t closedPeers_ = 0;
  Clock::time_point lastOverflowReport_{};
  bool reportedOverflow_ = false;

  // The transport thread's.
  Outgoing work_;
  Incoming in_;
  std::unordered_set<PeerId> threadPeers_;
  // Set when a batch is full and cleared when it is handed over, so that one full batch is counted
  // once and not in each pass.
  bool inFull_ = false;
  std::size_t leftInEnet_ = 0;
  Clock::time_point lastLeftReport_{};
  bool reportedLeft_ = false;
};

}  // namespace

std::unique_ptr<NetHost> CreateThreadedHost(const HostSettings& settings,
                                            const HandOverLimits& limits) {
  return std::make_unique<ThreadedHost>(settings, limits);
}

}  // namespace qw::engine
