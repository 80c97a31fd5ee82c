#include "platform/frontends/run_program.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include "platform/crt.h"
#include "platform/frontends/headless.h"
#include "platform/frontends/terminal.h"
#ifdef ZEB_HAVE_WINDOW
#include "platform/frontends/sdl_audio.h"
#include "platform/frontends/window.h"
#endif
#include "platform/frontends/key_script.h"
#include "platform/machine.h"
#include "platform/frontends/wav_capture.h"

namespace {

struct OptionSpec {
  const char* name;
  const char* env_suffix;
  std::string MachineOptions::*field;
  const char* help;
};

const OptionSpec OPTIONS[] = {
    {"display", "DISPLAY", &MachineOptions::display, "window, terminal or headless (default: window where a display is\n"
                                                     "                        available, else terminal, else headless)"},
    {"keys", "KEYS", &MachineOptions::keys, "a key script to type (headless); - reads it from standard input"},
    {"dump-dir", "DUMP_DIR", &MachineOptions::dump_dir, "where the key script's screen dumps go (default .)"},
    {"audio-out", "AUDIO_OUT", &MachineOptions::audio_out, "capture the audio output to this WAV file"},
    {"clock", "CLOCK", &MachineOptions::clock, "real or virtual (default: virtual when headless)"},
    {"sound-card", "SOUND_CARD", &MachineOptions::sound_card,
     "the emulated Sound Blaster: base port, IRQ and 8-bit DMA channel\n"
     "                        as A220 I5 D1 (the default), or none"},
    {"blaster", "BLASTER", &MachineOptions::blaster, "the BLASTER variable when the host sets none (default: the\n"
                                                     "                        card's own, A220 I5 D1 T3); none for no variable"},
};

std::string env_name(const char* program, const char* suffix) {
  std::string name;
  for (const char* p = program; *p; ++p) name += char(std::toupper(static_cast<unsigned char>(*p)));
  return name + "_" + suffix;
}

void print_options(const char* program) {
  std::printf("Machine options (before the program's arguments; also from environment variables):\n");
  for (const OptionSpec& o : OPTIONS)
    std::printf("  --%s=VALUE\n                        %s [%s]\n", o.name, o.help, env_name(program, o.env_suffix).c_str());
  std::printf("  --help                this text\n  --version             the version\n\n");
}

bool read_all(const std::string& path, std::string& text) {
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin.rdbuf()), std::istreambuf_iterator<char>());
    return true;
  }
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

bool has_window_display() {
#ifdef ZEB_HAVE_WINDOW
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
#else
  return false;
#endif
}

// The host's environment, which a program run from the shell sees as its DOS environment.
std::map<std::string, std::string> host_environment() {
  std::map<std::string, std::string> variables;
  for (char** e = environ; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) variables[std::string(*e, size_t(eq - *e))] = eq + 1;
  }
  return variables;
}

std::string dos_program_path(const char* fallback) {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string host = n > 0 ? std::string(buffer, size_t(n)) : std::string(fallback);
  if (host.empty() || host[0] != '/') return fallback;
  std::string dos = "C:" + host;
  for (char& c : dos)
    if (c == '/') c = '\\';
  return dos;
}


}  // namespace

bool parse_machine_options(const char* program, std::vector<std::string>& args, MachineOptions& options,
                           std::string& error) {
  for (const OptionSpec& o : OPTIONS) {
    if (const char* v = std::getenv(env_name(program, o.env_suffix).c_str())) options.*o.field = v;
  }
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a.rfind("--", 0) != 0) break;
    if (a == "--help") {
      options.help = true;
      continue;
    }
    if (a == "--version") {
      options.version = true;
      continue;
    }
    const size_t eq = a.find('=');
    const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const std::string value = eq == std::string::npos ? "" : a.substr(eq + 1);
    bool known = false;
    for (const OptionSpec& o : OPTIONS) {
      if (name == o.name) {
        options.*o.field = value;
        known = true;
      }
    }
    if (!known || eq == std::string::npos) {
      error = "unknown machine option " + a + " (see --help)";
      return false;
    }
  }
  args.erase(args.begin(), args.begin() + long(i));
  if (!options.display.empty() && options.display != "window" && options.display != "terminal" &&
      options.display != "headless") {
    error = "--display takes window, terminal or headless";
    return false;
  }
  if (!options.clock.empty() && options.clock != "real" && options.clock != "virtual") {
    error = "--clock takes real or virtual";
    return false;
  }
  return true;
}

bool parse_sound_card(const std::string& value, MachineConfig& config, std::string& error) {
  if (value == "none") {
    config.sound_card = false;
    return true;
  }
  config.sound_card = true;
  std::istringstream fields(value);
  std::string field;
  while (fields >> field) {
    const char letter = char(std::toupper(static_cast<unsigned char>(field[0])));
    const std::string digits = field.substr(1);
    char* end = nullptr;
    const long v = digits.empty() ? -1 : std::strtol(digits.c_str(), &end, letter == 'A' ? 16 : 10);
    const bool number = !digits.empty() && end && *end == '\0';
    // Bases where the card's four ports meet no other device of the machine.
    if (letter == 'A' && number && v >= 0x200 && v <= 0x2F0 && v % 16 == 0) {
      config.sound_base = uint16_t(v);
    } else if (letter == 'I' && number && v >= 0 && v <= 15) {
      config.sound_irq = int(v);  // 8-15 are no line of the one PIC: the interrupt never comes
    } else if (letter == 'D' && number && v >= 0 && v <= 3) {
      config.sound_dma = int(v);
    } else {
      error = "--sound-card takes A200-A2F0, I0-I15 and D0-D3 (as A220 I5 D1), or none; not " + field;
      return false;
    }
  }
  return true;
}

int run_program(int argc, char** argv, const ProgramInfo& program) {
  std::vector<std::string> args(argv + 1, argv + argc);
  MachineOptions options;
  std::string error;
  if (!parse_machine_options(program.name, args, options, error)) {
    std::fprintf(stderr, "%s: %s\n", program.name, error.c_str());
    return 2;
  }
  if (options.version) {
    std::printf("%s %s\n", program.name, program.version);
    return 0;
  }

  // Front end: the window where there is a display, else the terminal where standard
  // input and output are one, else headless.
  std::string display = options.display;
  const bool explicit_display = !display.empty();
  const bool have_tty = isatty(0) && isatty(1);
  if (display.empty()) display = has_window_display() ? "window" : have_tty ? "terminal" : "headless";
  if (program.host_terminal_only) display = "headless";
#ifndef ZEB_HAVE_WINDOW
  if (display == "window") {
    if (explicit_display)
      std::fprintf(stderr, "%s: this build has no window front end; using the terminal\n", program.name);
    display = have_tty ? "terminal" : "headless";
  }
#endif
  TerminalFrontEnd terminal(0, 1);
  if (display == "terminal" && !terminal.start()) {
    if (explicit_display)
      std::fprintf(stderr, "%s: standard input and output are no terminal; running headless\n", program.name);
    display = "headless";
  }

  std::vector<ScriptItem> script;
  if (!options.keys.empty()) {
    std::string text;
    if (!read_all(options.keys, text)) {
      std::fprintf(stderr, "%s: cannot read the key script %s\n", program.name, options.keys.c_str());
      return 2;
    }
    if (!parse_key_script(text, script, error)) {
      std::fprintf(stderr, "%s: %s\n", program.name, error.c_str());
      return 2;
    }
  }

  MachineConfig config;
  config.environment = host_environment();
  config.real_time = options.clock.empty() ? display != "headless" : options.clock == "real";
  if (!options.blaster.empty()) config.blaster = options.blaster == "none" ? "" : options.blaster;
  if (!options.sound_card.empty() && !parse_sound_card(options.sound_card, config, error)) {
    std::fprintf(stderr, "%s: %s\n", program.name, error.c_str());
    return 2;
  }
  Machine machine(config);
  MachineScope scope(machine);
  if (program.prepare_machine) program.prepare_machine(machine);

  // A scripted or dumping run leaves its last screen; a plain headless run writes nothing.
  const bool dump_last = !program.host_terminal_only && (!options.keys.empty() || !options.dump_dir.empty());
  HeadlessFrontEnd headless(std::move(script), options.dump_dir, dump_last);
#ifdef ZEB_HAVE_WINDOW
  std::string title = program.name;
  if (!args.empty()) title += " - " + args[0];
  WindowFrontEnd window(title);
  if (display == "window" && !window.start(machine)) {
    std::fprintf(stderr, "%s: cannot open a window; %s\n", program.name, have_tty ? "using the terminal" : "running headless");
    display = have_tty && terminal.start() ? "terminal" : "headless";
  }
  if (display == "window") {
    machine.set_front_end(&window);
  } else
#endif
  if (display == "terminal") {
    machine.set_front_end(&terminal);
  } else {
    machine.set_front_end(&headless);
    headless.start(machine);
  }

#ifdef ZEB_HAVE_WINDOW
  // A person is listening: the window and the terminal play through SDL audio where a
  // device exists, and are silent without a word where none does.
  SdlAudioSink speakers;
  if (display == "window" || display == "terminal") speakers.open(machine);
#endif

  std::unique_ptr<WavCapture> capture;
  if (!options.audio_out.empty()) {
    capture = std::make_unique<WavCapture>(options.audio_out, AudioOut::RATE_HZ);
    if (!capture->ok()) {
      std::fprintf(stderr, "%s: cannot write %s\n", program.name, options.audio_out.c_str());
      return 2;
    }
    machine.audio().add_sink([&capture](const int16_t* s, size_t n) { capture->write(s, n); });
  }

  if (options.help) {
    print_options(program.name);
    program.print_usage();
    return 0;
  }

  // As under DOS, the program's first argument is the full path of its own file.
  std::vector<char*> program_argv;
  std::vector<std::string> storage;
  storage.push_back(dos_program_path(argv[0]));
  storage.insert(storage.end(), args.begin(), args.end());
  for (auto& s : storage) program_argv.push_back(s.data());
  program_argv.push_back(nullptr);

  int status = 0;
  std::string reason;
  try {
    status = program.main(int(storage.size()), program_argv.data());
  } catch (const MachineExit& e) {
    status = e.status;
    reason = e.reason;
  }
  machine.audio().render_until(machine.now());
#ifdef ZEB_HAVE_WINDOW
  speakers.drain(500);  // the last sound plays out before the device closes
#endif
  if (program.host_terminal_only) crt_reset();
  machine.front_end()->finish(machine, status, reason);
  if (capture) capture->close();
  std::fflush(stdout);
  return status;
}
