/*
 * Turns one scan code into a change of the shared model_view state or of eye_distance and shows
 * the result. Angle, eye, move and brightness keys fall out of the switch to a common tail that
 * wraps the angles, renders into the back buffer and copies it to the screen. Keys that load a
 * frame return early, because load_model_frame renders and copies by itself.
 */
#include "support/primitives.h"
#include "viewers/model_view.h"

namespace {

namespace key {
constexpr uint8_t ESCAPE = 0x01, LEFT_BRACKET = 0x1A, RIGHT_BRACKET = 0x1B;
constexpr uint8_t A = 0x1E, S = 0x1F, D = 0x20, Z = 0x2C, X = 0x2D, C = 0x2E, V = 0x2F, B = 0x30;
constexpr uint8_t F1 = 0x3B, F2 = 0x3C;
constexpr uint8_t HOME = 0x47, UP = 0x48, PGUP = 0x49, KEYPAD_MINUS = 0x4A, LEFT = 0x4B, RIGHT = 0x4D;
constexpr uint8_t KEYPAD_PLUS = 0x4E, DOWN = 0x50;
}  // namespace key

constexpr float MOVE_STEP = 10.0f;
constexpr int16_t EYE_STEP = 10, BRIGHTNESS_STEP = 5;

// Shifts the model vertices, before rotation, so a move follows the model's own axes and turns
// with it. It lasts until the next frame load rebuilds them.
void move(float dx, float dy, float dz) {
  translate_vertices(dx, dy, dz, model_view.model_vertices, int16_t(model_view.header.num_verts));
}

// Enough for steps of one: 0 - 1 gives 71 and 71 + 1 gives 0. The result must stay within 0-71, as
// render_model indexes the sine and cosine tables with it.
int16_t wrap_angle(int16_t angle) {
  if (angle < 0) return ANGLE_STEPS - 1;
  if (angle > ANGLE_STEPS - 1) return 0;
  return angle;
}

// 16-bit arithmetic, as the counters are kept: no bound, and wrap-around at the ends.
int16_t add16(int16_t value, int16_t step) { return int16_t(uint16_t(value) + uint16_t(step)); }

}  // namespace

int16_t model_view_key(uint8_t scan) {
  ModelView& v = model_view;
  switch (scan) {
    case key::UP: --v.rot_x; break;
    case key::DOWN: ++v.rot_x; break;
    case key::LEFT: --v.rot_y; break;
    case key::RIGHT: ++v.rot_y; break;
    case key::HOME: --v.rot_z; break;
    case key::PGUP: ++v.rot_z; break;
    // A shorter distance enlarges the picture, since the projection divides by eye_distance - z.
    case key::A: eye_distance = add16(eye_distance, -EYE_STEP); break;
    case key::Z: eye_distance = add16(eye_distance, EYE_STEP); break;
    case key::S: move(0, MOVE_STEP, 0); break;
    case key::X: move(0, -MOVE_STEP, 0); break;
    case key::D: move(0, 0, MOVE_STEP); break;
    case key::C: move(0, 0, -MOVE_STEP); break;
    case key::B: move(MOVE_STEP, 0, 0); break;
    case key::V: move(-MOVE_STEP, 0, 0); break;
    case key::LEFT_BRACKET:
      v.brightness = add16(v.brightness, -BRIGHTNESS_STEP);
      set_brightness(v.brightness);
      break;
    case key::RIGHT_BRACKET:
      v.brightness = add16(v.brightness, BRIGHTNESS_STEP);
      set_brightness(v.brightness);
      break;
    // The flags shape the frame load's vertices: the frame is read again at once, so
    // they also show on a model of one frame.
    case key::F1:
      v.normalise = !v.normalise;
      load_model_frame();
      return 1;
    case key::F2:
      v.centre = !v.centre;
      load_model_frame();
      return 1;
    case key::KEYPAD_PLUS:
      // frame has 16 bits but frame_members 32, hence the second limit.
      if (v.frame < v.frame_members && v.frame < INT16_MAX) {
        ++v.frame;
        load_model_frame();
        return 1;
      }
      break;
    case key::KEYPAD_MINUS:
      if (v.frame > 1) {
        --v.frame;
        load_model_frame();
        return 1;
      }
      break;
    default:
      break;
  }
  // Every other key, and a frame key that cannot change the frame, draws again.
  v.rot_x = wrap_angle(v.rot_x);
  v.rot_y = wrap_angle(v.rot_y);
  v.rot_z = wrap_angle(v.rot_z);
  render_model(v.rot_x, v.rot_y, v.rot_z, v.model_vertices, v.texcoords, v.triangles, v.header, v.depth_keys,
               v.view_vertices, v.skin, v.back, v.skin_reduction);
  copy_frame(v.back, MK_FP(GRAPHICS_SEGMENT, 0));
  // Escape too has its picture drawn before the 0 ends the view.
  return scan != key::ESCAPE;
}
