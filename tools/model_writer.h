// Build-time models: an MDL ("IDPO", version 6) file from a description, and the
// project's own shapes for the demo pack and the fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace model_writer {

struct TexCoord {
  int32_t on_seam, s, t;
};
struct Triangle {
  int32_t faces_front;
  int32_t vertex[3];
};
// A position in model units: x forward, y left, z up.
struct Point {
  float x, y, z;
};
struct Frame {
  std::string name;           // at most 15 characters
  std::vector<Point> points;  // one per vertex
};
// A frame slot of the file: one simple frame, or a group of sub-frames with intervals.
struct FrameSlot {
  bool group = false;
  std::vector<Frame> frames;
};
// A skin: one picture, or a group of pictures shown one after another.
struct Skin {
  bool group = false;
  std::vector<std::vector<uint8_t>> pictures;  // width x height each
};

struct Model {
  int32_t skin_width = 0, skin_height = 0;
  std::vector<Skin> skins;
  std::vector<TexCoord> texcoords;
  std::vector<Triangle> triangles;
  std::vector<FrameSlot> frames;
  int32_t flags = 0;
};

// The file: a header whose scale and origin pack every point of every frame into
// bytes, the skins, texture coordinates, triangles and frames with their bounding boxes.
std::vector<uint8_t> encode(const Model& model);

// The shapes: "globe" (a spinning, textured sphere of eight simple frames whose skin
// has front and back halves and a seam), "crystal" (a gem of four frames whose first
// skin is a group of three pictures), "tetra" (a small tetrahedron whose second frame
// is a group). False for an unknown name.
bool make_shape(const std::string& name, Model& model);

}  // namespace model_writer
