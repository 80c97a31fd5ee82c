#pragma once
void setup_sound();  // the Sound Blaster settings from BLASTER or a dialog
