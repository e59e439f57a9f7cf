#include "engine/state/ProcessState.h"

namespace qw::engine {

ProcessState& ProcessState::Get() {
  static ProcessState* const state = new ProcessState;
  return *state;
}

ProcessState::Piece& ProcessState::Add(std::unique_ptr<Piece> piece) {
  pieces_.push_back(std::move(piece));
  return *pieces_.back();
}

void ProcessState::Reset() {
  // A reset may reach a piece that has not joined yet, which then joins:
  // walk by index, and the late ones after the others.
  for (Order order : {Order::Normal, Order::Late})
    for (std::size_t i = 0; i < pieces_.size(); ++i)
      if (pieces_[i]->order == order) pieces_[i]->Reset();
}

std::vector<std::string> ProcessState::Changed() const {
  std::vector<std::string> names;
  for (const auto& piece : pieces_)
    if (piece->Changed()) names.push_back(piece->name);
  return names;
}

void ProcessPiece(std::string_view name, std::function<void()> reset, std::function<bool()> changed,
                  ProcessState::Order order) {
  auto piece = std::make_unique<process_detail::CustomPiece>();
  piece->name = name;
  piece->order = order;
  piece->reset = std::move(reset);
  piece->changed = std::move(changed);
  ProcessState::Get().Add(std::move(piece));
}

}  // namespace qw::engine
