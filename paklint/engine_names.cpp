// The engine families' names, as the reports and --engine spell them.
#include "paklint/paklint.h"

std::string engines_text(Engines engines, const char* between) {
  std::string out;
  if (engines & ENGINE_QUAKE) out += "quake";
  if (engines & ENGINE_DARKPLACES) out += (out.empty() ? "" : between) + std::string("darkplaces");
  return out;
}

Engines engine_named(const std::string& name) {
  if (name == "quake") return ENGINE_QUAKE;
  if (name == "darkplaces") return ENGINE_DARKPLACES;
  return 0;
}
