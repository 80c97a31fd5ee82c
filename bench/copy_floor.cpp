// What copying a pack's entries to files costs with no machine and no program around
// it, under three schemes, so that extract-all's time can be set beside the copy's own.
// Not run by the tests.
// Usage: copy_floor PACK OUT_DIR block|direct|in-kernel
//   block      128 KiB reads into a read-ahead buffer; each 4096-byte block copied out
//              of it into the program's buffer and from there into a 256 KiB
//              write-behind buffer, written when full: the machine's buffering under
//              extract-all's 4096-byte blocks.
//   direct     128 KiB read and written straight: no program block at all.
//   in-kernel  the program's block filled as in `block` and checked against what was
//              read, the entry's bytes copied by the kernel (copy_file_range) in runs
//              of 128 KiB.
// Prints the seconds the copy took.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t AHEAD = 128 * 1024, BEHIND = 256 * 1024, BLOCK = 4096;

struct Record {
  char name[56];
  int32_t pos, len;
};

bool write_all(int fd, const char* bytes, size_t n) {
  while (n > 0) {
    const ssize_t k = ::write(fd, bytes, n);
    if (k <= 0) return false;
    bytes += k;
    n -= size_t(k);
  }
  return true;
}

void make_parents(const std::string& path) {
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
    ::mkdir(path.substr(0, at).c_str(), 0777);
}

// One entry from `pack` (positioned at its data) into `out`.
bool copy_entry(int pack, int out, int64_t at, int64_t length, const std::string& scheme) {
  static std::unique_ptr<char[]> ahead(new char[AHEAD]), behind(new char[BEHIND]);
  char block[BLOCK];
  if (scheme == "direct") {
    for (int64_t left = length; left > 0;) {
      const ssize_t n = ::read(pack, ahead.get(), size_t(std::min<int64_t>(left, AHEAD)));
      if (n <= 0 || !write_all(out, ahead.get(), size_t(n))) return false;
      left -= n;
    }
    return true;
  }
  size_t have = 0, used = 0, held = 0;
  int64_t run_from = at, run_to = 0, run = 0;  // in-kernel: the bytes checked, not yet copied
  auto copy_run = [&] {
    off_t from = off_t(run_from), to = off_t(run_to);
    for (int64_t left = run; left > 0;) {
      const ssize_t n = ::copy_file_range(pack, &from, out, &to, size_t(left), 0);
      if (n <= 0) return false;
      left -= n;
    }
    run_from += run;
    run_to += run;
    run = 0;
    return true;
  };
  for (int64_t left = length; left > 0;) {
    const size_t want = size_t(std::min<int64_t>(left, BLOCK));
    for (size_t got = 0; got < want;) {
      if (used == have) {
        if (scheme == "in-kernel" && run > 0 && !copy_run()) return false;
        const ssize_t n = ::read(pack, ahead.get(), AHEAD);
        if (n <= 0) return false;
        have = size_t(n);
        used = 0;
      }
      const size_t take = std::min(want - got, have - used);
      std::memcpy(block + got, ahead.get() + used, take);
      used += take;
      got += take;
    }
    if (scheme == "in-kernel") {
      if (used < want || std::memcmp(block, ahead.get() + used - want, want) != 0) return false;
      run += int64_t(want);
    } else {
      std::memcpy(behind.get() + held, block, want);
      held += want;
      if (held == BEHIND) {
        if (!write_all(out, behind.get(), held)) return false;
        held = 0;
      }
    }
    left -= int64_t(want);
  }
  if (scheme == "in-kernel") return copy_run();
  return write_all(out, behind.get(), held);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: copy_floor PACK OUT_DIR block|direct|in-kernel\n");
    return 2;
  }
  const std::string scheme = argv[3];
  if (scheme != "block" && scheme != "direct" && scheme != "in-kernel") {
    std::fprintf(stderr, "copy_floor: no scheme %s\n", argv[3]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const int pack = ::open(argv[1], O_RDONLY);
  int32_t header[3];
  if (pack < 0 || ::pread(pack, header, sizeof header, 0) != sizeof header || header[2] < 0) {
    std::fprintf(stderr, "copy_floor: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<Record> records(size_t(header[2]) / sizeof(Record));
  const ssize_t bytes = ssize_t(records.size() * sizeof(Record));
  if (::pread(pack, records.data(), size_t(bytes), header[1]) != bytes) {
    std::fprintf(stderr, "copy_floor: cannot read the directory of %s\n", argv[1]);
    return 1;
  }
  for (const Record& r : records) {
    const std::string path = std::string(argv[2]) + "/" + std::string(r.name, strnlen(r.name, sizeof r.name));
    make_parents(path);
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const bool ok = out >= 0 && ::lseek(pack, r.pos, SEEK_SET) == r.pos && copy_entry(pack, out, r.pos, r.len, scheme);
    if (out < 0 || !ok || ::close(out) != 0) {
      std::fprintf(stderr, "copy_floor: cannot copy %s\n", path.c_str());
      return 1;
    }
  }
  ::close(pack);
  std::printf("%.6f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return 0;
}
