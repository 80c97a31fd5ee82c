// Every code PAKLINT reports, its usual severity and what it means in a line; --help
// prints this table, and the README explains each code at length.
#include "paklint/paklint.h"

const ProblemCode PROBLEM_CODES[] = {
    {"unreadable", Severity::error, "the file cannot be opened or read"},
    {"not-a-pack", Severity::error, "the file does not begin with \"PACK\""},
    {"header-short", Severity::error, "the file ends inside the 12-byte header"},
    {"directory-outside-file", Severity::error, "the directory does not lie inside the file, after the header"},
    {"directory-length-not-multiple", Severity::error, "the directory's length is not a multiple of 64"},
    {"directory-not-at-end", Severity::warning, "entry data follows the directory"},
    {"dead-space", Severity::warning, "bytes that no entry, the header or the directory covers"},
    {"too-many-entries", Severity::error, "more than 2,048 entries"},
    {"pack-over-2gib", Severity::error, "the file is larger than 2 GiB - 1 byte"},
    {"name-empty", Severity::error, "the entry has no name"},
    {"name-unterminated", Severity::error, "the name fills all 56 bytes of its field, with no terminator"},
    {"name-too-long", Severity::error, "the name is over 55 characters"},
    {"name-backslash", Severity::error, "the name contains \\"},
    {"name-absolute", Severity::error, "the name begins with /"},
    {"name-parent", Severity::error, "the name has a .. component"},
    {"name-drive", Severity::error, "the name contains :"},
    {"name-control", Severity::error, "the name contains control characters"},
    {"name-uppercase", Severity::warning, "the name has upper-case letters"},
    {"name-trailing-slash", Severity::warning, "the name ends with /"},
    {"duplicate", Severity::error, "an earlier entry has the same name"},
    {"duplicate-case", Severity::error, "an earlier entry has the same name but for case"},
    {"entry-outside-file", Severity::error, "the entry's data does not lie inside the file"},
    {"entry-overlaps-header-or-directory", Severity::error, "the entry's data overlaps the header or the directory"},
    {"entries-share-data", Severity::warning, "the entry's data is exactly an earlier entry's"},
    {"entries-overlap", Severity::error, "the entry's data partly overlaps another entry's"},
    {"lmp-size", Severity::error, "an LMP picture's size disagrees with its length"},
    {"wav-header", Severity::error, "a WAV without RIFF/WAVE, \"fmt \" or \"data\", or a chunk past its end"},
    {"wav-format", Severity::error, "a WAV that is not mono 8- or 16-bit PCM"},
    {"mdl-header", Severity::error, "a model that is not IDPO version 6, or whose counts do not fit"},
    {"mdl-limits", Severity::error, "a model over the original engine's limits"},
    {"bsp-version", Severity::error, "a map that is not BSP version 29 or BSP2"},
    {"spr-header", Severity::error, "a sprite that is not IDSP version 1"},
};
const size_t PROBLEM_CODE_COUNT = sizeof PROBLEM_CODES / sizeof PROBLEM_CODES[0];
