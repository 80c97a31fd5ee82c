#include <cstring>

#include "browser/browse.h"
#include "pack/pack_state.h"
#include "platform/pc.h"
#include "support/primitives.h"

namespace {

// The header line's title, kept while a search text stands in its place.
constexpr uint16_t TITLE_ROW = 1, TITLE_COLUMN = 3, TITLE_WIDTH = 54;  // 0-based
char title[TITLE_WIDTH];
bool title_kept = false;

bool contains(const PackEntry& e, const char* text) {
  const uint16_t length = entry_name_length(e), wanted = uint16_t(std::strlen(text));
  for (uint16_t at = 0; at + wanted <= length; ++at) {
    uint16_t k = 0;
    while (k < wanted && upcase_letter(uint8_t(e.name[at + k])) == upcase_letter(uint8_t(text[k]))) ++k;
    if (k == wanted) return true;
  }
  return false;
}

}  // namespace

int16_t find_entry_containing(const char* text, uint16_t from) {
  const uint16_t count = pack_state.count;
  for (uint16_t n = 0; n < count; ++n) {
    const uint16_t i = uint16_t((from + n) % count);
    if (contains(pack_state.entries[i], text)) return int16_t(i);
  }
  return -1;
}

void select_entry(uint16_t index, uint16_t& top, uint16_t& cursor_row) {
  const uint16_t count = pack_state.count;
  if (count <= LIST_ROWS) {
    top = 0;
    cursor_row = index;
    return;
  }
  // The bar stays on its row where the list can scroll to put the entry under it.
  int32_t first = int32_t(index) - cursor_row;
  if (first < 0) first = 0;
  if (first > count - LIST_ROWS) first = count - LIST_ROWS;
  top = uint16_t(first);
  cursor_row = uint16_t(index - top);
}

void show_search_text(const char* text) {
  uint8_t* row = far_bytes(MK_FP(TEXT_SEGMENT, uint16_t((TITLE_ROW * 80 + TITLE_COLUMN) * 2)));
  if (!title_kept) {
    for (uint16_t i = 0; i < TITLE_WIDTH; ++i) title[i] = char(row[2 * i]);
    title_kept = true;
  }
  char shown[TITLE_WIDTH];
  std::memset(shown, ' ', sizeof shown);
  if (text[0] == '\0') {
    std::memcpy(shown, title, sizeof shown);
  } else {
    // The end of a long text, which is where the typing goes on.
    const size_t length = std::strlen(text), room = TITLE_WIDTH - 6;
    std::memcpy(shown, "Find: ", 6);
    const size_t skip = length > room ? length - room : 0;
    std::memcpy(shown + 6, text + skip, length - skip);
  }
  bus_cycle();
  for (uint16_t i = 0; i < TITLE_WIDTH; ++i) row[2 * i] = uint8_t(shown[i]);  // the attributes stay
}
