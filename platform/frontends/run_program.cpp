/*
 * Takes a program from its command line to its exit status on an emulated machine. The machine
 * options are split from the program's own arguments, and the display, key script and
 * configuration are settled before the machine is built, because its clock can depend on the front
 * end that really opened. Then the speakers and the audio capture are attached, the program's main
 * runs, and the remaining sound is rendered before the front end finishes and the capture closes.
 * Errors in the options, the key script or the opening of the capture end the run through refuse.
 */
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
#include "platform/frontends/key_script.h"
#include "platform/frontends/terminal.h"
#include "platform/frontends/wav_capture.h"
#include "platform/frontends/window_and_speakers.h"
#include "platform/machine.h"

namespace {

// One row of the option table. The same text field is filled from the environment variable and
// from --name=VALUE, and print_options lists the rows, so a row added to OPTIONS is parsed and
// shown in the help without further code.
struct MachineOption {
  const char* name;
  const char* env_suffix;
  std::string MachineOptions::*field;
  const char* help;
};

const MachineOption OPTIONS[] = {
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

// A program named "demo" and the suffix "KEYS" give DEMO_KEYS. Characters without an upper case,
// such as a hyphen, are kept as they are.
std::string env_name(const char* program, const char* suffix) {
  std::string name;
  for (const char* p = program; *p; ++p) name += char(std::toupper(static_cast<unsigned char>(*p)));
  return name + "_" + suffix;
}

void print_options(const char* program) {
  std::printf("Machine options (before the program's arguments; also from environment variables):\n");
  for (const MachineOption& o : OPTIONS)
    std::printf("  --%s=VALUE\n                        %s [%s]\n", o.name, o.help, env_name(program, o.env_suffix).c_str());
  std::printf("  --help                this text\n  --version             the version\n\n");
}

// The path "-" reads standard input to its end, so nothing of it is left for the program.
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

// Tells only that the host names a display; opening the window can still fail, which
// open_front_end handles.
bool has_window_display() { return build_has_window() && (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")); }

// The host's environment, which a program run from the shell sees as its DOS environment.
std::map<std::string, std::string> host_environment() {
  std::map<std::string, std::string> variables;
  for (char** e = environ; e && *e; ++e) {
    // Splits at the first "=", so A=b=c gives A the value b=c. An entry without one is left out.
    const char* eq = std::strchr(*e, '=');
    if (eq) variables[std::string(*e, size_t(eq - *e))] = eq + 1;
  }
  return variables;
}

// Gives the path of the running executable in DOS form: /opt/demo/run becomes C:\opt\demo\run. If
// the link cannot be read the fallback takes its place, converted when it starts with a slash and
// returned unchanged when it does not.
std::string dos_program_path(const char* fallback) {
  char buffer[4096];
  // readlink writes no terminating zero, so the string is built from the count it returns.
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string host = n > 0 ? std::string(buffer, size_t(n)) : std::string(fallback);
  if (host.empty() || host[0] != '/') return fallback;
  std::string dos = "C:" + host;
  for (char& c : dos)
    if (c == '/') c = '\\';
  return dos;
}

bool have_terminal() { return isatty(0) && isatty(1); }

// Returns the status, so that a caller can report an error and leave in one statement.
int refuse(const ProgramInfo& program, const std::string& error) {
  std::fprintf(stderr, "%s: %s\n", program.name, error.c_str());
  return 2;
}

// The display the options and the host call for: the window where there is a display,
// else the terminal where standard input and output are one, else headless. The
// terminal, when it is the one, is started here.
std::string pick_display(const ProgramInfo& program, const MachineOptions& options, TerminalFrontEnd& terminal) {
  std::string display = options.display;
  // Noted before the default is filled in: a display that was asked for gets a message when it is
  // not to be had, a default falls back silently.
  const bool explicit_display = !display.empty();
  if (display.empty()) display = has_window_display() ? "window" : have_terminal() ? "terminal" : "headless";
  // Overrides even an explicit --display, so neither the window nor the terminal is tried for such
  // a program.
  if (program.host_terminal_only) display = "headless";
  if (display == "window" && !build_has_window()) {
    if (explicit_display)
      std::fprintf(stderr, "%s: this build has no window front end; using the terminal\n", program.name);
    display = have_terminal() ? "terminal" : "headless";
  }
  if (display == "terminal" && !terminal.start()) {
    if (explicit_display)
      std::fprintf(stderr, "%s: standard input and output are no terminal; running headless\n", program.name);
    display = "headless";
  }
  return display;
}

bool read_key_script(const std::string& path, std::vector<ScriptItem>& script, std::string& error) {
  // No script is no error; the list just stays empty.
  if (path.empty()) return true;
  std::string text;
  if (!read_all(path, text)) {
    error = "cannot read the key script " + path;
    return false;
  }
  return parse_key_script(text, script, error);
}

// The machine the options describe, but for its clock, which its front end chooses.
bool machine_config(const MachineOptions& options, MachineConfig& config, std::string& error) {
  config.environment = host_environment();
  // An option left empty keeps what the configuration already holds, while "none" replaces it with
  // an empty string.
  if (!options.blaster.empty()) config.blaster = options.blaster == "none" ? "" : options.blaster;
  return options.sound_card.empty() || parse_sound_card(options.sound_card, config, error);
}

// The front ends a run can be shown by, and the one that shows it.
struct FrontEnds {
  TerminalFrontEnd terminal{0, 1};
  std::unique_ptr<FrontEnd> window;
  std::unique_ptr<HeadlessFrontEnd> headless;
  // Not owned: it points at one of the members above, so this struct has to stay in place for as
  // long as the machine uses the front end.
  FrontEnd* shown_by = nullptr;

  // A person watches and listens.
  bool person() const { return shown_by != headless.get(); }
};

// Opens the window where it was picked (the terminal or headless where it cannot
// open); the headless front end types the key script and dumps the screens.
void open_front_end(FrontEnds& f, std::string display, const ProgramInfo& program, const MachineOptions& options,
                    const std::vector<std::string>& args, std::vector<ScriptItem> script) {
  if (display == "window") {
    std::string title = program.name;
    if (!args.empty()) title += " - " + args[0];
    f.window = open_window(title);
    if (f.window) {
      f.shown_by = f.window.get();
      return;
    }
    const bool tty = have_terminal();
    std::fprintf(stderr, "%s: cannot open a window; %s\n", program.name, tty ? "using the terminal" : "running headless");
    // pick_display chose the window and so did not start the terminal; that has to happen here
    // before it can be used.
    display = tty && f.terminal.start() ? "terminal" : "headless";
  }
  if (display == "terminal") {
    f.shown_by = &f.terminal;
    return;
  }
  // A scripted or dumping run leaves its last screen; a plain headless run writes nothing.
  const bool dump_last = !program.host_terminal_only && (!options.keys.empty() || !options.dump_dir.empty());
  // Only this front end receives the script; with a window or a terminal the parsed items are
  // dropped.
  f.headless = std::make_unique<HeadlessFrontEnd>(std::move(script), options.dump_dir, dump_last);
  f.shown_by = f.headless.get();
}

// The machine's audio output to a WAV file, where the options ask for one.
bool open_capture(const MachineOptions& options, Machine& machine, std::unique_ptr<WavCapture>& capture,
                  std::string& error) {
  if (options.audio_out.empty()) return true;
  capture = std::make_unique<WavCapture>(options.audio_out, AudioOut::RATE_HZ);
  if (!capture->ok()) {
    error = "cannot write " + options.audio_out;
    return false;
  }
  // The sink keeps this plain pointer while the caller owns the capture, so the capture must stay
  // alive as long as audio is rendered.
  WavCapture* to = capture.get();
  machine.audio().add_sink([to](const int16_t* s, size_t n) { to->write(s, n); });
  return true;
}

// The program's main on the machine; as under DOS, its first argument is the full
// path of its own file. A run the machine ends gives its status and reason.
int run_main(const ProgramInfo& program, const char* argv0, const std::vector<std::string>& args, std::string& reason) {
  std::vector<std::string> storage;
  storage.push_back(dos_program_path(argv0));
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> program_argv;
  // The pointers lead into the strings of `storage`, which is complete by now; adding to it later
  // could move them and leave program_argv dangling.
  for (auto& s : storage) program_argv.push_back(s.data());
  // A closing null as in any C argv; the count passed to main leaves it out.
  program_argv.push_back(nullptr);
  try {
    return program.main(int(storage.size()), program_argv.data());
  } catch (const MachineExit& e) {
    reason = e.reason;
    return e.status;
  }
}

}  // namespace

// Fills the options and removes them from `args`, so that only the program's own arguments remain.
// On an error `args` is left whole.
bool parse_machine_options(const char* program, std::vector<std::string>& args, MachineOptions& options,
                           std::string& error) {
  // The environment is read first so that the command line, parsed after it, overrides it.
  for (const MachineOption& o : OPTIONS) {
    if (const char* v = std::getenv(env_name(program, o.env_suffix).c_str())) options.*o.field = v;
  }
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      // The "--" itself is removed too, and what follows belongs to the program even if it starts
      // with two dashes.
      ++i;
      break;
    }
    // The first argument without the two dashes ends the machine options: in "--clock=virtual
    // level1 --fast", both level1 and --fast stay for the program.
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
    // In --clock=real the "=" is at index 7, so the name is the 5 characters from index 2,
    // "clock", and the value is "real".
    const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const std::string value = eq == std::string::npos ? "" : a.substr(eq + 1);
    bool known = false;
    for (const MachineOption& o : OPTIONS) {
      if (name == o.name) {
        options.*o.field = value;
        known = true;
      }
    }
    // A known name without "=" is refused as well, while "--keys=" is accepted and sets an empty
    // value.
    if (!known || eq == std::string::npos) {
      error = "unknown machine option " + a + " (see --help)";
      return false;
    }
  }
  args.erase(args.begin(), args.begin() + long(i));
  // Checked once both sources are merged, so a bad value from the environment is refused just like
  // one from the command line.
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

// Reads fields in any order, separated by white space. A field that is not given keeps its value
// in `config`, so "I7" changes the IRQ alone; on an error the fields before the bad one have
// already been stored.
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
    // The base is hexadecimal and the other numbers decimal: A220 gives 0x220, I10 gives ten.
    const long v = digits.empty() ? -1 : std::strtol(digits.c_str(), &end, letter == 'A' ? 16 : 10);
    // The whole field must be a number: D1x stops at the x, and a letter alone has no digits, so
    // both are refused.
    const bool number = !digits.empty() && end && *end == '\0';
    // Bases where the card's four ports meet no other device of the machine.
    if (letter == 'A' && number && v >= 0x200 && v <= 0x2F0 && v % 16 == 0) {
      // Bases go in steps of 16, so A220 and A230 pass and A225 is refused.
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
  if (!parse_machine_options(program.name, args, options, error)) return refuse(program, error);
  // Answered before a display is picked, so asking for the version neither starts the terminal nor
  // opens a window.
  if (options.version) {
    std::printf("%s %s\n", program.name, program.version);
    return 0;
  }

  FrontEnds front_ends;
  const std::string display = pick_display(program, options, front_ends.terminal);
  std::vector<ScriptItem> script;
  if (!read_key_script(options.keys, script, error)) return refuse(program, error);
  MachineConfig config;
  if (!machine_config(options, config, error)) return refuse(program, error);
  open_front_end(front_ends, display, program, options, args, std::move(script));
  FrontEnd& shown_by = *front_ends.shown_by;
  // Without --clock the front end that opened decides, not the one first picked: a window that
  // fell back to headless runs on the virtual clock.
  config.real_time = options.clock.empty() ? shown_by.real_time() : options.clock == "real";

  // Declared after front_ends and so destroyed before it, which keeps the front end alive for as
  // long as the machine points to it.
  Machine machine(config);
  MachineScope scope(machine);
  if (program.prepare_machine) program.prepare_machine(machine);
  machine.set_front_end(&shown_by);
  // Comes after the machine is set up, because the wait of a timed first key is counted from the
  // machine's time at this call.
  if (front_ends.headless) front_ends.headless->start(machine);
  // A person listening hears the machine where the host has an audio device.
  std::unique_ptr<HostSpeakers> speakers = front_ends.person() ? open_speakers(machine) : nullptr;
  std::unique_ptr<WavCapture> capture;
  // Attached before the program's main runs, so the capture has the sound from its beginning.
  if (!open_capture(options, machine, capture, error)) return refuse(program, error);

  // Help is printed with the machine and its scope in place, but the program's main is not
  // entered.
  if (options.help) {
    print_options(program.name);
    program.print_usage();
    return 0;
  }

  std::string reason;
  int status = run_main(program, argv[0], args, reason);
  machine.wait_for_host();
  // Renders the audio up to the moment the program ended. Without it the tail of the sound would
  // be missing when the capture is closed below.
  machine.audio().render_until(machine.now());
  if (speakers) speakers->drain(500);  // the last sound plays out before the device closes
  if (program.host_terminal_only) crt_reset();
  shown_by.finish(machine, status, reason);
  // A failed capture turns a successful run into status 2; a status other than zero from the
  // program is kept.
  if (capture && !capture->close()) {
    std::fprintf(stderr, "%s: the audio capture %s could not be written in full\n", program.name, options.audio_out.c_str());
    if (status == 0) status = 2;
  }
  std::fflush(stdout);
  return status;
}
