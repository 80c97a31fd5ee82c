// Start-up and shutdown of ZEB.
#pragma once

#include <cstdint>

// ZEB's main: the banner, the resource archive, the argument check, the sound card,
// the pack, the logo, the browser, the end screen. 0 after a normal end, 2 after
// the usage text.
int zeb_main(int argc, char** argv);
void print_banner();
void print_usage();
// 1 when start-up may go on (the pack exists, or has just been created), 0 after the
// usage text. Ends the program with status 5 when the user declines the creation.
int16_t check_arguments(int argc, char** argv);
// A one-entry pack holding needed\newpack.bin, written to `path`.
void create_new_pack(const char* path);
// The installed zeb.tpk, found from the program's own DOS path: beside it, then in
// the installation's data directory (..\share\zeb). 1 when one was loaded.
int16_t open_installed_resource_pack(const char* program_path);
