#include "platform/frontends/chafa_calls.h"

#include <dlfcn.h>

ChafaCalls chafa;

bool load_chafa() {
  static int state = 0;  // 0 not tried, 1 loaded, -1 missing
  if (state == 0) {
    state = -1;
    // GLib's calls come through the same handle: dlsym searches the library's own
    // dependencies too.
    if (void* library = ::dlopen("libchafa.so.0", RTLD_NOW | RTLD_LOCAL)) {
      ChafaCalls calls;
      bool all = true;
#define ZEB_CHAFA_CALL(name)                                                        \
  calls.name = reinterpret_cast<decltype(calls.name)>(::dlsym(library, #name));    \
  all = all && calls.name;
      ZEB_CHAFA_CALLS(ZEB_CHAFA_CALL)
#undef ZEB_CHAFA_CALL
      if (all) {
        chafa = calls;
        state = 1;
      }
    }
  }
  return state > 0;
}
