// Conventional memory: one megabyte (plus the 64 KB a far pointer can reach past it),
// with text video memory at B800h:0000, the mode-13h frame at A000h:0000 and a heap
// for the program's blocks between the program image and video memory.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/pc.h"

class ConventionalMemory {
 public:
  static constexpr uint32_t SIZE = 0x100000 + 0x10000;
  static constexpr uint32_t HEAP_START = 0x10000;  // the first 64 KB: vectors, BIOS data, DOS
  static constexpr uint32_t HEAP_END = 0xA0000;    // 640 KB

  ConventionalMemory();
  ~ConventionalMemory();
  ConventionalMemory(const ConventionalMemory&) = delete;
  ConventionalMemory& operator=(const ConventionalMemory&) = delete;
  uint8_t* bytes(FarPtr p) { return data_ + linear_address(p); }
  uint8_t* at(uint32_t linear) { return data_ + linear; }

  // Blocks start on a paragraph, so a block's far pointer has offset 0.
  FarPtr allocate(uint32_t size, bool within_one_page);
  void release(FarPtr block);

 private:
  // Zeroed pages from the system for the first machine; later ones take the last
  // machine's block cleared (cheaper than an allocator's fresh pages, each faulted in).
  uint8_t* data_;
  std::map<uint32_t, uint32_t> used_;  // start -> size, both in bytes, paragraph aligned
};
