#pragma once
void show_logo();  // the animated logo in mode 13h until a key, then text mode 3
