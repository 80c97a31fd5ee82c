/*
 * Shifts the vertices in place, so repeated moves add up.
 */
#include "viewers/model_view.h"

void translate_vertices(float dx, float dy, float dz, ViewVertex* vertices, int16_t count) {
  for (int16_t i = 0; i < count; ++i) {
    vertices[i].x += dx;
    vertices[i].y += dy;
    vertices[i].z += dz;
  }
}
