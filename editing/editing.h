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
