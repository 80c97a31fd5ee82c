// The records PAKLINT reads: the formats' own (formats/), the same that ZEB reads.
#pragma once

#include "formats/bsp.h"
#include "formats/lmp.h"
#include "formats/mdl.h"
#include "formats/pak.h"
#include "formats/spr.h"
#include "formats/wav.h"
