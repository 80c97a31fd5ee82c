// Host keys of the window (SDL scan codes: key positions) to the PC's (scan code,
// character) pairs, as a US keyboard in the BIOS gives them.
#pragma once

#include <SDL2/SDL_scancode.h>

#include "platform/keyboard.h"

// False for a key the PC has not got.
bool pc_key_for_sdl(SDL_Scancode scancode, bool shift, bool ctrl, bool alt, Key& key);
