// What a person sees and hears beyond the terminal: the window front end and the host's
// speakers. A build with SDL2 has both (window_and_speakers.cpp); one without it has
// neither (no_window_and_speakers.cpp), so the entry point needs no build switch.
#pragma once

#include <memory>
#include <string>

#include "platform/frontend.h"

class Machine;

// Whether this build has the window front end.
bool build_has_window();
// The window front end with its window open; nullptr where none opens.
std::unique_ptr<FrontEnd> open_window(const std::string& title);

// The machine's audio output playing on the host's audio device.
class HostSpeakers {
 public:
  virtual ~HostSpeakers() = default;
  // Lets what is queued play out, for at most `max_ms`, before the device closes.
  virtual void drain(int max_ms) = 0;
};
// nullptr where there is no audio device: the machine then plays to nobody, and
// nothing is said.
std::unique_ptr<HostSpeakers> open_speakers(Machine& machine);
