/*
 * Decides when a suspended coroutine may go on, and resumes it. Each awaiter writes its kind of
 * wait, with a deadline, frame or predicate, into the promise of the routine that awaits it; Ready
 * compares that record with Time, and Step clears it and resumes. Both work on the innermost
 * routine of a chain, since the outer ones are waiting for their child.
 */
#include "engine/time/Routine.h"

#include "engine/log/Log.h"
#include "engine/time/Time.h"

namespace qw::engine {

void Routine::promise_type::unhandled_exception() {
  // A failing routine ends; the frame loop goes on.
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Log::Error("Routine failed: {}", e.what());
  } catch (...) {
    Log::Error("Routine failed with an unknown error");
  }
}

bool Routine::Ready() const {
  Handle h = Innermost();
  if (!h || h.promise().done) return false;
  auto& p = h.promise();
  const Time& t = Time::Get();
  switch (p.wait) {
    case WaitKind::None:
      return true;
    case WaitKind::GameSeconds:
      return t.time() >= p.until;
    case WaitKind::RealSeconds:
      return t.unscaledTime() >= p.until;
    case WaitKind::NextFrame:
      // A wait begun in frame 7 is over from frame 8 on.
      return t.frameCount() > p.frame;
    case WaitKind::Until:
      return p.predicate && p.predicate();
  }
  return false;
}

void Routine::Step() {
  Handle h = Innermost();
  if (!h || h.promise().done) return;
  // Cleared before resuming: the body may reach its next co_await inside resume and record a new
  // wait there.
  h.promise().wait = WaitKind::None;
  h.promise().predicate = nullptr;
  h.resume();
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = WaitKind::GameSeconds;
  p.until = Time::Get().time() + seconds;
}

void WaitRealtime::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = WaitKind::RealSeconds;
  p.until = Time::Get().unscaledTime() + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = WaitKind::NextFrame;
  p.frame = Time::Get().frameCount();
}

void WaitUntil::await_suspend(Routine::Handle h) noexcept {
  auto& p = h.promise();
  p.wait = WaitKind::Until;
  p.predicate = std::move(predicate);
}

}  // namespace qw::engine
