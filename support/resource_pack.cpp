/*
 * Holds the one archive state that opening, lookup and reading share; all zero means not loaded.
 */
#include "support/resource_pack.h"

#include <cstring>

ResourcePack resource_pack;

void reset_resource_pack() { std::memset(&resource_pack, 0, sizeof resource_pack); }
