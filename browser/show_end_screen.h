#pragma once
void show_end_screen();  // closes the pack and shows the closing screen in text mode 3
