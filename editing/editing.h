// The operations that copy entries out of the pack or change it; each one runs to
// completion with its own prompts in the dialog window and returns to the browser.
#pragma once

#include <cstdint>

// One entry to a file; `batch` without questions, `full_path` under its directories.
void extract_entry(uint16_t index, uint16_t batch, uint16_t full_path);
void extract_all();                  // every entry into a directory tree
void remove_entry(uint16_t index);   // the entry out of the directory
void import_file();                  // a file appended as a new entry
void rebuild_pack();                 // a compact copy of the pack in place of it
void rename_entry(uint16_t index);   // a new name for the entry

// ---- helpers the operations share -------------------------------------------

constexpr uint16_t COPY_BLOCK = 4096;

// Names of entries (the 56-byte field; `out` holds at least 256 bytes).
uint16_t count_slashes(uint16_t index);           // '/' bytes in all 56 bytes of the field
void base_name(uint16_t index, char* out);        // after the last '/', or the whole name
void backslash_path(uint16_t index, char* out);   // every '/' made '\'
// 1 when writing the entry under its path would leave the directory it is written
// into: an absolute name, a drive letter, or a ".." component ('/' or '\' separate).
uint16_t entry_path_escapes(uint16_t index);
// The last non-empty component of the entry's name ('/', '\' and ':' separate), for a
// file written into the current directory itself; 0 when there is none (or it is "."
// or ".."), 1 otherwise.
uint16_t flat_output_name(uint16_t index, char* out);
// 1 when the entry's name holds a control character (below 20h, or 7Fh): as a host file
// name it could carry a terminal escape sequence, so no file is made of it.
uint16_t entry_name_has_control(uint16_t index);
// 1 when the name ends in '/' or '\': it names a directory, no file can be created.
uint16_t entry_names_directory(uint16_t index);
// The entry's name as it can be shown: each control character as '?' (57 bytes).
void shown_entry_name(uint16_t index, char* out);
// 1 when `path` names the open pack's own file, however it is written.
uint16_t is_open_pack(const char* path);

// How an extraction ended.
constexpr uint16_t EXTRACT_DONE = 0;
constexpr uint16_t EXTRACT_SHORT = 1;    // the entry's data ran past the end of the pack
constexpr uint16_t EXTRACT_SKIPPED = 2;  // its name would lead elsewhere; nothing written
constexpr uint16_t EXTRACT_FAILED = 3;   // the file could not be written: extraction stops
// Nothing written, and the extraction goes on: the name gives no file that can be
// created (it ends in a separator, holds control characters, names a directory, or
// the create fails), or the file would be the open pack itself.
constexpr uint16_t EXTRACT_REFUSED = 4;
// Nothing written, and the extraction goes on: a symbolic link stands where the file
// or one of its directories would be.
constexpr uint16_t EXTRACT_LINKED = 5;
uint16_t extract_entry_checked(uint16_t index, uint16_t batch, uint16_t full_path);

// Directories for extract all; directory_exists gives 1 when the path can be made current.
uint16_t directory_exists(const char* path);
void path_component(uint16_t index, uint16_t n, char* out);
void make_entry_directories(uint16_t index);
// The current drive and directory as "C:\DIR" (260 bytes).
void current_directory(char* out);

// Free bytes on the current drive; ends the program when the drive gives no answer.
int32_t free_disk_space();

// Copies `length` bytes from `from` to `to` in blocks of COPY_BLOCK, rewriting the
// progress line on `row` of the window after each full block. A short read writes what
// came and stops; `copied` counts the bytes written.
constexpr uint16_t COPY_OK = 0, COPY_SHORT_READ = 1, COPY_WRITE_FAILED = 2;
struct CopyResult {
  uint16_t failure;
  int32_t copied;
};
CopyResult copy_blocks(int16_t from, int16_t to, int32_t length, int row);

// Writes PackState's header and directory over the pack's (when its directory is at
// its end; otherwise nothing, as write_directory) so that the file lists the old or the
// new entries at every moment, a power cut included. `old_dir_length` is the header's
// length on disk before the change.
constexpr uint16_t DIRECTORY_OLD = 0;    // nothing changed on disk: the old entries stand
constexpr uint16_t DIRECTORY_NEW = 1;    // the new entries, in the file's designed layout
constexpr uint16_t DIRECTORY_MOVED = 2;  // the new entries, their directory left behind the
                                         // old end (PackState's dir_offset says where)
uint16_t replace_directory(int32_t old_dir_length);
// A seek to `position` and one write of `count` bytes: 1 when both succeed.
uint16_t write_at(int16_t handle, int32_t position, const void* bytes, uint16_t count);

// 1 when an edit may go on; otherwise a line in the dialog says why, a key dismisses
// it, and nothing is to be written. With `writes_pack` the pack itself is to be
// written: refused when it is open for reading only or 2 GB or larger. Always refused
// when another program changed the file since ZEB last read or wrote it (its length,
// header or directory) or put another file under its name; a changed pack is read
// again.
uint16_t pack_may_change(uint16_t writes_pack);

// 1 when `name` fits an entry's name field with its terminator (55 characters);
// otherwise one line gives the limit, a key dismisses it, and nothing is to change.
uint16_t name_fits(const char* name);
// The first entry whose name equals `name` but for case, or -1.
int16_t find_entry_named(const char* name);
// For every entry, `first` (count places) gets the lowest index whose name equals its
// own: the whole name without regard to case (as engines look names up), or only its
// directories (up to the last '/' or '\'), byte for byte.
constexpr uint16_t WHOLE_NAME_ANY_CASE = 0, DIRECTORIES_AS_SPELT = 1;
void first_of_equal_names(uint16_t part, uint16_t* first);

// Keys typed ahead dropped.
void discard_waiting_keys();
// A failure in the dialog: "<what> <file>", then what became of the pack; waits for a
// fresh key.
void report_failure(const char* what, const char* file, const char* outcome);
