#include "editing/editing.h"
#include "platform/pc.h"

int32_t free_disk_space() {
  dfree space;
  getdfree(uint8_t(getdisk() + 1), &space);
  if (space.df_sclus == 0xFFFF) {
    dos_printf("Error in getdfree() call\n");
    dos_exit(1);
  }
  // The machine caps the figures so that the product stays below 2 GB.
  return int32_t(space.df_avail * space.df_bsec * space.df_sclus);
}
