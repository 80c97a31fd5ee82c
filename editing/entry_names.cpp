/*
 * Answers questions about the names of pack entries and turns them into output paths or display
 * text. The functions only read pack_state and do not check the index. A buffer passed as `out`
 * needs room for the name and a terminator, 57 bytes for a full field. Extraction asks
 * entry_name_has_control first, then pairs entry_path_escapes with backslash_path for full paths,
 * or takes a plain file name from flat_output_name.
 */
#include <cstring>

#include "pack/pack_state.h"
#include "editing/editing.h"

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

uint16_t count_slashes(uint16_t index) {
  uint16_t n = 0;
  for (char c : pack_state.entries[index].name)
    if (c == '/') ++n;
  return n;
}

// A name that fills its field has no terminator; its 56 bytes are the whole name.
void base_name(uint16_t index, char* out) {
  const PackEntry& e = pack_state.entries[index];
  const uint16_t length = entry_name_length(e);
  uint16_t start = 0;
  for (uint16_t i = 0; i < length; ++i)
    if (e.name[i] == '/') start = uint16_t(i + 1);
  if (start == length) start = 0;  // nothing after the last '/': the whole name
  std::memcpy(out, e.name + start, length - start);
  out[length - start] = '\0';
}

void backslash_path(uint16_t index, char* out) {
  const PackEntry& e = pack_state.entries[index];
  const uint16_t length = entry_name_length(e);
  for (uint16_t i = 0; i < length; ++i) out[i] = e.name[i] == '/' ? '\\' : e.name[i];
  out[length] = '\0';
}

uint16_t entry_path_escapes(uint16_t index) {
  const PackEntry& e = pack_state.entries[index];
  const uint16_t length = entry_name_length(e);
  if (length > 0 && is_separator(e.name[0])) return 1;  // from the root
  if (length > 1 && e.name[1] == ':') return 1;          // another drive, or its directory
  uint16_t start = 0;
  // Runs one step past the name so that a last part with no separator after it is tested too:
  // "a/.." is caught at i = 4 with start = 2. Testing i == length first keeps a full field from
  // being read past its end.
  for (uint16_t i = 0; i <= length; ++i) {
    if (i == length || is_separator(e.name[i])) {
      if (i - start == 2 && e.name[start] == '.' && e.name[start + 1] == '.') return 1;
      start = uint16_t(i + 1);
    }
  }
  return 0;
}

// Keeps the last non-empty part, so "maps/e1\" gives "e1". `out` is filled even when the result is
// 0, so callers must test the result.
uint16_t flat_output_name(uint16_t index, char* out) {
  const PackEntry& e = pack_state.entries[index];
  const uint16_t length = entry_name_length(e);
  uint16_t start = 0, best_start = 0, best_length = 0;
  for (uint16_t i = 0; i <= length; ++i) {
    if (i == length || is_separator(e.name[i]) || e.name[i] == ':') {
      if (i > start) {
        best_start = start;
        best_length = uint16_t(i - start);
      }
      start = uint16_t(i + 1);
    }
  }
  std::memcpy(out, e.name + best_start, best_length);
  out[best_length] = '\0';
  if (best_length == 0) return 0;
  if (std::strcmp(out, ".") == 0 || std::strcmp(out, "..") == 0) return 0;
  return 1;
}

uint16_t entry_name_has_control(uint16_t index) {
  const PackEntry& e = pack_state.entries[index];
  const uint16_t length = entry_name_length(e);
  for (uint16_t i = 0; i < length; ++i) {
    // Unsigned, since where char is signed, bytes from 0x80 up would compare as below 0x20.
    const uint8_t c = uint8_t(e.name[i]);
    if (c < 0x20 || c == 0x7F) return 1;
  }
  return 0;
}

uint16_t entry_names_directory(uint16_t index) {
  const PackEntry& e = pack_state.entries[index];
  const uint16_t length = entry_name_length(e);
  return length > 0 && is_separator(e.name[length - 1]) ? 1 : 0;
}

void shown_entry_name(uint16_t index, char* out) {
  const PackEntry& e = pack_state.entries[index];
  const uint16_t length = entry_name_length(e);
  for (uint16_t i = 0; i < length; ++i) {
    const uint8_t c = uint8_t(e.name[i]);
    out[i] = c < 0x20 || c == 0x7F ? '?' : char(c);
  }
  out[length] = '\0';
}
