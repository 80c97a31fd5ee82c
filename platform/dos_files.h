// DOS file services over host files: handles, DOS-form paths ('\' and '/' both
// separate; a drive letter maps to the host root; names match without regard to
// case, as on a DOS disk), current drive and directory, free space.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc.h"

// Ways to make the file services fail on purpose, for tests of failure paths.
struct DosFaults {
  int64_t fail_write_at = -1;   // the nth write (counted from 1) fails; -1 never
  int64_t fail_create_at = -1;  // the nth create fails
  int64_t short_read_at = -1;   // the nth read gives 0 bytes
  // When >= 0: the free space reported, and the room the host has for what is written
  // out; past it the host refuses, as on a full disk, below the write-behind.
  int64_t disk_free_bytes = -1;
};

class DosFiles {
 public:
  static constexpr int16_t FIRST_HANDLE = 5;
  static constexpr int16_t LAST_HANDLE = 254;

  DosFiles();
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  // The host path a DOS path names (existing components matched without case).
  std::string host_path(const char* dos_path) const;

  int16_t open(const char* path, uint8_t mode);
  // How a file is created: truncating what is there, only where nothing is, or (for
  // names from outside data) without following a link below the current directory.
  static constexpr int CREATE_TRUNCATE = 0, CREATE_NEW = 1, CREATE_NO_LINKS = 2;
  int16_t create(const char* path, int how = CREATE_TRUNCATE);
  // Whether `path` names the file open on `handle`, by device and inode.
  bool same_file(const char* path, int16_t handle) const;
  int last_error() const { return last_error_; }
  int32_t read(int16_t handle, void* buffer, uint16_t count);
  int32_t write(int16_t handle, const void* buffer, uint16_t count);
  int32_t seek(int16_t handle, int32_t offset, int whence);
  int32_t length(int16_t handle);
  int close(int16_t handle);
  int commit(int16_t handle);
  int unlink(const char* path);
  int rename(const char* from, const char* to);
  int chsize(int16_t handle, int32_t size);
  // "C:" and the host path with links resolved, '\' for '/'; a missing last component
  // is kept as named.
  int truename(const char* path, std::string& canonical) const;
  void close_all();
  // Gives the host every write held behind, as a disk cache does while the machine is
  // idle; a failure is reported by the file's next call.
  void write_out_all();
  // Drops every file's read-ahead, as a disk cache does that another program may have
  // written behind: what is read after the machine was idle comes from the host.
  void forget_all_read_ahead();
  int open_count() const { return int(files_.size()); }

  int current_drive() const { return 2; }  // C:
  std::string current_directory_dos() const;  // without drive and leading '\'
  const std::string& current_directory_host() const { return cwd_; }
  int change_directory(const char* path, bool no_links = false);
  int make_directory(const char* path);
  void free_space(uint8_t drive, dfree* space) const;

  DosFaults faults;
  // Counts of the operations so far.
  int64_t writes = 0, creates = 0, reads = 0;
  // Called after each write the program makes (the crash tests' build of ZEB stops the
  // process there).
  std::function<void()> after_write;

 private:
  // Reads go through a read-ahead buffer, as a disk cache would. Sequential writes are
  // written behind in large blocks and given to the host, in the program's order, before
  // any seek, read, length query, size change, commit or close of that file, so the
  // host sees the writes in the order they were made and a commit covers them all. A
  // failure the host reports later (a full disk) fails that write, the next ones, the
  // seek, the commit and the close.
  static constexpr size_t READ_AHEAD = 128 * 1024;
  static constexpr size_t WRITE_BEHIND = 256 * 1024;
  static constexpr size_t CACHE_LINE = 64;
  static constexpr size_t EARLY_WRITE_OUT = 8 * 1024 * 1024;
  struct File {
    int fd;
    uint8_t mode;
    // Bytes read from the host: ahead[0, ahead_len) holds the file from ahead_start, the
    // program is at ahead_start + ahead_pos and the host's position at the buffer's end.
    // A seek that lands inside the buffer keeps it (a program reading entries of a pack
    // seeks to each). Allocated once per file (uninitialised; only what the host gave is
    // read).
    std::unique_ptr<char[]> ahead;
    char* ahead_data = nullptr;  // inside `ahead`, where the bytes begin
    size_t ahead_len = 0, ahead_pos = 0;
    int64_t ahead_start = -1;  // -1: the buffer holds nothing
    dev_t device = 0;
    ino_t inode = 0;
    // Positioned at 2 GB or more (a 32-bit offset that a program meant as negative):
    // reads there give 0 bytes, and a write would need a file larger than the disk's.
    bool beyond_limit = false;
    std::vector<char> behind;  // written by the program, not yet given to the host
    size_t behind_skip = 0;    // where in `behind` they begin
    int64_t behind_at = -1;    // the file position they go to, where known
    // The run of writes given to the host at consecutive positions since its last part
    // was sent on to the disk.
    int64_t run_start = -1, run_end = -1;
    bool failed = false;
    int64_t host_pos = -1;  // the host's position in the file; -1 unknown (asked for)
  };
  // The host's position, kept so that no call is needed to learn it.
  int64_t host_position(File& f);
  File* find(int16_t handle);
  // Puts the host's file position back at the program's and drops the read-ahead.
  void settle(File& f);
  // Drops the read-ahead of every other handle on the file `f` writes or cuts, so that
  // no handle reads bytes from before the change.
  void forget_read_ahead(const File& f);
  // Directory listings for matching names without case, each checked against the
  // directory's times before use and dropped when the machine changes that directory.
  struct Listing {
    dev_t device;
    ino_t inode;
    timespec modified, changed;
    std::vector<std::string> names;  // sorted
    std::string canonical;           // the directory with links resolved, once asked for
  };
  Listing* listing(const std::string& dir) const;
  static std::string match_without_case(const Listing& l, const std::string& name);
  // A DOS path as the host names it, and what the host has there.
  struct Resolved {
    std::string host;
    bool found = false;  // something is there (a link followed); `st` describes it
    bool link = false;   // the last component is a link
    struct stat st {};
    // The listing the last component was looked up in, when it was (valid until the
    // next listing call).
    Listing* parent = nullptr;
  };
  Resolved resolve(const char* dos_path) const;
  // The directory `dir` with links resolved, kept with its listing.
  bool canonical_directory(const std::string& dir, Listing* known, std::string& canonical) const;
  void forget_listing(const std::string& host) const;
  void note_made(const std::string& host) const;
  mutable std::map<std::string, Listing> listings_;
  // The write held behind (write() also calls after_write).
  int32_t hold_write(int16_t handle, const void* buffer, uint16_t count);
  // The host's write, refused as on a full disk past the free-space fault.
  ssize_t host_write(File& f, const char* bytes, size_t size);
  // Gives the host the bytes written behind; a refusal marks the file failed.
  void write_out(File& f);
  // write_out, then whether the file has failed (reported once for an opened file).
  bool flush(File& f);
  int16_t add(int fd, uint8_t mode);
  std::map<int16_t, File> files_;
  // Buffers kept from closed files (extract-all makes hundreds, and a fresh machine per
  // test case or fuzz input opens a few), shared by every machine of the process.
  void keep_buffers(File& f);
  void take_buffers(File& f);
  // The directory `host` lies in, opened without following a link below the current
  // directory; `last` gets the final component. -1 with last_error_ set when a link or
  // a missing directory stands on the way.
  int open_parent_no_links(const std::string& host, std::string& last);
  // Whether an open handle of the machine holds the file of `st`.
  bool held_open(const struct stat& st) const;
  int fail(int code) {
    last_error_ = code;
    return -1;
  }
  std::string cwd_;
  int last_error_ = 0;
};

// Splits a DOS path into the host form before case matching: separators unified,
// drive letter taken off, relative paths put under `cwd`.
std::string dos_to_host_path(const std::string& dos_path, const std::string& cwd);
