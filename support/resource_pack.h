// The resource archive "zeb.tpk" and the support files under needed\ that are read
// from the disk first and from the archive second.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint16_t RESOURCE_MAGIC_BYTES = 10;  // "TAVRENPACK", no terminator
constexpr uint16_t RESOURCE_NAME_BYTES = 60;
constexpr uint16_t RESOURCE_TABLE_ENTRIES = 200;

// At file offset 0. The two 32-bit fields sit at offsets 10 and 14, so the record
// is packed to keep the file's layout.
struct __attribute__((packed)) ResourceHeader {
  char magic[RESOURCE_MAGIC_BYTES];
  int32_t dir_offset;
  int32_t count;  // members, at most RESOURCE_TABLE_ENTRIES are used
};
static_assert(sizeof(ResourceHeader) == 18);
static_assert(offsetof(ResourceHeader, dir_offset) == 10 && offsetof(ResourceHeader, count) == 14);

// One directory record at dir_offset; the name is the path the program asks for,
// such as needed\zeb.fnt.
struct ResourceEntry {
  char name[RESOURCE_NAME_BYTES];
  int32_t offset;
  int32_t length;
};
static_assert(sizeof(ResourceEntry) == 68);
static_assert(offsetof(ResourceEntry, offset) == 60 && offsetof(ResourceEntry, length) == 64);

struct ResourcePack {
  int16_t handle;
  uint16_t resource_loaded;  // 1 while the directory is loaded and the file open
  ResourceHeader header;
  uint16_t records_read;     // whole records the directory read delivered
  ResourceEntry table[RESOURCE_TABLE_ENTRIES];
};

extern ResourcePack resource_pack;

int16_t open_resource_pack(const char* name);  // 1 when the archive is loaded
int16_t close_resource_pack();                 // 1 when an open archive was closed
// The index of the archive member of that name (the last of several), or -1.
int16_t find_resource_member(const char* name);

// Readers of a support file; the destination holds `capacity` bytes and a longer
// file is cut to it. 1 when the file was found (on disk or in the archive).
int16_t load_needed_file(const char* name, void* destination, uint32_t capacity);
// `count` bytes from `offset` of the file, cut to the capacity.
int16_t load_needed_part(const char* name, void* destination, uint32_t capacity, int32_t offset, uint16_t count);
int32_t needed_file_size(const char* name);  // 0 when found nowhere
int16_t needed_file_exists(const char* name);
void load_palette_file(const char* name);  // all 256 DAC colours from a 768-byte file
int16_t file_exists(const char* path);     // on disk only: a file that opens for reading

// Back to the state of program start, for tests; closes nothing.
void reset_resource_pack();
