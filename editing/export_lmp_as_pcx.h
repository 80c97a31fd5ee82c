// Writing an LMP graphic entry as an 8-bit PCX picture.
#pragma once

#include <cstdint>

void export_lmp_as_pcx(uint16_t index);
