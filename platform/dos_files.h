// DOS file services over host files: handles, DOS-form paths ('\' and '/' both
// separate; a drive letter maps to the host root; names match without regard to
// case, as on a DOS disk), attributes, sharing, error codes, current drive and
// directory, free space. Under it: each open file behind a host file cache
// (host_file_cache.h), and the names matched through the host's listings
// (host_listings.h).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/host_file_cache.h"
#include "platform/host_listings.h"
#include "platform/pc.h"

// Ways to make the file services fail on purpose, for tests of failure paths.
struct DosFaults {
  int64_t fail_write_at = -1;   // the nth write (counted from 1) fails; -1 never
  int64_t fail_create_at = -1;  // the nth create fails
  int64_t short_read_at = -1;   // the nth read gives 0 bytes
  // When >= 0: the free space reported, and the room the host has for what is written
  // out; past it the host refuses, as on a full disk, below the write-behind.
  int64_t disk_free_bytes = -1;
  // As a host without a call that opens a whole path without following links: each
  // directory on the way is opened in turn.
  bool walk_each_directory = false;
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
  // An open handle: its host file behind the cache, and what DOS keeps of it.
  struct File {
    File(int fd, uint8_t mode, int64_t* free_bytes, const struct stat* known)
        : host(fd, free_bytes, known), mode(mode) {}
    HostFile host;
    uint8_t mode;
    // Positioned at 2 GB or more (a 32-bit offset that a program meant as negative):
    // reads there give 0 bytes, and a write would need a file larger than the disk's.
    bool beyond_limit = false;
  };
  File* find(int16_t handle);
  // Drops the read-ahead of every other handle on the file `f` writes or cuts, so that
  // no handle reads bytes from before the change.
  void forget_read_ahead(const File& f);
  // The host's view of a DOS path: its names matched without case.
  HostListings::Resolved resolve(const char* dos_path) const;
  mutable HostListings listings_;
  // The write held behind (write() also calls after_write).
  int32_t hold_write(int16_t handle, const void* buffer, uint16_t count);
  // Gives the host what the file holds behind; then whether the file has failed. A
  // failure the host reports later (a full disk) fails that write, the next ones, the
  // seek, the commit and the close; an opened file reports it once.
  bool flush(File& f);
  int16_t add(int fd, uint8_t mode, const struct stat* known = nullptr);
  std::map<int16_t, File> files_;
  // The host file `host` opened with `flags` (and `mode`, when it is created) without
  // following a symbolic link below the current directory (for a path elsewhere: on the
  // whole way), the last component included. -1 with last_error_ set: DOS_ERROR_LINK
  // where a link stands on the way.
  int open_no_links(const std::string& host, int flags, mode_t mode);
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
