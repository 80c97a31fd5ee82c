#include "browser/zeb_main.h"

#include <cstring>
#include <string>

#include "browser/browse.h"
#include "pack/pack_state.h"
#include "browser/show_end_screen.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "sound/setup_sound.h"
#include "support/resource_pack.h"
#include "viewers/show_logo.h"

namespace {

constexpr const char* BANNER_TITLE = "\n─ V∙O∙Z version 2.0 ─────────────────────────────────"_cp437;
constexpr const char* BANNER_RULE = "\n─────────────────────────────────────────────────────"_cp437;
constexpr const char* BANNER_NOTICE = "\n──────────────────── PAK file browser/editor ────────"_cp437;

// Each rule is a line end and 53 characters.
static_assert(std::char_traits<char>::length(BANNER_TITLE) == 54);
static_assert(std::char_traits<char>::length(BANNER_RULE) == 54);
static_assert(std::char_traits<char>::length(BANNER_NOTICE) == 54);

}  // namespace

void print_banner() {
  dos_printf("%s", BANNER_TITLE);
  dos_printf("%s", BANNER_RULE);
  dos_printf("%s", BANNER_NOTICE);
  dos_printf("%s", BANNER_RULE);
  dos_printf("\n\n  Initialising...\n\n");
}

void print_usage() {
  dos_printf(" Syntax Incorrect:\n\n             ZEB <filename.pak>\n");
  dos_printf("\n Where <filename.pak> is the name of an id Software PAK file.\n\n");
}

int zeb_main(int argc, char** argv) {
  int status = 0;
  print_banner();
  // The archive in the current directory first, as designed; else the installed one,
  // so that ZEB runs from any directory. Without either, needed\ must hold every file.
  if (!open_resource_pack("zeb.tpk")) open_installed_resource_pack(argc > 0 ? argv[0] : "");

  if (!check_arguments(argc, argv)) {
    dos_printf("\nError\n\n");
    status = 2;
  } else {
    setup_sound();
    set_pack_path(argv[1]);  // check_arguments has made sure it fits
    open_pack(argv[1]);
    load_pack_directory();
    classify_entries();
    show_logo();
    browse();
    show_end_screen();
    // Keys typed ahead belong to nothing any more.
    while (kbhit()) getch();
  }
  close_resource_pack();
  return status;
}
