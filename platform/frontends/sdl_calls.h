// SDL2, loaded when the window or the sound first needs it: a program run headless
// (scripts, tests, benchmarks) starts without it and the fifty libraries below it.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <string>

#define ZEB_SDL_CALLS(X)                                                                                      \
  X(CloseAudioDevice) X(CreateRenderer) X(CreateTexture) X(CreateWindow) X(Delay) X(DestroyRenderer)          \
  X(DestroyTexture) X(DestroyWindow) X(GetDesktopDisplayMode) X(GetDisplayBounds) X(GetKeyFromScancode)       \
  X(GetRendererOutputSize) X(GetWindowDisplayIndex) X(GetWindowPosition) X(GetWindowSize) X(GetWindowWMInfo)  \
  X(HasEvents) X(Init) X(InitSubSystem) X(LoadFunction) X(LoadObject) X(OpenAudioDevice) X(PauseAudioDevice)  \
  X(PollEvent) X(PumpEvents) X(Quit) X(QuitSubSystem) X(RaiseWindow) X(RenderClear) X(RenderCopy)             \
  X(RenderPresent) X(RenderSetViewport) X(SetHint) X(SetRenderDrawColor) X(SetRenderTarget)                   \
  X(SetTextureScaleMode) X(SetWindowBordered) X(SetWindowFullscreen) X(SetWindowPosition) X(SetWindowSize)    \
  X(StopTextInput) X(UnloadObject) X(UpdateTexture) X(WaitEventTimeout)

struct SdlCalls {
#define ZEB_SDL_CALL(name) decltype(&::SDL_##name) name = nullptr;
  ZEB_SDL_CALLS(ZEB_SDL_CALL)
#undef ZEB_SDL_CALL
};

// The calls, filled by the first load_sdl that succeeds.
extern SdlCalls sdl;

// Loads SDL2 once; false, with the reason, where it is not there.
bool load_sdl(std::string* reason = nullptr);
