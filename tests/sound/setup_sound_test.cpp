// Start-up's sound card set-up: BLASTER's fields, the dialog's texts and keys, the
// reset messages, and the settings the engine does not serve.
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "sound/setup_sound.h"
#include "sound/sound_config.h"
#include "tests/sound/sound_fixture.h"

namespace {

using namespace std::string_literals;

// Returns what setup_sound() prints to standard output. The machine argument is not used and
// setup_sound() takes none, so the caller puts its MachineScope in place first. A MachineExit is
// swallowed here, so a set-up that ends the program still closes the capture and hands back the
// text printed up to then.
std::string run_setup(Machine&) {
  testing::internal::CaptureStdout();
  try {
    setup_sound();
  } catch (const MachineExit&) {
  }
  return testing::internal::GetCapturedStdout();
}

// Each row gives one BLASTER value, the settings it must leave and the exact text that follows.
// Letters count in either case and in any order. The IRQ is one digit, so "I10" gives 1, while the
// port needs all three digits: "A24" leaves 0x220 as it was. An unserved value is still stored, as
// "I9" shows with irq 9 and enabled 0.
TEST(ReadBlasterVariable, FieldsAsTheCardsSettings) {
  struct Case {
    const char* blaster;
    uint16_t base;
    int16_t irq, dma, enabled;
    std::string after;  // what follows the line end and NUL of the BLASTER reading
  } cases[] = {
      {"A220 I5 D1 H5 P330 T6", 0x220, 5, 1, 1, "\nSound Blaster enabled\nSound Blaster reset successful\n"},
      {"a240 i7 d3", 0x240, 7, 3, 1, "\nSound Blaster enabled\nSound Blaster reset successful\n"},
      {"T6 A220 I5 D1", 0x220, 5, 1, 1, "\nSound Blaster enabled\nSound Blaster reset successful\n"},
      {"A220 I10 D1", 0x220, 1, 1, 1, "\nSound Blaster enabled\nSound Blaster reset successful\n"},
      // Missing fields, and a port field cut short by the value's end, keep their values.
      {"I7", 0x220, 7, 1, 1, "\nSound Blaster enabled\nSound Blaster reset successful\n"},
      {"I5 D3 A24", 0x220, 5, 3, 1, "\nSound Blaster enabled\nSound Blaster reset successful\n"},
      // ... and so does one cut short by a blank, wherever it stands: the blank is no digit.
      {"A22 I5 D1", 0x220, 5, 1, 1, "\nSound Blaster enabled\nSound Blaster reset successful\n"},
      {"I5 A22 D1", 0x220, 5, 1, 1, "\nSound Blaster enabled\nSound Blaster reset successful\n"},
      {"I5 D1 A22", 0x220, 5, 1, 1, "\nSound Blaster enabled\nSound Blaster reset successful\n"},
      {"A2 I5 D1", 0x220, 5, 1, 1, "\nSound Blaster enabled\nSound Blaster reset successful\n"},
      {"A220 I5 D", 0x220, 5, 1, 1, "\nSound Blaster enabled\nSound Blaster reset successful\n"},
      {"A220 I", 0x220, 5, 1, 1, "\nSound Blaster enabled\nSound Blaster reset successful\n"},
      {"", 0x220, 5, 1, 1, "\nSound Blaster enabled\nSound Blaster reset successful\n"},
      // Settings the engine does not serve: one line, sound off.
      {"A220 I9 D1", 0x220, 9, 1, 0,
       "\nSound Blaster IRQ 9 is not served (IRQ 0-7 only): sound disabled.\nSound Blaster disabled\n"
       "Sound Blaster reset successful\n"},
      {"A220 I5 D5", 0x220, 5, 5, 0,
       "\nSound Blaster DMA channel 5 is not served (DMA 0-3 only): sound disabled.\nSound Blaster disabled\n"
       "Sound Blaster reset successful\n"},
      {"A220 I8 D7", 0x220, 8, 7, 0,
       "\nSound Blaster IRQ 8 and DMA channel 7 are not served (IRQ 0-7, DMA 0-3): sound disabled."
       "\nSound Blaster disabled\nSound Blaster reset successful\n"},
  };
  for (const Case& c : cases) {
    MachineConfig config;
    config.environment["BLASTER"] = c.blaster;
    config.sound_base = c.base;  // the card where the value says, so the reset answers
    Machine m(config);
    MachineScope s(m);
    // The settings are shared by all rows and tests. Starting from the initial 0x220, 5 and 1 is
    // what lets a row with a missing or cut field expect those values, whatever the row before it
    // left behind.
    reset_sound_config();
    const std::string out = run_setup(m);
    EXPECT_EQ(sound_config.base_port, c.base) << c.blaster;
    EXPECT_EQ(sound_config.irq, c.irq) << c.blaster;
    EXPECT_EQ(sound_config.dma_channel, c.dma) << c.blaster;
    EXPECT_EQ(sound_config.enabled, c.enabled) << c.blaster;
    // The s suffix keeps the NUL in the expected text: it builds the string from the literal's
    // full length, where a plain literal would end at the NUL and compare as the line end alone.
    EXPECT_EQ(out, "\n\0"s + c.after) << c.blaster;
  }
}

// With no card the reset gets no answer, so set-up prints the failure and waits. Two keys are on
// offer to show that exactly one is taken.
TEST(SetupSound, ResetFailureSaysSoAndWaitsForAKey) {
  MachineConfig config;
  config.environment["BLASTER"] = "A220 I5 D1";
  config.sound_card = false;
  Machine m(config);
  MachineScope s(m);
  TypingFrontEnd keys({Key{0x3B, 0}, char_key('q')});  // F1 comes whole: its scan code stays no key
  m.set_front_end(&keys);
  reset_sound_config();
  const std::string out = run_setup(m);
  EXPECT_EQ(out, "\n\0\nSound Blaster enabled\nSound Blaster reset failed! Your settings may be wrong.\n"s);
  // F1 alone ended the wait and "q" was never asked for. With no scan code pending either, the
  // next reader of the keyboard does not get F1's second half as a key of its own.
  EXPECT_EQ(keys.typed(), 1u);
  EXPECT_EQ(m.console.pending_scan, -1);
  EXPECT_EQ(sound_config.enabled, 1);  // later playbacks are still attempted
}

// What a dialog run leaves to check once its machine is gone. screens[i] is the screen as it stood
// when key i was about to be typed, so the effect of key i shows in screens[i + 1], or in last
// after the final key.
struct DialogRun {
  std::vector<std::string> screens;
  std::string last;
};

// Runs set-up on a machine of its own with the given keys. The config comes by value, so a test
// can move the card and this function can still change its copy. The captured output is dropped,
// since the dialog is judged by the screen. The sound settings outlive the machine, and the tests
// read them after the return.
DialogRun run_dialog(const std::vector<Key>& keys, MachineConfig config = {}) {
  config.blaster = "";
  Machine m(config);
  MachineScope s(m);
  TypingFrontEnd typing(keys);
  m.set_front_end(&typing);
  reset_sound_config();
  run_setup(m);
  // The final screen is read from the machine, so it has to be taken here, before the machine ends
  // with this function.
  return {typing.screens, TypingFrontEnd::screen_text(m)};
}

bool has(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

// Nine keys give nine screens: 0 to 2 at the card prompt, 3 and 4 at the port, 5 at the IRQ, 6 and
// 7 at the DMA channel, and 8 at the closing wait. A refused key leaves the screen as it was, so
// two neighbouring screens are equal.
TEST(AskSoundCard, DialogTextsKeysAndSettings) {
  // "x" and "5" at the first prompt, an extended key (Alt+B: scan code 30h, which is
  // "0") at the second: ignored.
  const DialogRun run = run_dialog({char_key('x'), char_key('5'), char_key('1'), Key{0x30, 0}, char_key('2'),
                                    char_key('7'), char_key('9'), char_key('1'), char_key(' ')});
  // This one has to stop the test, because the checks below index up to screens[8].
  ASSERT_GE(run.screens.size(), 9u);
  const std::string& first = run.screens[0];
  EXPECT_TRUE(has(first, "╔══════════════════════════════════╗\n"
                         "║ Enter you Sound Card Name:       ║\n"
                         "╟──────────────────────────────────╢\n"
                         "║ 0-No Sound       1-Sound Blaster ║\n"
                         "╚══════════════════════════════════╝\n"
                         "  Enter 0 or 1 for sound card:\n"))
      << first;
  EXPECT_EQ(run.screens[1], first);  // "x" changed nothing
  EXPECT_EQ(run.screens[2], first);  // nor "5"
  const std::string& port = run.screens[3];
  EXPECT_TRUE(has(port, "  Enter 0 or 1 for sound card: 1\n\n\n"
                        "╔══════════════════════════════════╗\n"
                        "║ Enter SoundBlaster Base port:    ║\n"
                        "╟──────────────────────────────────╢\n"
                        "║ 0-200h      3-230h      6-260h   ║\n"
                        "║ 1-210h      4-240h      7-270h   ║\n"
                        "║ 2-220h      5-250h      8-280h   ║\n"
                        "╚══════════════════════════════════╝\n"
                        " Enter the middle digit (0-9):\n"))
      << port;
  EXPECT_EQ(run.screens[4], port);  // the extended key
  EXPECT_TRUE(has(run.screens[5], " Enter the middle digit (0-9): 2\n\n\n"
                                  "╔══════════════════════════════════╗\n"
                                  "║ Enter IRQ number:                ║\n"
                                  "╚══════════════════════════════════╝\n"
                                  " IRQ (0-9):\n"))
      << run.screens[5];
  EXPECT_TRUE(has(run.screens[6], " IRQ (0-9): 7\n\n\n"
                                  "╔══════════════════════════════════╗\n"
                                  "║ Enter DMA Channel:               ║\n"
                                  "╟──────────────────────────────────╢\n"
                                  "║ 0 - DMA 0         2 - DMA 2      ║\n"
                                  "║ 1 - DMA 1         3 - DMA 3      ║\n"
                                  "╚══════════════════════════════════╝\n"
                                  " Enter DMA channel:\n"))
      << run.screens[6];
  EXPECT_EQ(run.screens[7], run.screens[6]);  // "9" is no channel
  EXPECT_TRUE(has(run.screens[8], " Enter DMA channel: 1\n\n\nSound card configured to port 0x220, irq 7 and dma 1\n\n"
                                  " Press a key...\n"))
      << run.screens[8];
  EXPECT_TRUE(has(run.last, " Press a key...\nSound Blaster enabled\nSound Blaster reset successful\n")) << run.last;
  // The middle digit 2 gives 200h + 2 * 10h = 0x220. Had the scan code 30h passed for "0", the
  // port would be 0x200 and the later keys would have answered the wrong prompts.
  EXPECT_EQ(sound_config.base_port, 0x220);
  EXPECT_EQ(sound_config.irq, 7);
  EXPECT_EQ(sound_config.dma_channel, 1);
  EXPECT_EQ(sound_config.enabled, 1);
}

// One key is enough: after "0" no port, IRQ or DMA prompt follows and no closing key is awaited.
// The reset is still made with sound off, and its result is printed.
TEST(AskSoundCard, NoSoundKeepsTheSettingsAndResetsAtTheInitialPort) {
  const DialogRun run = run_dialog({char_key('0')});
  EXPECT_EQ(sound_config.enabled, 0);
  EXPECT_EQ(sound_config.base_port, 0x220);
  EXPECT_EQ(sound_config.irq, 5);
  EXPECT_EQ(sound_config.dma_channel, 1);
  EXPECT_TRUE(has(run.last, "sound card: 0\n\n\n\nSound Blaster disabled\nSound Blaster reset successful\n")) << run.last;
}

// The port menu lists digits only up to 8, yet 9 is taken and gives 200h + 9 * 10h = 0x290. The
// IRQ prompt takes 9 as well. It is refused only after the dialog has ended, so irq stays 9 while
// enabled goes to 0.
TEST(AskSoundCard, PortDigitNineGives290AndAnIrqOfTheSecondControllerTurnsSoundOff) {
  MachineConfig config;
  // The card sits at the port the keys will choose, so the reset finds it and reports success
  // although sound is off.
  config.sound_base = 0x290;
  const DialogRun run = run_dialog({char_key('1'), char_key('9'), char_key('9'), char_key('3'), char_key(' ')}, config);
  EXPECT_EQ(sound_config.base_port, 0x290);
  EXPECT_EQ(sound_config.irq, 9);
  EXPECT_EQ(sound_config.enabled, 0);
  EXPECT_TRUE(has(run.last, "Sound card configured to port 0x290, irq 9 and dma 3")) << run.last;
  EXPECT_TRUE(has(run.last, " Press a key...\nSound Blaster IRQ 9 is not served (IRQ 0-7 only): sound disabled.\n"
                            "Sound Blaster disabled\nSound Blaster reset successful\n"))
      << run.last;
}

}  // namespace
