// DOS services of pc.h: files, directories, free space, environment, exit and
// standard output.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/format_text.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/teletype.h"

namespace {

// Nearly all the file services below reach the current machine's DosFiles through here, so each
// call first counts as machine activity and spends one bus cycle before the file operation runs.
DosFiles& files() {
  Machine& m = current_machine();
  m.activity();
  m.bus_cycle();
  return m.files();
}

// The length is passed explicitly, so a zero byte inside the text does not end the output.
void standard_output(const char* text, size_t length) {
  Machine& m = current_machine();
  m.activity();
  m.bus_cycle();
  // Once anything has touched the display, text must go through the teletype. Before that, and
  // only if the front end says host output is seen, it goes to stdout as UTF-8 with its line ends
  // unchanged.
  if (!m.display_touched() && m.front_end()->host_output_seen()) {
    const std::string utf8 = cp437_to_utf8(text, length);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
    return;
  }
  // C streams in text mode: "\n" goes out as CR LF.
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '\n') teletype_output(m, '\r');
    teletype_output(m, uint8_t(text[i]));
  }
}

}  // namespace

int dos_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text;
  const int n = format_text(text, format, args);
  va_end(args);
  if (n > 0) standard_output(text.data(), size_t(n));
  return n;
}

// Returns the full formatted length even when the text was cut, so a result of `capacity` or more
// means truncation. With capacity 5, "ABCDEFG" stores "ABCD" and a zero byte and returns 7.
int dos_sprintf(char* destination, size_t capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text;
  const int n = format_text(text, format, args);
  va_end(args);
  // With capacity 0 nothing is written, and `capacity - 1` would wrap to a huge size.
  if (capacity > 0) {
    const size_t kept = std::min(text.size(), capacity - 1);
    std::memcpy(destination, text.data(), kept);
    destination[kept] = 0;
  }
  return n;
}

int dos_puts(const char* text) {
  const size_t n = std::strlen(text);
  standard_output(text, n);
  return int(n);
}

int16_t dos_open(const char* path, uint8_t mode) { return files().open(path, mode); }
int16_t dos_creat(const char* path) { return files().create(path); }
int16_t dos_creat_new(const char* path) { return files().create(path, DosFiles::CREATE_NEW); }
int16_t dos_creat_nolink(const char* path) { return files().create(path, DosFiles::CREATE_NO_LINKS); }
int dos_chdir_nolink(const char* path) { return files().change_directory(path, true); }
int dos_same_file(const char* path, int16_t handle) { return files().same_file(path, handle) ? 1 : 0; }
// A later success does not clear the code, and some failures (a bad handle in a read, for one)
// record none.
int dos_extended_error() { return files().last_error(); }
int32_t dos_read(int16_t handle, void* buffer, uint16_t count) { return files().read(handle, buffer, count); }
int32_t dos_write(int16_t handle, const void* buffer, uint16_t count) { return files().write(handle, buffer, count); }
int32_t dos_lseek(int16_t handle, int32_t offset, int whence) { return files().seek(handle, offset, whence); }
// Not a passive query: the seek first writes out what the handle holds behind, so it can return -1
// for an earlier write's failure.
int32_t dos_tell(int16_t handle) { return files().seek(handle, 0, DOS_SEEK_CUR); }
int32_t dos_filelength(int16_t handle) { return files().length(handle); }
int dos_close(int16_t handle) { return files().close(handle); }
int dos_commit(int16_t handle) { return files().commit(handle); }
int dos_unlink(const char* path) { return files().unlink(path); }
int dos_rename(const char* from, const char* to) { return files().rename(from, to); }
int dos_chsize(int16_t handle, int32_t size) { return files().chsize(handle, size); }

// `canonical` must have room for 256 bytes; a longer name is cut. On failure it is left untouched.
int dos_truename(const char* path, char* canonical) {
  std::string name;
  if (files().truename(path, name) != 0) return -1;
  std::snprintf(canonical, 256, "%s", name.c_str());
  return 0;
}

int getdisk() { return files().current_drive(); }
int setdisk(int) { return 26; }  // every drive letter is the host's root

// Drive 0 is the current one and 1 is A:, while current_drive() counts from 0: its 2 matches drive
// 3, C:.
int getcurdir(int drive, char* directory) {
  if (drive != 0 && drive != files().current_drive() + 1) {
    // Other drives show the root.
    directory[0] = '\0';
    // Drive 4 gives an empty string and 0; drive 27 gives -1, with the string emptied as well.
    return drive >= 1 && drive <= 26 ? 0 : -1;
  }
  const std::string d = files().current_directory_dos();
  std::snprintf(directory, 256, "%s", d.c_str());
  return 0;
}

int dos_chdir(const char* path) { return files().change_directory(path); }
int dos_mkdir(const char* path) { return files().make_directory(path); }
void getdfree(uint8_t drive, dfree* space) { files().free_space(drive, space); }

const char* dos_getenv(const char* name) {
  Machine& m = current_machine();
  m.activity();
  return m.getenv(name);
}

void dos_exit(int status) { current_machine().exit(status); }
