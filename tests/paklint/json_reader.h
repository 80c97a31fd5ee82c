// A strict little JSON reader for the tests of PAKLINT's --json output: it accepts only
// what RFC 8259 allows (so a malformed document fails the test) and keeps strings as
// UTF-8 bytes.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace json {

// Parses JSON text by recursive descent into a tree of Value nodes. Reader::read skips blanks and
// hands the root to value, which picks a branch from the next character; object and array call
// value again for what they hold. The methods share one cursor, i_, and one flag, ok_: a failure
// clears the flag, and the loops and value stop on it as the calls unwind. Callers check the
// result of read before they look into the tree.
struct Value {
  enum Kind { null, boolean, number, string, array, object } kind = null;
  bool b = false;
  double n = 0;
  std::string s;
  std::vector<Value> items;
  std::map<std::string, Value> fields;
  // The map sorts its keys, so the order in the text is kept here; a repeated key is refused, so
  // no name comes twice.
  std::vector<std::string> order;  // field names as they came

  bool has(const std::string& k) const { return fields.count(k) != 0; }
  // Neither lookup checks kind; a missing key or index throws std::out_of_range through at().
  const Value& operator[](const std::string& k) const { return fields.at(k); }
  const Value& operator[](size_t i) const { return items.at(i); }
};

class Reader {
 public:
  explicit Reader(const std::string& text) : t_(text) {}
  // False, with `error` set, unless the whole text is one JSON value.
  bool read(Value& v) {
    ok_ = true;
    space();
    value(v);
    space();
    // Catches leftovers such as the 2 in "1 2", where value stops happily after the 1.
    if (ok_ && i_ != t_.size()) fail("text after the value");
    return ok_;
  }
  std::string error;

 private:
  void fail(const std::string& why) {
    // Only the first failure is recorded, so the callers' own complaints while unwinding don't
    // hide the cause.
    if (ok_) error = why + " at offset " + std::to_string(i_);
    ok_ = false;
  }
  void space() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
  }
  bool take(char c) {
    if (i_ < t_.size() && t_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  // Matches a prefix only: "nullx" passes here and the x is left for the caller to reject.
  bool word(const char* w) {
    const std::string s = w;
    if (t_.compare(i_, s.size(), s) == 0) {
      i_ += s.size();
      return true;
    }
    return false;
  }
  void value(Value& v) {
    if (!ok_) return;
    if (i_ >= t_.size()) return fail("end of text");
    const char c = t_[i_];
    if (c == '{') return object(v);
    if (c == '[') return array(v);
    if (c == '"') {
      v.kind = Value::string;
      return str(v.s);
    }
    if (word("null")) return void(v.kind = Value::null);
    if (word("true")) return void((v.kind = Value::boolean, v.b = true));
    if (word("false")) return void((v.kind = Value::boolean, v.b = false));
    if (c == '-' || (c >= '0' && c <= '9')) return num(v);
    fail("unexpected character");
  }
  void object(Value& v) {
    v.kind = Value::object;
    ++i_;
    space();
    // An empty object ends only here; after a comma the loop demands a key, so {"a":1,} fails.
    if (take('}')) return;
    while (ok_) {
      space();
      std::string key;
      if (i_ >= t_.size() || t_[i_] != '"') return fail("expected a key");
      str(key);
      space();
      if (!take(':')) return fail("expected :");
      space();
      Value item;
      value(item);
      // A failed item still gets this far, but fail keeps the earlier error and the loop ends on
      // ok_.
      if (v.fields.count(key)) return fail("repeated key " + key);
      v.order.push_back(key);
      v.fields[key] = std::move(item);
      space();
      if (take('}')) return;
      if (!take(',')) return fail("expected , or }");
    }
  }
  void array(Value& v) {
    v.kind = Value::array;
    ++i_;
    space();
    if (take(']')) return;
    while (ok_) {
      space();
      Value item;
      value(item);
      v.items.push_back(std::move(item));
      space();
      if (take(']')) return;
      if (!take(',')) return fail("expected , or ]");
    }
  }
  void num(Value& v) {
    const size_t start = i_;
    take('-');
    // Nothing more is taken after a leading 0, so 01 reads as 0 and the caller trips over the 1.
    if (take('0')) {
    } else if (i_ < t_.size() && t_[i_] >= '1' && t_[i_] <= '9') {
      while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
    } else {
      return fail("bad number");
    }
    if (take('.')) {
      if (!(i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9')) return fail("bad fraction");
      while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
    }
    v.kind = Value::number;
    v.n = std::stod(t_.substr(start, i_ - start));
  }
  // Shifts bind tighter than & and |. For 0xe9: 0xc0 | 3 gives 0xc3, then 0x80 | 0x29 gives 0xa9.
  static void utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xc0 | cp >> 6);
      out += char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
      out += char(0xe0 | cp >> 12);
      out += char(0x80 | (cp >> 6 & 0x3f));
      out += char(0x80 | (cp & 0x3f));
    } else {
      out += char(0xf0 | cp >> 18);
      out += char(0x80 | (cp >> 12 & 0x3f));
      out += char(0x80 | (cp >> 6 & 0x3f));
      out += char(0x80 | (cp & 0x3f));
    }
  }
  void str(std::string& out) {
    ++i_;
    while (ok_) {
      if (i_ >= t_.size()) return fail("unterminated string");
      // Unsigned, or bytes from 0x80 up could be negative and fail the control character test
      // below.
      const unsigned char c = uint8_t(t_[i_++]);
      if (c == '"') return;
      if (c < 0x20) return fail("raw control character in a string");
      if (c != '\\') {
        out += char(c);
        continue;
      }
      if (i_ >= t_.size()) return fail("unterminated escape");
      const char e = t_[i_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          if (i_ + 4 > t_.size()) return fail("short \\u escape");
          const uint32_t cp = uint32_t(std::stoul(t_.substr(i_, 4), nullptr, 16));
          i_ += 4;
          utf8(out, cp);
          break;
        }
        default: return fail("bad escape");
      }
    }
  }

  // A reference, not a copy: the text must outlive the Reader.
  const std::string& t_;
  size_t i_ = 0;
  bool ok_ = true;
};

}  // namespace json
