// The terminal's answer to the graphics query: any bytes as what came back, and what
// belongs to no answer through the key decoder, as the terminal front end does.
#include <string>
#include <string_view>

#include "platform/frontends/terminal_answer.h"
#include "platform/frontends/terminal_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const TerminalGraphicsAnswer answer = parse_terminal_graphics_answer(bytes);
  if (answer.other.size() > size) __builtin_trap();  // only bytes that came
  TerminalKeyDecoder decoder;
  decoder.feed(answer.other, 0);
  decoder.idle(1000);
  return 0;
}
