// Every code PAKLINT reports, its usual severity, the engine families it usually affects
// and what it means in a line; --help prints this table, and the README explains each code
// at length, with what each engine does.
#include <cstring>

#include "paklint/paklint.h"

namespace {
// Short names that keep the families column of the table narrow. They are bits, so BOTH equals Q |
// DP, which is 3.
constexpr Engines Q = ENGINE_QUAKE, DP = ENGINE_DARKPLACES, BOTH = BOTH_ENGINES;
}

// Each row gives the usual case, and a check may depart from it. The caller passes the severity
// itself: check_wav reports wav-header as a warning when the overrun comes after "fmt " and
// "data". add_problem_for names the families: wav-format stands here as BOTH, yet a plain stereo
// sound is charged to ENGINE_QUAKE alone. --help prints the rows in this order, and the first row
// is also what problem_code falls back on, so keep "unreadable" at the top.
const ProblemCode PROBLEM_CODES[] = {
    {"unreadable", Severity::error, BOTH, "the file cannot be opened or read"},
    {"not-a-pack", Severity::error, BOTH, "the file does not begin with \"PACK\""},
    {"zip-archive", Severity::warning, BOTH, "the file is a ZIP archive (a PK3), not a pack"},
    {"header-short", Severity::error, BOTH, "the file ends inside the 12-byte header"},
    {"directory-outside-file", Severity::error, BOTH, "the directory does not lie inside the file, after the header"},
    {"directory-length-not-multiple", Severity::error, DP, "the directory's length is not a multiple of 64"},
    {"directory-not-at-end", Severity::warning, BOTH, "entry data follows the directory"},
    {"dead-space", Severity::warning, BOTH, "bytes that no entry, the header or the directory covers"},
    {"empty-pack", Severity::error, Q, "the pack has no entries"},
    {"too-many-entries", Severity::error, Q, "more than 2,048 entries"},
    {"pack-over-2gib", Severity::error, Q, "the file is larger than 2 GiB - 1 byte"},
    {"name-empty", Severity::error, DP, "the entry has no name"},
    {"name-unterminated", Severity::error, BOTH, "the name fills all 56 bytes of its field, with no terminator"},
    {"name-too-long", Severity::error, BOTH, "the name is over 55 characters"},
    {"name-backslash", Severity::error, DP, "the name contains \\"},
    {"name-absolute", Severity::error, DP, "the name begins with /"},
    {"name-parent", Severity::error, DP, "the name has a .. component"},
    {"name-dots", Severity::error, DP, "the name has .., //, ./ or /. inside, or begins with ."},
    {"name-drive", Severity::error, DP, "the name contains :"},
    {"name-control", Severity::warning, BOTH, "the name contains control characters"},
    {"name-uppercase", Severity::error, Q, "the name has upper-case letters"},
    {"name-trailing-slash", Severity::warning, BOTH, "the name ends with /"},
    {"name-is-folder", Severity::warning, BOTH, "the name is also the folder of another entry"},
    {"duplicate", Severity::error, BOTH, "an earlier entry has the same name"},
    {"duplicate-case", Severity::error, DP, "an earlier entry has the same name but for case"},
    {"entry-outside-file", Severity::error, BOTH, "the entry's data does not lie inside the file"},
    {"entry-overlaps-header-or-directory", Severity::warning, BOTH,
     "the entry's data overlaps the header or the directory"},
    {"entries-share-data", Severity::warning, BOTH, "the entry's data is exactly an earlier entry's"},
    {"entries-overlap", Severity::warning, BOTH, "the entry's data partly overlaps another entry's"},
    {"lmp-size", Severity::error, BOTH, "an LMP picture's size disagrees with its length"},
    {"pop-table", Severity::error, Q, "gfx/pop.lmp is not the registration check's table"},
    {"wav-header", Severity::error, BOTH, "a WAV without RIFF/WAVE, \"fmt \" or \"data\", or a chunk past its end"},
    {"wav-format", Severity::error, BOTH, "a WAV that is not mono 8- or 16-bit PCM"},
    {"mdl-header", Severity::error, BOTH, "a model that is not IDPO version 6, or whose counts do not fit"},
    {"mdl-limits", Severity::error, Q, "a model over the original engine's limits"},
    {"bsp-version", Severity::error, BOTH, "a map that is not BSP version 29 or BSP2"},
    {"bsp-lumps", Severity::error, BOTH,
     "a map whose lumps run past the entry, whose required lumps are empty, or whose lumps of records are no whole "
     "number of them"},
    {"spr-header", Severity::error, BOTH, "a sprite that is not IDSP version 1"},
};
// Counts the rows by size, so adding one needs no other change. It has to be worked out in this
// file, because the header declares the array without a length and sizeof would not compile
// elsewhere. Both constants have external linkage only because the header declares them extern
// first; without that include, a const here would be private to the file.
const size_t PROBLEM_CODE_COUNT = sizeof PROBLEM_CODES / sizeof PROBLEM_CODES[0];

// Compares the text and not the pointers, since equal literals in different files need not share
// an address. The scan is linear and the first match wins, so a second row with the same code
// would never be returned. The reference is to static storage and stays valid for the whole run.
const ProblemCode& problem_code(const char* code) {
  for (const ProblemCode& c : PROBLEM_CODES)
    if (std::strcmp(c.code, code) == 0) return c;
  // A mistyped code would not fail here: it would quietly get the "unreadable" row with its
  // families, BOTH. Add the row to the table together with the check that uses it.
  return PROBLEM_CODES[0];  // not reached: the checks use the table's codes
}
