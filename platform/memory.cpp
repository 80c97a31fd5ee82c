/*
 * Keeps one block of host memory per machine and hands out heap space inside it by first fit. A
 * dying machine leaves its block in an atomic slot for the next to clear and reuse. The map of
 * used ranges is the whole heap state, so nothing is written into the memory itself.
 */
#include "platform/memory.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {

std::atomic<uint8_t*> spare_block{nullptr};

}  // namespace

ConventionalMemory::ConventionalMemory() : data_(spare_block.exchange(nullptr)) {
  if (data_) {
    std::memset(data_, 0, SIZE);
  } else {
    data_ = static_cast<uint8_t*>(std::calloc(SIZE, 1));
    if (!data_) throw std::bad_alloc();
  }
}

ConventionalMemory::~ConventionalMemory() { std::free(spare_block.exchange(data_)); }

FarPtr ConventionalMemory::allocate(uint32_t size, bool within_one_page) {
  if (size == 0) size = 1;
  if (size > HEAP_END - HEAP_START || (within_one_page && size > 0x10000)) return FarPtr{};
  const uint32_t need = (size + 15) & ~15u;
  // First fit over the gaps between the blocks in use.
  auto fits = [&](uint32_t gap_start, uint32_t gap_end, uint32_t& where) {
    uint32_t candidate = gap_start;
    // With 2000h bytes wanted at 1F000h the last byte would be 20FFFh, in another page, so the
    // candidate moves up to 20000h.
    if (within_one_page && (candidate >> 16) != ((candidate + need - 1) >> 16))
      candidate = (candidate + 0xFFFF) & ~0xFFFFu;  // start of the next 64 KB page
    if (candidate + need > gap_end) return false;
    where = candidate;
    return true;
  };
  uint32_t gap_start = HEAP_START, where = 0;
  bool found = false;
  for (const auto& [start, length] : used_) {
    if (fits(gap_start, start, where)) {
      found = true;
      break;
    }
    gap_start = start + length;
  }
  if (!found && !fits(gap_start, HEAP_END, where)) return FarPtr{};
  used_[where] = need;
  return FarPtr{uint16_t(where >> 4), 0};
}

void ConventionalMemory::release(FarPtr block) { used_.erase(linear_address(block)); }
