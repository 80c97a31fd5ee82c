// A build without SDL2: no window, no speakers (the terminal is the default front end).
#include "platform/frontends/window_and_speakers.h"

bool build_has_window() { return false; }

std::unique_ptr<FrontEnd> open_window(const std::string&) { return nullptr; }

std::unique_ptr<HostSpeakers> open_speakers(Machine&) { return nullptr; }
