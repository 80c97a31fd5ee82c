// Machine time: one integer clock of nanoseconds and an ordered queue of device events
// (deadline, then order of scheduling). No floating point, no host clock in here.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <utility>

using Ticks = uint64_t;  // nanoseconds of machine time
constexpr Ticks TICKS_PER_US = 1'000;
constexpr Ticks TICKS_PER_MS = 1'000'000;
constexpr Ticks TICKS_PER_SECOND = 1'000'000'000;
constexpr Ticks NEVER = std::numeric_limits<Ticks>::max();

class Scheduler {
 public:
  using Callback = std::function<void(Ticks deadline)>;
  using EventId = std::pair<Ticks, uint64_t>;

  EventId schedule(Ticks deadline, Callback callback) {
    EventId id{deadline, next_sequence_++};
    events_.emplace(id, std::move(callback));
    return id;
  }
  void cancel(EventId id) { events_.erase(id); }
  bool pending(EventId id) const { return events_.count(id) != 0; }
  Ticks next_deadline() const { return events_.empty() ? NEVER : events_.begin()->first.first; }

  // Runs the earliest event if it is due at `now`; gives false when none is.
  bool run_one(Ticks now) {
    if (events_.empty() || events_.begin()->first.first > now) return false;
    auto node = events_.extract(events_.begin());
    node.mapped()(node.key().first);
    return true;
  }

 private:
  std::map<EventId, Callback> events_;
  uint64_t next_sequence_ = 0;
};
