// A generic pool of reusable objects, given its four operations as
// callbacks: create (a new object when none is idle), get (prepare one
// being taken), release (retire one being returned) and destroy (an object
// the pool does not keep). Taking has no limit on objects in use; at most
// maxSize stay idle, the surplus is destroyed when returned. With the
// collection check on, returning an object that is already idle throws.
// Main thread only.
#pragma once

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

namespace qw::engine {

template <class T>
class ObjectPool {
 public:
  ObjectPool(std::function<T()> create, std::function<void(T)> get, std::function<void(T)> release,
             std::function<void(T)> destroy, bool collectionCheck, int defaultCapacity, int maxSize)
      : create_(std::move(create)),
        get_(std::move(get)),
        release_(std::move(release)),
        destroy_(std::move(destroy)),
        collectionCheck_(collectionCheck),
        maxSize_(maxSize) {
    idle_.reserve(static_cast<size_t>(std::max(0, defaultCapacity)));
  }
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;
  ~ObjectPool() { Clear(); }

  T Get() {
    T item;
    if (idle_.empty()) {
      item = create_();
      ++countAll_;
    } else {
      item = idle_.back();
      idle_.pop_back();
    }
    if (get_) get_(item);
    return item;
  }

  void Release(T item) {
    if (collectionCheck_ && std::find(idle_.begin(), idle_.end(), item) != idle_.end())
      throw std::logic_error("an object returned to its pool twice");
    if (release_) release_(item);
    if (static_cast<int>(idle_.size()) < maxSize_) {
      idle_.push_back(item);
    } else {
      --countAll_;
      if (destroy_) destroy_(item);
    }
  }

  // Destroys the idle objects.
  void Clear() {
    for (T item : idle_) {
      --countAll_;
      if (destroy_) destroy_(item);
    }
    idle_.clear();
  }

  int CountInactive() const { return static_cast<int>(idle_.size()); }
  int CountAll() const { return countAll_; }
  int CountActive() const { return countAll_ - CountInactive(); }

 private:
  std::function<T()> create_;
  std::function<void(T)> get_, release_, destroy_;
  bool collectionCheck_;
  int maxSize_;
  std::vector<T> idle_;
  int countAll_ = 0;
};

}  // namespace qw::engine
