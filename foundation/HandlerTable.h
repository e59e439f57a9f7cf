// A table of message handlers keyed by message id (SvPacket on a server,
// ClPacket on a client): every row names its id, so a row can't answer
// another message by its position. Each id from 0 to Id::Max - 1 gets
// exactly one row, a handler or an explicit mark that the table leaves the
// id unhandled; Add and MarkUnhandled refuse a second row, an id outside
// the table and an empty handler, and CheckComplete names every id
// without a row. Built once at start-up; Find on the main thread.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace qw {

class HandlerTableError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

template <class Id, class Handler, std::size_t N = static_cast<std::size_t>(Id::Max)>
class HandlerTable {
 public:
  struct Row {
    Id id;
    Handler handler;
  };

  static constexpr std::size_t size() { return N; }

  void Add(Id id, Handler handler) {
    if (!handler) throw HandlerTableError("the row of " + ToString(id) + " has no handler");
    Slot& s = Claim(id);
    s.handler = std::move(handler);
    s.state = State::Handled;
  }
  void Add(std::initializer_list<Row> rows) {
    for (const Row& row : rows) Add(row.id, row.handler);
  }
  void MarkUnhandled(Id id) { Claim(id).state = State::Unhandled; }

  // HandlerTableError naming each id without a row.
  void CheckComplete() const {
    std::string missing;
    for (std::size_t i = 0; i < N; ++i)
      if (slots_[i].state == State::Missing)
        missing += (missing.empty() ? "" : ", ") + ToString(static_cast<Id>(i));
    if (!missing.empty()) throw HandlerTableError("no row for " + missing);
  }

  // The handler of the id; null for an id marked unhandled, without a row
  // or outside the table.
  const Handler* Find(Id id) const {
    const auto i = static_cast<std::size_t>(id);
    if (i >= N || slots_[i].state != State::Handled) return nullptr;
    return &slots_[i].handler;
  }
  bool HasRow(Id id) const {
    const auto i = static_cast<std::size_t>(id);
    return i < N && slots_[i].state != State::Missing;
  }
  bool IsUnhandled(Id id) const {
    const auto i = static_cast<std::size_t>(id);
    return i < N && slots_[i].state == State::Unhandled;
  }

 private:
  enum class State : unsigned char { Missing, Handled, Unhandled };
  struct Slot {
    Handler handler{};
    State state = State::Missing;
  };

  Slot& Claim(Id id) {
    const auto i = static_cast<std::size_t>(id);
    if (i >= N) throw HandlerTableError(ToString(id) + " is outside the table");
    if (slots_[i].state != State::Missing)
      throw HandlerTableError(ToString(id) + " has a second row");
    return slots_[i];
  }

  std::array<Slot, N> slots_{};
};

}  // namespace qw
