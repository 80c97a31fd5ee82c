// The host's entry point: MORLISK runs on a new machine whose text device is the
// host terminal itself.
#include "converter/morlisk.h"
#include "platform/frontends/run_program.h"

int main(int argc, char** argv) {
  ProgramInfo morlisk{"morlisk", "2.0", morlisk_help, morlisk_main};
  morlisk.host_terminal_only = true;
  return run_program(argc, argv, morlisk);
}
