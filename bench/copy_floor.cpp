// What copying a pack's bytes costs with no machine and no program around it, so that
// extract-all's, the rebuild's and the import's times can be set beside the copy's own.
// Not run by the tests.
// Usage: copy_floor PACK OUT_DIR block|direct|in-kernel
//        copy_floor PACK OUT_FILE rebuild
//        copy_floor PACK FILE import
//   block      128 KiB reads into a read-ahead buffer; each 4096-byte block copied out
//              of it into the program's buffer and from there into a 256 KiB
//              write-behind buffer, written when full: the machine's buffering under
//              extract-all's 4096-byte blocks.
//   direct     128 KiB read and written straight: no program block at all (the plain
//              loop a copy program would have).
//   in-kernel  the program's block filled as in `block` and checked against what was
//              read, the entry's bytes copied by the kernel (copy_file_range) in runs
//              of 128 KiB.
//   rebuild    the pack's entries back to back into a new file (made under a temporary
//              name, renamed at the end), 128 KiB read and written straight, then the
//              directory and the header: written out early and flushed as the rebuild
//              is (a run of writes sent on to the disk every 8 MB, one flush before the
//              rename).
//   import     FILE appended to PACK as the import does it, 128 KiB at a time: the old
//              directory copied behind the new data's end and flushed, the header
//              pointed at it and flushed, the data written where the directory was (sent
//              on every 8 MB), the new record behind the copy and flushed, the header
//              pointed at the new directory and flushed.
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

// A run of writes at consecutive positions sent on to the disk every 8 MB without
// waiting, as the machine's write-behind does.
struct EarlyWriteOut {
  int fd;
  int64_t start = -1, end = -1;
  void wrote(int64_t at, int64_t n) {
    if (at != end) start = at;
    end = at + n;
    if (end - start >= 8 * 1024 * 1024) {
      ::sync_file_range(fd, off_t(start), off_t(end - start), SYNC_FILE_RANGE_WRITE);
      start = end;
    }
  }
};

// `length` bytes from `from` at `from_at` to `to` at `to_at`, 128 KiB at a time.
bool copy_straight(int from, int64_t from_at, int to, int64_t to_at, int64_t length, EarlyWriteOut& early) {
  static std::unique_ptr<char[]> buffer(new char[AHEAD]);
  while (length > 0) {
    const ssize_t n = ::pread(from, buffer.get(), size_t(std::min<int64_t>(length, AHEAD)), off_t(from_at));
    if (n <= 0) return false;
    for (ssize_t done = 0; done < n;) {
      const ssize_t k = ::pwrite(to, buffer.get() + done, size_t(n - done), off_t(to_at + done));
      if (k <= 0) return false;
      early.wrote(to_at + done, k);
      done += k;
    }
    from_at += n;
    to_at += n;
    length -= n;
  }
  return true;
}

bool write_at(int fd, int64_t at, const void* bytes, size_t n, EarlyWriteOut& early) {
  if (::pwrite(fd, bytes, n, off_t(at)) != ssize_t(n)) return false;
  early.wrote(at, int64_t(n));
  return true;
}

bool rebuild(int pack, const int32_t (&header)[3], std::vector<Record> records, const std::string& target) {
  const std::string temp = target + ".tmp";
  const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) return false;
  EarlyWriteOut early{out};
  int64_t at = sizeof header;
  bool ok = write_at(out, 0, header, sizeof header, early);
  for (Record& r : records) {
    ok = ok && copy_straight(pack, r.pos, out, at, r.len, early);
    r.pos = int32_t(at);
    at += r.len;
  }
  const int32_t new_header[3] = {header[0], int32_t(at), header[2]};
  ok = ok && write_at(out, at, records.data(), records.size() * sizeof(Record), early) &&
       write_at(out, 0, new_header, sizeof new_header, early) && ::fsync(out) == 0;
  ok = ::close(out) == 0 && ok;
  return ok && ::rename(temp.c_str(), target.c_str()) == 0;
}

bool import(const char* pack_path, const char* file_path) {
  const int pack = ::open(pack_path, O_RDWR | O_CLOEXEC), file = ::open(file_path, O_RDONLY | O_CLOEXEC);
  struct stat st;
  int32_t header[3];
  if (pack < 0 || file < 0 || ::fstat(file, &st) != 0 || ::pread(pack, header, sizeof header, 0) != sizeof header)
    return false;
  std::vector<Record> records(size_t(header[2]) / sizeof(Record) + 1);
  const size_t old_bytes = size_t(header[2]);
  if (::pread(pack, records.data(), old_bytes, header[1]) != ssize_t(old_bytes)) return false;
  Record& added = records.back();
  std::memset(&added, 0, sizeof added);
  std::strncpy(added.name, "big.dat", sizeof added.name - 1);
  added.pos = header[1];
  added.len = int32_t(st.st_size);
  const int64_t new_offset = int64_t(header[1]) + st.st_size;
  EarlyWriteOut early{pack};
  const int32_t holding[3] = {header[0], int32_t(new_offset), header[2]};
  const int32_t done[3] = {header[0], int32_t(new_offset), int32_t(old_bytes + sizeof(Record))};
  const bool ok = write_at(pack, new_offset, records.data(), old_bytes, early) && ::fsync(pack) == 0 &&
                  write_at(pack, 0, holding, sizeof holding, early) && ::fsync(pack) == 0 &&
                  copy_straight(file, 0, pack, header[1], st.st_size, early) &&
                  write_at(pack, new_offset + int64_t(old_bytes), &added, sizeof added, early) && ::fsync(pack) == 0 &&
                  write_at(pack, 0, done, sizeof done, early) && ::fsync(pack) == 0;
  return ::close(file) == 0 && ::close(pack) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: copy_floor PACK OUT_DIR block|direct|in-kernel\n"
                         "       copy_floor PACK OUT_FILE rebuild\n"
                         "       copy_floor PACK FILE import\n");
    return 2;
  }
  const std::string scheme = argv[3];
  if (scheme != "block" && scheme != "direct" && scheme != "in-kernel" && scheme != "rebuild" && scheme != "import") {
    std::fprintf(stderr, "copy_floor: no scheme %s\n", argv[3]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  if (scheme == "import") {
    if (!import(argv[1], argv[2])) {
      std::fprintf(stderr, "copy_floor: cannot import %s into %s\n", argv[2], argv[1]);
      return 1;
    }
    std::printf("%.6f\n", seconds());
    return 0;
  }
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
  if (scheme == "rebuild") {
    if (!rebuild(pack, header, records, argv[2])) {
      std::fprintf(stderr, "copy_floor: cannot rebuild %s into %s\n", argv[1], argv[2]);
      return 1;
    }
    std::printf("%.6f\n", seconds());
    return 0;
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
  std::printf("%.6f\n", seconds());
  return 0;
}
