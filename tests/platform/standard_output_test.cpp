// Where the program's standard output goes before it first uses the display: to the
// host's standard output where that is seen (a terminal, a script's capture), onto the
// machine's screen where only the screen is (the window); once the display is in use,
// onto the screen.
#include <gtest/gtest.h>

#include <string>

#include "platform/machine.h"
#include "platform/pc.h"

namespace {

struct ScreenOnly : FrontEnd {
  bool host_output_seen() const override { return false; }
};

std::string row_text(Machine& m, int row) {
  std::string line;
  for (int col = 0; col < 80; ++col) line += char(m.text_memory()[(row * 80 + col) * 2]);
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

TEST(StandardOutput, GoesToTheHostWhereItIsSeen) {
  Machine m;
  MachineScope scope(m);
  testing::internal::CaptureStdout();
  dos_printf("Sound Blaster reset failed!\n");
  dos_puts("next");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Sound Blaster reset failed!\nnext");
  EXPECT_EQ(row_text(m, 0), "");
}

TEST(StandardOutput, GoesOntoTheScreenWhereOnlyTheScreenIsSeen) {
  Machine m;
  MachineScope scope(m);
  ScreenOnly screen;
  m.set_front_end(&screen);
  testing::internal::CaptureStdout();
  dos_printf("Sound Blaster reset failed!\n");
  dos_puts("next");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(row_text(m, 0), "Sound Blaster reset failed!");
  EXPECT_EQ(row_text(m, 1), "next");  // a line end is CR LF, as C's text streams write it
  EXPECT_EQ(m.vga().cursor_row, 1);
  EXPECT_EQ(m.vga().cursor_col, 4);
  EXPECT_FALSE(m.display_touched());  // the program has not used the display itself
}

TEST(StandardOutput, GoesOntoTheScreenOnceTheDisplayIsInUse) {
  Machine m;
  MachineScope scope(m);
  m.touch_display();
  testing::internal::CaptureStdout();
  dos_printf("shown\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(row_text(m, 0), "shown");
}

}  // namespace
