/*
 * Looks for a support file on disk first and searches the archive only if it is not there.
 */
#include "support/resource_pack.h"

int16_t needed_file_exists(const char* name) { return file_exists(name) || find_resource_member(name) >= 0 ? 1 : 0; }
