// The pack as a whole: its magic, its header, where its directory lies, how many entries
// it holds and how large the file is. Gives false when no directory can be read.
#include <algorithm>
#include <cstring>

#include "paklint/paklint.h"

namespace {

constexpr uint64_t LARGEST_OFFSET = 0x7fffffff;  // offsets and lengths are signed 32-bit

}  // namespace

// The tests go from what the file is to what its directory holds, and each relies on those before
// it. Problems that still leave a directory to read are reported and passed over; the others give
// false. On true, dir_offset and dir_length are set, neither is negative and their sum is within
// the file.
bool check_pack_header(LintPack& pack) {
  PakSource& source = *pack.source;
  PackHeader header{};
  // A file shorter than the header is read only as far as it goes; the remaining bytes of header
  // stay zero from its initialiser.
  const size_t have = size_t(std::min<uint64_t>(source.size, sizeof header));
  if (!read_source(source, 0, &header, have)) return false;
  // A ZIP archive (a member, or the end record of an empty one): a PK3.
  if (have >= 4 && header.magic[0] == 'P' && header.magic[1] == 'K' &&
      ((header.magic[2] == 3 && header.magic[3] == 4) || (header.magic[2] == 5 && header.magic[3] == 6))) {
    add_problem(pack, "zip-archive", Severity::warning, NO_ENTRY,
                "the file is a ZIP archive, as a PK3 is, not a pack: darkplaces and quakespasm load a PK3 by its .pk3 "
                "name beside the packs (the original engine loads none); PAKLINT checks packs only");
    return false;
  }
  // Only the bytes present are compared, so a file of just "PA" passes here and is reported as
  // header-short below. The empty file needs its own test, since memcmp over 0 bytes finds no
  // difference.
  if (have == 0 || std::memcmp(header.magic, "PACK", std::min<size_t>(have, 4)) != 0) {
    add_problem(pack, "not-a-pack", Severity::error, NO_ENTRY,
                have == 0 ? "the file is empty"
                          : "the file does not begin with \"PACK\": engines refuse it (\"is not a packfile\"; the "
                            "original engine stops there)");
    return false;
  }
  if (have < sizeof header) {
    add_problem(pack, "header-short", Severity::error, NO_ENTRY,
                "the file ends after " + std::to_string(have) + " bytes, inside the 12-byte header");
    return false;
  }
  // No return here: the directory itself may lie within reach, so its checks still run.
  if (source.size > LARGEST_OFFSET) {
    add_problem(pack, "pack-over-2gib", Severity::error, NO_ENTRY,
                "the file has " + std::to_string(source.size) +
                    " bytes: the original engine reads a pack's offsets and lengths as signed 32-bit, so it cannot "
                    "reach past 2,147,483,647 bytes (darkplaces reads them unsigned, and serves such entries)");
  }

  pack.dir_offset = header.dir_offset.get();
  pack.dir_length = header.dir_length.get();
  // Widened to 64 bits, so that the sum further down cannot overflow.
  const int64_t offset = pack.dir_offset, length = pack.dir_length;
  // A negative length is left to the test below, or it would be reported twice. A length of 130
  // leaves 130 % 64 = 2 bytes over.
  if (length >= 0 && length % int64_t(sizeof(PackEntry)) != 0) {
    add_problem(pack, "directory-length-not-multiple", Severity::error, NO_ENTRY,
                "the directory's length " + std::to_string(length) +
                    " is not a multiple of 64: darkplaces refuses the pack, the original engine ignores the last " +
                    std::to_string(length % 64) + " bytes");
  }
  const std::string where = "the directory (" + std::to_string(length) + " bytes at offset " + std::to_string(offset) + ")";
  // Has to come before the casts to unsigned, which would turn -1 into a huge number. With both
  // negative, the message speaks of the offset.
  if (offset < 0 || length < 0) {
    add_problem(pack, "directory-outside-file", Severity::error, NO_ENTRY,
                where + " has a negative " + (offset < 0 ? "offset" : "length") +
                    (offset < 0 ? ": quakespasm stops with \"Invalid packfile\", darkplaces reads a directory from "
                                  "offset 12 instead, without a word"
                                : ": engines file no entries or stop with an error"));
    return false;
  }
  // A directory that ends exactly at the end of the file is accepted: offset 100 and length 64 fit
  // a file of 164 bytes.
  if (uint64_t(offset) + uint64_t(length) > source.size) {
    add_problem(pack, "directory-outside-file", Severity::error, NO_ENTRY,
                where + " runs past the end of the file at " + std::to_string(source.size) +
                    ": darkplaces refuses the pack (\"is an incomplete PAK\"), the original engine files the records "
                    "that are there and what is not there for the rest");
    return false;
  }
  // An empty directory covers no header bytes whatever its offset, so offset 0 with length 0 goes
  // on to be reported as empty-pack instead.
  if (length > 0 && offset < int64_t(sizeof header)) {
    add_problem(pack, "directory-outside-file", Severity::error, NO_ENTRY,
                where + " overlaps the 12-byte header: engines file the header's bytes as the first entries");
    return false;
  }

  // The division drops a partial last record: 130 bytes count as 2 entries.
  const uint64_t count = uint64_t(length) / sizeof(PackEntry);
  if (count == 0)
    add_problem(pack, "empty-pack", Severity::error, NO_ENTRY,
                "the pack has no entries: quakespasm skips it (\"has no files, ignored\") and then opens none of the "
                "game folder's later packs, so a pak1.pak beside a pak0.pak like this is never loaded");
  // The engines named depend on the count: 3,000 entries concern the original engine alone, 70,000
  // concern both.
  if (count > ENGINE_MAX_ENTRIES) {
    add_problem_for(pack, "too-many-entries", Severity::error,
                    count > DARKPLACES_MAX_ENTRIES ? BOTH_ENGINES : ENGINE_QUAKE, NO_ENTRY,
                count_text(count) + " entries: the original engine, and engines that keep its limit, stop with \"has " +
                    std::to_string(count) + " files\" above 2,048; darkplaces takes up to 65,536" +
                    (count > DARKPLACES_MAX_ENTRIES ? ", so it refuses this pack too" : ""));
  }
  // Also reached with no entries or too many, so the caller can go on to the directory in those
  // cases too.
  return true;
}
