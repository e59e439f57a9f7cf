// The callback types through which menus, actions, inspectors and loaders
// pass code around. A callback holds any number of targets; calling it calls
// them in the order they were added and returns the last one's result (the
// result type's default when it has none). Adding and removing targets is
// atomic, so other threads may change the list while it is called; a call
// runs the targets present when it began. Copies share nothing afterwards.
#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace qw {

class ShFurniture;

template <class R, class... Args>
class Callback {
 public:
  using Target = std::function<R(Args...)>;

  Callback() = default;
  template <class F>
  requires(std::is_invocable_r_v<R, F&, Args...> &&
           !std::is_same_v<std::remove_cvref_t<F>, Callback>)
      Callback(F&& target) {  // NOLINT: a callable converts, as a delegate does
    Add(Target(std::forward<F>(target)));
  }
  Callback(const Callback& other) {
    std::lock_guard<std::mutex> lock(other.mutex_);
    targets_ = other.targets_;
    nextId_ = other.nextId_;
  }
  Callback& operator=(const Callback& other) {
    if (this != &other) {
      std::scoped_lock lock(mutex_, other.mutex_);
      targets_ = other.targets_;
      nextId_ = other.nextId_;
    }
    return *this;
  }

  // Returns an id for Remove; an empty target is not added (id 0).
  int Add(Target target) {
    if (!target) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    auto list = targets_ ? std::make_shared<List>(*targets_) : std::make_shared<List>();
    int id = nextId_++;
    list->emplace_back(id, std::move(target));
    targets_ = std::move(list);
    return id;
  }
  void Remove(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!targets_) return;
    auto list = std::make_shared<List>(*targets_);
    std::erase_if(*list, [id](const auto& t) { return t.first == id; });
    targets_ = std::move(list);
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    targets_.reset();
  }
  size_t Count() const {
    auto list = Snapshot();
    return list ? list->size() : 0;
  }
  explicit operator bool() const { return Count() != 0; }

  R operator()(Args... args) const {
    auto list = Snapshot();
    if constexpr (std::is_void_v<R>) {
      if (!list) return;
      for (const auto& t : *list) t.second(args...);
    } else {
      R result{};
      if (!list) return result;
      for (const auto& t : *list) result = t.second(args...);
      return result;
    }
  }

 private:
  using List = std::vector<std::pair<int, Target>>;
  std::shared_ptr<const List> Snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return targets_;
  }

  mutable std::mutex mutex_;
  std::shared_ptr<const List> targets_;
  int nextId_ = 1;
};

// Actions of offered buttons, the map reader's post-processing step,
// history-changed and handle-changed notifications (no type parameter);
// value setters and file dialog choices (one); element setters of array
// inspectors (two).
template <class... T>
using MyCallback = Callback<void, T...>;
using MyCallBackInt = Callback<void, int>;                           // timed and processing actions
using MyCallbackReturnBool = Callback<bool>;                         // tests of offered actions
using MyCallBackIntReturnBool = Callback<bool, int>;                 // tests of timed actions
using MyCallbackFurnitureReturnBool = Callback<bool, ShFurniture*>;  // furniture shop filters
using MyCallBackIntReturnObject = Callback<std::any, int>;           // element getters
using MyCallbackReturnObject = Callback<std::any>;                   // value getters

}  // namespace qw
