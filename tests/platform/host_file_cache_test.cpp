// The host file cache under the DOS file layer: read-ahead, write-behind, the host's
// position, the room of a full disk, the buffer pool.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/host_file_cache.h"
#include "tests/platform/test_support.h"

namespace {

std::string pattern(size_t size) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = char(i * 13 + i / 251);
  return data;
}

int open_host(const std::string& path, int flags = O_RDWR) { return ::open(path.c_str(), flags | O_CLOEXEC); }

int64_t host_position(int fd) { return int64_t(::lseek(fd, 0, SEEK_CUR)); }

// Every start within a cache line and around the read-ahead's end: the bytes are the
// file's, and the program's position follows.
TEST(HostFile, ReadsTheFileAtEveryOffset) {
  TempDir dir;
  const std::string data = pattern(300000);
  write_file("f.bin", data);
  HostFile f(open_host("f.bin", O_RDONLY));
  std::vector<int64_t> starts;
  for (int64_t s = 0; s <= int64_t(HostFile::CACHE_LINE) + 1; ++s) starts.push_back(s);
  for (int64_t s : {int64_t(HostFile::READ_AHEAD) - 1, int64_t(HostFile::READ_AHEAD), int64_t(HostFile::READ_AHEAD) + 1,
                    int64_t(299990), int64_t(300000), int64_t(300100)})
    starts.push_back(s);
  char buffer[5000];
  for (int64_t start : starts) {
    SCOPED_TRACE(start);
    ASSERT_TRUE(f.seek(start));
    const int64_t want = std::clamp<int64_t>(int64_t(data.size()) - start, 0, sizeof buffer);
    ASSERT_EQ(f.read(buffer, sizeof buffer), want);
    EXPECT_EQ(std::string(buffer, size_t(want)), data.substr(size_t(std::min<int64_t>(start, int64_t(data.size()))), size_t(want)));
    EXPECT_EQ(f.position(), start + want);
  }
  // A read longer than the read-ahead goes on from the host.
  std::vector<char> all(data.size() + 10);
  ASSERT_TRUE(f.seek(7));
  ASSERT_EQ(f.read(all.data(), all.size()), int64_t(data.size()) - 7);
  EXPECT_EQ(std::string(all.data(), data.size() - 7), data.substr(7));
}

// What was read ahead is kept for seeks inside it, even when another program changes
// the bytes meanwhile (the DOS layer drops it at a write through any handle and while
// the machine idles); dropped, the host's position goes back to the program's and the
// bytes are read anew.
TEST(HostFile, KeepsItsReadAheadUntilToldToForgetIt) {
  TempDir dir;
  const std::string data = pattern(200000);
  write_file("f.bin", data);
  const int fd = open_host("f.bin", O_RDONLY);
  HostFile f(fd);
  char buffer[10];
  ASSERT_TRUE(f.seek(1000));
  ASSERT_EQ(f.read(buffer, 10), 10);
  EXPECT_EQ(host_position(fd), 1000 + int64_t(HostFile::READ_AHEAD));  // at the buffer's end
  const int other = open_host("f.bin", O_WRONLY);
  ASSERT_EQ(::pwrite(other, "NEW", 3, 1005), 3);
  ::close(other);

  ASSERT_TRUE(f.seek(1000));
  ASSERT_EQ(f.read(buffer, 10), 10);
  EXPECT_EQ(std::string(buffer, 10), data.substr(1000, 10));
  EXPECT_EQ(host_position(fd), 1000 + int64_t(HostFile::READ_AHEAD));  // no host call for the seek

  f.forget_read_ahead();
  EXPECT_EQ(host_position(fd), 1010);
  EXPECT_EQ(f.position(), 1010);
  ASSERT_TRUE(f.seek(1000));
  ASSERT_EQ(f.read(buffer, 10), 10);
  EXPECT_EQ(std::string(buffer, 10), data.substr(1000, 5) + "NEW" + data.substr(1008, 2));
}

// Held writes reach the host only when written out, in the order they were made, at
// every start within a cache line; the buffer says when it is full.
TEST(HostFile, HoldsWritesBehindUntilWrittenOut) {
  TempDir dir;
  write_file("f.bin", "0123456789");
  HostFile f(open_host("f.bin"));
  ASSERT_TRUE(f.seek(2));
  f.hold("ab", 2);
  f.hold("cd", 2);
  EXPECT_EQ(read_file("f.bin"), "0123456789");
  f.write_out();
  EXPECT_FALSE(f.failed());
  EXPECT_EQ(read_file("f.bin"), "01abcd6789");
  EXPECT_EQ(f.position(), 6);

  std::string expected = read_file("f.bin");
  for (int64_t start = 0; start <= int64_t(HostFile::CACHE_LINE); start += 3) {
    SCOPED_TRACE(start);
    const std::string bytes = pattern(size_t(100 + start)).substr(size_t(start));
    ASSERT_TRUE(f.seek(start));
    f.hold(bytes.data(), bytes.size());
    f.write_out();
    expected.resize(std::max(expected.size(), size_t(start) + bytes.size()), '\0');
    expected.replace(size_t(start), bytes.size(), bytes);
    EXPECT_EQ(read_file("f.bin"), expected);
  }

  const std::string block(HostFile::WRITE_BEHIND - 1, 'w');
  f.hold(block.data(), block.size());
  EXPECT_FALSE(f.write_behind_full());
  f.hold("w", 1);
  EXPECT_TRUE(f.write_behind_full());
  f.write_out();
  EXPECT_FALSE(f.write_behind_full());
}

// A disk with so many bytes free: what fits is written and the rest refused, the file
// then failed. Bytes over old ones take no room; a gap past the end takes its room.
TEST(HostFile, TheRoomOfAFullDiskIsUsedUpByWhatIsWrittenOut) {
  struct Case {
    const char* what;
    size_t file_size;
    int64_t at;
    size_t bytes;
    int64_t free;
    size_t size_after;
    int64_t free_after;
    bool failed;
  };
  const Case cases[] = {
      {"room for all", 0, 0, 6, 10, 6, 4, false},
      {"room for part", 0, 0, 6, 3, 3, 0, true},
      {"over old bytes", 10, 2, 5, 0, 10, 0, false},
      {"partly over old bytes", 10, 8, 5, 1, 11, 0, true},
      {"a gap past the end", 10, 20, 5, 12, 22, 0, true},
      {"no limit", 0, 0, 6, -1, 6, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file("f.bin", std::string(c.file_size, 'o'));
    int64_t free = c.free;
    HostFile f(open_host("f.bin"), &free);
    ASSERT_TRUE(f.seek(c.at));
    f.hold(std::string(c.bytes, 'n').data(), c.bytes);
    f.write_out();
    EXPECT_EQ(read_file("f.bin").size(), c.size_after);
    EXPECT_EQ(free, c.free_after);
    EXPECT_EQ(f.failed(), c.failed);
  }

  // A failed file gives the host nothing more until the mark is cleared.
  TempDir dir;
  int64_t free = 0;
  HostFile f(open_host("f.bin", O_RDWR | O_CREAT), &free);
  f.hold("x", 1);
  f.write_out();
  ASSERT_TRUE(f.failed());
  free = 100;
  f.hold("y", 1);
  f.write_out();
  EXPECT_EQ(read_file("f.bin"), "");
  f.clear_failure();
  ASSERT_TRUE(f.seek(0));
  f.hold("z", 1);
  f.write_out();
  EXPECT_FALSE(f.failed());
  EXPECT_EQ(read_file("f.bin"), "z");
  EXPECT_EQ(free, 99);
}

// A closed file's buffers serve the next file, holding nothing of the first; a file
// that never read nor wrote leaves none.
TEST(HostFile, AClosedFilesBuffersServeTheNextFile) {
  TempDir dir;
  write_file("first.bin", "first file");
  write_file("second.bin", "2nd");
  // The pool is shared by the process: files of this test take what others left.
  std::vector<std::unique_ptr<HostFile>> holders;
  while (HostFile::kept_buffers() > 0) holders.push_back(std::make_unique<HostFile>(open_host("first.bin")));

  {
    HostFile idle(open_host("first.bin"));
  }
  EXPECT_EQ(HostFile::kept_buffers(), 0u);

  auto first = std::make_unique<HostFile>(open_host("first.bin"));
  char buffer[32];
  ASSERT_EQ(first->read(buffer, sizeof buffer), 10);
  first->hold("!", 1);
  first->write_out();
  EXPECT_TRUE(first->close());
  EXPECT_EQ(HostFile::kept_buffers(), 1u);

  HostFile second(open_host("second.bin"));
  EXPECT_EQ(HostFile::kept_buffers(), 0u);
  ASSERT_EQ(second.read(buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "2nd");
  second.hold("+", 1);
  second.write_out();
  EXPECT_EQ(read_file("second.bin"), "2nd+");
  EXPECT_EQ(read_file("first.bin"), "first file!");
}

}  // namespace
