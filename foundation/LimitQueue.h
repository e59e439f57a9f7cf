// A rate limiter: counts requests per key within a sliding window of game
// time (engine::Time::time(), so it pauses with the time scale and follows
// the simulated clock in tests). With limit L and timeout T a key passes
// L + 1 times within any T seconds; the next request within that window is
// refused, and a refused request does not extend the window. Keys compare
// with ==: texts by value, entity pointers by identity. Entries go lazily,
// when Limit is called and they are older than the timeout.
// Main thread only.
#pragma once

#include <deque>
#include <utility>

#include "engine/time/Time.h"

namespace qw {

template <class K>
class LimitQueue {
 public:
  LimitQueue(int limit, float timeout) : limit(limit), timeout(timeout) {}

  // True when the key is limited. With add, an accepted request is recorded.
  bool Limit(const K& key, bool add = true) {
    const double now = engine::Time::Get().time();
    while (!items.empty() && now - timeout > items.front().second) items.pop_front();
    int count = 0;
    for (const auto& item : items)
      if (item.first == key && ++count > limit) return true;
    if (add) items.emplace_back(key, now);
    return false;
  }

  int limit;
  float timeout;                           // seconds
  std::deque<std::pair<K, double>> items;  // oldest first: key, game time
};

}  // namespace qw
