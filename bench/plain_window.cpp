// The plain program the window is measured beside: an SDL2 window of the size ZEB's
// first window has, drawn as ZEB draws (a 720x400 streaming texture enlarged to it);
// every key fills the texture anew and presents it, and it otherwise sleeps on SDL's
// events. Ends when its window is closed.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  // Nine tenths of the desktop at most, exactly 4:3, as ZEB opens its window.
  int width = 720, height = 540;
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
    const int unit = std::max(1, std::min(desktop.w * 9 / 10 / 4, desktop.h * 9 / 10 / 3));
    width = unit * 4;
    height = unit * 3;
  }
  SDL_Window* window = SDL_CreateWindow("plain_window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) return 1;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, 720, 400);
  if (!renderer || !texture) return 1;
  std::vector<uint32_t> pixels(720 * 400);
  auto draw = [&](uint32_t n) {
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (n * 0x3F1F7u + uint32_t(i / 720) * 0x10101u) & 0xFFFFFFu;
    SDL_UpdateTexture(texture, nullptr, pixels.data(), 720 * 4);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  };
  draw(0);
  for (uint32_t n = 1;;) {
    SDL_Event e;
    if (!SDL_WaitEvent(&e) || e.type == SDL_QUIT) break;
    if (e.type == SDL_KEYDOWN) draw(n++);
    else if (e.type == SDL_WINDOWEVENT) draw(n);
  }
  SDL_Quit();
  return 0;
}
