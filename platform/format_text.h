// printf-style formatting for the console and standard output of the machine.
#pragma once

#include <cstdarg>
#include <string>

// Formats as vsnprintf does into `out` (replacing it). A "%.0f"-style conversion of a
// whole number is done with integer arithmetic: the copy loops rewrite such a progress
// line for every 4096-byte block, and the C library's exact float conversion would be
// most of their time.
int format_text(std::string& out, const char* format, va_list args);
