#include "platform/machine.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

Machine* installed = nullptr;

int64_t host_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// What the BIOS leaves on an IRQ vector nobody has taken: acknowledge and return.
void default_irq_handler() { outp(Pic::COMMAND_PORT, 0x20); }
void default_vector() {}

}  // namespace

Machine::Machine(MachineConfig config)
    : config_(std::move(config)),
      pic_([this] { irq_pending_ = pic_.deliverable() >= 0; }),
      vga_(Vga::VideoMemory(memory_.at(Vga::MEMORY_START), Vga::MEMORY_SIZE), *this),
      speaker_(audio_),
      dma_(memory_),
      sound_irq_(pic_, config_.sound_irq),
      sound_dma_(dma_, config_.sound_dma) {
  ports_.attach(Pic::COMMAND_PORT, Pic::MASK_PORT, &pic_);
  ports_.attach(Vga::DAC_READ_INDEX, Vga::DAC_DATA, &vga_);
  ports_.attach(Vga::INPUT_STATUS, Vga::INPUT_STATUS, &vga_);
  ports_.attach(0x00, 0x0F, &dma_);
  for (uint8_t page : Dma::PAGE_PORTS) ports_.attach(page, page, &dma_);
  if (config_.sound_card) {
    const SoundBlaster::Jumpers jumpers{config_.sound_base, config_.sound_irq, config_.sound_dma};
    sound_blaster_ = std::make_unique<SoundBlaster>(jumpers, static_cast<Clock&>(*this), sound_dma_, sound_irq_, audio_);
    for (uint16_t r : SoundBlaster::REGISTERS) ports_.attach(uint16_t(jumpers.base + r), uint16_t(jumpers.base + r), sound_blaster_.get());
  }
  vectors_.fill(default_vector);
  for (int irq = 0; irq < 8; ++irq) vectors_[Pic::VECTOR_BASE + irq] = default_irq_handler;
  front_end_ = &null_front_end_;
  host_start_ns_ = host_ns();
  // The host's sleeps end when asked, not up to 50 us later as a thread's may by default.
  if (config_.real_time) prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);

  environment_ = config_.environment;
  const std::string blaster = config_.blaster ? *config_.blaster : blaster_for_card(config_);
  if (!environment_.count("BLASTER") && !blaster.empty()) environment_["BLASTER"] = blaster;

  schedule(frame_start(1), [this](Ticks deadline) { on_frame(deadline); });
  // Text mode 03h, as the machine boots.
  vga_.set_mode(0x03);
}

std::string blaster_for_card(const MachineConfig& config) {
  if (!config.sound_card) return "";
  char text[40];
  std::snprintf(text, sizeof text, "A%X I%d D%d T3", unsigned(config.sound_base), config.sound_irq, config.sound_dma);
  return text;
}

uint32_t Machine::bios_timer_ticks() {
  // A memory read of the BIOS data area, not a call: no activity, so a loop that also
  // polls a port or a shared word is still seen to poll.
  now_ += SHARED_READ_TICKS;
  return uint32_t((unsigned __int128)now() * 1'193'182 / (65'536ull * TICKS_PER_SECOND));
}

Machine::~Machine() {
  if (installed == this) installed = nullptr;
}

Scheduler::EventId Machine::schedule(Ticks deadline, Scheduler::Callback callback) {
  auto id = scheduler_.schedule(deadline, std::move(callback));
  next_deadline_ = scheduler_.next_deadline();
  return id;
}

void Machine::on_frame(Ticks deadline) {
  ++frames_;
  // The sound of the frame that ended goes to the sinks now, in steady portions.
  audio_.render_until(deadline);
  // Re-armed from its own deadline so the frame rate never drifts.
  const uint64_t k = frame_at(deadline);
  schedule(frame_start(k + 1), [this](Ticks d) { on_frame(d); });
  front_end_->frame(*this);
}

int64_t Machine::host_time() const { return host_ns() - host_start_ns_; }

void Machine::sync_host_clock() {
  if (waiting_) return;  // a sleeping wait's clock stands until it lands
  const int64_t t = host_time() + host_offset_;
  if (t > 0 && Ticks(t) > now_) now_ = Ticks(t);
}

void Machine::service() {
  if (config_.real_time && !waiting_ && scheduler_.next_deadline() <= now_) {
    // The devices' own work (sound rendered, a frame presented) is the host's, done
    // while the PC's devices would work beside its processor: it takes no machine time,
    // so a program that waited for the event goes on at its moment.
    waiting_ = true;
    while (scheduler_.run_one(now_)) {
    }
    waiting_ = false;
    host_offset_ = std::max(int64_t(now_) - host_time(), -int64_t(LAG_TICKS));
  }
  while (scheduler_.run_one(now_)) {
  }
  next_deadline_ = scheduler_.next_deadline();
  deliver_interrupts();
}

void Machine::deliver_interrupts() {
  if (in_service_) return;
  while (interrupts_enabled_ && irq_pending_) {
    const int irq = pic_.deliverable();
    if (irq < 0) break;
    pic_.acknowledge(irq);
    // The CPU clears IF on entry and IRET restores it.
    in_service_ = true;
    interrupts_enabled_ = false;
    vectors_[Pic::VECTOR_BASE + irq]();
    interrupts_enabled_ = true;
    in_service_ = false;
  }
}

void Machine::set_interrupts_enabled(bool on) {
  interrupts_enabled_ = on;
  if (on) bus_cycle();
}

void FrontEnd::sleep(long long ns) {
  // No host input to wait for: a plain sleep.
  timespec ts{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
  nanosleep(&ts, nullptr);
}

void Machine::real_time_wait(Ticks target, bool for_input) {
  // A wait for a key lets the host reach the moment; a wait for one of the machine's
  // own devices may end up to a frame before the host does, so a program that has
  // waited for the host since (a key, then a retrace) goes on at once.
  const int64_t ends_at = int64_t(target) - (for_input ? 0 : int64_t(LEAD_TICKS));
  waiting_ = true;
  bool pumped = false, key = false;
  for (;;) {
    if (host_time() >= ends_at && (pumped || !for_input)) break;
    front_end_->pump(*this);
    pumped = true;
    if (for_input && !keyboard_.empty()) {
      key = true;
      break;
    }
    const int64_t left = ends_at - host_time();
    if (left > 0) front_end_->sleep(std::min<int64_t>(left, int64_t(TICKS_PER_SECOND)));
  }
  waiting_ = false;
  const int64_t host = host_time();
  if (key) {
    // The key came at the host's time, or at the machine's where that is ahead.
    now_ = std::max(now_, Ticks(std::clamp<int64_t>(host, 0, int64_t(target))));
  } else {
    // On the moment waited for, however late the host woke: the clock stays behind the
    // host's by that much, within a bound, and follows it from there.
    now_ = std::max(target, Ticks(std::max<int64_t>(host - int64_t(LAG_TICKS), 0)));
  }
  host_offset_ = int64_t(now_) - host;
}

void Machine::idle_until(Ticks deadline, bool for_input) {
  files_.write_out_all();  // nothing written waits on the program's idle time
  files_.forget_all_read_ahead();  // nor is anything read from before it
  Ticks target = std::min(deadline, scheduler_.next_deadline());
  if (target == NEVER) target = now_ + frame_start(1);
  if (config_.real_time) {
    if (target > now_ || for_input) real_time_wait(std::max(target, now_), for_input);
  } else if (target > now_) {
    now_ = target;
  }
  service();
}

void Machine::wait_for_host() {
  if (!config_.real_time) return;
  // A plain sleep: input that comes now is for no one, and would end a front end's at once.
  for (int64_t left; (left = int64_t(now_) - host_time()) > 0;) front_end_->FrontEnd::sleep(left);
}

void Machine::advance(Ticks duration) {
  waits_.activity();
  const Ticks end = now() + duration;
  while (now() < end) idle_until(end);
  service();
}

uint8_t Machine::port_read(uint16_t port) {
  now_ += PORT_READ_TICKS;
  bus_cycle();
  // A poll: let time pass until the port can change (or an event comes) instead of
  // spinning through machine time.
  if (waits_.port_poll(port)) {
    const Ticks until = ports_.stable_until(port, now_);
    if (until > now_) idle_until(until);
  }
  const uint8_t v = ports_.read(port);
  waits_.port_value(port, v);
  return v;
}

void Machine::port_write(uint16_t port, uint8_t value) {
  waits_.activity();
  bus_cycle();
  ports_.write(port, value);
  bus_cycle();
}

void Machine::shared_read(const void* where, uint16_t value) {
  now_ += SHARED_READ_TICKS;
  if (waits_.shared_poll(where, value)) idle_until(NEVER);  // nothing but an event can change it
}

bool Machine::key_available() {
  waits_.activity();
  bus_cycle();
  if (!keyboard_.empty()) return true;
  const WaitRule::KeyboardWait wait = waits_.keyboard_empty(false);
  if (wait.for_key) {
    front_end_->input_wanted(*this);
    if (!keyboard_.empty()) return false;  // typed just as the program looked: seen next time
  }
  if (front_end_->input_exhausted()) {
    if (exhausted_since_ == NEVER) exhausted_since_ = now_;
    if (now_ - exhausted_since_ >= Ticks(front_end_->exhausted_grace_ms()) * TICKS_PER_MS)
      exit(front_end_->exhausted_status(), front_end_->exhausted_reason());
  }
  if (wait.idle) idle_until(NEVER, true);
  return !keyboard_.empty();
}

Key Machine::read_key() {
  waits_.activity();
  for (;;) {
    bus_cycle();
    if (!keyboard_.empty()) return keyboard_.pop();
    waits_.keyboard_empty(true);
    front_end_->input_wanted(*this);
    if (!keyboard_.empty()) continue;
    if (front_end_->input_exhausted()) exit(front_end_->exhausted_status(), front_end_->exhausted_reason());
    idle_until(NEVER, true);
  }
}

const char* Machine::getenv(const char* name) {
  auto it = environment_.find(name ? name : "");
  return it == environment_.end() ? nullptr : it->second.c_str();
}

void Machine::exit(int status, const std::string& reason) {
  audio_.render_until(now_);
  throw MachineExit{status, reason};
}

MachineScope::MachineScope(Machine& machine) : previous_(installed) { installed = &machine; }
MachineScope::~MachineScope() { installed = previous_; }

Machine& current_machine() {
  if (!installed) std::abort();  // a program call with no machine installed
  return *installed;
}
