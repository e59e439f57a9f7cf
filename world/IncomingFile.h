// One file a client receives from the server in chunks (an asset pack or
// the map stream): LoadingMenu announces its size, then AssetData or
// MapData chunks fill it. A chunk that would run past the announced size,
// a negative announcement, or a chunk with no file announced
// ends the transfer: the client leaves with ClientIssue. Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace qw {

class IncomingFile {
 public:
  // False for a size below 0. Memory grows with the chunks that arrive, not
  // with the announcement, so a false size cannot claim memory up front.
  bool Begin(std::int32_t size) {
    data_.clear();
    open_ = size >= 0;
    if (open_) {
      size_ = static_cast<std::size_t>(size);
      data_.reserve(std::min<std::size_t>(size_, kReserve));
    }
    return open_;
  }
  // False, and the file is dropped, when no file is open or the chunk ends
  // past the announced size.
  bool Add(std::span<const std::uint8_t> chunk) {
    if (!open_ || chunk.size() > size_ - data_.size()) {
      open_ = false;
      data_.clear();
      return false;
    }
    data_.insert(data_.end(), chunk.begin(), chunk.end());
    return true;
  }
  bool Complete() const { return open_ && data_.size() == size_; }
  std::size_t size() const { return size_; }
  std::size_t received() const { return data_.size(); }
  const std::vector<std::uint8_t>& data() const { return data_; }
  std::vector<std::uint8_t> Take() {
    open_ = false;
    return std::move(data_);
  }

 private:
  static constexpr std::size_t kReserve = std::size_t{1} << 20;
  std::vector<std::uint8_t> data_;
  std::size_t size_ = 0;
  bool open_ = false;
};

}  // namespace qw
