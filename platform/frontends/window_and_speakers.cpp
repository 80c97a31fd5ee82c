// The window and the speakers of a build with SDL2.
#include "platform/frontends/window_and_speakers.h"

#include "platform/frontends/sdl_audio.h"
#include "platform/frontends/window.h"

bool build_has_window() { return true; }

std::unique_ptr<FrontEnd> open_window(const std::string& title) {
  auto window = std::make_unique<WindowFrontEnd>(title);
  // A failed start destroys the object here, and its destructor releases whatever SDL objects
  // start had already made.
  if (!window->start()) return nullptr;
  return window;
}

std::unique_ptr<HostSpeakers> open_speakers(Machine& machine) {
  auto speakers = std::make_unique<SdlAudioSink>();
  // The caller gets a sink only once it is open.
  if (!speakers->open(machine)) return nullptr;
  return speakers;
}
