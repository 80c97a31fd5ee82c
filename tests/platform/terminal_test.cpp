// The terminal front end: key sequences, cell drawing, and what it writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/frontends/terminal.h"
#include "platform/frontends/terminal_answer.h"
#include "platform/frontends/terminal_keys.h"
#include "platform/key_codes.h"
#include "platform/machine.h"
#include "support/primitives.h"
#include "tests/platform/pty.h"

namespace {

// Checks the terminal front end from typed bytes to written output. Tables of byte strings go
// through the key decoder and the parser of the terminal's graphics reply, and single cells are
// turned into glyphs and colour sequences; none of this needs a terminal. The last test joins the
// parts: a front end runs on a pseudo terminal, text calls change the machine's screen, present()
// sends the difference, and the test reads the other end to see what arrived.
struct KeyCase {
  const char* bytes;
  // A character of 0 or 0xE0 marks a key known by its scan code alone: \033OA gives 0x48 with 0,
  // \033[A gives 0x48 with 0xE0.
  uint8_t scan, character;
};

TEST(TerminalKeys, SequencesOfTheCommonTerminals) {
  const KeyCase cases[] = {
      {"\033OP", 0x3B, 0},    {"\033[11~", 0x3B, 0}, {"\033[[A", 0x3B, 0},  // F1: xterm, rxvt, Linux console
      {"\033OS", 0x3E, 0},    {"\033[[E", 0x3F, 0},  {"\033[15~", 0x3F, 0}, {"\033[17~", 0x40, 0},
      {"\033[18~", 0x41, 0},  {"\033[19~", 0x42, 0}, {"\033[20~", 0x43, 0}, {"\033[21~", 0x44, 0},
      {"\033[23~", 0x85, 0},  {"\033[24~", 0x86, 0}, {"\033[1;2P", 0x3B, 0},  // with a modifier
      {"\033[A", 0x48, 0xE0}, {"\033OA", 0x48, 0},   {"\033[1;5A", 0x48, 0xE0}, {"\033[B", 0x50, 0xE0},
      {"\033[C", 0x4D, 0xE0}, {"\033[D", 0x4B, 0xE0}, {"\033[H", 0x47, 0xE0}, {"\033[F", 0x4F, 0xE0},
      {"\033[1~", 0x47, 0xE0}, {"\033[7~", 0x47, 0xE0}, {"\033[4~", 0x4F, 0xE0}, {"\033[8~", 0x4F, 0xE0},
      {"\033[5~", 0x49, 0xE0}, {"\033[6~", 0x51, 0xE0}, {"\033[2~", 0x52, 0xE0}, {"\033[3~", 0x53, 0xE0},
      {"\033Ok", 0x4E, '+'},  {"\033Om", 0x4A, '-'},  {"\033OM", 0x1C, 0x0D},
      {"\r", 0x1C, 0x0D},     {"\n", 0x1C, 0x0D},     {"\x7f", 0x0E, 0x08},  {"\t", 0x0F, 0x09},
      {"y", 0x15, 'y'},       {"Y", 0x15, 'Y'},       {"5", 0x06, '5'},      {"+", 0x0D, '+'},
      {"\x03", 0x2E, 0x03},   {"\033x", 0x2D, 0},     {"é", 0, 0x82},
  };
  for (const KeyCase& c : cases) {
    // A new decoder for each case, so that bytes left pending by one cannot join the next.
    TerminalKeyDecoder d;
    const std::vector<Key> keys = d.feed(c.bytes, 0);
    // The + 1 skips the escape byte, which would upset the output; for a one-byte case it leaves
    // an empty string. The check is an ASSERT because keys[0] is read next.
    ASSERT_EQ(keys.size(), 1u) << c.bytes + 1;
    EXPECT_EQ(keys[0].scan, c.scan) << c.bytes + 1;
    EXPECT_EQ(keys[0].character, c.character) << c.bytes + 1;
  }
}

TEST(TerminalKeys, LoneEscapeAfterTimeoutSplitSequencesAndUnknownOnes) {
  TerminalKeyDecoder d;
  EXPECT_TRUE(d.feed("\033", 100).empty());
  EXPECT_TRUE(d.idle(110).empty());
  // The timeout runs from the feed at 100, not from the idle call at 110, and has expired when
  // exactly ESC_TIMEOUT_MS have passed.
  std::vector<Key> keys = d.idle(100 + TerminalKeyDecoder::ESC_TIMEOUT_MS);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].scan, 0x01);
  // A sequence that arrives in pieces.
  EXPECT_TRUE(d.feed("\033[2", 200).empty());
  // Joined with the piece held back, this makes \033[21~, scan code 0x44 as in the table above.
  keys = d.feed("1~", 201);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].scan, 0x44);
  // A key the PC has not got is dropped; it never turns into Escape.
  keys = d.feed("\033[99~a\033[1;3Z", 300);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].character, 'a');
  // Several keys in one read, Escape among them.
  keys = d.feed("\033\033[Bq", 400);
  // The second escape byte settles the first as a key of its own, with no timeout needed, and
  // itself begins \033[B.
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].scan, 0x01);
  EXPECT_EQ(keys[1].scan, 0x50);
  EXPECT_EQ(keys[2].character, 'q');
}

struct AnswerCase {
  const char* bytes;
  // Only the device attributes reply makes an answer complete: Kitty's OK alone does not. Sixel
  // needs 4 as a whole parameter, and kitty needs OK for image 31.
  bool complete, sixel, kitty;
  // What must be handed back as typed input, in order. The start of a cut-off reply is not part of
  // it: "x\033" gives back just "x".
  const char* other;
};

TEST(TerminalAnswer, DeviceAttributesKittysAnswerAndTheKeysAroundThem) {
  const AnswerCase cases[] = {
      {"\033[?62;4;22c", true, true, false, ""},
      {"\033[?4c", true, true, false, ""},
      {"\033[?64;14;22c", true, false, false, ""},  // 14 is no 4
      {"\033[?1;2c", true, false, false, ""},
      {"\033_Gi=31;OK\033\\\033[?62;c", true, false, true, ""},
      {"\033_Gi=31;OK\a\033[?62c", true, false, true, ""},
      {"\033_Gi=31;EINVAL:bad\033\\\033[?62;4c", true, true, false, ""},
      {"\033_Gi=7;OK\033\\\033[?62c", true, false, false, ""},  // another image's answer
      {"a\033[Ab\033[?62;4cc\033[?1;2c", true, true, false, "a\033[Abc\033[?1;2c"},  // keys before and after
      {"\033[?62;4", false, false, false, ""},  // cut off
      {"\033_Gi=31;OK", false, false, false, ""},
      {"x\033", false, false, false, "x"},
      {"\033[?62;4$y\033[?1c", true, false, false, "\033[?62;4$y"},  // no attributes: not taken
      {"", false, false, false, ""},
  };
  for (const AnswerCase& c : cases) {
    const TerminalGraphicsAnswer a = parse_terminal_graphics_answer(c.bytes);
    EXPECT_EQ(a.complete, c.complete) << "case " << &c - cases;
    EXPECT_EQ(a.sixel, c.sixel) << "case " << &c - cases;
    EXPECT_EQ(a.kitty, c.kitty) << "case " << &c - cases;
    EXPECT_EQ(a.other, c.other) << "case " << &c - cases;
  }
}

TEST(TerminalCells, GlyphsAndColours) {
  EXPECT_EQ(TerminalFrontEnd::cell_glyph(0xC4, true), "─");
  EXPECT_EQ(TerminalFrontEnd::cell_glyph(0xAF, true), "»");
  EXPECT_EQ(TerminalFrontEnd::cell_glyph(0x01, false), "☺");  // the ROM font's face
  EXPECT_NE(TerminalFrontEnd::cell_glyph(0x01, true), "☺");   // the program's sound icon
  EXPECT_EQ(TerminalFrontEnd::cell_glyph(0x00, true), " ");
  // The low four bits are the foreground and the high ones the background. PC and ANSI order
  // colours differently: 0x1F is white (15, so 97) on blue (1, so 44).
  EXPECT_EQ(TerminalFrontEnd::sgr(0x1F, TerminalColours::BASIC_16), "\033[0;97;44m");
  EXPECT_EQ(TerminalFrontEnd::sgr(0x4E, TerminalColours::BASIC_16), "\033[0;93;41m");
  EXPECT_EQ(TerminalFrontEnd::sgr(0x1F, TerminalColours::TRUE_COLOUR), "\033[0;38;2;255;255;255;48;2;0;0;170m");
  // Colour 6 is brown, with green at 85 rather than 170. Twenty characters reach just past the 48
  // that opens the background.
  EXPECT_EQ(TerminalFrontEnd::sgr(0x06, TerminalColours::TRUE_COLOUR).substr(0, 20), "\033[0;38;2;170;85;0;48");
}

TEST(TerminalFrontEnd, WritesOnlyTheCellsThatChanged) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  Machine m;
  MachineScope s(m);
  TerminalFrontEnd front(pty.slave, pty.slave);
  ASSERT_TRUE(front.start());
  m.set_front_end(&front);
  set_text_mode();
  window(1, 6, 80, 15);
  textattr(0x1F);
  for (int row = 0; row < 10; ++row) cprintf(" %3d. entry%02d.wav\r\n", row + 1, row);
  auto present_now = [&] {
    usleep(15000);  // the front end presents at most 70 times a second
    front.present(m);
  };
  present_now();
  // The counter runs on over the front end's life, so later amounts are differences from this one.
  const uint64_t first = front.bytes_written();
  pty.drain();
  // One scroll step of the list: every row moves by one line.
  for (int row = 0; row < 10; ++row) {
    gotoxy(1, row + 1);
    cprintf(" %3d. entry%02d.wav", row + 2, row + 1);
  }
  present_now();
  const uint64_t step = front.bytes_written() - first;
  const std::string written = pty.drain();
  // The first screen printed entry00 to entry09, so this name can only come from the second
  // present.
  EXPECT_NE(written.find("entry10.wav"), std::string::npos);
  EXPECT_EQ(written.find("\033[2J"), std::string::npos);  // no full redraw
  present_now();
  EXPECT_EQ(front.bytes_written() - first, step);  // nothing changed, nothing written
  std::printf("full screen %llu bytes, one scroll step %llu bytes\n", (unsigned long long)first,
              (unsigned long long)step);
  EXPECT_LT(step, first / 4);
  // Detached before finish, and before front, declared after m, is destroyed ahead of it.
  m.set_front_end(nullptr);
  front.finish(m, 0, "");
  // Earlier output was already drained, so both strings below must have been written by finish.
  const std::string tail = pty.drain();
  EXPECT_NE(tail.find("\033[?1049l"), std::string::npos);  // the terminal's own screen back
  EXPECT_NE(tail.find("entry10.wav"), std::string::npos);  // and the last screen left on it
}

}  // namespace
