#include "editing/export_lmp_as_pcx.h"

// Connected with the viewers: the PCX writer comes with the picture code.
void export_lmp_as_pcx(uint16_t) {}
