/*
 * Plays a key script into the machine and writes its screen dumps, with next_ as the one cursor
 * through the items. Plain keys and dumps are handled when the machine reports an empty keyboard
 * buffer, while a timed key is typed by a scheduled callback. Until that callback fires,
 * timed_pending_ holds back the rest of the script.
 */
#include "platform/frontends/headless.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/machine.h"
#include "platform/frontends/screen_dump.h"

HeadlessFrontEnd::HeadlessFrontEnd(std::vector<ScriptItem> script, std::string dump_dir, bool dump_last)
    : script_(std::move(script)), dump_dir_(dump_dir.empty() ? "." : std::move(dump_dir)), dump_last_(dump_last) {}

void HeadlessFrontEnd::start(Machine& machine) { schedule_if_timed(machine); }

// A timed key arrives at its own moment, counted from the previous key's arrival.
void HeadlessFrontEnd::schedule_if_timed(Machine& machine) {
  // One timed key is in flight at a time, so next_ still names the same item when the callback
  // runs.
  if (timed_pending_ || next_ >= script_.size()) return;
  const ScriptItem& item = script_[next_];
  if (item.kind != ScriptItem::KEY || !item.timed) return;
  timed_pending_ = true;
  machine.schedule(machine.now() + item.wait, [this, &machine](Ticks) {
    timed_pending_ = false;
    machine.type_key(script_[next_].key);
    // Moves on before key_arrived, which looks at next_ to arm a timed key that follows.
    ++next_;
    key_arrived(machine);
  });
}

void HeadlessFrontEnd::key_arrived(Machine& machine) { schedule_if_timed(machine); }

void HeadlessFrontEnd::input_wanted(Machine& machine) {
  while (next_ < script_.size() && !timed_pending_) {
    const ScriptItem& item = script_[next_];
    if (item.kind == ScriptItem::DUMP) {
      write_dump(machine, item.name);
      ++next_;
      // If a timed key comes next, this sets timed_pending_ and so ends the loop.
      schedule_if_timed(machine);
      continue;
    }
    if (item.timed) {
      schedule_if_timed(machine);
      return;
    }
    // A plain key is typed just as the program starts to wait for one.
    machine.type_key(item.key);
    ++next_;
    key_arrived(machine);
    return;
  }
}

bool HeadlessFrontEnd::input_exhausted() const { return next_ >= script_.size() && !timed_pending_; }

void HeadlessFrontEnd::write_dump(Machine& machine, const std::string& name) {
  ::mkdir(dump_dir_.c_str(), 0777);
  if (dump_screen(machine, dump_dir_ + "/" + name)) dumps_.push_back(name);
  else std::fprintf(stderr, "machine: cannot write the screen dump %s in %s\n", name.c_str(), dump_dir_.c_str());
}

void HeadlessFrontEnd::finish(Machine& machine, int, const std::string& reason) {
  if (!reason.empty()) std::fprintf(stderr, "machine: %s\n", reason.c_str());
  if (dump_last_) write_dump(machine, "last");
}
