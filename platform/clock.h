// What a timed device sees of the machine's time: the clock and its queue of events.
// The machine is one; a test of a device alone gives it a clock of its own.
#pragma once

#include "platform/scheduler.h"

class Clock {
 public:
  virtual Ticks now() = 0;
  virtual Scheduler::EventId schedule(Ticks deadline, Scheduler::Callback callback) = 0;
  virtual void cancel(Scheduler::EventId id) = 0;

 protected:
  ~Clock() = default;
};
