#include "support/resource_pack.h"

namespace {

uint8_t upcase(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; }

// The whole requested name against a record's 60-byte field, the letters a to z in
// either case. A field without a terminator ends at its last byte.
bool name_matches(const char* wanted, const char (&field)[RESOURCE_NAME_BYTES]) {
  for (uint16_t i = 0; i < RESOURCE_NAME_BYTES; ++i) {
    if (upcase(uint8_t(wanted[i])) != upcase(uint8_t(field[i]))) return false;
    if (wanted[i] == '\0') return true;
  }
  return wanted[RESOURCE_NAME_BYTES] == '\0';
}

}  // namespace

// Every record is compared: when several carry the name, the last one wins.
int16_t find_resource_member(const char* name) {
  const ResourcePack& r = resource_pack;
  if (!r.resource_loaded) return -1;
  int32_t records = r.header.count;
  if (records > r.records_read) records = r.records_read;
  int16_t found = -1;
  for (int32_t i = 0; i < records; ++i)
    if (name_matches(name, r.table[i].name)) found = int16_t(i);
  return found;
}
