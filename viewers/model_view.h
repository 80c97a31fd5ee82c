// The model view: one frame of a model, texture-mapped with its first skin, turned,
// moved and zoomed from the keyboard, composed in a back buffer and copied to the
// screen in one block. Its state lives from the start of view_model to its end.
#pragma once

#include <cstdint>

#include "platform/pc.h"
#include "viewers/mdl.h"

// A model vertex in view axes: x to the right, y up, z towards the eye.
struct ViewVertex {
  float x, y, z;
};
static_assert(sizeof(ViewVertex) == 12);

constexpr int16_t ANGLE_STEPS = 72;  // 5 degrees each
constexpr int16_t EYE_START = 512;
constexpr int16_t BRIGHTNESS_START = 100;

// What view_model owns for its run. The buffers are sized once from the checked
// header's counts and refilled at every frame load.
struct ModelView {
  uint16_t index;
  MdlHeader header;
  FarPtr skin;  // 320 x 200, the first picture of skin 0 at the top-left, reduced to fit
  int32_t skin_reduction;  // n: the skin's every n-th pixel of every n-th row
  FarPtr back;  // 320 x 200, where each picture is composed
  FarPtr texcoord_block, triangle_block, packed_block, model_block, view_block, depth_block;
  // Host views of the blocks above, taken when they are allocated.
  MdlTexCoord* texcoords;
  MdlTriangle* triangles;
  MdlVertex* packed;
  ViewVertex* model_vertices;
  ViewVertex* view_vertices;
  float* depth_keys;
  int16_t rot_x, rot_y, rot_z;  // angle indices 0-71
  int16_t frame;                // 1 to frame_members
  int32_t frame_members;        // frames, a group's members each counted as one
  int16_t brightness;           // percent
  bool normalise, centre;       // read by the frame load, which F1 and F2 call
};

extern ModelView model_view;

// Shared by the frame load and render_model: the 72-entry tables of sin and cos of
// k x 5 degrees, the painter's draw order (kept from one picture to the next) and the
// eye's distance from the origin on the +z axis.
extern float sine_table[ANGLE_STEPS], cosine_table[ANGLE_STEPS];
extern uint16_t draw_order[MDL_MAX_TRIS];
extern int16_t eye_distance;

// The view's start: state to its initial values and every buffer allocated. 0 when
// the memory is not there (nothing is left allocated).
int16_t open_model_view(uint16_t index, const MdlHeader& header);
void close_model_view();
// Reads the skin, the texture coordinates, the triangles and the current frame (a
// simple frame, or a member of a group) from the pack, builds the model vertices,
// resets the draw order and the eye distance, renders and copies the picture to the
// screen.
void load_model_frame();
// One key of the view, by scan code: its action, then the picture drawn again. A frame
// change, F1 and F2 load the frame afresh. 0 when the view ends (Escape).
int16_t model_view_key(uint8_t scan);

// One picture into `back`: the model vertices turned by the three angles into the view
// vertices, the triangles sorted far to near by their depth keys and filled from `skin`,
// the skin reduced by `skin_reduction` (its texture coordinates divided by it).
void render_model(int16_t rot_x, int16_t rot_y, int16_t rot_z, const ViewVertex* model_vertices,
                  const MdlTexCoord* texcoords, const MdlTriangle* triangles, const MdlHeader& header,
                  float* depth_keys, ViewVertex* view_vertices, FarPtr skin, FarPtr back,
                  int32_t skin_reduction = 1);
// Adds (dx, dy, dz) to each of `count` vertices.
void translate_vertices(float dx, float dy, float dz, ViewVertex* vertices, int16_t count);
// The game palette scaled to `percent`, into the DAC.
void set_brightness(int16_t percent);
