#include <cstring>

#include "browser/zeb_main.h"
#include "pack/pack_state.h"
#include "platform/pc.h"
#include "support/primitives.h"
#include "support/resource_pack.h"

int16_t check_arguments(int argc, char** argv) {
  if (argc < 2) {
    print_usage();
    return 0;
  }
  // The path is kept in pack_path; one that does not fit is refused rather than cut,
  // since a cut path would name another file.
  if (std::strlen(argv[1]) >= sizeof pack_path) {
    dos_printf(" The path of the pack is longer than %d characters.\n", int(sizeof pack_path) - 1);
    return 0;
  }
  if (file_exists(argv[1])) return 1;

  dos_printf("  The file you entered does not exist. Do you wish to create it? [y/n]");
  for (;;) {
    const int c = getch();
    if (c == 0) {  // an extended key: drop its scan code too
      getch();
      continue;
    }
    const uint8_t answer = upcase_letter(uint8_t(c));
    if (answer == 'N') {
      dos_printf("\n\n Okay later then...\n\n");
      dos_exit(5);
    }
    if (answer == 'Y') {
      create_new_pack(argv[1]);
      return 1;
    }
  }
}
