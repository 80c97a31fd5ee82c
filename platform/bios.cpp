// BIOS services: INT 10h (video) and INT 16h (keyboard).
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/teletype.h"

namespace {

// `r` holds the request and receives the answer, so a case changes just the registers it returns.
void video_service(Machine& m, REGS* r, const SREGS* s) {
  Vga& vga = m.vga();
  m.touch_display();
  switch (r->h.ah) {
    case 0x00: {
      // Bit 7 is masked off, so 0x93 selects mode 0x13. A mode other than 0x03 and 0x13 leaves the
      // screen as it is.
      const uint8_t mode = r->h.al & 0x7F;
      if (mode == 0x03 || mode == 0x13) vga.set_mode(mode);
      break;
    }
    case 0x01:
      vga.cursor_start = r->h.ch;
      vga.cursor_end = r->h.cl;
      ++vga.changes;
      break;
    case 0x02:
      vga.cursor_row = r->h.dh;
      vga.cursor_col = r->h.dl;
      break;
    case 0x03:
      r->h.dh = vga.cursor_row;
      r->h.dl = vga.cursor_col;
      r->h.ch = vga.cursor_start;
      r->h.cl = vga.cursor_end;
      break;
    case 0x05:  // the program uses one display page
      break;
    case 0x0E:
      teletype_output(m, r->h.al);
      break;
    case 0x0F:
      r->h.al = vga.mode;
      r->h.ah = vga.mode == 0x13 ? 40 : 80;
      r->h.bh = 0;
      break;
    case 0x11:
      if (r->h.al == 0x00 || r->h.al == 0x10) {
        // User character set at ES:BP: CX characters from code DX, BH bytes each.
        const uint16_t es = s ? s->es : 0;
        // A call through int86 brings no segment registers, and ES then counts as 0.
        const uint8_t* table = m.memory().bytes(MK_FP(es, r->x.bp));
        // A height of 0 in BH is taken as 16 bytes per character.
        vga.load_user_font(table, r->x.dx, r->x.cx, r->h.bh ? r->h.bh : 16);
      } else if (r->h.al == 0x04 || r->h.al == 0x14) {
        vga.load_rom_font();
      }
      break;
    default:
      break;
  }
}

void keyboard_service(Machine& m, REGS* r) {
  switch (r->h.ah) {
    case 0x00:
    case 0x10: {
      // This takes the key out of the queue, while functions 01h and 11h below only peek, so a
      // later read still gets the same key.
      Key k = m.read_key();
      // The old read reports the grey keys' E0h as 00h.
      if (r->h.ah == 0x00 && k.character == 0xE0 && k.scan != 0) k.character = 0;
      r->h.ah = k.scan;
      r->h.al = k.character;
      break;
    }
    case 0x01:
    case 0x11:
      if (m.key_available()) {
        const Key k = m.peek_key();
        r->h.ah = k.scan;
        r->h.al = k.character;
        r->x.flags &= uint16_t(~FLAG_ZERO);
      } else {
        // With no key waiting, AX keeps the caller's value; the zero flag alone tells the two
        // outcomes apart.
        r->x.flags |= FLAG_ZERO;
      }
      break;
    case 0x02:
    case 0x12:
      r->x.ax = 0;  // no shift keys held
      break;
    default:
      break;
  }
}

}  // namespace

// The services work in place on `out`, which first becomes a copy of `in` unless both are the same
// block. Registers that a service doesn't set therefore come back as they went in, and an
// interrupt other than 10h and 16h changes only the carry flag, which is cleared.
int int86x(int intno, REGS* in, REGS* out, SREGS* segs) {
  Machine& m = current_machine();
  m.activity();
  m.bus_cycle();
  if (out != in) *out = *in;
  out->x.cflag = 0;
  if (intno == 0x10) video_service(m, out, segs);
  else if (intno == 0x16) keyboard_service(m, out);
  m.bus_cycle();
  return out->x.ax;
}

int int86(int intno, REGS* in, REGS* out) { return int86x(intno, in, out, nullptr); }
