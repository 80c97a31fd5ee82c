#include "viewers/view_mdl.h"

// To come with the model viewer: the counts, the skins and the rotating model.
void view_mdl(uint16_t) {}
