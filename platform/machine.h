// The machine: one object that owns all state of the emulated PC (memory, port bus,
// clock and events, interrupt controller, VGA, keyboard buffer, speaker and audio
// output, DOS files and environment, console). The DOS-era free functions of pc.h act
// on the machine installed with MachineScope; a test makes a fresh one per case.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_out.h"
#include "platform/clock.h"
#include "platform/dma.h"
#include "platform/dos_files.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/pc.h"
#include "platform/pic.h"
#include "platform/port_bus.h"
#include "platform/scheduler.h"
#include "platform/sound_blaster.h"
#include "platform/speaker.h"
#include "platform/vga.h"
#include "platform/wait_rule.h"

// How a run ends from inside the machine: dos_exit, or the machine stopping the run.
struct MachineExit {
  int status;
  std::string reason;  // empty for the program's own exit
};

struct MachineConfig {
  bool real_time = false;
  // The DOS environment the program sees: the entry point gives the host's, a test
  // gives its own (empty by default), so nothing set on the host leaks into a test.
  std::map<std::string, std::string> environment;
  // The Sound Blaster and its jumpers: base port, IRQ line, 8-bit DMA channel (0-3).
  bool sound_card = true;
  uint16_t sound_base = 0x220;
  int sound_irq = 5;
  int sound_dma = 1;
  // The BLASTER variable the environment shows when it has none: unset, the card's own
  // settings (none without a card); empty for none.
  std::optional<std::string> blaster;
};

// The BLASTER text that describes the configured card ("A220 I5 D1 T3"), or "".
std::string blaster_for_card(const MachineConfig& config);

// The machine is the clock its timed devices are given (the VGA, the Sound Blaster).
class Machine final : private Clock {
 public:
  static constexpr Ticks PORT_READ_TICKS = 1 * TICKS_PER_US;
  static constexpr Ticks SHARED_READ_TICKS = 100;
  static constexpr int EXIT_INPUT_EXHAUSTED = 124;

  explicit Machine(MachineConfig config = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // ---- devices
  ConventionalMemory& memory() { return memory_; }
  PortBus& ports() { return ports_; }
  Pic& pic() { return pic_; }
  Vga& vga() { return vga_; }
  KeyboardBuffer& keyboard() { return keyboard_; }
  AudioOut& audio() { return audio_; }
  Speaker& speaker() { return speaker_; }
  Dma& dma() { return dma_; }
  SoundBlaster* sound_blaster() { return sound_blaster_.get(); }  // nullptr without a card
  DosFiles& files() { return files_; }
  const MachineConfig& config() const { return config_; }
  void set_front_end(FrontEnd* front_end) { front_end_ = front_end ? front_end : &null_front_end_; }
  FrontEnd* front_end() const { return front_end_; }

  // ---- time
  Ticks now() override {
    if (config_.real_time) sync_host_clock();
    return now_;
  }
  uint64_t frames() const { return frames_; }
  // The BIOS timer count (0040:006Ch): 1,193,182 / 65,536 ticks a second since start.
  uint32_t bios_timer_ticks();
  Scheduler::EventId schedule(Ticks deadline, Scheduler::Callback callback) override;
  void cancel(Scheduler::EventId id) override {
    scheduler_.cancel(id);
    next_deadline_ = scheduler_.next_deadline();
  }
  // With the real clock: how far the machine's time may run ahead of the host's (a wait
  // for one of its own devices ends at once when its moment is that close), and how far
  // it may stay behind the host's after a late wake-up before it skips ahead.
  static constexpr Ticks LEAD_TICKS = TICKS_PER_SECOND / 70;
  static constexpr Ticks LAG_TICKS = TICKS_PER_SECOND / 70;

  // Lets time pass until `deadline` or the next event, whichever comes first, serving
  // events and interrupts on the way. Virtual clock: a jump. Real clock: a sleep, after
  // which the clock lands on that moment exactly, however late the host woke. A wait
  // `for_input` (the program waits for a key) also ends when a key comes, and lets the
  // host catch up with the machine first; any other wait ends only at its moment.
  void idle_until(Ticks deadline, bool for_input = false);
  void advance(Ticks duration);  // a delay: time passes, events and interrupts are served
  // Real clock: sleeps until the host has reached the machine's time (which may have run
  // up to LEAD_TICKS ahead), so a run lasts as long as the time it showed.
  void wait_for_host();

  // ---- bus cycles and interrupts
  void bus_cycle() {
    if (config_.real_time) sync_host_clock();
    if (now_ >= next_deadline_ || (interrupts_enabled_ && irq_pending_)) service();
  }
  uint8_t port_read(uint16_t port);
  void port_write(uint16_t port, uint8_t value);
  void shared_read(const void* where, uint16_t value);
  void set_interrupts_enabled(bool on);
  bool interrupts_enabled() const { return interrupts_enabled_; }
  InterruptHandler vector(uint8_t n) const { return vectors_[n]; }
  void set_vector(uint8_t n, InterruptHandler h) { vectors_[n] = h; }
  // Any call of the program into the machine other than a port read: ends a poll.
  void activity() { waits_.activity(); }

  // ---- keyboard
  bool key_available();   // the BIOS key-available test; a wait point when empty
  Key read_key();         // waits for a key (INT 16h function 10h)
  Key peek_key() const { return keyboard_.peek(); }
  bool type_key(Key k) {  // from a front end
    if (!keyboard_.push(k)) return false;
    waits_.key_arrived();
    return true;
  }

  // ---- display
  bool display_touched() const { return display_touched_; }
  void touch_display() { display_touched_ = true; }
  uint8_t* text_memory() { return memory_.at(Vga::TEXT_START); }
  uint8_t* graphics_memory() { return memory_.at(Vga::GRAPHICS_START); }

  // Console library state (conio): the text window, 1-based inclusive, and colours.
  struct Console {
    int left = 1, top = 1, right = 80, bottom = 25;
    uint8_t attribute = 0x07;
    int pending_scan = -1;  // the second byte of an extended key for getch
  } console;

  // ---- environment and exit
  const char* getenv(const char* name);
  [[noreturn]] void exit(int status, const std::string& reason = {});

 private:
  void service();
  void sync_host_clock();
  int64_t host_time() const;
  void deliver_interrupts();
  void real_time_wait(Ticks target, bool for_input);
  void on_frame(Ticks deadline);

  MachineConfig config_;
  ConventionalMemory memory_;
  PortBus ports_;
  Scheduler scheduler_;
  Pic pic_;
  Vga vga_;
  KeyboardBuffer keyboard_;
  AudioOut audio_;
  Speaker speaker_;
  Dma dma_;
  // The Sound Blaster's wires: its jumpered IRQ line and DMA channel.
  PicLine sound_irq_;
  DmaChannelOf sound_dma_;
  std::unique_ptr<SoundBlaster> sound_blaster_;
  DosFiles files_;
  FrontEnd* front_end_ = nullptr;
  // With no front end nobody types: a wait for a key ends the run.
  struct NoKeyboard : FrontEnd {
    bool input_exhausted() const override { return true; }
  } null_front_end_;

  Ticks now_ = 0;
  Ticks next_deadline_ = NEVER;
  int64_t host_start_ns_ = 0;
  // Real clock: the machine's time less the host's, set where a wait lands (ahead of
  // the host by up to LEAD_TICKS, behind by up to LAG_TICKS); the clock follows the
  // host's from there, and stands still while a wait sleeps.
  int64_t host_offset_ = 0;
  bool waiting_ = false;
  uint64_t frames_ = 0;
  bool interrupts_enabled_ = true;
  bool irq_pending_ = false;
  bool in_service_ = false;
  std::array<InterruptHandler, 256> vectors_{};

  // When the program polls, and when it really waits for a key (wait_rule.h).
  WaitRule waits_;
  Ticks exhausted_since_ = NEVER;
  bool display_touched_ = false;
  std::map<std::string, std::string> environment_;
  std::string env_value_;
};

// Installs a machine for the free functions of pc.h for the scope's lifetime.
class MachineScope {
 public:
  explicit MachineScope(Machine& machine);
  ~MachineScope();
  MachineScope(const MachineScope&) = delete;
  MachineScope& operator=(const MachineScope&) = delete;

 private:
  Machine* previous_;
};

Machine& current_machine();
