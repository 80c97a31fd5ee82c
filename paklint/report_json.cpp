// The report for a build script: one JSON document,
//   {"packs": [{"path": ..., "entries": N, "problems": [{"code": ..., "severity": ...,
//     "engines": ["quake", "darkplaces"], "entry": INDEX or null, "name": ... or null,
//     "message": ...}]}]}
// Strings are UTF-8: text that is valid UTF-8 passes as it is, any other byte (entry
// names are bytes, not text) stands for the character of the same number (Latin-1),
// and control characters, quotes and backslashes are escaped.
#include "paklint/paklint.h"

namespace {

// The length of the valid UTF-8 sequence at s[i], or 0.
size_t utf8_sequence(const std::string& s, size_t i) {
  const auto byte = [&](size_t k) { return k < s.size() ? uint8_t(s[k]) : uint8_t(0); };
  const uint8_t c = byte(i);
  size_t n;
  uint32_t cp;
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2, cp = c & 0x1f;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3, cp = c & 0x0f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4, cp = c & 0x07;
  } else {
    return 0;
  }
  for (size_t k = 1; k < n; ++k) {
    const uint8_t t = byte(i + k);
    if ((t & 0xc0) != 0x80) return 0;
    cp = cp << 6 | (t & 0x3f);
  }
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10ffff)) || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
  return n;
}

std::string json_string(const std::string& s) {
  static const char HEX[] = "0123456789abcdef";
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    const uint8_t c = uint8_t(s[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
      ++i;
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\u00";
      out += HEX[c >> 4];
      out += HEX[c & 15];
      ++i;
    } else if (c < 0x80) {
      out += char(c);
      ++i;
    } else if (const size_t n = utf8_sequence(s, i)) {
      out.append(s, i, n);
      i += n;
    } else {
      out += char(0xc0 | c >> 6);
      out += char(0x80 | (c & 0x3f));
      ++i;
    }
  }
  return out + "\"";
}

}  // namespace

std::string report_json(const std::vector<PackReport>& reports) {
  std::string out = "{\"packs\": [";
  for (size_t k = 0; k < reports.size(); ++k) {
    const PackReport& r = reports[k];
    out += k ? ",\n  " : "\n  ";
    out += "{\"path\": " + json_string(r.path) + ", \"entries\": " + std::to_string(r.entries) + ", \"problems\": [";
    for (size_t i = 0; i < r.problems.size(); ++i) {
      const Problem& p = r.problems[i];
      out += i ? ",\n    " : "\n    ";
      out += "{\"code\": " + json_string(p.code) + ", \"severity\": \"" +
             (p.severity == Severity::error ? "error" : "warning") + "\", \"engines\": [" +
             (p.engines ? "\"" + engines_text(p.engines, "\", \"") + "\"" : "") + "], \"entry\": " +
             (p.entry == NO_ENTRY ? "null" : std::to_string(p.entry)) +
             ", \"name\": " + (p.has_name ? json_string(p.name) : "null") + ", \"message\": " + json_string(p.message) +
             "}";
    }
    out += r.problems.empty() ? "]}" : "\n  ]}";
  }
  out += reports.empty() ? "]}\n" : "\n]}\n";
  return out;
}
