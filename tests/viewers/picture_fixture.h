// Helpers for the tests of the viewers, the PCX code, the logo and the converter:
// PCX files built in memory (LMP pictures come from the shared fixture), the peer
// tools (ImageMagick's convert, netpbm) run on the host, the stored-deflate PNG of a
// screen dump read back, and a front end that types keys and copies the screen each
// time the program waits.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/frontends/screen_render.h"
#include "platform/machine.h"
#include "tests/fixtures/pack_bytes.h"
#include "tests/platform/test_support.h"

// Deterministic pixels with runs of several lengths and values of every range.
inline std::string test_pixels(size_t count, uint32_t seed) {
  std::string out;
  uint32_t s = seed * 2654435761u + 1;
  while (out.size() < count) {
    s = s * 1664525u + 1013904223u;
    const size_t run = (s >> 28) < 6 ? 1 : (s >> 24) % 80 + 1;
    s = s * 1664525u + 1013904223u;
    out.append(std::min(run, count - out.size()), char(s >> 24));
  }
  return out;
}

// A PCX header of our own making; `data` is the image data as stored.
inline std::string pcx_file(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax, const std::string& data,
                            const std::string& palette, uint8_t version = 5, uint8_t bpp = 8,
                            uint16_t bytes_per_line = 0) {
  std::string h(128, '\0');
  h[0] = 10;
  h[1] = char(version);
  h[2] = 1;
  h[3] = char(bpp);
  auto set16 = [&](size_t at, uint16_t v) { h.replace(at, 2, le16(v)); };
  set16(4, uint16_t(xmin));
  set16(6, uint16_t(ymin));
  set16(8, uint16_t(xmax));
  set16(10, uint16_t(ymax));
  h[65] = 1;
  set16(66, bytes_per_line ? bytes_per_line : uint16_t(xmax - xmin + 1));
  std::string pal = palette;
  pal.resize(768, '\0');
  return h + data + char(0x0C) + pal;
}

// Each pixel written as a run of one (C1h, v): a plain encoding any reader takes.
inline std::string pcx_runs_of_one(const std::string& pixels) {
  std::string out;
  for (char c : pixels) {
    out += char(0xC1);
    out += c;
  }
  return out;
}

inline std::string ramp_palette_8bit() {
  std::string p;
  for (int i = 0; i < 256; ++i) p += std::string(3, char(i));
  return p;
}

// Equal byte strings, or where they first differ (instead of printing 64,000 bytes).
inline testing::AssertionResult same_bytes(const std::string& got, const std::string& want) {
  if (got == want) return testing::AssertionSuccess();
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  auto at = [](const std::string& s, size_t i) { return i < s.size() ? std::to_string(uint8_t(s[i])) : "(end)"; };
  return testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size() << "; first difference at "
                                     << i << " (x " << i % 320 << ", y " << i / 320 << " on a frame): " << at(got, i)
                                     << " where " << at(want, i) << " was expected";
}

// Rows encoded with the program's encoder, row by row.
uint16_t encode_pcx_row(const uint8_t* row, uint16_t width, uint8_t* out);
inline std::string pcx_encoded(const std::string& pixels, int width) {
  std::string out, buffer(size_t(2 * width), '\0');
  for (size_t at = 0; at < pixels.size(); at += size_t(width)) {
    const uint16_t n = encode_pcx_row(reinterpret_cast<const uint8_t*>(pixels.data() + at), uint16_t(width),
                                      reinterpret_cast<uint8_t*>(buffer.data()));
    out += buffer.substr(0, n);
  }
  return out;
}

// ---- peer tools

inline bool have_tool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}
inline int shell(const std::string& command) { return std::system(command.c_str()); }

#define REQUIRE_TOOL(name)                                                                      \
  if (!have_tool(name))                                                                         \
  GTEST_SKIP() << name << " not installed: add Debian's imagemagick and netpbm to scripts/setup.sh"

// The palette indices of a PCX file as ImageMagick decodes them: its palette swapped for
// a grey ramp, then the picture read as 8-bit grey.
inline std::string magick_indices(const std::string& pcx_path) {
  const std::string pcx = read_file(pcx_path);
  if (pcx.size() < 897) return "";
  write_file(pcx_path + ".ramp.pcx", pcx.substr(0, pcx.size() - 768) + ramp_palette_8bit());
  if (shell("convert " + pcx_path + ".ramp.pcx -depth 8 gray:" + pcx_path + ".idx") != 0) return "";
  return read_file(pcx_path + ".idx");
}

// ---- the headless screen dumps

// The RGB pixels of a PNG whose image data is stored (uncompressed) deflate blocks, as
// the machine's screen dumps are.
inline bool read_stored_png(const std::string& path, int& width, int& height, std::string& rgb) {
  const std::string png = read_file(path);
  if (png.size() < 8 || png.compare(1, 3, "PNG") != 0) return false;
  std::string z;
  size_t at = 8;
  while (at + 8 <= png.size()) {
    const uint32_t len = uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
                         uint32_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
    const std::string type = png.substr(at + 4, 4);
    const std::string body = png.substr(at + 8, len);
    if (type == "IHDR") {
      auto be = [&](size_t i) {
        return int(uint32_t(uint8_t(body[i])) << 24 | uint32_t(uint8_t(body[i + 1])) << 16 |
                   uint32_t(uint8_t(body[i + 2])) << 8 | uint8_t(body[i + 3]));
      };
      width = be(0);
      height = be(4);
    }
    if (type == "IDAT") z += body;
    at += 12 + len;
  }
  std::string raw;
  size_t p = 2;  // zlib header
  for (;;) {
    if (p + 5 > z.size()) return false;
    const uint8_t head = uint8_t(z[p]);
    if ((head & 6) != 0) return false;  // only stored blocks
    const uint16_t len = le16_at(z, p + 1);
    raw += z.substr(p + 5, len);
    p += 5 + len;
    if (head & 1) break;
  }
  rgb.clear();
  const size_t row = size_t(width) * 3;
  for (int y = 0; y < height; ++y) {
    if (raw[y * (row + 1)] != 0) return false;  // filter type None
    rgb += raw.substr(size_t(y) * (row + 1) + 1, row);
  }
  return true;
}

// ---- keys and snapshots

// Types its keys one at a time as the program waits for them; at every wait it notes
// what the screen shows (mode, both video memories, the DAC).
struct SnapshotFeeder : FrontEnd {
  struct Snapshot {
    uint8_t mode;
    std::string graphics, text, dac;
    uint64_t blits_seen;
  };
  std::vector<Key> keys;
  size_t next = 0;
  size_t skip = 0;  // waits at which nothing is typed yet
  std::vector<Snapshot> snapshots;
  void input_wanted(Machine& m) override {
    const bool type = snapshots.size() >= skip;
    snapshots.push_back({m.vga().mode, std::string(reinterpret_cast<char*>(m.graphics_memory()), 64000),
                         std::string(reinterpret_cast<char*>(m.text_memory()), 4000),
                         std::string(m.vga().dac.begin(), m.vga().dac.end()), 0});
    if (type && next < keys.size()) m.type_key(keys[next++]);
  }
  bool input_exhausted() const override { return next >= keys.size(); }
};

// The speaker's output, sampled by the machine's audio output.
struct AudioRecord {
  std::vector<int16_t> samples;
  void attach(Machine& m) {
    m.audio().add_sink([this](const int16_t* s, size_t n) { samples.insert(samples.end(), s, s + n); });
  }
  // Sound spans: (first sample, length, frequency in Hz from the sign changes).
  struct Tone {
    size_t start, length;
    double hz;
  };
  std::vector<Tone> tones() const {
    std::vector<Tone> out;
    size_t i = 0;
    while (i < samples.size()) {
      if (samples[i] == 0) {
        ++i;
        continue;
      }
      size_t j = i, changes = 0;
      size_t quiet = 0;
      while (j < samples.size() && quiet < 200) {
        if (samples[j] == 0) ++quiet;
        else quiet = 0;
        if (j > i && samples[j] != 0 && samples[j - 1] != 0 && (samples[j] > 0) != (samples[j - 1] > 0)) ++changes;
        ++j;
      }
      const size_t length = j - i - quiet;
      out.push_back({i, length, changes / 2.0 / (double(length) / 44100.0)});
      i = j;
    }
    return out;
  }
};

// What a dump of mode 13h shows for `frame` in the game palette of the build.
inline std::string rgb_of(const std::string& frame) {
  Machine m;
  const std::string pal = read_file(std::string(ZEB_BUILD_DIR) + "/needed/zeb.pal");
  std::copy(pal.begin(), pal.end(), m.vga().dac.begin());
  m.vga().mode = 0x13;
  std::memcpy(m.graphics_memory(), frame.data(), 64000);
  std::vector<uint8_t> rgb;
  render_graphics_rgb(m, rgb);
  return std::string(rgb.begin(), rgb.end());
}
