// PAKLINT: reads Quake packs and reports what would make an engine refuse them, serve
// the wrong data or fail at run time. It reads the header, the directory and the headers
// of the entry types it knows; it never reads every byte and never writes to a pack.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "paklint/pak_records.h"

enum class Severity : uint8_t { warning, error };

// The engine families a problem affects, as bits: id's original engine and the ports that
// keep its loader (quakespasm among them), and darkplaces.
using Engines = uint8_t;
constexpr Engines ENGINE_QUAKE = 1, ENGINE_DARKPLACES = 2, BOTH_ENGINES = ENGINE_QUAKE | ENGINE_DARKPLACES;
// "quake", "darkplaces" or both, in that order, joined by `between`.
std::string engines_text(Engines engines, const char* between);
// ENGINE_QUAKE for "quake", ENGINE_DARKPLACES for "darkplaces", 0 for anything else.
Engines engine_named(const std::string& name);

constexpr int64_t NO_ENTRY = -1;

struct Problem {
  const char* code;  // one of PROBLEM_CODES
  Severity severity;
  Engines engines;   // the families it affects (for a warning: those it concerns)
  int64_t entry;     // directory index, or NO_ENTRY for the pack as a whole
  bool has_name;     // false for the pack as a whole
  std::string name;  // the entry's name bytes as stored (up to the terminator, or all 56)
  std::string message;
};

struct PackReport {
  std::string path;
  uint64_t entries = 0;  // directory records read
  bool unreadable = false;
  std::vector<Problem> problems;
};

// Every code PAKLINT reports, with its usual severity, the families it usually affects and
// a one-line meaning (for --help).
struct ProblemCode {
  const char* code;
  Severity severity;
  Engines engines;
  const char* meaning;
};
extern const ProblemCode PROBLEM_CODES[];
extern const size_t PROBLEM_CODE_COUNT;
// The code's row of PROBLEM_CODES (the program's own codes only).
const ProblemCode& problem_code(const char* code);

// Engine limits the checks use.
constexpr uint64_t ENGINE_MAX_ENTRIES = 2048;     // the original engine's MAX_FILES_IN_PACK
constexpr uint64_t DARKPLACES_MAX_ENTRIES = 65536;
// The most directory records PAKLINT reads of one pack (64 MiB of directory).
constexpr uint64_t MAX_CHECKED_ENTRIES = 1u << 20;

// Where the bytes come from: a file opened for reading only, or a block of memory. Reads
// are bounded by the size found at open, and small reads go through one cached window.
struct PakSource {
  std::unique_ptr<std::filebuf> file;  // null for memory
  const uint8_t* memory = nullptr;
  uint64_t size = 0;
  std::vector<uint8_t> window;
  uint64_t window_at = 0;
  size_t window_length = 0;
  bool failed = false;  // a read of the file failed; `error` says why
  std::string error;
};
constexpr size_t SOURCE_WINDOW_BYTES = 16384;

// False, with the reason, when the path cannot be opened as a regular file for reading.
// `window_bytes` is the size of the window small reads go through (the fuzz target makes
// it small, so that its inputs cross window edges).
bool open_file_source(const std::filesystem::path& path, PakSource& source, std::string& error,
                      size_t window_bytes = SOURCE_WINDOW_BYTES);
void open_memory_source(const uint8_t* data, size_t size, PakSource& source);
void close_source(PakSource& source);
// Copies [at, at + n) into `into`; false when that range is not all inside the source or
// the read fails (then `failed` is set).
bool read_source(PakSource& source, uint64_t at, void* into, size_t n);

// One directory record as PAKLINT keeps it.
struct LintEntry {
  uint8_t name[ENTRY_NAME_BYTES];
  uint16_t name_length;  // up to the first NUL, or 56 when the field has none
  int32_t file_pos;
  int32_t file_len;
  bool in_file;  // offset and length not negative and the data inside the file
  // The offset is negative as the original engine reads it, but read unsigned (as
  // darkplaces does) it puts the data inside the file, past 2 GiB.
  bool in_file_unsigned;
};

// What the checks share about the pack being read.
struct LintPack {
  PakSource* source;
  PackReport* report;
  int32_t dir_offset = 0;
  int32_t dir_length = 0;
  std::vector<LintEntry> entries;
};

// Adds a problem that affects the families its code usually does; add_problem_for names
// them where a case differs.
void add_problem(LintPack& pack, const char* code, Severity severity, int64_t entry, const std::string& message);
void add_problem_for(LintPack& pack, const char* code, Severity severity, Engines engines, int64_t entry,
                     const std::string& message);
std::string entry_name(const LintEntry& entry);
// Bytes of outside data made safe for a one-line message: printable ASCII as it is,
// anything else as \xHH.
std::string printable_bytes(const std::string& bytes);
// The extension of the entry's last path component, lower case, without the dot.
std::string entry_extension(const LintEntry& entry);
// 1234567 as "1,234,567".
std::string count_text(uint64_t n);
// "1 byte", "2 bytes".
std::string bytes_text(uint64_t n);

// The checks, in the order lint_pack runs them. check_pack_header gives false when the
// pack cannot be read further (no directory to read).
bool check_pack_header(LintPack& pack);
bool read_directory(LintPack& pack, uint64_t max_entries);
void check_names(LintPack& pack);
void check_duplicates(LintPack& pack);
void check_data_ranges(LintPack& pack);
void check_dead_space(LintPack& pack);
void check_contents(LintPack& pack);
void check_lmp(LintPack& pack, size_t index);
void check_wav(LintPack& pack, size_t index);
void check_mdl(LintPack& pack, size_t index);
void check_bsp(LintPack& pack, size_t index);
void check_spr(LintPack& pack, size_t index);

// Reads the pack through `source` and fills `report` (whose path the caller sets).
void lint_pack(PakSource& source, PackReport& report, uint64_t max_entries = MAX_CHECKED_ENTRIES);
PackReport lint_pack_file(const std::string& path, size_t window_bytes = SOURCE_WINDOW_BYTES);
PackReport lint_pack_memory(const uint8_t* data, size_t size, const std::string& path = "<memory>");

// Errors first, then warnings; in each, the pack's own problems, then by entry index.
void sort_problems(PackReport& report);
// Keeps only the problems that affect one of `engines` (for --engine).
void limit_to_engines(PackReport& report, Engines engines);
std::string report_text(const std::vector<PackReport>& reports, bool colour);
std::string report_json(const std::vector<PackReport>& reports);
// 3 when a pack could not be read, else 2 for any error, 1 for warnings only, 0 for none.
int exit_status(const std::vector<PackReport>& reports);
bool output_is_terminal();

int paklint_main(int argc, char** argv);
