/*
 * Looks up the SDL functions at run time and publishes them in one shared table, which is filled
 * completely or not at all.
 */
#include "platform/frontends/sdl_calls.h"

#include <dlfcn.h>

SdlCalls sdl;

bool load_sdl(std::string* reason) {
  static int state = 0;  // 0 not tried, 1 loaded, -1 missing
  static std::string why;
  if (state == 0) {
    // Set before the attempt, so a failure is final: later calls return false with the same reason
    // and don't try again.
    state = -1;
    void* library = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* error = ::dlerror();
      why = error ? error : "libSDL2-2.0.so.0 cannot be loaded";
    } else {
      // A local table keeps the shared one untouched when a function is missing; the reason names
      // the first one not found.
      SdlCalls calls;
      bool all = true;
#define ZEB_SDL_CALL(name)                                                                   \
  calls.name = reinterpret_cast<decltype(calls.name)>(::dlsym(library, "SDL_" #name));      \
  if (!calls.name && all) {                                                                  \
    all = false;                                                                             \
    why = "libSDL2-2.0.so.0 has no SDL_" #name;                                              \
  }
      ZEB_SDL_CALLS(ZEB_SDL_CALL)
#undef ZEB_SDL_CALL
      if (all) {
        sdl = calls;
        state = 1;
      }
    }
  }
  if (state < 0 && reason) *reason = why;
  return state > 0;
}
