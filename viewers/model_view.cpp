// The model view's state and its buffers, which live for one run of the view.
#include "viewers/model_view.h"

#include "pack/pack_state.h"
#include "support/primitives.h"
#include "viewers/picture.h"

ModelView model_view;
// Filled by load_model_frame in steps of 5 degrees, so entry 18 holds 90 degrees.
float sine_table[ANGLE_STEPS], cosine_table[ANGLE_STEPS];
uint16_t draw_order[MDL_MAX_TRIS];
int16_t eye_distance = EYE_START;

namespace {

// A block of at least one byte (farmalloc takes a count of 0 as 1); false when the
// memory is not there.
bool take(FarPtr& block, uint32_t bytes) {
  block = farmalloc(bytes);
  return !is_null(block);
}

// Clears the pointer after freeing, so a repeated call, or one for a block never taken, frees
// nothing.
void give_back(FarPtr& block) {
  if (!is_null(block)) farfree(block);
  block = FarPtr{};
}

}  // namespace

// Returns 1 with every buffer ready, or 0 with none held. The header must have passed check_model,
// since its counts size the blocks and drive the seeks. The reset drops the old block pointers, so
// an earlier run has to be closed first.
int16_t open_model_view(uint16_t index, const MdlHeader& header) {
  ModelView& v = model_view;
  v = ModelView{};
  v.index = index;
  v.header = header;
  v.frame = 1;
  v.brightness = BRIGHTNESS_START;
  v.normalise = v.centre = true;
  v.skin_reduction = reduction_factor(header.skin_width, header.skin_height, SCREEN_ROOM_WIDTH, SCREEN_ROOM_HEIGHT);
  // This leaves the handle at the texture coordinates; the seek then passes them and the triangles
  // to reach the frames, where count_frame_members must start. 100 vertices and 200 triangles make
  // 1200 + 3200 = 4400 bytes.
  skip_skins(index, header, header.num_skins);
  dos_lseek(pack_state.handle, header.num_verts * int32_t(MDL_TEXCOORD_BYTES) + header.num_tris * int32_t(MDL_TRIANGLE_BYTES),
            DOS_SEEK_CUR);
  v.frame_members = count_frame_members(pack_state.handle, header);
  eye_distance = EYE_START;
  const uint32_t verts = uint32_t(header.num_verts), tris = uint32_t(header.num_tris);
  // The chain stops at the first failure; later blocks are still null from the reset, so
  // close_model_view releases just those taken.
  const bool all = take(v.skin, FRAME_BYTES) && take(v.back, FRAME_BYTES) &&
                   take(v.texcoord_block, verts * sizeof(MdlTexCoord)) &&
                   take(v.triangle_block, tris * sizeof(MdlTriangle)) &&
                   take(v.packed_block, verts * sizeof(MdlVertex)) &&
                   take(v.model_block, verts * sizeof(ViewVertex)) &&
                   take(v.view_block, verts * sizeof(ViewVertex)) && take(v.depth_block, tris * sizeof(float));
  if (!all) {
    close_model_view();
    return 0;
  }
  // A reduced skin may cover only part of the buffer, and drawing it leaves the rest as it was.
  fill_bytes(v.skin, 0, FRAME_BYTES);
  // The machine's memory never moves, so these views hold for the whole run.
  v.texcoords = reinterpret_cast<MdlTexCoord*>(far_bytes(v.texcoord_block));
  v.triangles = reinterpret_cast<MdlTriangle*>(far_bytes(v.triangle_block));
  v.packed = reinterpret_cast<MdlVertex*>(far_bytes(v.packed_block));
  v.model_vertices = reinterpret_cast<ViewVertex*>(far_bytes(v.model_block));
  v.view_vertices = reinterpret_cast<ViewVertex*>(far_bytes(v.view_block));
  v.depth_keys = reinterpret_cast<float*>(far_bytes(v.depth_block));
  return 1;
}

// Also cleans up a partly failed open. The typed pointers go too, as they point into the freed
// blocks.
void close_model_view() {
  ModelView& v = model_view;
  give_back(v.depth_block);
  give_back(v.view_block);
  give_back(v.model_block);
  give_back(v.packed_block);
  give_back(v.triangle_block);
  give_back(v.texcoord_block);
  give_back(v.back);
  give_back(v.skin);
  v.texcoords = nullptr;
  v.triangles = nullptr;
  v.packed = nullptr;
  v.model_vertices = v.view_vertices = nullptr;
  v.depth_keys = nullptr;
}
