#include "platform/format_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// One conversion: its text from '%' to the letter, with any '*' widths as numbers.
struct Conversion {
  std::string text;
  bool plain = true;  // no flags and no width above 1: the digits are all of it
  bool alternate = false;
  int precision = -1;
  int longs = 0, shorts = 0;
  bool wide = false;  // L, z, j or t
  char letter = 0;
};

template <typename T>
void append(std::string& out, const std::string& conversion, T value) {
  char small[128];
  const int n = std::snprintf(small, sizeof small, conversion.c_str(), value);
  if (n < 0) return;
  if (n < int(sizeof small)) {
    out.append(small, size_t(n));
    return;
  }
  const size_t at = out.size();
  out.resize(at + size_t(n) + 1);
  std::snprintf(out.data() + at, size_t(n) + 1, conversion.c_str(), value);
  out.resize(at + size_t(n));
}

// Decimal digits of `value`, as "%lld" gives them, without the C library's format
// machinery: the progress lines print two such figures for every block copied.
void append_decimal(std::string& out, long long value) {
  static constexpr char PAIRS[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char digits[24];
  char* first = digits + sizeof digits;
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  // Two digits per division.
  while (magnitude >= 100) {
    const unsigned pair = unsigned(magnitude % 100) * 2;
    magnitude /= 100;
    *--first = PAIRS[pair + 1];
    *--first = PAIRS[pair];
  }
  if (magnitude >= 10) {
    *--first = PAIRS[magnitude * 2 + 1];
    *--first = PAIRS[magnitude * 2];
  } else {
    *--first = char('0' + magnitude);
  }
  if (value < 0) *--first = '-';
  out.append(first, size_t(digits + sizeof digits - first));
}

// A signed decimal whose digits are all of it (no flags, no width above 1, no
// precision) is done without the library, with 'h' cutting it to 16 bits and "hh" to 8
// as the library does; anything else by the library.
template <typename T>
void append_integer(std::string& out, const Conversion& s, T value) {
  if (!s.plain || s.precision >= 0 || (s.letter != 'd' && s.letter != 'i')) append(out, s.text, value);
  else if (s.shorts >= 2) append_decimal(out, static_cast<signed char>(value));
  else if (s.shorts == 1) append_decimal(out, static_cast<short>(value));
  else append_decimal(out, value);
}

bool whole_number(double value) {
  return std::fabs(value) < 9.0e15 && value == std::trunc(value) && !(value == 0 && std::signbit(value));
}

// Reads one conversion at `p` (just after the '%'); returns where the text goes on, or
// nullptr when the format ends inside it.
const char* parse(const char* p, va_list& args, Conversion& s) {
  s.text = "%";
  while (*p && std::strchr("-+ #0", *p)) {
    s.alternate |= *p == '#';
    s.plain = false;
    s.text += *p++;
  }
  const size_t width_at = s.text.size();
  if (*p == '*') {
    s.text += std::to_string(va_arg(args, int));
    ++p;
  } else {
    while (*p >= '0' && *p <= '9') s.text += *p++;
  }
  const size_t width_length = s.text.size() - width_at;
  if (width_length > 1 || (width_length == 1 && s.text[width_at] != '1')) s.plain = false;
  if (*p == '.') {
    s.text += *p++;
    if (*p == '*') {
      s.precision = va_arg(args, int);
      ++p;
      if (s.precision >= 0) s.text += std::to_string(s.precision);
      else s.text.pop_back();  // a negative precision is none
    } else {
      s.precision = 0;
      while (*p >= '0' && *p <= '9') {
        s.precision = s.precision * 10 + (*p - '0');
        s.text += *p++;
      }
    }
  }
  while (*p && std::strchr("hlLzjt", *p)) {
    if (*p == 'l') ++s.longs;
    if (*p == 'h') ++s.shorts;
    if (*p != 'l' && *p != 'h') s.wide = true;
    s.text += *p++;
  }
  if (!*p) return nullptr;
  s.letter = *p;
  s.text += *p;
  return p + 1;
}

// One conversion's text at `percent`, read as `s`, with its argument taken from `rest`;
// `end` is where the conversion's text ends.
void convert(std::string& out, const Conversion& s, va_list& rest, const char* percent, const char* end) {
  switch (s.letter) {
    case 'd': case 'i': case 'u': case 'x': case 'X': case 'o':
      if (s.wide || s.longs >= 2) append_integer(out, s, va_arg(rest, long long));
      else if (s.longs == 1) append_integer(out, s, va_arg(rest, long));
      else append_integer(out, s, va_arg(rest, int));  // short arguments arrive as int
      break;
    case 'c':
      append(out, s.text, va_arg(rest, int));
      break;
    case 's':
      append(out, s.text, va_arg(rest, const char*));
      break;
    case 'p':
      append(out, s.text, va_arg(rest, void*));
      break;
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': {
      if (s.wide) {
        append(out, s.text, va_arg(rest, long double));
        break;
      }
      const double value = va_arg(rest, double);
      // A whole number without decimals prints as the integer it is.
      if ((s.letter == 'f' || s.letter == 'F') && s.precision == 0 && !s.alternate && whole_number(value)) {
        if (s.plain) append_decimal(out, static_cast<long long>(value));
        else append(out, s.text.substr(0, s.text.rfind('.')) + "lld", static_cast<long long>(value));
      } else {
        append(out, s.text, value);
      }
      break;
    }
    case 'n':
      (void)va_arg(rest, int*);  // nothing is written through a pointer
      break;
    default:  // not a conversion: kept as it stands
      out.append(percent, size_t(end - percent));
      break;
  }
}

// A format read into its pieces once: the text before each conversion, the conversion
// (none after the last text). Only a format whose widths and precisions are all written
// in it (no '*') can be kept so.
struct Piece {
  std::string text;
  bool converts = false;
  Conversion conversion;
  std::string written;  // the conversion's text as the format has it
};

struct ReadFormat {
  std::string format;
  std::vector<Piece> pieces;
};

void read_format(const char* format, va_list& args, std::vector<Piece>& pieces) {
  pieces.clear();
  pieces.emplace_back();
  const char* p = format;
  while (*p) {
    const char* percent = std::strchr(p, '%');
    if (!percent) {
      pieces.back().text.append(p);
      break;
    }
    pieces.back().text.append(p, size_t(percent - p));
    if (percent[1] == '%') {
      pieces.back().text += '%';
      p = percent + 2;
      continue;
    }
    Conversion s;
    const char* next = parse(percent + 1, args, s);
    if (!next) {  // a '%' that ends the format stays as it is
      pieces.back().text.append(percent);
      break;
    }
    pieces.back().converts = true;
    pieces.back().conversion = s;
    pieces.back().written.assign(percent, size_t(next - percent));
    pieces.emplace_back();
    p = next;
  }
}

// A format with a width or precision from the arguments, read as it is converted: each
// '*' takes its argument just before the conversion's own.
void format_as_read(std::string& out, const char* format, va_list& rest) {
  const char* p = format;
  while (*p) {
    const char* percent = std::strchr(p, '%');
    if (!percent) {
      out.append(p);
      break;
    }
    out.append(p, size_t(percent - p));
    if (percent[1] == '%') {
      out += '%';
      p = percent + 2;
      continue;
    }
    Conversion s;
    const char* next = parse(percent + 1, rest, s);
    if (!next) {  // a '%' that ends the format stays as it is
      out.append(percent);
      break;
    }
    convert(out, s, rest, percent, next);
    p = next;
  }
}

}  // namespace

// The pieces of the last format without '*' are kept: the copy loops print the same
// progress line for every block they copy.
int format_text(std::string& out, const char* format, va_list args) {
  out.clear();
  va_list rest;
  va_copy(rest, args);
  static thread_local ReadFormat kept;
  if (std::strchr(format, '*')) {
    format_as_read(out, format, rest);
  } else {
    if (kept.format != format) {
      read_format(format, rest, kept.pieces);
      kept.format = format;
    }
    for (const Piece& piece : kept.pieces) {
      out += piece.text;
      if (!piece.converts) continue;
      convert(out, piece.conversion, rest, piece.written.data(), piece.written.data() + piece.written.size());
    }
  }
  va_end(rest);
  return int(out.size());
}
