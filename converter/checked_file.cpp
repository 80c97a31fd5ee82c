/*
 * Buffers the converter's byte-wise reads and writes in 4096-byte blocks and turns a failed
 * operation into a message and program exit, so callers test no results. In reading, the bytes
 * from position up to filled are still to be handed out; in writing, filled counts the bytes not
 * yet on disk and position stays 0. An output must go through checked_close, since its last block
 * is written only there.
 */
#include "converter/morlisk.h"
#include "platform/crt.h"
#include "platform/pc.h"

// I/O error codes of the DOS-era run-time library.
namespace {
constexpr int FILE_NOT_FOUND = 2;
constexpr int PATH_NOT_FOUND = 3;
constexpr int ACCESS_DENIED = 5;
constexpr int DISK_READ_ERROR = 100;  // also a read past the end of the file
constexpr int DISK_WRITE_ERROR = 101;
constexpr int FILE_NOT_OPEN = 103;

void flush(CheckedFile& f) {
  if (f.filled == 0) return;
  // A short write, as on a full disk, counts as a failure too.
  if (dos_write(f.handle, f.buffer, f.filled) != f.filled) run_time_error(DISK_WRITE_ERROR, "disk write error");
  f.filled = 0;
}
}  // namespace

void run_time_error(int code, const char* what) {
  if (crt_wherex() != 1) crt_write("\n");
  crt_text_color(7);
  crt_text_background(0);
  // Three digits, then leading zeros are skipped: 5 becomes 005 and prints as 5, while 100 stays
  // whole.
  char number[4] = {char('0' + code / 100 % 10), char('0' + code / 10 % 10), char('0' + code % 10), 0};
  const char* digits = number;
  while (digits[0] == '0' && digits[1]) ++digits;
  crt_write("Runtime error ");
  crt_write(digits);
  crt_write(": ");
  crt_write(what);
  crt_write("\n");
  crt_show_cursor();
  dos_exit(code);
}

void checked_open_read(CheckedFile& f, const char* path) {
  f.handle = dos_open(path, DOS_READ);
  if (f.handle < 0) run_time_error(FILE_NOT_FOUND, "file not found");
  f.writing = false;
  f.position = f.filled = 0;
}

void checked_create(CheckedFile& f, const char* path) {
  f.handle = dos_creat(path);
  if (f.handle < 0) {
    // An existing file that cannot be replaced is protected; otherwise the place for
    // a new one is missing.
    const int16_t probe = dos_open(path, DOS_READ);
    if (probe >= 0) dos_close(probe);
    run_time_error(probe >= 0 ? ACCESS_DENIED : PATH_NOT_FOUND,
                   probe >= 0 ? "file access denied (the output cannot be written)"
                              : "path not found (the output cannot be created)");
  }
  f.writing = true;
  f.position = f.filled = 0;
}

uint8_t checked_read_byte(CheckedFile& f) {
  // Equal marks mean nothing is left, also right after an open or a seek, so the next block is
  // fetched.
  if (f.position == f.filled) {
    const int32_t n = dos_read(f.handle, f.buffer, sizeof f.buffer);
    if (n <= 0) run_time_error(DISK_READ_ERROR, n == 0 ? "disk read error (read past the end of the file)" : "disk read error");
    f.filled = uint16_t(n);
    f.position = 0;
  }
  return f.buffer[f.position++];
}

void checked_write_byte(CheckedFile& f, uint8_t value) {
  if (f.filled == sizeof f.buffer) flush(f);
  f.buffer[f.filled++] = value;
}

void checked_seek(CheckedFile& f, int32_t offset) {
  if (dos_lseek(f.handle, offset, DOS_SEEK_SET) != offset) run_time_error(DISK_READ_ERROR, "disk read error (seek)");
  // The block read before the seek is dropped; pending output would be lost here, so seek only in
  // files being read.
  f.position = f.filled = 0;
}

int32_t checked_length(CheckedFile& f) {
  const int32_t n = dos_filelength(f.handle);
  if (n < 0) run_time_error(FILE_NOT_OPEN, "file not open");
  return n;
}

void checked_close(CheckedFile& f) {
  if (f.writing) flush(f);
  if (dos_close(f.handle) != 0) run_time_error(FILE_NOT_OPEN, "file not open");
  f.handle = -1;
}
