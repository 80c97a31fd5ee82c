// The headless front end: shows nothing, types a key script, and writes screen dumps
// when the script asks for them. With the virtual clock a run takes no real time and
// gives the same result every time.
#pragma once

#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/frontends/key_script.h"
#include "platform/scheduler.h"

class HeadlessFrontEnd : public FrontEnd {
 public:
  // `dump_last`: write the screen as "last" when the run ends.
  HeadlessFrontEnd(std::vector<ScriptItem> script, std::string dump_dir, bool dump_last = true);
  // Arms a key script whose first key is timed; call once the machine is set up.
  void start(Machine& machine);

  void input_wanted(Machine& machine) override;
  bool input_exhausted() const override;
  void finish(Machine& machine, int status, const std::string& reason) override;

  const std::vector<std::string>& dumps_written() const { return dumps_; }

 private:
  void key_arrived(Machine& machine);
  void schedule_if_timed(Machine& machine);
  void write_dump(Machine& machine, const std::string& name);

  std::vector<ScriptItem> script_;
  std::string dump_dir_;
  bool dump_last_;
  size_t next_ = 0;
  bool timed_pending_ = false;
  std::vector<std::string> dumps_;
};
