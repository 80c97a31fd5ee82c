// Resource archives ("TAVRENPACK") built in memory for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ResourceMember {
  std::string name;  // up to 60 bytes; exactly 60 leaves no terminator
  std::string data;
};

inline void put_le32(std::string& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out += char(uint32_t(v) >> (8 * i) & 0xFF);
}

inline std::string resource_record(const std::string& name, int32_t offset, int32_t length) {
  std::string r = name.substr(0, 60);
  r.resize(60, '\0');
  put_le32(r, offset);
  put_le32(r, length);
  return r;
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
  std::string out(magic, 10);
  put_le32(out, pos);
  put_le32(out, count < 0 ? int32_t(members.size()) : count);
  return out + data + directory;
}
