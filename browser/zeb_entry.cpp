// The host's entry point: ZEB runs on a new machine, which takes its own options
// off the command line first.
#include "browser/zeb_main.h"
#include "platform/frontends/run_program.h"

int main(int argc, char** argv) {
  const ProgramInfo zeb{"zeb", ZEB_VERSION, print_usage, zeb_main};
  return run_program(argc, argv, zeb);
}
