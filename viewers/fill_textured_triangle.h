// The triangle filler of the model view: an edge-table scan converter in 16.16 fixed
// point with affine texture coordinates, for 320x200 frames of one byte per pixel. It
// knows nothing of depth; the caller's painter's order hides what lies behind.
#pragma once

#include <cstdint>

// Fills the triangle (x0, y0), (x1, y1), (x2, y2), in either winding, from the texture
// at the coordinates (s0, t0), (s1, t1), (s2, t2) of the same vertices. `texture` and
// `target` are host views of far buffers (taken once per picture by the caller), each
// 320 bytes a row; only rows 0-199 and columns 0-319 of the target are written. The
// texture coordinates must address the texture's 320 x 200 bytes (the model view clamps
// them into the skin): a texel is read at row t mod 256, column s, unchecked.
void fill_textured_triangle(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t s0,
                            int16_t t0, int16_t s1, int16_t t1, int16_t s2, int16_t t2, const uint8_t* texture,
                            uint8_t* target);
