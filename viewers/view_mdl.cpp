/*
 * Shows a model entry's counts in a dialog and hands the entry to the skin or the model view on a
 * keypress. The ident and version are tested first, then check_model returns an MdlRefusal: a
 * fault code with up to three numbers, which print_refusal turns into a sentence. Only a header
 * without a fault gets as far as the question, because both views rely on that check.
 */
#include "viewers/view_mdl.h"

#include <cstring>

#include "pack/pack_state.h"
#include "dialog/text_screens.h"
#include "platform/pc.h"
#include "support/entry_bytes_in_file.h"
#include "support/primitives.h"

namespace {

// One line in the dialog that says why the model is not shown.
void print_refusal(const MdlRefusal& r) {
  // The meaning of the three numbers depends on the fault: for MDL_BAD_VERTEX they are face,
  // vertex and vertex count. They are longs because %ld takes a long.
  const long a = r.a, b = r.b, c = r.c;
  switch (r.fault) {
    case MDL_TOO_MANY_VERTS:
      cprintf(" Refused: %ld vertices, where 0 to %ld can be shown", a, long(MDL_MAX_VERTS));
      break;
    case MDL_TOO_MANY_TRIS:
      cprintf(" Refused: %ld faces, where 0 to %ld can be shown", a, long(MDL_MAX_TRIS));
      break;
    case MDL_NO_SKINS:
      cprintf(" Refused: %ld skins; a model has at least one", a);
      break;
    case MDL_NO_FRAMES:
      cprintf(" Refused: %ld frames; a model has at least one", a);
      break;
    case MDL_BAD_SKIN_SIZE:
      cprintf(" Refused: the skins are %ld x %ld pixels", a, b);
      break;
    case MDL_EMPTY_SKIN_GROUP:
      cprintf(" Refused: skin %ld is a group of %ld pictures", a, b);
      break;
    case MDL_BAD_VERTEX:
      cprintf(" Refused: face %ld uses vertex %ld of %ld", a, b, c);
      break;
    case MDL_EMPTY_FRAME_GROUP:
      cprintf(" Refused: frame %ld is a group of %ld frames", a, b);
      break;
    case MDL_DATA_ENDS:
      cprintf(" Refused: the entry's %ld bytes end before its counts say", a);
      break;
    case MDL_FINE:
      break;
  }
}

}  // namespace

void view_mdl(uint16_t index) {
  MdlHeader header{};
  const int16_t handle = pack_state.handle;
  const PackEntry& entry = pack_state.entries[index];
  // The header as far as the entry holds it; fields past its end stay 0, never bytes
  // of the next entry or the directory.
  int32_t count = entry_bytes_in_file(handle, entry.file_pos, entry.file_len);
  // The cap comes before the cast to 16 bits: 70000 would otherwise turn into 4464.
  if (count > MDL_HEADER_READ) count = MDL_HEADER_READ;
  dos_lseek(handle, entry.file_pos, DOS_SEEK_SET);
  if (count > 0) dos_read(handle, &header, uint16_t(count));
  open_dialog();
  // An empty entry ends here too, as its ident is still all zeros.
  if (std::memcmp(header.ident, "IDPO", 4) != 0 || header.version != MDL_VERSION) {
    cputs("\r\n Not a valid MDL file!\r\n\r\n Press a key");
    discard_key();
    return;
  }
  const MdlRefusal refusal = check_model(index, header);
  // The counts are printed before any refusal, so the user sees the numbers it is about.
  cprintf(" Number of Frames: %ld\r\n", long(header.num_frames));
  cprintf(" Number of Skins: %ld\r\n\r\n", long(header.num_skins));
  cprintf(" Number of Faces: %4ld Number of Vertices: %4ld\r\n", long(header.num_tris), long(header.num_verts));
  if (refusal.fault != MDL_FINE) {
    print_refusal(refusal);
    cputs("\r\n\r\n Press a key");
    discard_key();
    return;
  }
  cputs(" Do you want to view skins, model or cancel? [s/m/c]");
  for (;;) {
    const int c = getch();
    // Right arrow arrives as 0 and then 77, the code of 'M'; left unread, that second byte would
    // open the model view.
    if (c == 0) {
      getch();  // an extended key is no answer, whatever its scan code reads as
      continue;
    }
    const uint8_t answer = upcase_letter(uint8_t(c));
    if (answer == 'S') return view_skins(index, header);
    if (answer == 'M') return view_model(index, header);
    if (answer == 'C') return;
  }
}
