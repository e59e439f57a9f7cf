// Resumable routines: C++20 coroutines driven by the frame loop.
//
//   Routine Blink(Light* l) {
//     while (true) { l->Toggle(); co_await WaitSeconds{0.5f}; }
//   }
//   component->StartRoutine(Blink(light));
//
// A routine runs at once until its first wait, then is resumed by its
// scene after Update once the wait is over. It is owned by the component that
// started it: StopRoutine, StopAllRoutines, deactivating the component's
// object or destroying the component ends it (its frame is destroyed, so
// locals' destructors run). A routine may co_await another Routine, which
// runs to its end before the caller goes on. Main thread only.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace qw::engine {

enum class WaitKind : uint8_t { None, GameSeconds, RealSeconds, NextFrame, Until };

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0;   // game or engine time, by wait
    int64_t frame = 0;  // frame of the NextFrame wait
    std::function<bool()> predicate;
    Handle child;   // the routine this one awaits
    Handle parent;  // the routine that awaits this one
    bool done = false;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept {
        auto& p = h.promise();
        p.done = true;
        if (p.parent) {
          Handle parent = p.parent;
          parent.promise().child = {};
          return parent;
        }
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Done() const { return !handle_ || handle_.promise().done; }
  Handle handle() const { return handle_; }
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

  // Awaiting a routine runs it inline until its first wait.
  bool await_ready() const noexcept { return Done(); }
  std::coroutine_handle<> await_suspend(Handle caller) noexcept {
    caller.promise().child = handle_;
    caller.promise().wait = WaitKind::None;
    handle_.promise().parent = caller;
    return handle_;
  }
  void await_resume() const noexcept {}

  // The routine that actually waits: this one or the deepest one it awaits.
  Handle Innermost() const {
    Handle h = handle_;
    while (h && h.promise().child) h = h.promise().child;
    return h;
  }
  // Whether the innermost wait is over at the current frame.
  bool Ready() const;
  // Resumes the innermost routine once.
  void Step();

 private:
  Handle handle_;
};

// Waits the given seconds of game time (follows the time scale).
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Waits the given seconds of engine time (ignores the time scale).
struct WaitRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Waits until the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Waits until the predicate holds; it is tested once a frame.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

}  // namespace qw::engine
