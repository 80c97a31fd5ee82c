// Build tool: packs support files into ZEB's resource archive.
//   make_tpk OUT.tpk NAME=FILE...
// Layout: 18-byte header ("TAVRENPACK", directory offset, member count), the members'
// data in the order given, then the directory of 68-byte records (60-byte NUL-terminated
// name, offset, length) as the last thing in the file. Integers little-endian, 32-bit.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/tool_io.h"

namespace {

// Counted once, after every argument has been read and checked. Together with the member size
// limit it keeps offsets far inside 32 bits: 200 * 65535 is about 13 MB.
constexpr size_t MAX_MEMBERS = 200;
constexpr size_t NAME_FIELD = 60;
constexpr size_t MAX_MEMBER_BYTES = 65535;  // the program reads members with 16-bit counts

// Compares byte by byte with case ignored. The cast matters because tolower is undefined for
// negative char values, which bytes above 7Fh can be.
bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_tpk OUT.tpk NAME=FILE...\n");
    return 2;
  }
  struct Member {
    std::string name;
    std::vector<uint8_t> data;
  };
  std::vector<Member> members;
  for (int a = 2; a < argc; ++a) {
    const std::string arg = argv[a];
    // Splits at the first '=', so a path may contain one but a name cannot: "a=b=c" is member "a"
    // from file "b=c".
    const auto eq = arg.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == arg.size()) {
      std::fprintf(stderr, "make_tpk: \"%s\" is not NAME=FILE\n", argv[a]);
      return 1;
    }
    Member m{arg.substr(0, eq), {}};
    const std::string file = arg.substr(eq + 1);
    // A name may take 59 bytes at most, which leaves the last byte of its field for the NUL.
    if (m.name.size() >= NAME_FIELD) {
      std::fprintf(stderr, "make_tpk: member name \"%s\" is %zu bytes; names must be shorter than %zu\n",
                   m.name.c_str(), m.name.size(), NAME_FIELD);
      return 1;
    }
    // Names differing only in case count as duplicates.
    for (const Member& other : members)
      if (same_name(other.name, m.name)) {
        std::fprintf(stderr, "make_tpk: member name \"%s\" is given twice\n", m.name.c_str());
        return 1;
      }
    if (!tool_io::read_file(file, m.data)) {
      std::fprintf(stderr, "make_tpk: cannot read %s\n", file.c_str());
      return 1;
    }
    if (m.data.size() > MAX_MEMBER_BYTES) {
      std::fprintf(stderr, "make_tpk: %s is %zu bytes; a member must be smaller than 64 KB\n", file.c_str(),
                   m.data.size());
      return 1;
    }
    members.push_back(std::move(m));
  }
  if (members.size() > MAX_MEMBERS) {
    std::fprintf(stderr, "make_tpk: %zu members; the archive holds at most %zu\n", members.size(), MAX_MEMBERS);
    return 1;
  }

  std::vector<uint8_t> out;
  const char magic[] = "TAVRENPACK";
  // The array also holds a terminating NUL; copying exactly 10 bytes leaves it out and puts the
  // directory offset at byte 10.
  out.insert(out.end(), magic, magic + 10);
  tool_io::put_le32(out, 0);  // directory offset, set below
  tool_io::put_le32(out, uint32_t(members.size()));
  std::vector<uint32_t> offsets;
  for (const Member& m : members) {
    // Taken before the data is appended, so members of 5 and 7 bytes start at 18 and 23.
    offsets.push_back(uint32_t(out.size()));
    out.insert(out.end(), m.data.begin(), m.data.end());
  }
  // All data is in place and no record is yet, so the current size is where the directory starts:
  // 30 for members of 5 and 7 bytes. With no members it is 18.
  tool_io::set_le32(out, 10, uint32_t(out.size()));
  for (size_t i = 0; i < members.size(); ++i) {
    // Zero-filled afresh for each record, which both terminates and pads the name.
    uint8_t name[NAME_FIELD] = {};
    std::memcpy(name, members[i].name.data(), members[i].name.size());
    out.insert(out.end(), name, name + NAME_FIELD);
    tool_io::put_le32(out, offsets[i]);
    tool_io::put_le32(out, uint32_t(members[i].data.size()));
  }
  if (!tool_io::write_file(argv[1], out)) {
    std::fprintf(stderr, "make_tpk: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
