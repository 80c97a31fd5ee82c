#include "tools/sprite_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/spr.h"

namespace sprite_writer {

namespace {

using Bytes = std::vector<uint8_t>;
constexpr double PI = 3.14159265358979323846;
constexpr uint8_t CLEAR = 255;
constexpr uint8_t FIRE = 224;  // the palette's fire ramp: 224 dark red to 239 pale yellow

template <typename Record>
void put_record(Bytes& out, const Record& r) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
  out.insert(out.end(), bytes, bytes + sizeof r);
}

void corner_of(const Picture& p, int32_t& x, int32_t& y) {
  x = -p.width / 2;
  y = p.standing ? p.height : p.height / 2;
}

// Deterministic speckle, so the sprites are the same on every build.
int speckle(int x, int y, int frame) {
  uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(frame) * 83492791u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return int(h >> 29) - 4;  // -4 .. 3
}

// A ball of fire: hot in the middle, its rim darker, larger and dimmer each frame.
Sprite explosion() {
  Sprite s;
  constexpr int SIZE = 32, FRAMES = 6;
  for (int f = 0; f < FRAMES; ++f) {
    Picture p{SIZE, SIZE, false, {}};
    const double radius = 5.0 + 2.2 * f, heat = 1.0 - 0.12 * f;
    for (int y = 0; y < SIZE; ++y)
      for (int x = 0; x < SIZE; ++x) {
        const double d = std::hypot(x + 0.5 - SIZE / 2.0, y + 0.5 - SIZE / 2.0);
        if (d > radius) {
          p.pixels.push_back(CLEAR);
          continue;
        }
        const int shade = int(std::lround(15.0 * heat * (1.0 - 0.7 * d / radius))) + speckle(x, y, f);
        p.pixels.push_back(uint8_t(FIRE + std::clamp(shade, 0, 15)));
      }
    s.frames.push_back(std::move(p));
  }
  return s;
}

// A ring of pale blue with a white glint at its upper left.
Sprite bubble() {
  Sprite s;
  constexpr int SIZE = 8;
  Picture p{SIZE, SIZE, false, {}};
  for (int y = 0; y < SIZE; ++y)
    for (int x = 0; x < SIZE; ++x) {
      const double d = std::hypot(x + 0.5 - SIZE / 2.0, y + 0.5 - SIZE / 2.0);
      uint8_t c = CLEAR;
      if (d <= 4.0) c = d >= 2.8 ? 245 : 246;
      if (x == 2 && y == 2) c = 254;
      p.pixels.push_back(c);
    }
  s.frames.push_back(std::move(p));
  return s;
}

// A tongue of fire that narrows upward and sways from frame to frame.
Sprite flame() {
  Sprite s;
  s.type = 0;  // upright, parallel to the view
  constexpr int WIDE = 16, HIGH = 24, FRAMES = 4;
  for (int f = 0; f < FRAMES; ++f) {
    Picture p{WIDE, HIGH, true, {}};
    for (int y = 0; y < HIGH; ++y) {
      const double up = double(HIGH - 1 - y) / (HIGH - 1);  // 0 at the bottom row, 1 at the top
      const double half = 0.5 + 6.5 * std::pow(1.0 - up, 0.6);
      const double centre = WIDE / 2.0 + 2.0 * up * std::sin(PI * f / 2.0 + 3.0 * up);
      for (int x = 0; x < WIDE; ++x) {
        const double across = std::fabs(x + 0.5 - centre) / half;
        if (across > 1.0) {
          p.pixels.push_back(CLEAR);
          continue;
        }
        const int shade = int(std::lround(15.0 * (1.0 - 0.6 * across) * (1.0 - 0.5 * up))) + speckle(x, y, f) / 2;
        p.pixels.push_back(uint8_t(FIRE + std::clamp(shade, 0, 15)));
      }
    }
    s.frames.push_back(std::move(p));
  }
  return s;
}

}  // namespace

Bytes encode(const Sprite& sprite) {
  SprHeader h{};
  std::memcpy(h.ident, "IDSP", 4);
  h.version = 1;
  h.type = sprite.type;
  int32_t width = 0, height = 0;
  double radius = 0;
  for (const Picture& p : sprite.frames) {
    width = std::max(width, p.width);
    height = std::max(height, p.height);
    int32_t x, y;
    corner_of(p, x, y);
    for (const int32_t cx : {x, x + p.width})
      for (const int32_t cy : {y, y - p.height}) radius = std::max(radius, std::hypot(double(cx), double(cy)));
  }
  h.radius = float(radius);
  h.width = width;
  h.height = height;
  h.num_frames = int32_t(sprite.frames.size());
  h.beam_length = 0.0f;
  h.sync_type = 0;
  Bytes out;
  put_record(out, h);
  for (const Picture& p : sprite.frames) {
    put_record(out, LeInt32(0));  // a single picture, no group
    SprPictureHead head{};
    int32_t x, y;
    corner_of(p, x, y);
    head.origin_x = x;
    head.origin_y = y;
    head.width = p.width;
    head.height = p.height;
    put_record(out, head);
    out.insert(out.end(), p.pixels.begin(), p.pixels.end());
  }
  return out;
}

bool make_shape(const std::string& name, Sprite& sprite) {
  if (name == "explosion") sprite = explosion();
  else if (name == "bubble") sprite = bubble();
  else if (name == "flame") sprite = flame();
  else return false;
  return true;
}

}  // namespace sprite_writer
