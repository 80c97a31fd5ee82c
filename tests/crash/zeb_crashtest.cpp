// ZEB as the crash tests run it: the program itself, whose process is killed after its
// Nth DOS write. Every byte written so far is handed to the host first, as a crashed
// program leaves with the operating system what it wrote.
//   zeb_crashtest --kill-after-writes=N [machine options] [zeb's arguments]
// A test binary only: it is never installed, and the shipped zeb has no such option.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "browser/zeb_main.h"
#include "platform/dos_files.h"
#include "platform/frontends/run_program.h"
#include "platform/machine.h"

namespace {

long long kill_after = -1;

void kill_after_writes(Machine& machine) {
  DosFiles& files = machine.files();
  files.after_write = [&files] {
    if (files.writes < kill_after) return;
    files.write_out_all();
    ::raise(SIGKILL);
  };
}

}  // namespace

int main(int argc, char** argv) {
  const char* option = "--kill-after-writes=";
  if (argc < 2 || std::strncmp(argv[1], option, std::strlen(option)) != 0) {
    std::fprintf(stderr, "usage: zeb_crashtest %sN [machine options] [zeb's arguments]\n", option);
    return 2;
  }
  kill_after = std::atoll(argv[1] + std::strlen(option));
  argv[1] = argv[0];  // the rest as zeb's own command line
  ProgramInfo zeb{"zeb", ZEB_VERSION, print_usage, zeb_main};
  zeb.prepare_machine = kill_after_writes;
  return run_program(argc - 1, argv + 1, zeb);
}
