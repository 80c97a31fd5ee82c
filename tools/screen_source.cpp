/*
 * Turns the text drawing into character and attribute bytes in two passes. The first pass of parse
 * splits the source into numbered lines, fills the legend and sets aside the rows of both layers;
 * the second decodes those rows and writes the cells. Keys are looked up only in the second pass,
 * so legend lines may stand before, between or after the layers. The first problem stops the work
 * with a false result and a message in error, and the screen may by then be partly filled.
 */
#include "tools/screen_source.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/cp437.h"

namespace screen_source {
namespace {

// Rows are copied out of the line list into their layers, so each carries its number along for
// messages.
struct Line {
  int number;  // 1-based line of the source file
  std::string text;
};

// Builds the "file:line:column: " prefix; column 0 means the whole line is at fault and is left
// out.
std::string where(const std::string& file, int line, int column = 0) {
  std::string s = file + ":" + std::to_string(line);
  if (column > 0) s += ":" + std::to_string(column);
  return s + ": ";
}

std::string utf8(char32_t c) {
  std::string s;
  append_utf8(s, c);
  return s;
}

// Control characters appear by number alone, so that they don't disturb the terminal; others are
// quoted too.
std::string describe(char32_t c) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "U+%04X", unsigned(c));
  std::string s = buf;
  if (c >= 0x20 && c != 0x7F) s += " '" + utf8(c) + "'";
  return s;
}

std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  const auto b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// Decodes one row of a layer into code points; rejects broken UTF-8 and control codes.
bool decode_row(const Line& line, const std::string& file, std::vector<char32_t>& out, std::string& error) {
  const std::string& s = line.text;
  for (size_t i = 0; i < s.size();) {
    const size_t start = i;
    const char32_t c = utf8_next(s.data(), s.size(), i);
    // Counts code points, not bytes, so the column matches the cell in the drawing even after
    // multi-byte characters.
    const int column = int(out.size()) + 1;
    // Valid UTF-8 needs at least two bytes for anything from 80h up, so such a value after a
    // one-byte step marks a broken sequence.
    if (c >= 0x80 && i == start + 1) {
      error = where(file, line.number, column) + "invalid UTF-8 byte";
      return false;
    }
    // Tested before the control codes, which include the tab, to give a more helpful message.
    if (c == '\t') {
      error = where(file, line.number, column) + "tab character (use blanks, one per cell)";
      return false;
    }
    if (c < 0x20 || c == 0x7F) {
      error = where(file, line.number, column) + "control character " + describe(c);
      return false;
    }
    out.push_back(c);
  }
  return true;
}

bool check_width(const Line& line, const std::string& file, size_t width, int row, const char* layer,
                 std::string& error) {
  if (width == size_t(COLUMNS)) return true;
  // Points at the first missing cell of a short row, or the first surplus one of a long row: 78
  // characters give column 79, 83 give column 81.
  error = where(file, line.number, width < size_t(COLUMNS) ? int(width) + 1 : COLUMNS + 1) + layer + " row " +
          std::to_string(row + 1) + " is " + std::to_string(width) + " characters wide; every row must be " +
          std::to_string(COLUMNS);
  return false;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "colour K = HH" with an optional "# comment" after it.
bool parse_legend(const Line& line, const std::string& rest, const std::string& file, int (&legend)[128],
                  std::string& error) {
  const std::string body = trim(rest);
  const auto eq = body.find('=');
  const std::string key = eq == std::string::npos ? "" : trim(body.substr(0, eq));
  std::string value = eq == std::string::npos ? "" : body.substr(eq + 1);
  // Only the part after '=' is searched for a comment, so '#' itself can be a key, as in "colour #
  // = 1F". The first '=' always separates, so '=' cannot be one.
  if (const auto hash = value.find('#'); hash != std::string::npos) value = value.substr(0, hash);
  value = trim(value);
  if (key.size() != 1 || value.size() != 2 || hex_digit(value[0]) < 0 || hex_digit(value[1]) < 0) {
    error = where(file, line.number) + "a legend line reads \"colour K = HH\": one key character, "
            "two hex digits of the attribute";
    return false;
  }
  const unsigned char k = static_cast<unsigned char>(key[0]);
  // Also keeps k inside the 128 entries of the legend.
  if (k <= 0x20 || k >= 0x7F) {
    error = where(file, line.number) + "a colour key must be a visible ASCII character";
    return false;
  }
  if (legend[k] >= 0) {
    error = where(file, line.number) + "colour key '" + key + "' is defined twice";
    return false;
  }
  // The first digit is the high half: "1F" gives 1 * 16 + 15 = 31.
  legend[k] = hex_digit(value[0]) * 16 + hex_digit(value[1]);
  return true;
}

}  // namespace

bool parse(const std::string& text, const std::string& file, Screen& screen, std::string& error) {
  std::vector<Line> lines;
  {
    std::istringstream in(text);
    std::string s;
    for (int n = 1; std::getline(in, s); ++n) {
      // Without this, a CR LF line ending would add an 81st character to each row.
      if (!s.empty() && s.back() == '\r') s.pop_back();
      lines.push_back({n, s});
    }
  }
  int legend[128];
  // Attributes run from 0 to 255, so -1 can mark a key as undefined.
  for (int& v : legend) v = -1;
  std::vector<Line> text_rows, colour_rows;
  bool have_text = false, have_colours = false;

  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    const std::string t = trim(line.text);
    if (t.empty() || t[0] == '#') continue;
    if (t == "text" || t == "colours") {
      const bool is_text = t == "text";
      if (is_text ? have_text : have_colours) {
        error = where(file, line.number) + "the " + t + " layer is given twice";
        return false;
      }
      // Checked before the rows are copied, so the range below stays inside the list. A heading at
      // index 10 of 35 lines has only 24 after it and is refused.
      if (lines.size() - i - 1 < size_t(ROWS)) {
        error = where(file, line.number) + "the " + t + " layer needs 25 rows after this line, the file has " +
                std::to_string(lines.size() - i - 1);
        return false;
      }
      auto& rows = is_text ? text_rows : colour_rows;
      // Takes the untrimmed lines, since blanks at either end are cells of the picture.
      rows.assign(lines.begin() + long(i) + 1, lines.begin() + long(i) + 1 + ROWS);
      (is_text ? have_text : have_colours) = true;
      // Together with the loop's own increment this steps past the last row, so a row starting
      // with '#' or reading like a legend line is not interpreted here.
      i += ROWS;
      continue;
    }
    // Requires a blank after the word, so "colourful" falls through to the error below.
    if (t.rfind("colour", 0) == 0 && t.size() > 6 && (t[6] == ' ' || t[6] == '\t')) {
      if (!parse_legend(line, t.substr(6), file, legend, error)) return false;
      continue;
    }
    error = where(file, line.number) + "expected a comment, \"colour K = HH\", \"text\" or \"colours\"";
    return false;
  }
  if (!have_text || !have_colours) {
    error = file + ": missing the " + std::string(have_text ? "colours" : "text") + " layer";
    return false;
  }

  for (int row = 0; row < ROWS; ++row) {
    std::vector<char32_t> chars, keys;
    if (!decode_row(text_rows[row], file, chars, error)) return false;
    // The column limit keeps a long row from writing into the next one or past the screen. Width
    // is checked after this loop, so a bad character among the first 80 is reported ahead of a
    // wrong width.
    for (size_t col = 0; col < chars.size() && col < size_t(COLUMNS); ++col) {
      const int code = cp437_from_unicode(chars[col]);
      if (code < 0) {
        error = where(file, text_rows[row].number, int(col) + 1) + describe(chars[col]) +
                " has no code page 437 character";
        return false;
      }
      // Two bytes per cell, character first: row 1, column 2 (both from 0) lands at byte 164 and
      // its attribute at 165.
      screen[(row * COLUMNS + col) * 2] = uint8_t(code);
    }
    if (!check_width(text_rows[row], file, chars.size(), row, "text", error)) return false;

    if (!decode_row(colour_rows[row], file, keys, error)) return false;
    for (size_t col = 0; col < keys.size() && col < size_t(COLUMNS); ++col) {
      const char32_t k = keys[col];
      // The range test comes first because it guards the table lookup. A blank fails here too, as
      // the legend accepts only visible keys.
      if (k >= 128 || legend[k] < 0) {
        error = where(file, colour_rows[row].number, int(col) + 1) + "colour key " + describe(k) +
                " is not in the legend";
        return false;
      }
      screen[(row * COLUMNS + col) * 2 + 1] = uint8_t(legend[k]);
    }
    if (!check_width(colour_rows[row], file, keys.size(), row, "colours", error)) return false;
  }
  return true;
}

bool parse_file(const std::string& path, Screen& screen, std::string& error) {
  // Binary mode hands the bytes over unchanged; parse deals with the line endings. An empty file
  // ends in the missing layer message.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open";
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  return parse(all.str(), path, screen, error);
}

}  // namespace screen_source
