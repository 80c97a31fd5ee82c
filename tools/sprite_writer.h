// Build-time sprites: an SPR ("IDSP", version 1) file from a list of pictures, and the
// project's own sprites for the demo pack.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sprite_writer {

// One picture: its palette indices row by row (255 transparent), centred on the
// sprite's origin unless `standing`, which puts the origin at the middle of its bottom
// row (a flame on a torch).
struct Picture {
  int32_t width = 0, height = 0;
  bool standing = false;
  std::vector<uint8_t> pixels;
};

struct Sprite {
  int32_t type = 2;  // parallel to the view
  std::vector<Picture> frames;
};

// The file: a header whose size is the largest picture's and whose radius reaches
// the farthest corner, then each picture as a single frame.
std::vector<uint8_t> encode(const Sprite& sprite);

// The shapes: "explosion" (six frames of a fire ball that swells and fades),
// "bubble" (one small frame), "flame" (four flickering frames standing upright).
// False for an unknown name.
bool make_shape(const std::string& name, Sprite& sprite);

}  // namespace sprite_writer
