// One open host file behind a cache, as a disk cache keeps it for the DOS file layer.
// Reads go through a read-ahead buffer; a seek that lands inside it keeps it (a program
// reading the entries of a pack seeks to each). Sequential writes are held behind in
// large blocks and given to the host, in the program's order, when the layer above asks
// (before any seek, read, length query, size change, commit or close), so the host sees
// the writes in the order they were made. A long run of writes goes on to the disk while
// the program writes on. The bytes sit within a cache line as the file holds them: the
// host's copies out of and into its own cache run several times faster so. The buffers
// of closed files are kept for the next ones.
// What is held behind goes to the host before the file is read, sought, cut, or asked
// its position or size: the layer above writes it out first.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class HostFile {
 public:
  static constexpr size_t READ_AHEAD = 128 * 1024;
  static constexpr size_t WRITE_BEHIND = 256 * 1024;
  static constexpr size_t CACHE_LINE = 64;
  static constexpr size_t EARLY_WRITE_OUT = 8 * 1024 * 1024;

  // Takes the host file `fd`, standing at its start. `free_bytes`, where given and not
  // negative, is the room the host has for what is written out: the writes use it up,
  // and past it the host refuses as on a full disk (a test's fault, below the cache).
  // `known`, where given, is the file's status as the caller has just had it from `fd`.
  explicit HostFile(int fd, int64_t* free_bytes = nullptr, const struct stat* known = nullptr);
  ~HostFile();
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  // The file's identity on the host.
  bool same_file_as(const struct stat& st) const { return device_ == st.st_dev && inode_ == st.st_ino; }
  bool same_file_as(const HostFile& other) const { return device_ == other.device_ && inode_ == other.inode_; }

  // Up to `count` bytes from the program's position: fewer at the end of the file; -1
  // when the host fails before any byte. Give the host what is held behind first.
  int64_t read(char* out, size_t count);
  // The program's position; -1 when the host cannot tell.
  int64_t position();
  // Puts the program at `position`; false when the host refuses.
  bool seek(int64_t position);
  // Puts the host's position back at the program's and drops the read-ahead: the file
  // is written or cut, by this handle or another.
  void forget_read_ahead();
  int64_t size() const;  // -1 when the host cannot tell
  bool truncate(int64_t size);
  bool sync();  // the host's data on its disk

  // Holds `count` bytes behind, written at the program's position.
  void hold(const char* bytes, size_t count);
  bool write_behind_full() const { return behind_.size() - behind_skip_ >= WRITE_BEHIND; }
  // Gives the host what is held behind, in order. A refusal (a full disk) marks the file
  // failed: what is held then is lost, and nothing more is given until the mark is
  // cleared.
  void write_out();
  bool failed() const { return failed_; }
  void clear_failure() { failed_ = false; }

  // Closes the host file; what is still held behind is not written. False when the host
  // reports a failure.
  bool close();
  // How many closed files' buffers are kept for the next ones.
  static size_t kept_buffers();

 private:
  // The host's position, kept so that no call is needed to learn it.
  int64_t host_position();
  // The host's write, refused as on a full disk past `free_bytes`.
  ssize_t host_write(const char* bytes, size_t size);

  int fd_;
  int64_t* free_bytes_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  // Bytes read from the host: ahead_data_[0, ahead_len_) holds the file from
  // ahead_start_, the program is at ahead_start_ + ahead_pos_ and the host's position at
  // the buffer's end. Allocated once per file (uninitialised; only what the host gave is
  // read).
  std::unique_ptr<char[]> ahead_;
  char* ahead_data_ = nullptr;  // inside `ahead_`, where the bytes begin
  size_t ahead_len_ = 0, ahead_pos_ = 0;
  int64_t ahead_start_ = -1;  // -1: the buffer holds nothing
  std::vector<char> behind_;  // written by the program, not yet given to the host
  size_t behind_skip_ = 0;    // where in `behind_` they begin
  int64_t behind_at_ = -1;    // the file position they go to, where known
  // The run of writes given to the host at consecutive positions since its last part
  // was sent on to the disk.
  int64_t run_start_ = -1, run_end_ = -1;
  bool failed_ = false;
  int64_t host_pos_ = 0;  // the host's position in the file; -1 unknown (asked for)
};
