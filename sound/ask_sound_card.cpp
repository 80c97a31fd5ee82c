#include "dialog/text_screens.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "sound/setup_sound.h"
#include "sound/sound_config.h"
#include "support/primitives.h"

namespace {

#define BOX_TOP "╔══════════════════════════════════╗\n"
#define BOX_RULE "╟──────────────────────────────────╢\n"
#define BOX_BOTTOM "╚══════════════════════════════════╝\n"

constexpr const char* CARD_BOX = BOX_TOP
    "║ Enter you Sound Card Name:       ║\n" BOX_RULE
    "║ 0-No Sound       1-Sound Blaster ║\n" BOX_BOTTOM
    "  Enter 0 or 1 for sound card: "_cp437;
constexpr const char* PORT_BOX = BOX_TOP
    "║ Enter SoundBlaster Base port:    ║\n" BOX_RULE
    "║ 0-200h      3-230h      6-260h   ║\n"
    "║ 1-210h      4-240h      7-270h   ║\n"
    "║ 2-220h      5-250h      8-280h   ║\n" BOX_BOTTOM
    " Enter the middle digit (0-9): "_cp437;
constexpr const char* IRQ_BOX = BOX_TOP
    "║ Enter IRQ number:                ║\n" BOX_BOTTOM
    " IRQ (0-9): "_cp437;
constexpr const char* DMA_BOX = BOX_TOP
    "║ Enter DMA Channel:               ║\n" BOX_RULE
    "║ 0 - DMA 0         2 - DMA 2      ║\n"
    "║ 1 - DMA 1         3 - DMA 3      ║\n" BOX_BOTTOM
    " Enter DMA channel: "_cp437;

// Waits for a digit from `first` to `last`; every other key is ignored without a word
// (an extended key as a whole: its scan code is no digit typed). Echoes the digit.
int16_t read_digit(char first, char last) {
  for (;;) {
    const int c = getch();
    if (c == 0) {
      getch();
      continue;
    }
    if (c >= first && c <= last) {
      dos_printf("%d\n\n\n", c - '0');
      return int16_t(c - '0');
    }
  }
}

}  // namespace

uint16_t ask_sound_card() {
  set_text_mode();
  dos_printf("%s", CARD_BOX);
  if (read_digit('0', '1') == 0) {
    sound_config.enabled = 0;
    return 0;
  }
  dos_printf("%s", PORT_BOX);
  // "9" is taken too and gives 290h, though the box lists 0 to 8.
  sound_config.base_port = uint16_t(0x200 + 16 * read_digit('0', '9'));
  dos_printf("%s", IRQ_BOX);
  sound_config.irq = read_digit('0', '9');
  dos_printf("%s", DMA_BOX);
  sound_config.dma_channel = read_digit('0', '3');
  dos_printf("Sound card configured to port 0x%x, irq %d and dma %d", unsigned(sound_config.base_port),
             sound_config.irq, sound_config.dma_channel);
  dos_printf("\n\n Press a key...");
  discard_key();
  sound_config.enabled = 1;
  return 1;
}
