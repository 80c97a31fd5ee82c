// A minimal PNG writer (RGB, 8 bits, stored deflate blocks): screen dumps need no library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> encode_png_rgb(int width, int height, const uint8_t* rgb);
bool write_png_rgb(const std::string& path, int width, int height, const uint8_t* rgb);
