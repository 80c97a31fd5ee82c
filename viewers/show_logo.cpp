#include "viewers/show_logo.h"

// To come: decode needed\zeblogo.pcx, animate it in mode 13h until a key is pressed,
// then go back to text mode 3.
void show_logo() {}
