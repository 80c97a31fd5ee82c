// Resource archives ("TAVRENPACK") built in memory for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/fixtures/pack_bytes.h"

struct ResourceMember {
  std::string name;  // up to 60 bytes; exactly 60 leaves no terminator
  std::string data;
};

inline std::string resource_record(const std::string& name, int32_t offset, int32_t length) {
  std::string r = name.substr(0, 60);
  r.resize(60, '\0');
  return r + le32(uint32_t(offset)) + le32(uint32_t(length));
}

// Header, the members' data, then the directory. `count` < 0: the number of members.
inline std::string resource_archive(const std::vector<ResourceMember>& members, int32_t count = -1,
                                    const char* magic = "TAVRENPACK") {
  std::string data, directory;
  int32_t pos = 18;
  for (const auto& m : members) {
    directory += resource_record(m.name, pos, int32_t(m.data.size()));
    data += m.data;
    pos += int32_t(m.data.size());
  }
  return std::string(magic, 10) + le32(uint32_t(pos)) + le32(uint32_t(count < 0 ? int32_t(members.size()) : count)) +
         data + directory;
}
