#include <cstring>

#include "pack/pack_state.h"
#include "editing/editing.h"
#include "platform/pc.h"

void current_directory(char* out) {
  char directory[256];
  std::memset(directory, 0, sizeof directory);
  getcurdir(0, directory);
  out[0] = char('A' + getdisk());
  out[1] = ':';
  out[2] = '\\';
  std::memcpy(out + 3, directory, std::strlen(directory) + 1);
}

uint16_t directory_exists(const char* path) {
  char remembered[260];
  current_directory(remembered);
  if (dos_chdir(path) != 0) return 0;
  dos_chdir(remembered);
  return 1;
}

void path_component(uint16_t index, uint16_t n, char* out) {
  const PackEntry& e = pack_state.entries[index];
  const uint16_t length = entry_name_length(e);
  uint16_t i = 0;
  for (uint16_t skipped = 1; skipped < n && i < length; ++i)
    if (e.name[i] == '/') ++skipped;
  uint16_t k = 0;
  while (i < length && e.name[i] != '/') out[k++] = e.name[i++];
  out[k] = '\0';
}

// The machine's paths take '\' as well as '/', so both separate directories here.
// Empty components (a leading '/', two in a row) and "." name no directory to make.
void make_entry_directories(uint16_t index) {
  const PackEntry& e = pack_state.entries[index];
  const uint16_t length = entry_name_length(e);
  char remembered[260];
  current_directory(remembered);
  char component[ENTRY_NAME_BYTES + 1];
  uint16_t k = 0;
  for (uint16_t i = 0; i < length; ++i) {
    if (e.name[i] != '/' && e.name[i] != '\\') {
      component[k++] = e.name[i];
      continue;
    }
    component[k] = '\0';
    k = 0;
    if (component[0] == '\0' || std::strcmp(component, ".") == 0) continue;
    if (!directory_exists(component)) dos_mkdir(component);
    // One that cannot be made, or a link (which is never followed: it could lead out of
    // the base directory), leaves the rest undone; the file's creation then says so.
    if (dos_chdir_nolink(component) != 0) break;
  }
  dos_chdir(remembered);
}
