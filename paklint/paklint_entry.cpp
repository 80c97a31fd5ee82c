// The host's entry point. PAKLINT runs on the host directly, not on the machine: it is a
// batch checker with no screen, keys or sound, for people and build scripts.
#include "paklint/paklint.h"

int main(int argc, char** argv) { return paklint_main(argc, argv); }
