// The program's process-wide state, held in one place. Each piece of state
// that lives as long as the process (role flags, the shared message
// buffers, registries, installed hooks and factories, folder overrides,
// clocks, queued work, ...) joins it with a name and its own reset, so one
// call puts the whole process back as a fresh one has it (the tests do so
// after every test) and no piece can be left out of that call. Code keeps
// the names it always used: each is a reference into its piece, e.g.
//   bool& ShManager::isServer = engine::ProcessWide<bool>("ShManager::isServer");
// A piece joins when it is first reached; one never reached is fresh.
// Main thread only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qw::engine {

class ProcessState {
 public:
  // Pieces are put back in the order they joined, so a piece that reads
  // another while it is made comes after it; Late pieces (derived ones,
  // such as paths built from the folders) after all the others.
  enum class Order { Normal, Late };

  struct Piece {
    virtual ~Piece() = default;
    virtual void Reset() = 0;
    // Whether it differs from a fresh process (for the leak report).
    virtual bool Changed() const = 0;
    std::string name;
    Order order = Order::Normal;
  };

  // The one object; never destroyed, so a piece outlives every static.
  static ProcessState& Get();

  Piece& Add(std::unique_ptr<Piece> piece);
  void Reset();
  // The names of the pieces that differ from a fresh process.
  std::vector<std::string> Changed() const;
  std::size_t Count() const { return pieces_.size(); }

 private:
  std::vector<std::unique_ptr<Piece>> pieces_;
};

namespace process_detail {

template <class T>
bool Differs(const T& value, const T& fresh) {
  if constexpr (std::is_scalar_v<T> || std::is_same_v<T, std::string> ||
                std::is_same_v<T, std::filesystem::path>)
    return value != fresh;
  else if constexpr (requires { value.size(); })
    return value.size() != fresh.size();
  else if constexpr (std::is_constructible_v<bool, const T&>)
    return static_cast<bool>(value) != static_cast<bool>(fresh);
  else if constexpr (requires { value == fresh; })
    return !(value == fresh);
  else
    return false;
}

template <class T, bool = std::is_copy_constructible_v<T>>
struct ValuePiece final : ProcessState::Piece {
  explicit ValuePiece(T f) : value(f), fresh(std::move(f)) {}
  void Reset() override { value = fresh; }
  bool Changed() const override { return Differs(value, fresh); }
  T value;
  const T fresh;
};

// A move-only value (an owning pointer) starts and resets as T{}.
template <class T>
struct ValuePiece<T, false> final : ProcessState::Piece {
  explicit ValuePiece(T f) : value(std::move(f)) {}
  void Reset() override { value = T{}; }
  bool Changed() const override { return Differs(value, T{}); }
  T value;
};

struct CustomPiece final : ProcessState::Piece {
  void Reset() override { reset(); }
  bool Changed() const override { return changed && changed(); }
  std::function<void()> reset;
  std::function<bool()> changed;
};

}  // namespace process_detail

// A piece that is a value: reset copies `fresh` back.
template <class T>
T& ProcessWide(std::string_view name, T fresh = T{},
               ProcessState::Order order = ProcessState::Order::Normal) {
  auto piece = std::make_unique<process_detail::ValuePiece<T>>(std::move(fresh));
  piece->name = name;
  piece->order = order;
  T& value = piece->value;
  ProcessState::Get().Add(std::move(piece));
  return value;
}

// A piece kept elsewhere (a singleton with its own Clear, a library's
// setting): `reset` puts it back, `changed` says whether it differs.
void ProcessPiece(std::string_view name, std::function<void()> reset,
                  std::function<bool()> changed = {},
                  ProcessState::Order order = ProcessState::Order::Normal);

}  // namespace qw::engine
