// Reads the directory records (at most `max_entries` of them) in one read, and notes for
// each whether its data lies inside the file. Gives false when the read fails.
#include <cstring>

#include "paklint/paklint.h"

bool read_directory(LintPack& pack, uint64_t max_entries) {
  // The division drops a trailing partial record.
  const uint64_t declared = uint64_t(pack.dir_length) / sizeof(PackEntry);
  const uint64_t count = declared < max_entries ? declared : max_entries;
  if (count < declared) {
    const std::string note = "only the first " + count_text(count) + " of the " + count_text(declared) + " entries are checked";
    bool noted = false;
    // A problem of this code that is already listed gets the note appended, so the pack doesn't
    // list the code twice.
    for (Problem& p : pack.report->problems)
      if (std::strcmp(p.code, "too-many-entries") == 0) {
        p.message += "; " + note;
        noted = true;
      }
    if (!noted) add_problem_for(pack, "too-many-entries", Severity::error, BOTH_ENGINES, NO_ENTRY, note);
  }
  std::vector<PackEntry> records(static_cast<size_t>(count));
  // pack.entries is resized only after this read succeeds, so a failure leaves the old entries
  // alone.
  if (!read_source(*pack.source, uint64_t(pack.dir_offset), records.data(), records.size() * sizeof(PackEntry)))
    return false;
  pack.entries.resize(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    LintEntry& e = pack.entries[i];
    std::memcpy(e.name, records[i].name, ENTRY_NAME_BYTES);
    // A name that fills the whole field has no NUL; its length is then ENTRY_NAME_BYTES.
    const void* nul = std::memchr(e.name, 0, ENTRY_NAME_BYTES);
    e.name_length = uint16_t(nul ? static_cast<const uint8_t*>(nul) - e.name : ENTRY_NAME_BYTES);
    e.file_pos = records[i].file_pos.get();
    e.file_len = records[i].file_len.get();
    // The signs are tested before the casts, which would turn a negative value into a huge one.
    // The sum is 64 bits wide, so two large 32-bit values can't wrap back into range.
    e.in_file = e.file_pos >= 0 && e.file_len >= 0 && uint64_t(e.file_pos) + uint64_t(e.file_len) <= pack.source->size;
    // The same test with the position's bits read as unsigned: -2147483648 becomes 2147483648,
    // which only a file larger than 2 GB can contain.
    e.in_file_unsigned = e.file_pos < 0 && e.file_len >= 0 &&
                         uint64_t(uint32_t(e.file_pos)) + uint64_t(e.file_len) <= pack.source->size;
  }
  pack.report->entries = pack.entries.size();
  return true;
}
