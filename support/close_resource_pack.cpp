/*
 * Closes the archive once: with resource_loaded cleared, a second call returns 0 and lookups find
 * no member.
 */
#include "platform/pc.h"
#include "support/resource_pack.h"

int16_t close_resource_pack() {
  if (!resource_pack.resource_loaded) return 0;
  dos_close(resource_pack.handle);
  resource_pack.resource_loaded = 0;
  return 1;
}
