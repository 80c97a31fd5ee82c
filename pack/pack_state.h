// The open pack: the one static model of the pack that every operation reads and
// changes in place, over the format's records (formats/pak.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/pak.h"

constexpr uint16_t MAX_ENTRIES = 500;

// An entry's type, from the extension of its name.
using EntryType = uint16_t;
constexpr EntryType ET_UNKNOWN = 0;
constexpr EntryType ET_WAV = 1;
constexpr EntryType ET_BSP = 2;
constexpr EntryType ET_MDL = 3;
constexpr EntryType ET_SPR = 4;
constexpr EntryType ET_DAT = 5;
constexpr EntryType ET_WAD = 6;
constexpr EntryType ET_CFG = 7;
constexpr EntryType ET_BIN = 8;
constexpr EntryType ET_DEM = 9;
constexpr EntryType ET_LMP = 10;
constexpr EntryType ET_RC = 11;

// How the pack is open: for editing, or for reading only and why.
constexpr uint8_t PACK_WRITABLE = 0;
constexpr uint8_t PACK_READ_ONLY = 1;  // the file or its medium cannot be written
constexpr uint8_t PACK_IN_USE = 2;     // another program has it open for editing

struct PackState {
  int16_t handle;      // DOS handle of the pack; -1 after a failed open
  uint8_t access;      // PACK_WRITABLE, PACK_READ_ONLY or PACK_IN_USE
  int32_t file_length; // the file's length as ZEB last read or left it
  PackHeader header;   // as read, and as written back
  uint16_t count;      // entries in use, at most MAX_ENTRIES
  PackEntry entries[MAX_ENTRIES];
  EntryType types[MAX_ENTRIES];  // types[i] classifies entries[i]
};

extern PackState pack_state;
extern char pack_path[256];      // the pack's path as typed, NUL-terminated
extern char pack_truename[256];  // its full path with links resolved; empty when unknown

// Takes the pack's path as typed and its full path, from the current directory.
void set_pack_path(const char* path);

// Opened for editing, with the other programs' writes denied; else for reading only.
void open_pack(const char* path);
void load_pack_directory();  // ends the program (status 3 or 4) on a pack it cannot take
// The header and directory read into PackState: 0, or 3 when the file holds no pack,
// 4 when its directory has more than MAX_ENTRIES entries (nothing is then listed).
int read_pack_directory();
// PackState's file length taken from the file, after it was read or written.
void remember_pack_length();
void classify_entries();
int16_t directory_at_end();  // 1 when the directory lies behind every entry's data
void write_directory();      // only when the directory is at the end
int32_t pack_true_size();    // header + directory + the entries' data
// How many of the used entries have type `code`.
uint16_t count_entries_of_type(EntryType code);
// The length of an entry's name, never more than its 56-byte field.
uint16_t entry_name_length(const PackEntry& entry);

// Back to the all-zero state of program start (tests run many packs in one process).
void reset_pack_state();
