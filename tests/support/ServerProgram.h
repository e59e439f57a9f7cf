// The real program as a dedicated server in a fresh temporary folder, with
// its shipped data and a settings file, its per-user folder inside that
// folder and its output in "out.log"; and free loopback ports for it.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/Files.h"
#include "foundation/Util.h"
#include "tests/support/FreePort.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

extern char** environ;

namespace qw::test {

using namespace std::chrono_literals;

// The program copied into a fresh folder with its shipped data and settings, its
// per-user folder inside that folder and its output in "out.log".
class ServerProgram {
 public:
  explicit ServerProgram(const std::string& settings) {
    // A hard link where the folders share a file system: the sanitized
    // program is large, and a copy for every test fills a small /tmp.
    std::error_code linked;
    std::filesystem::create_hard_link(QW_PROGRAM, dir.path / "quenwick", linked);
    if (linked) std::filesystem::copy_file(QW_PROGRAM, dir.path / "quenwick");
    // The shipped data beside it: the default map and its templates.
    for (const char* folder : {"Maps", "Prefab", "Resources"})
      if (std::filesystem::exists(std::filesystem::path(QW_RUNTIME_DIR) / folder))
        std::filesystem::copy(std::filesystem::path(QW_RUNTIME_DIR) / folder, dir.path / folder,
                              std::filesystem::copy_options::recursive);
    engine::WriteFileAtomic(dir.path / "settings.json", settings);
  }
  // Puts a plugin into the program's "Plugins" folder before the start.
  void AddPlugin(const std::filesystem::path& plugin) {
    std::filesystem::create_directories(dir.path / "Plugins");
    std::filesystem::copy_file(plugin, dir.path / "Plugins" / plugin.filename());
  }
  ~ServerProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void Start(std::vector<std::string> args = {"-batchmode"}) {
    std::string program = (dir.path / "quenwick").string();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (!std::string(*e).starts_with("XDG_DATA_HOME=")) env.emplace_back(*e);
    env.push_back("XDG_DATA_HOME=" + (dir.path / "user").string());
    std::vector<char*> argv{program.data()}, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string log = Log();
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, dir.path.c_str());
    ASSERT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  std::string Log() const { return (dir.path / "out.log").string(); }
  std::string Output() const { return engine::ReadFile(Log()).value_or(""); }
  // The long deadline by default: a start builds the map's navigation mesh,
  // which a machine busy with other work may take minutes over.
  // Fails at once, with the exit code, when the program ends without it.
  ::testing::AssertionResult WaitForOutput(const std::string& text,
                                           std::chrono::milliseconds limit = kLongWait) const {
    auto seen = [&] { return Output().find(text) != std::string::npos; };
    auto found = WaitUntil([&] { return seen() || Reaped(); }, limit, {}, 20ms);
    if (!seen() && exitCode_)
      return ::testing::AssertionFailure()
             << "the program ended (" << *exitCode_ << ") before \"" << text << "\"";
    return found << " for \"" << text << "\"";
  }
  // The exit code, or none while it still runs after the limit.
  std::optional<int> WaitForExit(std::chrono::milliseconds limit = kWait) {
    WaitUntil([&] { return Reaped(); }, limit, {}, 20ms);
    return exitCode_;
  }
  void Stop() {
    if (pid_ > 0) kill(pid_, SIGTERM);  // never kill(-1): that is every process
  }
  // The connect data the server expects: the hash of its version text.
  // That line is written after "Ready to serve clients", so a caller that
  // waited for readiness may find it not yet there: the line after it is
  // waited for, which makes the version's line whole.
  uint32_t VersionHash() const {
    const std::string tag = "[SVR] Game version: ";
    EXPECT_TRUE(WaitForOutput("[SVR] DB version: "));
    const std::string out = Output();
    const auto found = out.find(tag);
    if (found == std::string::npos) {
      ADD_FAILURE() << "no \"" << tag << "\" line";
      return 0;
    }
    const auto at = found + tag.size();
    return static_cast<uint32_t>(Util::GetPrefabIndex(out.substr(at, out.find('\n', at) - at)));
  }

  test::TempDir dir{"qwserver"};

 private:
  // Whether it has ended; takes its exit code once.
  bool Reaped() const {
    if (pid_ <= 0) return exitCode_.has_value();
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = -1;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }

  mutable pid_t pid_ = -1;
  mutable std::optional<int> exitCode_;
};

}  // namespace qw::test
