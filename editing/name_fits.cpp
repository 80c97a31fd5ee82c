#include <cstring>

#include "dialog/text_screens.h"
#include "editing/editing.h"
#include "pack/pack_state.h"
#include "platform/pc.h"

// A longer name would be cut to its field, and lose its extension and so its type.
uint16_t name_fits(const char* name) {
  const size_t length = std::strlen(name);
  if (length <= size_t(ENTRY_NAME_BYTES - 1)) return 1;
  cprintf("\r\n The name has %d characters, more than the %d an entry's name holds.\r\n Nothing was changed.",
          int(length), int(ENTRY_NAME_BYTES - 1));
  cputs("\r\n\r\n Press a key");
  discard_waiting_keys();
  discard_key();
  return 0;
}
