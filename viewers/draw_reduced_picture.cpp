#include "platform/pc.h"
#include "support/primitives.h"
#include "viewers/picture.h"

namespace {

// Bytes read at a time: a row of a picture that is kept is read in pieces of this size,
// from its first pixel to its last kept one; with a step wider than a piece, each kept
// pixel alone.
constexpr int64_t PIECE = 4096;

}  // namespace

void draw_reduced_picture(const PictureSource& source, int64_t at, int32_t width, int32_t height, int32_t n,
                          uint8_t* target, int16_t transparent) {
  const int32_t columns = reduced_length(width, n), rows = reduced_length(height, n);
  if (columns > SCREEN_ROOM_WIDTH || rows > SCREEN_ROOM_HEIGHT) return;  // the caller's n makes it fit
  uint8_t piece[PIECE];
  for (int32_t r = 0; r < rows; ++r) {
    const int64_t row_at = at + int64_t(r) * n * width;
    uint8_t* out = target + r * FRAME_WIDTH;
    int64_t piece_at = 0, piece_end = 0;  // the entry offsets the piece holds
    for (int32_t c = 0; c < columns; ++c) {
      const int64_t p = row_at + int64_t(c) * n;
      if (p < 0 || p >= source.available) break;
      if (p < piece_at || p >= piece_end) {
        int64_t want = n >= PIECE ? 1 : int64_t(columns - 1 - c) * n + 1;
        if (want > PIECE) want = PIECE;
        if (want > source.available - p) want = source.available - p;
        dos_lseek(source.handle, int32_t(source.file_pos + p), DOS_SEEK_SET);
        const int32_t got = dos_read(source.handle, piece, uint16_t(want));
        if (got <= 0) break;
        piece_at = p;
        piece_end = p + got;
      }
      const uint8_t v = piece[p - piece_at];
      if (v != transparent) out[c] = v;
    }
  }
}
