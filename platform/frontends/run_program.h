// Runs a program on a new machine: takes the machine's options from the front of the
// command line (and from environment variables), picks the front end, and gives the
// program the rest of its arguments.
#pragma once

#include <string>
#include <vector>

class Machine;

struct ProgramInfo {
  const char* name;     // "zeb"
  const char* version;  // "2.0"
  void (*print_usage)();
  int (*main)(int argc, char** argv);
  // A program that writes to the host terminal itself and never uses the emulated
  // screen or keyboard (MORLISK): it always runs headless.
  bool host_terminal_only = false;
  // Called with the new machine before the program starts (a test build of a program
  // sets up the machine's hooks here).
  void (*prepare_machine)(Machine&) = nullptr;
};

struct MachineOptions {
  std::string display;  // window, terminal, headless
  std::string keys;     // a key script file, or "-" for standard input
  std::string dump_dir;
  std::string audio_out;
  std::string clock;    // real, virtual; empty: by front end
  std::string blaster;  // BLASTER when the host sets none; "none" for no variable
  std::string sound_card;  // "A220 I5 D1" or "none"; empty: the default card
  bool help = false, version = false;
};

// Takes the options off the front of argv; false and a message on a bad option.
bool parse_machine_options(const char* program, std::vector<std::string>& args, MachineOptions& options,
                           std::string& error);
struct MachineConfig;
// The Sound Blaster of --sound-card ("A220 I5 D1": base port in hex, IRQ, 8-bit DMA
// channel, in any order, each optional; or "none") into the machine's settings.
bool parse_sound_card(const std::string& value, MachineConfig& config, std::string& error);
int run_program(int argc, char** argv, const ProgramInfo& program);
