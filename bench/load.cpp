// The load tool: the dedicated server in this process, on loopback, with
// the default map and the join-rules fixture plugin, and N bot clients in a
// second process (this program again, with --bots) speaking ENet to it.
// Each bot binds an address of its own in 127.1.0.0/16, since admission
// lets one address in only four times within 30 s. The bots' threads wait
// in epoll over their hosts' sockets and service a host only when a
// datagram waits or something is due, so a thousand fit on a few cores.
//
//   bench_load [N]          N bots (default 100) register, are spawned and
//                           then walk back and forth across sectors, sending
//                           their pose every 0.125 s as the client does;
//                           after the last one is in, the server's frames
//                           are timed for 30 s.
//   bench_load --fire [N]   as bench_load N, and each bot also fires at the
//                           bot walking beside it once a second with a
//                           pistol, aimed as a client aims: at where the
//                           poses it last received show that bot. It claims
//                           each shot as a hit, which the server traces
//                           again against the rewound target.
//   bench_load --npcs [N]   as bench_load N, with rules whose job pool holds
//                           300 computer players and sedans: once the town
//                           stopped filling (or after 120 s) the frames are
//                           timed with the walkers and drivers about.
//   bench_load --burst [N]  N bots (default 200) register and leave, then
//                           all log in at once; the frames are timed from the
//                           first login until the last player is spawned.
//   bench_load --large [N]  as bench_load N on a generated town of about
//                           3 km by 3 km (tools/LargeMap), the bots spread
//                           over its east-west streets, so each sees a share
//                           of the others.
//   bench_load --flood [N]  N bots (default 10) join while forged connection
//                           requests (never completed) come from 2,000
//                           addresses in 127.2.0.0/16 at 20,000 a second (or
//                           QW_FLOOD_RATE); reports when the last bot was in.
//
// Reports the server's frame time (median, p99, worst; one frame is one
// Tick of the frame loop, paced at 50 a second), its resident memory and
// the CPU it used meanwhile. The bots' own work is in the other process.
// With QW_LOAD_SLOW=ms in the environment, each timed frame longer than
// that is named on standard error.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/net/NetHost.h"
#include "engine/net/ThreadedHost.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Buffers.h"
#include "foundation/ClPacket.h"
#include "foundation/ConstantSets.h"
#include "foundation/Enums.h"
#include "foundation/Paths.h"
#include "foundation/SvPacket.h"
#include "foundation/Util.h"
#include "foundation/messages/ToServer.h"
#include "foundation/messages/ToServerItems.h"
#include "foundation/messages/ToServerPlayer.h"
#include "foundation/messages/ToServerWeapons.h"
#include "server/SvManager.h"
#include "server/gameplay/DedicatedServer.h"
#include "tests/support/FreePort.h"
#include "tests/support/RawConnect.h"
#include "tests/support/TempDir.h"
#include "tools/LargeMap.h"

extern char** environ;

namespace {

using namespace qw;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr double kFrameSeconds = 0.02;
constexpr double kPoseInterval = 0.125;  // the client's pose upload interval
constexpr double kWalkSpeed = 4;         // metres a second
constexpr double kWalkLength = 170;      // each bot walks a line this long and back
constexpr double kMeasureSeconds = 30;
constexpr double kGiveUpSeconds = 600;
constexpr int kPassword = 1234;
constexpr double kShotInterval = 1;  // a firing bot's shots, one a second
constexpr int kClipShots = 12;       // the pistol's clip
// The citizen's eye above its feet and ahead of its head's centre, the
// height aimed at, and the range within which a bot claims its shot.
constexpr float kEyeHeight = 1.65f, kEyeForward = 0.15f, kChestHeight = 1.1f;
constexpr float kClaimRange = 60;
constexpr double kSmoothRate = 8;         // a remote body closes its gap in 1/8 s
constexpr int kPoseRecord = 4 + 12 + 16;  // id, position, rotation
// A bot's host is serviced when a datagram waits on its socket or the bot
// has something to send, and else this often for ENet's own timers (resends,
// pings); the bots' threads sleep in epoll in between.
constexpr double kIdleService = 0.05;
constexpr double kLongestWait = 0.02;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// ---------------------------------------------------------------- bots ---

// One bot: the client's side of the join, then walking.
struct Bot {
  int index = 0;
  bool login = false;  // log in to an existing account instead of registering
  std::unique_ptr<engine::NetHost> host;
  engine::PeerId peer = 0;
  bool spawned = false, gone = false;
  int stage = 0;  // the last join step reached, for the bots' log
  double connectedAt = 0;
  int restarts = 0;
  bool refused = false;
  engine::HostSettings settings;

  // A bot that lost its link, or is not in 30 s after connecting, starts
  // over as a player would, logging in once its account exists.
  void Connect(double now, uint16_t port, uint32_t version) {
    if (host && peer) host->DisconnectNow(peer, 0);
    host = engine::CreateEnetHost(settings);
    peer = host->Connect("127.0.0.1", port, version).value_or(0);
    host->Flush();
    connectedAt = serviced = now;
    readable = false;
    spawned = gone = refused = placed = false;
    stage = 0;
    shots = -1;
    nextShot = nextPlace = 0;
    id = 0;
    seen = false;
  }
  // Gone for 10 s (the server may still hold the old player that long), or
  // not in 30 s after connecting.
  bool Stuck(double now) const {
    return gone ? now - goneAt > 10 : !spawned && now - connectedAt > 30;
  }
  double goneAt = 0;
  double serviced = 0;    // when Service last ran
  bool readable = false;  // a datagram waits on the host's socket
  // When the bot is to be serviced next if no datagram comes first.
  double Due() const {
    double due = serviced + kIdleService;
    if (spawned && !gone && !placed) due = std::min(due, nextPlace);
    if (spawned && !gone && placed) due = std::min(due, nextPose);
    if (spawned && !gone && placed && fires) due = std::min(due, nextShot);
    return due;
  }
  void Gone(double now) {
    if (!gone) goneAt = now;
    gone = true;
  }
  // The server spawns everyone in the middle; each bot asks to be placed
  // at the start of its line, and walks only once it is there. The server
  // has the last word on where a bot is: a pose it sends back is taken, as
  // the client takes it.
  double nextPose = 0, walked = 0, nextPlace = 0;
  bool placed = false;
  engine::Vector3 start{}, position{}, lineStart{};
  std::atomic<int> sentBack{0};
  std::vector<std::uint8_t> out = std::vector<std::uint8_t>(256);

  std::string Name() const { return "bot" + std::to_string(index); }

  // Firing (--fire): armed by the join rules' "arm", then one shot a second
  // at the bot beside, each claimed as a hit; re-armed and reloaded after
  // every clip. The target is shown where its received poses put it,
  // smoothed as the client smooths a remote body, and the shot aimed from
  // the own eye at its chest.
  std::atomic<std::int32_t> id{0};  // the own entity id, read by the neighbour
  const Bot* target = nullptr;
  bool fires = false;
  std::int32_t pistol = 0;  // the pistol's prefab index
  double nextShot = 0;
  int shots = -1;  // -1: to be armed
  std::atomic<int> claims{0}, hits{0};
  bool seen = false;  // a pose of the target arrived
  engine::Vector3 targetShown{}, targetVelocity{};
  double shownAt = 0;

  template <class M>
  void Send(const M& m) {
    MyWriter w(out);
    msg::Encode(w, m);
    host->Send(peer, w.Written(), engine::Delivery::Reliable);
  }
  void SendId(SvPacket id) {
    const std::uint8_t b = static_cast<std::uint8_t>(id);
    host->Send(peer, std::span<const std::uint8_t>(&b, 1), engine::Delivery::Reliable);
  }

  void Receive(std::span<const std::uint8_t> p) {
    switch (static_cast<ClPacket>(p[0])) {
      case ClPacket::TransferInfo: {
        stage = std::max(stage, 2);
        // The map and packs taken as cached: the bots do not build the world.
        MyWriter w(out);
        w.WriteByte(static_cast<std::uint8_t>(SvPacket::Cache));
        w.WriteByteArray({});
        w.WriteBoolean(true);
        host->Send(peer, w.Written(), engine::Delivery::Reliable);
        break;
      }
      case ClPacket::FinishedData:
        stage = std::max(stage, 3);
        SendId(SvPacket::Loaded);
        break;
      case ClPacket::RegisterMenu: {
        stage = std::max(stage, 4);
        const std::string name = Name();
        const std::string device = "bot", profile;
        if (login) {
          Send(msg::sv::Login{.username = name,
                              .passwordHash = kPassword,
                              .languageIndex = 0,
                              .deviceID = device,
                              .profileURL = profile});
        } else {
          const std::vector<std::uint8_t> wearables(kWearableSlotCount, 0);
          Send(msg::sv::Register{.username = name,
                                 .passwordHash = kPassword,
                                 .skinIndex = 0,
                                 .wearableIndices = wearables,
                                 .languageIndex = 0,
                                 .deviceID = device,
                                 .profileURL = profile});
        }
        break;
      }
      case ClPacket::AddEntity: {
        // The own record: index, id, actions, isHuman, isPlayer, ...
        MyReader r(p.subspan(1));
        r.ReadInt32();
        const std::int32_t ownID = r.ReadInt32();
        r.ReadString();
        r.ReadBoolean();
        if (r.ReadBoolean() && !spawned) {
          id = ownID;
          spawned = true;
          login = true;  // from now on the account exists
          SendId(SvPacket::Initialized);
        }
        break;
      }
      case ClPacket::RegisterFail: {
        // The account exists (a registration that went through before the
        // link was lost), or not: the next try says the other.
        MyReader r(p.subspan(1));
        std::fprintf(stderr, "%s: refused: %s\n", Name().c_str(), r.ReadString().c_str());
        login = !login;
        refused = true;
        break;
      }
      case ClPacket::UpdateSmooth: {
        // Pose records: entity id, position, rotation.
        const std::int32_t targetID = target ? target->id.load() : 0;
        MyReader r(p.subspan(1));
        while (targetID != 0 && r.Position() + kPoseRecord <= r.Length()) {
          const std::int32_t who = r.ReadInt32();
          const engine::Vector3 at = r.ReadVector3();
          r.ReadQuaternion();
          if (who != targetID) continue;
          // As the client moves a remote body: at the speed that closes
          // the gap in one send interval.
          if (!seen) targetShown = at;
          targetVelocity = (at - targetShown) * static_cast<float>(kSmoothRate);
          seen = true;
        }
        break;
      }
      case ClPacket::Restore:
      case ClPacket::RepositionSelf: {
        MyReader r(p.subspan(1));
        const bool restore = static_cast<ClPacket>(p[0]) == ClPacket::Restore;
        if (restore && r.ReadInt32() != id.load()) break;
        const engine::Vector3 at = r.ReadVector3();
        if (restore) {
          placed = true;  // at the start of the line now
          walked = 0;
          lineStart = at;
        } else {
          ++sentBack;  // walk on from where the server has the bot
          lineStart = {at.x - static_cast<float>(Along()), at.y, at.z};
        }
        position = at;
        break;
      }
      case ClPacket::GameMessage: {
        // The join rules tell an attacker of each damage it asked for.
        MyReader r(p.subspan(1));
        if (r.ReadString().rfind("hit ", 0) == 0) ++hits;
        break;
      }
      default:
        break;
    }
  }

  void Shoot(double now) {
    if (now < nextShot) return;
    if (shots == -1) {
      Send(msg::sv::GlobalMessage{"arm"});  // 24 more rounds and the pistol in the hands
      shots = -2;
      nextShot = now + 1.2;  // past the equip delay
      return;
    }
    if (shots == -2) {
      Send(msg::sv::UpdateInput{.mode = MoveMode::Zoom});
      Send(msg::sv::Reload{});
      shots = 0;
      nextShot = now + 2.2;  // a full reload
      return;
    }
    const std::int32_t targetID = target ? target->id.load() : 0;
    nextShot = now + kShotInterval;
    if (targetID == 0 || !seen) return;
    const engine::Vector3 flat{targetShown.x - position.x, 0, targetShown.z - position.z};
    if (flat.SqrMagnitude() < 1 || flat.SqrMagnitude() > kClaimRange * kClaimRange) return;
    const engine::Vector3 eye =
        position + engine::Vector3{0, kEyeHeight, 0} + flat.Normalized() * kEyeForward;
    const engine::Vector3 chest = targetShown + engine::Vector3{0, kChestHeight, 0};
    Send(msg::sv::Fire{.rotation = engine::Quaternion::LookRotation((chest - eye).Normalized()),
                       .mountableIndex = pistol});
    Send(msg::sv::CheckHitscan{.targetID = targetID, .burst = 0});
    ++claims;
    if (++shots >= kClipShots) shots = -1;
  }

  // How far along its line the bot is (back and forth).
  double Along() const {
    const double along = std::fmod(walked, 2 * kWalkLength);
    return along < kWalkLength ? along : 2 * kWalkLength - along;
  }

  // The shown pose of the target follows the received ones.
  void Smooth(double now) {
    const float dt = static_cast<float>(now - shownAt);
    shownAt = now;
    if (seen) targetShown = targetShown + targetVelocity * dt;
  }

  void Service(double now) {
    serviced = now;
    readable = false;
    engine::NetEvent e;
    while (host->Service(e) > 0) {
      if (e.type == engine::NetEventType::Connect) {
        stage = std::max(stage, 1);
        const std::uint8_t ready[] = {static_cast<std::uint8_t>(SvPacket::Ready), 0};
        host->Send(peer, ready, engine::Delivery::Reliable);
      } else if (e.type == engine::NetEventType::Disconnect) {
        if (!gone) std::fprintf(stderr, "%s: disconnected (%u)\n", Name().c_str(), e.data);
        Gone(now);
      } else if (e.type == engine::NetEventType::Receive && !e.packet.empty()) {
        Receive(e.packet);
      }
    }
    if (refused) {
      refused = false;
      Gone(now);
    }
    Smooth(now);
    if (spawned && !gone && !placed && now >= nextPlace) {
      nextPlace = now + 5;  // asked again if the answer was lost
      const std::string ask = "place " + std::to_string(start.x) + " " + std::to_string(start.z);
      Send(msg::sv::GlobalMessage{ask});
    }
    if (spawned && !gone && placed && now >= nextPose) {
      nextPose = now + kPoseInterval;
      // Back and forth along x, each bot on its own line of z.
      walked += kWalkSpeed * kPoseInterval;
      position = {lineStart.x + static_cast<float>(Along()), lineStart.y, lineStart.z};
      const float heading = std::fmod(walked, 2 * kWalkLength) < kWalkLength ? 0.7071f : -0.7071f;
      MyWriter w(out);
      w.WriteByte(static_cast<std::uint8_t>(SvPacket::UpdatePlayer));
      w.WriteVector3(position);
      w.WriteQuaternion(engine::Quaternion{0, heading, 0, 0.7071f});
      host->Send(peer, w.Written(), engine::Delivery::Unreliable);
    }
    if (spawned && !gone && placed && fires) Shoot(now);
    host->Flush();
  }
};

// The bots' process: connects the bots, then keeps them walking until it is
// stopped.
[[noreturn]] void RunBots(int count, uint16_t port, uint32_t version, bool login, int threads,
                          bool fire, std::int32_t pistol, bool large) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // gone with the server side
  std::vector<Bot> bots(count);
  for (int i = 0; i < count; ++i) {
    Bot& b = bots[i];
    b.index = i;
    b.login = login;
    b.settings.bind = true;
    b.settings.bindAddress = "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
    // Spread over the default map (480 m square) on a grid: rows of 25
    // bots 6 m apart, in pairs of rows 5 m apart, the pairs 20 m apart. All
    // walk the same way at the same speed and stay apart. A pair never
    // straddles a wall of the town's blocks (their faces lie on multiples
    // of 20 m) and the lines keep west of the outskirts, so most shots
    // across a pair have a clear line.
    const int row = i / 25 % 48;
    b.start = {-180.0f + static_cast<float>(i % 25) * 6, 0,
               -235.0f + static_cast<float>(row / 2) * 20 + static_cast<float>(row % 2) * 5};
    if (large) {
      // On the large town's east-west streets, in four lanes, spread along
      // each street: every street holds an equal share.
      const int streets = tools::kLargeMapGrid;
      const int street = i % streets, place = i / streets;
      const int perStreet = (count + streets - 1) / streets;
      const float west =
          -static_cast<float>((tools::kLargeMapGrid - 1) * tools::kLargeMapSpacing) / 2;
      const float span =
          static_cast<float>((tools::kLargeMapGrid - 1) * tools::kLargeMapSpacing) - 200;
      b.start = {west + 10 + span * static_cast<float>(place) / static_cast<float>(perStreet), 0,
                 west + static_cast<float>(street * tools::kLargeMapSpacing) - 4.5f +
                     static_cast<float>(place % 4) * 3};
    }
    b.position = b.start;
    // The bot beside in the other row of the pair, across the line of walk
    // (so the target's motion matters to the rewind); without one, the
    // next of the row.
    if (fire && count > 1 && !large) {
      b.fires = true;
      b.pistol = pistol;
      const int across = row % 2 == 0 ? i + 25 : i - 25;
      b.target = &bots[across < count ? across : i % 25 != 24 && i + 1 < count ? i + 1 : i - 1];
    }
  }
  const auto begin = Clock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      // One wait over the sockets of this thread's bots; a bot is serviced
      // when its socket is readable or its own send or ENet's timers are due,
      // not on every turn of the loop.
      const int poller = epoll_create1(EPOLL_CLOEXEC);
      if (poller < 0) {
        std::perror("bots: epoll_create1");
        std::_Exit(1);
      }
      const auto watch = [&](Bot& b) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u32 = static_cast<std::uint32_t>(b.index);
        const int socket = engine::EnetHostSocket(*b.host);
        if (socket >= 0 && epoll_ctl(poller, EPOLL_CTL_ADD, socket, &ev) != 0)
          std::fprintf(stderr, "%s: cannot watch its socket\n", b.Name().c_str());
      };
      std::vector<epoll_event> ready(512);
      for (;;) {
        const double now = Seconds(Clock::now() - begin);
        double wake = now + kLongestWait;
        for (int i = t; i < count; i += threads) {
          Bot& b = bots[i];
          if (!b.host) {
            // A login burst connects everyone at once; registrations come
            // at 50 a second so the digests do not pile up.
            const double at = login ? 0 : i / 50.0;
            if (now < at) {
              wake = std::min(wake, at);
              continue;
            }
            b.Connect(now, port, version);
            watch(b);
          }
          if (b.Stuck(now)) {
            ++b.restarts;
            b.Connect(now, port, version);
            watch(b);
          }
          if (b.readable || now >= b.Due()) b.Service(now);
          wake = std::min(wake, b.Due());
        }
        const double after = Seconds(Clock::now() - begin);
        const int waitMs = wake > after ? static_cast<int>(std::ceil((wake - after) * 1000)) : 0;
        const int n = epoll_wait(poller, ready.data(), static_cast<int>(ready.size()), waitMs);
        for (int k = 0; k < n; ++k) bots[ready[k].data.u32].readable = true;
      }
    });
  }
  // Until the server side stops this process; how far the bots are, every
  // 5 s, on the error output.
  for (int tick = 0;; ++tick) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (tick % 50 != 49) continue;
    int at[7] = {}, restarts = 0, claims = 0, hits = 0, sentBack = 0;
    for (const Bot& b : bots) {
      ++at[b.gone ? 6 : b.spawned ? 5 : b.stage];
      restarts += b.restarts;
      claims += b.claims;
      hits += b.hits;
      sentBack += b.sentBack;
    }
    std::fprintf(stderr,
                 "bots: %d connecting, %d connected, %d transferring, %d loaded, %d registering, "
                 "%d spawned, %d gone; %d restarts so far",
                 at[0], at[1], at[2], at[3], at[4], at[5], at[6], restarts);
    std::fprintf(stderr, "; %d poses sent back", sentBack);
    if (fire) std::fprintf(stderr, "; %d hits claimed, %d taken", claims, hits);
    std::fprintf(stderr, "\n");
  }
}

// -------------------------------------------------------------- server ---

struct Process : ServerProcess {
  void Sleep(int) override {}
  [[noreturn]] void Exit(int code) override { std::_Exit(code); }
};

// Each frame's wall time, and the CPU time the server's thread spent in
// it: on a shared machine a frame also waits for a processor, which the
// wall time counts and the CPU time does not.
struct Frames {
  std::vector<double> ms, cpuMs;
  void Add(double wall, double cpu) {
    ms.push_back(wall);
    cpuMs.push_back(cpu);
  }
  static double At(const std::vector<double>& v, double q) {
    if (v.empty()) return 0;
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, static_cast<std::size_t>(q * static_cast<double>(s.size())))];
  }
};

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double ResidentMiB() {
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      double kb = 0;
      in >> kb;
      return kb / 1024;
    }
    in.ignore(4096, '\n');
  }
  return 0;
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

pid_t SpawnBots(const std::string& self, int count, uint16_t port, uint32_t version, bool login,
                bool fire, std::int32_t pistol, bool large) {
  std::vector<std::string> args{self,
                                "--bots",
                                std::to_string(count),
                                std::to_string(port),
                                std::to_string(version),
                                login ? "login" : "register",
                                fire ? "fire" : "walk",
                                std::to_string(pistol),
                                large ? "large" : "crowd"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  pid_t pid = -1;
  posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

class LoadRun {
 public:
  LoadRun(const std::string& self, int bots, bool burst, bool fire, bool npcs, bool large,
          bool flood)
      : self_(self),
        bots_(bots),
        burst_(burst),
        fire_(fire),
        npcs_(npcs),
        large_(large),
        flood_(flood) {}

  int Run() {
    if (!Prepare()) return 1;
    Process process;
    DedicatedServer server(process);
    server.Start();
    SvManager& sv = server.manager();
    // Up to the transport host: the map read and its post-processing.
    Tick(
        server, nullptr, [&] { return sv.Host() != nullptr; }, 300);
    if (!sv.Host()) return Fail("the server did not start");
    const uint32_t version = sv.VersionHash();
    const std::int32_t pistol = Util::GetPrefabIndex("Pistol");

    if (burst_) {
      // The accounts first, registering at 50 a second; then everyone leaves.
      std::printf("registering %d accounts...\n", bots_);
      std::fflush(stdout);
      BotPhase reg(self_, bots_, port_, version, false, false, 0);
      Frames ignored;
      Tick(
          server, &ignored, [&] { return Humans() >= bots_; }, kGiveUpSeconds);
      if (Humans() < bots_) return Fail("not every bot registered");
      reg.Stop();
      Tick(
          server, &ignored, [&] { return Humans() == 0; }, 60);
      // Admission counts joins per address for 30 s.
      Tick(
          server, &ignored, [] { return false; }, 31);
      std::printf("%d logins at once...\n", bots_);
      std::fflush(stdout);
      BotPhase logins(self_, bots_, port_, version, true, false, 0);
      Frames frames;
      const double cpu0 = CpuSeconds();
      const auto t0 = Clock::now();
      Tick(
          server, &frames, [&] { return Humans() >= bots_; }, kGiveUpSeconds);
      const double wall = Seconds(Clock::now() - t0);
      Report("login burst", frames, wall, CpuSeconds() - cpu0);
      std::printf("%d of %d logged in after %.2f s\n", Humans(), bots_, wall);
      return Humans() >= bots_ ? 0 : 1;
    }

    if (flood_) return Flood(server, version);
    BotPhase walkers(self_, bots_, port_, version, false, fire_, pistol, large_);
    Frames joinFrames;
    const auto joinStart = Clock::now();
    Tick(server, &joinFrames, AllInOrStalled(), kGiveUpSeconds);
    const double joinWall = Seconds(Clock::now() - joinStart);
    std::printf("%d of %d bots spawned after %.1f s\n", Humans(), bots_, joinWall);
    std::fflush(stdout);
    Report("joining", joinFrames, joinWall, 0);
    // A server that cannot take them all is timed with those it holds.
    const bool allIn = Humans() >= bots_;
    if (!allIn) std::printf("not every bot joined: timing the %d that are in\n", Humans());
    if (npcs_) {
      // Until no more characters came out for 20 s.
      Frames filling;
      const auto fillStart = Clock::now();
      Tick(
          server, &filling,
          [last = -1, since = Clock::now()]() mutable {
            const int now = ActiveNpcs().first + ActiveNpcs().second;
            if (now != last) {
              last = now;
              since = Clock::now();
            }
            return Seconds(Clock::now() - since) > 20;
          },
          120);
      Report("filling", filling, Seconds(Clock::now() - fillStart), 0);
    }
    Frames frames;
    const double cpu0 = CpuSeconds();
    const auto t0 = Clock::now();
    Tick(
        server, &frames, [] { return false; }, kMeasureSeconds);
    Report(fire_ ? "firing" : "walking", frames, Seconds(Clock::now() - t0), CpuSeconds() - cpu0);
    std::printf("%d players in at the end\n", Humans());
    if (npcs_) {
      const auto [walking, driving] = ActiveNpcs();
      std::printf("computer players out: %d on foot, %d driving\n", walking, driving);
    }
    return allIn ? 0 : 1;
  }

 private:
  // The bots' process for one phase; stopped when it goes out of scope.
  struct BotPhase {
    pid_t pid = -1;
    BotPhase(const std::string& self, int n, uint16_t port, uint32_t version, bool login, bool fire,
             std::int32_t pistol, bool large = false) {
      pid = SpawnBots(self, n, port, version, login, fire, pistol, large);
    }
    void Stop() {
      if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
      }
    }
    ~BotPhase() { Stop(); }
  };

  static int Humans() { return static_cast<int>(EntityCollections::Humans().Count()); }
  // The computer players out in the town: on foot, and driving.
  static std::pair<int, int> ActiveNpcs() {
    std::pair<int, int> n;
    for (ShPlayer* npc : EntityCollections::NPCs()) {
      if (!npc->Go()->activeSelf()) continue;
      ++(npc->IsDriving() ? n.second : n.first);
    }
    return n;
  }
  // Done when every bot is in, or when the most that were in at once has
  // not grown for 60 s.
  std::function<bool()> AllInOrStalled() {
    return [this, most = -1, since = Clock::now()]() mutable {
      const int now = Humans();
      if (now > most) {
        most = now;
        since = Clock::now();
      }
      return now >= bots_ || Seconds(Clock::now() - since) > 60;
    };
  }

  bool Prepare() {
    const fs::path runtime = QW_RUNTIME_DIR;
    for (const char* folder : {"Maps", "Prefab", "Resources"})
      if (fs::exists(runtime / folder))
        fs::copy(runtime / folder, dir_.path / folder, fs::copy_options::recursive);
    fs::create_directories(dir_.path / "Plugins");
    const fs::path plugin = npcs_ ? QW_NPC_PLUGIN : QW_LOAD_PLUGIN;
    fs::copy_file(plugin, dir_.path / "Plugins" / plugin.filename());
    engine::WriteFileAtomic(dir_.path / "skins.txt", "Citizen\n");
    if (large_) engine::WriteFileAtomic(dir_.path / "Maps" / "Large.qwm", tools::LargeMapText());
    port_ = test::FreePort(SOCK_DGRAM);
    engine::WriteFileAtomic(
        dir_.path / "settings.json",
        R"({"port": )" + std::to_string(port_) + R"(, "hostName": "127.0.0.1", "players": )" +
            std::to_string(bots_ + 8) + (large_ ? R"(, "map": "Large")" : "") + "}");
    engine::SetProgramDirOverride(dir_.path);
    engine::SetUserDirOverride(dir_.path / "user");
    Paths::Rebuild();
    engine::Log::SetLevel(engine::LogLevel::Warn);
    return true;
  }

  // Ticks at 50 frames a second until done() holds or the limit passes,
  // timing each frame into `frames` when given.
  template <class Done>
  void Tick(DedicatedServer& server, Frames* frames, Done done, double limit) {
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(limit));
    auto next = Clock::now(), shown = Clock::now();
    long waits = 0;  // voluntary context switches of this thread so far
    while (!done() && Clock::now() < end) {
      if (Clock::now() - shown > std::chrono::seconds(10)) {
        shown = Clock::now();
        std::printf("  ... %d players in, %zu frames timed\n", Humans(),
                    frames ? frames->ms.size() : 0);
        std::fflush(stdout);
      }
      const auto t0 = Clock::now();
      const double cpu0 = ThreadCpuMs();
      server.loop().Tick();
      const double cpu = ThreadCpuMs() - cpu0;
      const double wall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      if (frames) frames->Add(wall, cpu);
      // With QW_LOAD_SLOW=ms: each frame over that much time, with the times
      // its thread waited (a wait for the disk shows as a wall time above the
      // CPU time) and when it ended on the monotonic clock (perf record -k
      // CLOCK_MONOTONIC), to find it in a profile.
      rusage usage{};
      getrusage(RUSAGE_THREAD, &usage);
      if (slowMs_ > 0 && frames && wall > slowMs_) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(stderr, "slow frame: %.1f ms, %.1f ms cpu, %ld waits, ended at %ld.%09ld\n",
                     wall, cpu, usage.ru_nvcsw - waits, static_cast<long>(now.tv_sec), now.tv_nsec);
      }
      waits = usage.ru_nvcsw;
      next +=
          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds));
      if (next < Clock::now()) next = Clock::now();
      std::this_thread::sleep_until(next);
    }
  }

  // Forged requests from another thread of this process while the bots
  // join; the frames are timed from the first bot's start until all are in.
  int Flood(DedicatedServer& server, uint32_t version) {
    const char* rateText = std::getenv("QW_FLOOD_RATE");
    const double rate = rateText ? std::atof(rateText) : 20000;
    std::vector<std::unique_ptr<test::RawSocket>> forged;
    for (int i = 0; i < 2000; ++i) {
      forged.push_back(std::make_unique<test::RawSocket>("127.2." + std::to_string(i / 250) + "." +
                                                         std::to_string(1 + i % 250)));
      if (!forged.back()->Ok()) return Fail("cannot bind a forged address");
    }
    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    std::thread flood([&] {
      const auto start = Clock::now();
      std::uint32_t id = 1u << 30;
      long n = 0, drained = 0;
      while (!stop) {
        const long due = static_cast<long>(Seconds(Clock::now() - start) * rate);
        for (; n < due; ++n)
          forged[static_cast<std::size_t>(n) % forged.size()]->SendTo(
              port_, test::EnetConnectRequest(++id));
        sent = n;
        // The answers are never read: a few sockets' worth dropped each round.
        for (int k = 0; k < 20; ++k)
          forged[static_cast<std::size_t>(drained++) % forged.size()]->Drain();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
    });
    Frames warm;
    Tick(
        server, &warm, [] { return false; }, 1);  // the half-open slots fill first
    std::printf("flooding at %.0f requests a second; %d bots join...\n", rate, bots_);
    std::fflush(stdout);
    Frames frames;
    const auto t0 = Clock::now();
    double lastIn = -1;
    {
      BotPhase joiners(self_, bots_, port_, version, false, false, 0);
      Tick(
          server, &frames, [&] { return Humans() >= bots_; }, 60);
      lastIn = Humans() >= bots_ ? Seconds(Clock::now() - t0) : -1;
    }
    stop = true;
    flood.join();
    Report("flood", frames, Seconds(Clock::now() - t0), 0);
    std::printf(
        "%d of %d bots in; the last after %.2f s (bots spawn, not just connect); %ld "
        "forged requests sent\n",
        Humans(), bots_, lastIn, sent.load());
    return lastIn >= 0 ? 0 : 1;
  }

  void Report(const char* phase, Frames& f, double wall, double cpu) {
    std::printf(
        "%-12s bots %4d  frames %5zu  median %6.2f ms  p99 %6.2f ms  worst %7.2f ms  "
        "resident %7.1f MiB",
        phase, bots_, f.ms.size(), Frames::At(f.ms, 0.5), Frames::At(f.ms, 0.99),
        Frames::At(f.ms, 1.0), ResidentMiB());
    if (cpu > 0) std::printf("  cpu %5.1f %% of one core", 100 * cpu / wall);
    std::printf("\n%-12s frame thread cpu: median %6.2f ms  p99 %6.2f ms  worst %7.2f ms\n", "",
                Frames::At(f.cpuMs, 0.5), Frames::At(f.cpuMs, 0.99), Frames::At(f.cpuMs, 1.0));
    std::fflush(stdout);
  }

  int Fail(const char* why) {
    std::fprintf(stderr, "bench_load: %s\n", why);
    return 1;
  }

  std::string self_;
  int bots_;
  bool burst_;
  bool fire_;
  bool npcs_;
  bool large_;
  bool flood_;
  uint16_t port_ = 0;
  double slowMs_ = std::getenv("QW_LOAD_SLOW") ? std::atof(std::getenv("QW_LOAD_SLOW")) : 0;
  test::TempDir dir_{"qwload"};
};

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  const std::string self = fs::canonical("/proc/self/exe").string();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 8 && args[0] == "--bots") {
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 4, 1, 4);
    RunBots(std::stoi(args[1]), static_cast<uint16_t>(std::stoi(args[2])),
            static_cast<uint32_t>(std::stoul(args[3])), args[4] == "login", threads,
            args[5] == "fire", std::stoi(args[6]), args[7] == "large");
  }
  bool burst = false, fire = false, npcs = false, large = false, flood = false;
  int bots = 0;
  for (const auto& a : args) {
    if (a == "--burst") {
      burst = true;
    } else if (a == "--fire") {
      fire = true;
    } else if (a == "--npcs") {
      npcs = true;
    } else if (a == "--large") {
      large = true;
    } else if (a == "--flood") {
      flood = true;
    } else {
      bots = std::atoi(a.c_str());
    }
  }
  if (bots <= 0) bots = burst ? 200 : flood ? 10 : 100;
  const int code = LoadRun(self, bots, burst, fire, npcs, large, flood).Run();
  std::fflush(stdout);
  std::_Exit(code);
}
