// One file a client receives from the server in chunks (an asset pack or
// the map stream): LoadingMenu announces its size, then AssetData or
// MapData chunks fill it. A chunk that would run past the announced size,
// a negative or oversized announcement, or a chunk with no file announced
// ends the transfer: the client leaves with ClientIssue. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace qw {

class IncomingFile {
 public:
  // The most a server may announce: the wire's own limit for one array.
  static constexpr std::int64_t kMaxSize = std::int64_t{1} << 30;

  // False for a size below 0 or above kMaxSize.
  bool Begin(std::int32_t size) {
    data_.clear();
    open_ = size >= 0 && size <= kMaxSize;
    if (open_) {
      size_ = static_cast<std::size_t>(size);
      data_.reserve(size_);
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
  std::vector<std::uint8_t> data_;
  std::size_t size_ = 0;
  bool open_ = false;
};

}  // namespace qw
