// The console library, BIOS video and keyboard, and standard output.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"
#include "platform/format_text.h"
#include "platform/key_codes.h"
#include "platform/machine.h"
#include "platform/frontends/screen_dump.h"
#include "support/primitives.h"

namespace {

// Columns and rows count from 1, as they do for gotoxy in a full-screen window. Each cell takes
// two bytes, the character and then its attribute, so column 11 of row 3 starts at byte (2 * 80 +
// 10) * 2 = 340. Nothing checks the range; callers must stay within 80 by 25.
uint8_t char_at(Machine& m, int col, int row) { return m.text_memory()[((row - 1) * 80 + col - 1) * 2]; }
uint8_t attr_at(Machine& m, int col, int row) { return m.text_memory()[((row - 1) * 80 + col - 1) * 2 + 1]; }
// Both ends are included, and the columns are those of the screen, not of the current window.
std::string row_text(Machine& m, int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) s += char(char_at(m, c, row));
  return s;
}

TEST(Console, TextInAWindowNeverLeavesIt) {
  Machine m;
  MachineScope s(m);
  uint8_t* text = m.text_memory();
  // Every cell outside the window must still hold this marker at the end, so a single stray write
  // shows up.
  for (int i = 0; i < 4000; i += 2) {
    text[i] = '#';
    text[i + 1] = 0x07;
  }
  window(2, 17, 79, 24);
  // Colour 15 on background 1 makes the attribute 1 * 16 + 15 = 0x1F, which the check at the end
  // looks for.
  textcolor(15);
  textbackground(1);
  clrscr();
  // The window is 78 columns wide. From i = 18 the text no longer fits one row (25 characters plus
  // a tail of 54 make 79), so the later lines test wrapping as well as scrolling.
  for (int i = 0; i < 40; ++i) cprintf("line %d with a long tail %s\r\n", i, std::string(size_t(i * 3), 'x').c_str());
  cprintf("\n\n\nno carriage return\ttab\b\a %c%c", 1, 2);
  gotoxy(100, 100);  // outside: ignored
  cputs("still inside");
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      // Inside, only the attribute is compared, since the characters depend on what was scrolled.
      // Rows that scrolling brought in must have the window's colours too.
      const bool inside = row >= 17 && row <= 24 && col >= 2 && col <= 79;
      if (!inside) {
        ASSERT_EQ(char_at(m, col, row), '#') << col << "," << row;
        ASSERT_EQ(attr_at(m, col, row), 0x07) << col << "," << row;
      } else {
        ASSERT_EQ(attr_at(m, col, row), 0x1F) << col << "," << row;
      }
    }
}

TEST(Console, CarriageReturnLineFeedWrapAndScroll) {
  Machine m;
  MachineScope s(m);
  window(11, 3, 20, 5);  // 10 columns, 3 rows
  textattr(0x1F);
  clrscr();
  cputs("ab\ncd");  // "\n" keeps the column
  EXPECT_EQ(row_text(m, 3, 11, 12), "ab");
  // After "ab" the cursor is in window column 3. The line feed moves it down only, so "cd" starts
  // at screen column 11 + 2 = 13.
  EXPECT_EQ(row_text(m, 4, 13, 14), "cd");
  // Ten characters fill the bottom row; the cursor wraps at once, which scrolls.
  cputs("\r\n0123456789");
  // The wrap after the ninth digit's successor scrolls all three rows up by one: "ab" is lost,
  // "cd" moves from row 4 to row 3, the digits from row 5 to row 4, and a blank row comes in
  // below.
  EXPECT_EQ(row_text(m, 4, 11, 20), "0123456789");
  EXPECT_EQ(row_text(m, 3, 13, 14), "cd");
  EXPECT_EQ(row_text(m, 5, 11, 20), "          ");
  // wherex and wherey count within the window, so (1, 3) is screen column 11, row 5, where the
  // next character lands.
  EXPECT_EQ(wherex(), 1);
  EXPECT_EQ(wherey(), 3);
  cputs("W");
  EXPECT_EQ(char_at(m, 11, 5), 'W');
  // Window position (4, 2) is screen column 14, row 4. clreol clears from there to the window's
  // right edge and leaves the cursor where it was.
  gotoxy(4, 2);
  clreol();
  EXPECT_EQ(row_text(m, 4, 14, 20), "       ");
  EXPECT_EQ(char_at(m, 21, 4), ' ');
  EXPECT_EQ(wherex(), 4);
  // A run longer than the window's rows wraps at each right edge and scrolls at the
  // bottom, a carriage return inside it going back to the first column.
  clrscr();
  // The 33 characters fill three rows of ten and leave "456". Filling the third row scrolls
  // "abcdefghij" away, then the carriage return lets "#" overwrite the 4, which gives "#56".
  cputs("abcdefghijklmnopqrstuvwxyz0123456\r#");
  EXPECT_EQ(row_text(m, 3, 11, 20), "klmnopqrst");
  EXPECT_EQ(row_text(m, 4, 11, 20), "uvwxyz0123");
  EXPECT_EQ(row_text(m, 5, 11, 20), "#56       ");
  EXPECT_EQ(wherex(), 2);
  EXPECT_EQ(wherey(), 3);
}

TEST(Console, FormattedNumbersAndNulBytes) {
  Machine m;
  MachineScope s(m);
  window(1, 1, 80, 25);
  // The fields take 8 + 1 + 4 + 1 + 3 + 1 = 18 cells, so the zero byte from %c is the 19th. It
  // must take a cell like any other character, and must not end the output as it would end a C
  // string.
  cprintf("%8.0f|%1.0f|%3d|%c", 0.0, 4000.0, 1, 0);
  EXPECT_EQ(row_text(m, 1, 1, 18), "       0|4000|  1|");
  EXPECT_EQ(char_at(m, 19, 1), 0);
  EXPECT_EQ(wherex(), 20);
}

// The machine's formatter gives what the C library gives, its integer path for whole
// numbers without decimals included.
std::string formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out;
  format_text(out, format, args);
  va_end(args);
  return out;
}

std::string library(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // vsnprintf returns the full length even when it cuts the text, so a result compared through
  // this helper must stay under 512 characters. The longest here, 1e300 with two decimals, needs
  // 304.
  char buffer[512];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return std::string(buffer, size_t(n));
}

TEST(Console, FormatterMatchesTheCLibrary) {
  // These include a zero with a sign, halves that the C library rounds to the even neighbour (2.5
  // to 2, 3.5 to 4), and 1e300, which fits no integer type.
  const double figures[] = {0.0, -0.0, 1.0, -7.0, 4095.0, 314572800.0, 2.5, 3.5, -2.5, 0.4999, 1e300, 9.5e15, 123456789012.0};
  const char* float_formats[] = {"%1.0f", "%8.0f", "%-8.0f|", "%08.0f", "%+.0f", "% .0f", "%#.0f", "%.0lf", "%.2f", "%g", "%e"};
  for (const char* f : float_formats) {
    for (double v : figures) EXPECT_EQ(formatted(f, v), library(f, v)) << f << " " << v;
  }
  // A negative width passed through * means left-justified, so -5 prints the 7 followed by four
  // spaces.
  EXPECT_EQ(formatted("%*.*f|%*d|%.*s|", 9, 0, 42.0, -5, 7, 3, "abcdef"), library("%*.*f|%*d|%.*s|", 9, 0, 42.0, -5, 7, 3, "abcdef"));
  EXPECT_EQ(formatted("%d %i %u %x %X %o %c %s %%", -3, 4, 5u, 255, 255, 8, 'q', "text"),
            library("%d %i %u %x %X %o %c %s %%", -3, 4, 5u, 255, 255, 8, 'q', "text"));
  // %hd narrows its argument to a short, so 70000 prints as 70000 - 65536 = 4464. In the next
  // check, %hhd likewise turns 300 into 44, and %1hd turns -40000 into 25536.
  EXPECT_EQ(formatted("%ld %lld %hd %zu %39s|", -9L, 1LL << 40, 70000, size_t(12), "r"),
            library("%ld %lld %hd %zu %39s|", -9L, 1LL << 40, 70000, size_t(12), "r"));
  // The integer conversions done without the library, at their extremes.
  EXPECT_EQ(formatted("%d|%d|%1d|%i|%ld|%lld|%hd|%hhd|%1hd", INT_MIN, INT_MAX, -1, 0, LONG_MIN, LLONG_MIN, 70000, 300, -40000),
            library("%d|%d|%1d|%i|%ld|%lld|%hd|%hhd|%1hd", INT_MIN, INT_MAX, -1, 0, LONG_MIN, LLONG_MIN, 70000, 300, -40000));
  // 8.9e15 lies just below 2^53, about 9.007e15, up to which a double holds every whole number
  // exactly.
  EXPECT_EQ(formatted("%1.0f|%1.0f|%1.0f", -8.9e15, 8.9e15, -1.0), library("%1.0f|%1.0f|%1.0f", -8.9e15, 8.9e15, -1.0));
  // Widths, precisions and lengths around the conversions done without the library.
  EXPECT_EQ(formatted("%2d|%01d|%.3d|%.05f|%.f|%.*f|%*d|%zd|%jd|%hhi|%1lld", 7, 7, 7, 2.5, 3.0, -1, 2.25, 1, 9,
                      ssize_t(-12), intmax_t(1) << 50, 200, 5LL),
            library("%2d|%01d|%.3d|%.05f|%.f|%.*f|%*d|%zd|%jd|%hhi|%1lld", 7, 7, 7, 2.5, 3.0, -1, 2.25, 1, 9,
                    ssize_t(-12), intmax_t(1) << 50, 200, 5LL));
  EXPECT_EQ(formatted("%c", 0), std::string(1, '\0'));
  // The 602 characters would not fit the buffer of library(), so the expected text is put together
  // by hand.
  const std::string wide(600, 'w');
  EXPECT_EQ(formatted("<%s>", wide.c_str()), "<" + wide + ">");
  // A format that ends in % or names an unknown conversion is undefined for the C library, so the
  // expected text is written out: both pass through unchanged.
  EXPECT_EQ(formatted("100%"), "100%");
  EXPECT_EQ(formatted("%y!"), "%y!");
  // A format read once is kept for the calls after it; one written into the same buffer
  // in between is read anew.
  char buffer[40];
  // The first two are equal, so the second call can use the kept format. The others put new text
  // at the same address, where a match by pointer alone would format with the old one.
  const char* formats[] = {"  %1.0f bytes of %1.0f copied", "  %1.0f bytes of %1.0f copied", "%1.0f|%5.0f", "%1.0f%% of %1.0f"};
  for (const char* f : formats) {
    std::strcpy(buffer, f);
    EXPECT_EQ(formatted(buffer, 4096.0, 8192.0), library(f, 4096.0, 8192.0)) << f;
  }
  // The arguments change from double to int here, so a stale format would also fetch the wrong
  // types.
  std::strcpy(buffer, "%d of %d%%");
  EXPECT_EQ(formatted(buffer, 3, 4), "3 of 4%");
}

TEST(Console, StandardOutputGoesToTheHostUntilTheDisplayIsTouched) {
  Machine m;
  MachineScope s(m);
  testing::internal::CaptureStdout();
  dos_printf("%s", "\n─ V∙O∙Z ─\n"_cp437);
  // The text was passed as CP437 bytes and is expected back as UTF-8. Reading the capture also
  // ends it, which has to happen before the next CaptureStdout.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n─ V∙O∙Z ─\n");
  set_text_mode();
  testing::internal::CaptureStdout();
  dos_printf("one\ntwo");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(row_text(m, 1, 1, 3), "one");
  EXPECT_EQ(row_text(m, 2, 1, 3), "two");  // "\n" went out as CR LF
}

TEST(Bios, ModeSetsClearMemoryAndRestoreFontAndCursor) {
  Machine m;
  MachineScope s(m);
  set_mode_13h();
  EXPECT_EQ(m.vga().mode, 0x13);
  // This marks a byte that the second set_mode_13h must clear, although the mode does not change.
  m.graphics_memory()[100] = 5;
  uint8_t font[4096];
  std::memset(font, 0xAA, sizeof font);
  // The BIOS call takes the font's address in ES:BP, so the bytes must first lie in the machine's
  // memory, at 2000h:0000.
  std::memcpy(far_bytes(MK_FP(0x2000, 0)), font, sizeof font);
  REGS r{};
  SREGS sr{};
  r.x.ax = 0x1100;
  r.x.bx = 0x1000;  // 16 bytes per character, block 0
  r.x.cx = 256;
  r.x.dx = 0;
  r.x.bp = 0;
  sr.es = 0x2000;
  int86x(0x10, &r, &r, &sr);
  EXPECT_TRUE(m.vga().user_font);
  EXPECT_EQ(m.vga().font[0x41 * 16 + 3], 0xAA);
  hide_cursor();
  EXPECT_FALSE(m.vga().cursor_visible());
  set_mode_13h();
  EXPECT_EQ(m.graphics_memory()[100], 0);
  set_text_mode();
  EXPECT_FALSE(m.vga().user_font);
  EXPECT_EQ(0, std::memcmp(m.vga().font.data(), ROM_FONT_8X16, 4096));
  EXPECT_TRUE(m.vga().cursor_visible());
  EXPECT_EQ(m.text_memory()[0], ' ');
  EXPECT_EQ(m.text_memory()[1], 0x07);
  show_cursor();
  EXPECT_EQ(m.vga().cursor_start, 0x05);
  EXPECT_EQ(m.vga().cursor_end, 0x06);
}

TEST(Bios, RomFontIsCodePage437) {
  // A few shapes that only a CP437 font has where they are: the full block, the
  // horizontal line and the smiling face.
  for (int row = 0; row < 16; ++row) EXPECT_EQ(ROM_FONT_8X16[0xDB * 16 + row], 0xFF);
  // A glyph is 16 bytes, one for each pixel row. All eight pixels of this row are set, so
  // neighbouring line characters join.
  EXPECT_EQ(ROM_FONT_8X16[0xC4 * 16 + 7], 0xFF);
  EXPECT_NE(ROM_FONT_8X16[0x01 * 16 + 4], 0);
}

TEST(Keyboard, ScanCodesAndExtendedKeys) {
  struct Case {
    const char* name;
    uint16_t scan_code;
  };
  // The expected word holds the scan code in both bytes for each of these keys, and the keypad's
  // Up reads the same as the separate one.
  for (const Case c : {Case{"Esc", 0x0101}, Case{"Enter", 0x1C1C}, Case{"Up", 0x4848}, Case{"KPUp", 0x4848},
                       Case{"F10", 0x4444}, Case{"PgDn", 0x5151}}) {
    Machine m;
    MachineScope s(m);
    Key k;
    ASSERT_TRUE(key_for_name(c.name, k)) << c.name;
    m.type_key(k);
    EXPECT_EQ(read_scan_code(), c.scan_code) << c.name;
  }
  Machine m;
  MachineScope s(m);
  Key up, kp_up, f1, y;
  key_for_name("Up", up);
  key_for_name("KPUp", kp_up);
  key_for_name("F1", f1);
  key_for_character('y', y);
  // The two arrows and F1 each read as two bytes, a 0 and then the scan code, while 'y' is one
  // byte. The whole sequence is 0, 48h, 0, 48h, 0, 3Bh, 'y'.
  for (Key k : {up, kp_up, f1, y}) m.type_key(k);
  EXPECT_EQ(kbhit(), 1);
  EXPECT_EQ(getch(), 0);
  EXPECT_EQ(getch(), 0x48);
  EXPECT_EQ(getch(), 0);
  EXPECT_EQ(getch(), 0x48);
  EXPECT_EQ(getch(), 0);
  EXPECT_EQ(kbhit(), 1);  // the second byte of F1 waits
  EXPECT_EQ(getch(), 0x3B);
  EXPECT_EQ(getch(), 'y');
}

TEST(Keyboard, BufferHoldsFifteenKeys) {
  Machine m;
  MachineScope s(m);
  Key a;
  key_for_character('a', a);
  int typed = 0;
  // type_key tells whether the key was taken, so the sum counts the accepted ones: the last five
  // of the 20 are refused.
  for (int i = 0; i < 20; ++i) typed += m.type_key(a);
  EXPECT_EQ(typed, 15);
}

TEST(Console, ReadWordSkipsBlanksStopsAtOneAndKeepsItsCapacity) {
  Machine m;
  MachineScope s(m);
  window(2, 17, 79, 24);
  clrscr();
  const std::string typed = "  \r" + std::string(300, 'q') + " next\r";
  for (char c : typed) {
    Key k;
    key_for_character(uint8_t(c), k);
    m.type_key(k);
    // The buffer is full after 15 keys: two spaces, the carriage return and 12 of the q's. The
    // feeder's text starts at index 15 for that reason; the two must agree, or keys would be lost
    // or doubled.
    if (m.keyboard().full()) break;
  }
  // Feed the rest as the word is read.
  struct Feeder : FrontEnd {
    std::string rest;
    // One key goes in per call, so the reader drains the buffer as fast as it is filled.
    void input_wanted(Machine& mm) override {
      if (rest.empty()) return;
      Key k;
      key_for_character(uint8_t(rest[0]), k);
      mm.type_key(k);
      rest.erase(0, 1);
    }
    bool input_exhausted() const override { return rest.empty(); }
  } feeder;
  feeder.rest = typed.substr(15);
  m.set_front_end(&feeder);
  char word[256];
  std::memset(word, 0x55, sizeof word);
  // Of the 300 q's, 255 are stored with a terminating zero. The other 45 are read and dropped, or
  // the next call would return them instead of "next".
  cread_word(word, sizeof word);
  EXPECT_EQ(std::strlen(word), 255u);
  EXPECT_EQ(std::string(word), std::string(255, 'q'));
  cread_word(word, sizeof word);
  EXPECT_STREQ(word, "next");
  // The feeder is destroyed before the machine, being declared later, so the machine must let go
  // of it first.
  m.set_front_end(nullptr);
}

TEST(Speaker, BeepIsASquareWaveOfItsFrequencyAndLength) {
  Machine m;
  MachineScope s(m);
  std::vector<int16_t> samples;
  m.audio().add_sink([&](const int16_t* p, size_t n) { samples.insert(samples.end(), p, p + n); });
  delay(10);
  beep(600, 200);
  delay(10);
  // The samples up to the present are rendered here, so that the sink has the whole beep before it
  // is counted.
  m.audio().render_until(m.now());
  size_t sounding = 0, edges = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0) ++sounding;
    // Only a change between two sounding samples counts, which leaves out the steps from and to
    // the silence around the beep. 600 Hz for 0.2 s is 120 periods, hence about 240 edges.
    if (i > 0 && samples[i] != 0 && samples[i - 1] != 0 && samples[i] != samples[i - 1]) ++edges;
  }
  EXPECT_NEAR(double(sounding), 0.2 * AudioOut::RATE_HZ, 2);
  EXPECT_NEAR(double(edges), 2 * 600 * 0.2, 2);  // two edges a period
}

}  // namespace
