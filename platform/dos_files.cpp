#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

std::string dos_to_host_path(const std::string& dos_path, const std::string& cwd) {
  std::string p = dos_path;
  std::replace(p.begin(), p.end(), '\\', '/');
  bool absolute = false;
  if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
    p.erase(0, 2);
  }
  if (!p.empty() && p[0] == '/') absolute = true;
  std::string joined = absolute ? p : (cwd == "/" ? "/" + p : cwd + "/" + p);
  // Normalise: drop empty and "." components, resolve "..".
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= joined.size()) {
    size_t j = joined.find('/', i);
    if (j == std::string::npos) j = joined.size();
    std::string part = joined.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (auto& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

std::string parent_of(const std::string& host) {
  const size_t slash = host.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : host.substr(0, slash);
}

}  // namespace

DosFiles::DosFiles() {
  char buffer[PATH_MAX];
  cwd_ = ::getcwd(buffer, sizeof buffer) ? buffer : "/";
}

DosFiles::~DosFiles() { close_all(); }

DosFiles::Listing* DosFiles::listing(const std::string& dir) const {
  const std::string where = dir.empty() ? "/" : dir;
  struct stat st;
  if (::stat(where.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    listings_.erase(where);
    return nullptr;
  }
  auto it = listings_.find(where);
  if (it != listings_.end() && it->second.device == st.st_dev && it->second.inode == st.st_ino &&
      same_time(it->second.modified, st.st_mtim) && same_time(it->second.changed, st.st_ctim))
    return &it->second;
  if (it != listings_.end()) listings_.erase(it);
  DIR* d = ::opendir(where.c_str());
  if (!d) return nullptr;
  Listing made{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, {}, {}};
  while (dirent* e = ::readdir(d)) made.names.emplace_back(e->d_name);
  ::closedir(d);
  std::sort(made.names.begin(), made.names.end());
  if (listings_.size() >= 64) listings_.clear();  // a small cache: the directories in use
  return &(listings_[where] = std::move(made));
}

// The entry of the listing whose name is `name` as spelt, or else equals it without
// regard to case (the first in sorted order where several do).
std::string DosFiles::match_without_case(const Listing& l, const std::string& name) {
  if (std::binary_search(l.names.begin(), l.names.end(), name)) return name;
  for (const std::string& entry : l.names)
    if (::strcasecmp(entry.c_str(), name.c_str()) == 0) return entry;
  return {};
}

void DosFiles::forget_listing(const std::string& host) const {
  if (host.rfind('/') == std::string::npos) return;
  listings_.erase(parent_of(host));
}

// A name the machine has just made joins its directory's listing, which takes the
// directory's new times: extract-all creates hundreds of files in a few directories.
void DosFiles::note_made(const std::string& host) const {
  const size_t slash = host.rfind('/');
  if (slash == std::string::npos) return;
  const std::string dir = parent_of(host);
  auto it = listings_.find(dir);
  if (it == listings_.end()) return;
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || st.st_dev != it->second.device || st.st_ino != it->second.inode) {
    listings_.erase(it);
    return;
  }
  std::vector<std::string>& names = it->second.names;
  const std::string name = host.substr(slash + 1);
  const auto at = std::lower_bound(names.begin(), names.end(), name);
  if (at == names.end() || *at != name) names.insert(at, name);
  it->second.modified = st.st_mtim;
  it->second.changed = st.st_ctim;
}

std::string DosFiles::host_path(const char* dos_path) const { return resolve(dos_path).host; }

// One status call when the name exists as spelt; otherwise the directories' listings,
// each checked with one status call, stand in for probing every spelling.
DosFiles::Resolved DosFiles::resolve(const char* dos_path) const {
  Resolved r;
  const std::string plain = dos_to_host_path(dos_path ? dos_path : "", cwd_);
  if (::lstat(plain.c_str(), &r.st) == 0) {
    r.host = plain;
    r.link = S_ISLNK(r.st.st_mode);
    r.found = !r.link || ::stat(plain.c_str(), &r.st) == 0;
    return r;
  }
  // The longest leading directory that exists as spelt (every shorter one then does
  // too), found from the end: usually the file's own directory.
  size_t kept = plain.rfind('/');
  Listing* l = nullptr;
  while (kept != std::string::npos && kept > 0 && !(l = listing(plain.substr(0, kept)))) kept = plain.rfind('/', kept - 1);
  if (kept == std::string::npos) kept = 0;
  if (kept == 0) l = listing("/");
  // The components after it, each taking an existing entry of another case where there
  // is one; below a component that exists in no case, nothing can.
  std::string out = plain.substr(0, kept);
  size_t i = kept + 1;
  bool missing = false, first = true;
  while (i <= plain.size()) {
    size_t j = plain.find('/', i);
    if (j == std::string::npos) j = plain.size();
    const std::string part = plain.substr(i, j - i);
    std::string candidate = out + "/" + part;
    const bool last = j == plain.size();
    if (!missing && (first || !exists(candidate))) {
      if (!first) l = listing(out);
      const std::string other = l ? match_without_case(*l, part) : std::string();
      if (!other.empty()) candidate = out + "/" + other;
      else missing = true;
      if (last) r.parent = l;
    }
    first = false;
    out = candidate;
    i = j + 1;
  }
  r.host = out.empty() ? "/" : out;
  if (!missing && ::lstat(r.host.c_str(), &r.st) == 0) {
    r.link = S_ISLNK(r.st.st_mode);
    r.found = !r.link || ::stat(r.host.c_str(), &r.st) == 0;
  }
  return r;
}

DosFiles::File* DosFiles::find(int16_t handle) {
  auto it = files_.find(handle);
  return it == files_.end() ? nullptr : &it->second;
}

namespace {

struct SpareBuffers {
  std::unique_ptr<char[]> ahead;
  std::vector<char> behind;
};
std::mutex spare_lock;
std::vector<SpareBuffers> spares;
constexpr size_t MOST_SPARES = 16;

}  // namespace

void DosFiles::keep_buffers(File& f) {
  if (!f.ahead && f.behind.capacity() == 0) return;
  std::lock_guard<std::mutex> hold(spare_lock);
  if (spares.size() >= MOST_SPARES) return;
  spares.push_back(SpareBuffers{std::move(f.ahead), std::move(f.behind)});
}

// Buffers of a closed file, without allocating again: the write-behind one emptied, the
// read-ahead one holding nothing (only what the host gives is ever read from it).
void DosFiles::take_buffers(File& f) {
  std::lock_guard<std::mutex> hold(spare_lock);
  if (spares.empty()) return;
  f.ahead = std::move(spares.back().ahead);
  f.behind = std::move(spares.back().behind);
  f.behind.clear();
  f.behind_skip = 0;
  f.ahead_len = f.ahead_pos = 0;
  f.ahead_start = -1;
  spares.pop_back();
}

int16_t DosFiles::add(int fd, uint8_t mode) {
  for (int16_t h = FIRST_HANDLE; h <= LAST_HANDLE; ++h) {
    if (!files_.count(h)) {
      File& f = files_[h];
      f.fd = fd;
      f.host_pos = 0;  // a file opened without appending stands at its start
      f.mode = mode;
      struct stat st;
      if (::fstat(fd, &st) == 0) {
        f.device = st.st_dev;
        f.inode = st.st_ino;
      }
      take_buffers(f);
      return h;
    }
  }
  ::close(fd);  // too many open files
  return -1;
}

int16_t DosFiles::open(const char* path, uint8_t mode) {
  const uint8_t access = mode & 0x07, sharing = mode & 0x70;
  if (access > DOS_READ_WRITE || (sharing != 0 && sharing != DOS_DENY_WRITE)) return fail(DOS_ERROR_ACCESS_DENIED);
  const Resolved r = resolve(path);
  const std::string& host = r.host;
  const struct stat& st = r.st;
  if (!r.found) return fail(DOS_ERROR_FILE_NOT_FOUND);
  if (!S_ISREG(st.st_mode)) return fail(DOS_ERROR_ACCESS_DENIED);
  // DOS attributes: a file without the owner's write bit is read-only, without the
  // owner's read bit unreadable, whoever runs the program.
  if (access != DOS_WRITE && !(st.st_mode & S_IRUSR)) return fail(DOS_ERROR_ACCESS_DENIED);
  if (access != DOS_READ && !(st.st_mode & S_IWUSR)) return fail(DOS_ERROR_ACCESS_DENIED);
  const int flags = access == DOS_READ ? O_RDONLY : access == DOS_WRITE ? O_WRONLY : O_RDWR;
  const int fd = ::open(host.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return fail(DOS_ERROR_ACCESS_DENIED);  // a read-only medium among others
  // Deny-write sharing across programs: a host advisory lock, which another program
  // of the machine's (a second ZEB on the same pack) finds taken. A file system that
  // keeps no locks opens the file as DOS without SHARE did.
  if (sharing == DOS_DENY_WRITE && access != DOS_READ && ::flock(fd, LOCK_EX | LOCK_NB) != 0 &&
      errno == EWOULDBLOCK) {
    ::close(fd);
    return fail(DOS_ERROR_SHARING);
  }
  const int16_t handle = add(fd, access);
  return handle < 0 ? fail(0x04) : handle;  // too many open files
}

bool DosFiles::held_open(const struct stat& st) const {
  for (const auto& [handle, f] : files_)
    if (f.device == st.st_dev && f.inode == st.st_ino) return true;
  return false;
}

bool DosFiles::same_file(const char* path, int16_t handle) const {
  const auto it = files_.find(handle);
  if (it == files_.end()) return false;
  const Resolved r = resolve(path);
  return r.found && r.st.st_dev == it->second.device && r.st.st_ino == it->second.inode;
}

int DosFiles::open_parent_no_links(const std::string& host, std::string& last) {
  // Below the current directory the walk starts there; anything else from the root.
  std::string base = "/", rest = host.substr(1);
  if (cwd_ == "/" || host.compare(0, cwd_.size() + 1, cwd_ + "/") == 0) {
    base = cwd_;
    rest = cwd_ == "/" ? host.substr(1) : host.substr(cwd_.size() + 1);
  }
  int dir = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return fail(DOS_ERROR_PATH_NOT_FOUND);
  size_t i = 0;
  for (size_t j; (j = rest.find('/', i)) != std::string::npos; i = j + 1) {
    const std::string part = rest.substr(i, j - i);
    if (part.empty()) continue;
    const int next = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      struct stat st;
      const bool link = ::fstatat(dir, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
      ::close(dir);
      return fail(link ? DOS_ERROR_LINK : DOS_ERROR_PATH_NOT_FOUND);
    }
    ::close(dir);
    dir = next;
  }
  last = rest.substr(i);
  return dir;
}

int16_t DosFiles::create(const char* path, int how) {
  ++creates;
  if (faults.fail_create_at >= 0 && creates == faults.fail_create_at) return fail(DOS_ERROR_ACCESS_DENIED);
  const Resolved r = resolve(path);
  const std::string& host = r.host;
  if (how == CREATE_NEW && (r.found || r.link)) return fail(DOS_ERROR_FILE_EXISTS);
  if (how == CREATE_NO_LINKS && r.link) return fail(DOS_ERROR_LINK);
  if (r.found && (!S_ISREG(r.st.st_mode) || !(r.st.st_mode & S_IWUSR))) return fail(DOS_ERROR_ACCESS_DENIED);
  // Nothing is cut before the file is known not to be open on a handle of the machine.
  int fd = -1;
  if (how == CREATE_NO_LINKS) {
    std::string last;
    const int dir = open_parent_no_links(host, last);
    if (dir < 0) return -1;
    fd = ::openat(dir, last.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    const int error = errno;
    ::close(dir);
    if (fd < 0) return fail(error == ELOOP ? DOS_ERROR_LINK : DOS_ERROR_ACCESS_DENIED);
  } else {
    const int exclusive = how == CREATE_NEW ? O_EXCL : 0;
    fd = ::open(host.c_str(), O_WRONLY | O_CREAT | exclusive | O_CLOEXEC, 0666);
    if (fd < 0) return fail(how == CREATE_NEW && errno == EEXIST ? DOS_ERROR_FILE_EXISTS : DOS_ERROR_ACCESS_DENIED);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || held_open(st)) {
    const bool open_here = S_ISREG(st.st_mode);
    ::close(fd);
    return fail(open_here ? DOS_ERROR_SHARING : DOS_ERROR_ACCESS_DENIED);
  }
  if (st.st_size > 0 && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return fail(DOS_ERROR_ACCESS_DENIED);
  }
  note_made(host);
  const int16_t handle = add(fd, DOS_WRITE);
  return handle < 0 ? fail(0x04) : handle;
}

ssize_t DosFiles::host_write(File& f, const char* bytes, size_t size) {
  if (faults.disk_free_bytes < 0) return ::write(f.fd, bytes, size);
  // A disk with that many bytes free: what fits is written and the next write finds no
  // room, as the host reports a full disk. Bytes over old ones take no space; a gap left
  // by a seek past the end takes its space, as on a DOS disk, which has no sparse files.
  struct stat st;
  const int64_t at = host_position(f);
  if (at < 0 || ::fstat(f.fd, &st) != 0) {
    errno = EIO;
    return -1;
  }
  const int64_t end = int64_t(st.st_size);
  const int64_t over = std::max<int64_t>(0, at + int64_t(size) - end) - faults.disk_free_bytes;
  if (over >= int64_t(size)) {
    errno = ENOSPC;
    return -1;
  }
  const ssize_t n = ::write(f.fd, bytes, over > 0 ? size - size_t(over) : size);
  if (n > 0) faults.disk_free_bytes -= std::max<int64_t>(0, at + n - end);
  return n;
}

void DosFiles::write_out(File& f) {
  size_t done = 0;
  const char* bytes = f.behind.data() + f.behind_skip;
  const size_t size = f.behind.size() - f.behind_skip;
  while (done < size && !f.failed) {
    const ssize_t n = host_write(f, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      f.failed = true;
      f.host_pos = -1;
    } else {
      done += size_t(n);
      if (f.host_pos >= 0) f.host_pos += n;
    }
  }
  // A long run of writes goes on to the disk while the program writes on, as a disk
  // cache's write-behind does, so that a commit at its end has less left to wait for.
  if (!f.failed && done > 0 && f.behind_at >= 0) {
    if (f.behind_at != f.run_end) f.run_start = f.behind_at;
    f.run_end = f.behind_at + int64_t(done);
    if (f.run_end - f.run_start >= int64_t(EARLY_WRITE_OUT)) {
      ::sync_file_range(f.fd, off_t(f.run_start), off_t(f.run_end - f.run_start), SYNC_FILE_RANGE_WRITE);
      f.run_start = f.run_end;
    }
  }
  f.behind_at = -1;
  f.behind.clear();
  f.behind_skip = 0;
}

bool DosFiles::flush(File& f) {
  write_out(f);
  if (f.failed && f.mode == DOS_READ_WRITE) {
    // An opened file (a pack) is written on after a failure, to put it back as it was:
    // the failure is reported once, by the call that found it.
    f.failed = false;
    return false;
  }
  return !f.failed;
}

void DosFiles::write_out_all() {
  for (auto& [handle, f] : files_) {
    if (!f.behind.empty()) write_out(f);
  }
}

void DosFiles::forget_all_read_ahead() {
  for (auto& [handle, f] : files_)
    if (f.ahead_len > 0) settle(f);
}

int64_t DosFiles::host_position(File& f) {
  if (f.host_pos < 0) {
    const off_t at = ::lseek(f.fd, 0, SEEK_CUR);
    f.host_pos = at < 0 ? -1 : int64_t(at);
  }
  return f.host_pos;
}

void DosFiles::settle(File& f) {
  const size_t unread = f.ahead_len - f.ahead_pos;
  if (unread) {
    const off_t at = ::lseek(f.fd, -off_t(unread), SEEK_CUR);
    f.host_pos = at < 0 ? -1 : int64_t(at);
  }
  f.ahead_len = 0;
  f.ahead_pos = 0;
  f.ahead_start = -1;
}

void DosFiles::forget_read_ahead(const File& f) {
  for (auto& [handle, other] : files_)
    if (&other != &f && other.ahead_len > 0 && other.device == f.device && other.inode == f.inode) settle(other);
}

int32_t DosFiles::read(int16_t handle, void* buffer, uint16_t count) {
  File* f = find(handle);
  if (!f || f->mode == DOS_WRITE) return -1;
  if (!flush(*f)) return -1;  // a read-write file reads what was written before
  ++reads;
  if (faults.short_read_at >= 0 && reads == faults.short_read_at) return 0;
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  if (f->beyond_limit) return 0;  // past any end a file can have
  while (done < count) {
    if (f->ahead_pos == f->ahead_len) {
      if (!f->ahead) f->ahead.reset(new char[READ_AHEAD + 2 * CACHE_LINE]);
      // The host is at the end of what the buffer held, or at the program's position.
      const int64_t start = f->ahead_start >= 0 ? f->ahead_start + int64_t(f->ahead_len) : host_position(*f);
      f->ahead_pos = 0;
      f->ahead_len = 0;
      f->ahead_start = -1;
      // The bytes placed at the same offset within a cache line as in the file: the
      // host's copy out of its cache runs several times faster so.
      const uintptr_t base = (reinterpret_cast<uintptr_t>(f->ahead.get()) + CACHE_LINE - 1) & ~uintptr_t(CACHE_LINE - 1);
      f->ahead_data = reinterpret_cast<char*>(base) + (start > 0 ? size_t(start) % CACHE_LINE : 0);
      ssize_t n;
      do {
        n = ::read(f->fd, f->ahead_data, READ_AHEAD);
      } while (n < 0 && errno == EINTR);
      if (n < 0) return done ? int32_t(done) : -1;
      if (n == 0) break;
      if (f->host_pos >= 0) f->host_pos += n;
      f->ahead_len = size_t(n);
      f->ahead_start = start;  // -1 where the host knows no position: kept for no seek
    }
    const size_t take = std::min<size_t>(count - done, f->ahead_len - f->ahead_pos);
    std::memcpy(out + done, f->ahead_data + f->ahead_pos, take);
    f->ahead_pos += take;
    done += take;
  }
  return int32_t(done);
}

int32_t DosFiles::write(int16_t handle, const void* buffer, uint16_t count) {
  const int32_t result = hold_write(handle, buffer, count);
  if (after_write) after_write();
  return result;
}

int32_t DosFiles::hold_write(int16_t handle, const void* buffer, uint16_t count) {
  File* f = find(handle);
  if (!f || f->mode == DOS_READ) return -1;
  settle(*f);
  forget_read_ahead(*f);
  ++writes;
  if (faults.fail_write_at >= 0 && writes == faults.fail_write_at) return -1;
  if (f->beyond_limit && count > 0) return -1;  // the disk has no room for such a file
  if (f->failed) {
    flush(*f);  // reported: an opened file may be written on
    return -1;
  }
  const char* bytes = static_cast<const char*>(buffer);
  if (f->behind.capacity() < WRITE_BEHIND + 0x10000 + CACHE_LINE) f->behind.reserve(WRITE_BEHIND + 0x10000 + CACHE_LINE);
  if (f->behind.empty()) {
    // The bytes placed as the file will hold them within a cache line, as for reads.
    const int64_t at = host_position(*f);
    f->behind_at = at;
    f->behind_skip = at < 0 ? 0 : size_t(uintptr_t(at) - reinterpret_cast<uintptr_t>(f->behind.data())) % CACHE_LINE;
    f->behind.resize(f->behind_skip);
  }
  f->behind.insert(f->behind.end(), bytes, bytes + count);
  const bool ok = f->behind.size() - f->behind_skip < WRITE_BEHIND || flush(*f);
  return ok ? int32_t(count) : -1;
}

int32_t DosFiles::seek(int16_t handle, int32_t offset, int whence) {
  File* f = find(handle);
  if (!f) return -1;
  if (!flush(*f)) return -1;
  // Function 42h: the new position is the base plus the offset, taken as a 32-bit
  // unsigned number, wherever that lands; before the start it wraps to near 4 GB, where
  // reads give 0 bytes. The program gets the position back as DX:AX.
  int64_t base = 0;
  if (whence == DOS_SEEK_CUR) {
    base = f->ahead_start >= 0 ? f->ahead_start + int64_t(f->ahead_pos)
                               : host_position(*f) - int64_t(f->ahead_len - f->ahead_pos);
  } else if (whence == DOS_SEEK_END) {
    struct stat st;
    base = ::fstat(f->fd, &st) == 0 ? int64_t(st.st_size) : -1;
  }
  if (base < 0) return -1;
  const uint32_t position = uint32_t(uint64_t(base) + uint64_t(int64_t(offset)));
  const bool beyond = position > uint32_t(INT32_MAX);
  if (f->ahead_start >= 0 && !beyond && int64_t(position) >= f->ahead_start &&
      int64_t(position) <= f->ahead_start + int64_t(f->ahead_len)) {
    // Inside what was read: the host stays at the buffer's end.
    f->ahead_pos = size_t(int64_t(position) - f->ahead_start);
    f->beyond_limit = false;
    return int32_t(position);
  }
  f->ahead_len = f->ahead_pos = 0;  // the host is put at the new position itself
  f->ahead_start = -1;
  const off_t at = ::lseek(f->fd, off_t(position), SEEK_SET);
  f->host_pos = at < 0 ? -1 : int64_t(at);
  if (at < 0) return -1;
  f->beyond_limit = beyond;
  return int32_t(position);
}

int32_t DosFiles::length(int16_t handle) {
  File* f = find(handle);
  if (!f) return -1;
  if (!flush(*f)) return -1;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) return -1;
  return st.st_size > INT32_MAX ? INT32_MAX : int32_t(st.st_size);
}

int DosFiles::close(int16_t handle) {
  File* f = find(handle);
  if (!f) return -1;
  const bool flushed = flush(*f);
  const bool closed = ::close(f->fd) == 0;
  keep_buffers(*f);
  files_.erase(handle);
  return flushed && closed ? 0 : -1;
}

int DosFiles::commit(int16_t handle) {
  File* f = find(handle);
  if (!f) return -1;
  if (!flush(*f)) return -1;
  return ::fsync(f->fd) == 0 ? 0 : -1;
}

int DosFiles::unlink(const char* path) {
  const Resolved r = resolve(path);
  const std::string& host = r.host;
  // A link is no DOS file: removing it would leave what it points at in its place.
  if (r.link) return fail(DOS_ERROR_LINK);
  if (!r.found || !S_ISREG(r.st.st_mode)) return fail(DOS_ERROR_FILE_NOT_FOUND);
  forget_listing(host);
  return ::unlink(host.c_str()) == 0 ? 0 : -1;
}

int DosFiles::rename(const char* from, const char* to) {
  const std::string old_name = host_path(from), new_name = host_path(to);
  forget_listing(old_name);
  forget_listing(new_name);
  return ::rename(old_name.c_str(), new_name.c_str()) == 0 ? 0 : -1;
}

int DosFiles::chsize(int16_t handle, int32_t size) {
  File* f = find(handle);
  if (!f || f->mode == DOS_READ || size < 0) return -1;
  if (!flush(*f)) return -1;
  settle(*f);
  forget_read_ahead(*f);
  return ::ftruncate(f->fd, off_t(size)) == 0 ? 0 : -1;
}

bool DosFiles::canonical_directory(const std::string& dir, Listing* known, std::string& canonical) const {
  Listing* l = known ? known : listing(dir);
  if (l && !l->canonical.empty()) {
    canonical = l->canonical;
    return true;
  }
  char resolved[PATH_MAX];
  if (!::realpath(dir.c_str(), resolved)) return false;
  canonical = resolved;
  if (l) l->canonical = canonical;
  return true;
}

int DosFiles::truename(const char* path, std::string& canonical) const {
  const Resolved r = resolve(path);
  const std::string& host = r.host;
  std::string full;
  char resolved[PATH_MAX];
  if (host == "/") {
    full = host;
  } else if (r.link && r.found && ::realpath(host.c_str(), resolved)) {
    full = resolved;
  } else {
    // The directory resolved (kept with its listing, which its status checks), the
    // name as found or, for a file still to be made (or a link to nothing), as given.
    const std::string parent = parent_of(host);
    if (!canonical_directory(parent, r.parent, full)) return -1;
    if (full != "/") full += "/";
    full += host.substr(host.rfind('/') + 1);
  }
  std::replace(full.begin(), full.end(), '/', '\\');
  canonical = std::string(1, char('A' + current_drive())) + ":" + full;
  return 0;
}

void DosFiles::close_all() {
  for (auto& [handle, f] : files_) {
    flush(f);
    ::close(f.fd);
    keep_buffers(f);
  }
  files_.clear();
}

std::string DosFiles::current_directory_dos() const {
  std::string d = cwd_.size() > 1 ? cwd_.substr(1) : "";
  std::replace(d.begin(), d.end(), '/', '\\');
  return d;
}

int DosFiles::change_directory(const char* path, bool no_links) {
  const Resolved r = resolve(path);
  if (!r.found || !S_ISDIR(r.st.st_mode)) return fail(DOS_ERROR_PATH_NOT_FOUND);
  if (no_links) {
    // Every component below the current directory opened without following a link,
    // the last one as well.
    std::string last;
    const int dir = open_parent_no_links(r.host + "/", last);
    if (dir < 0) return -1;
    ::close(dir);
  }
  cwd_ = r.host;
  return 0;
}

int DosFiles::make_directory(const char* path) {
  const std::string host = host_path(path);
  if (::mkdir(host.c_str(), 0777) != 0) return -1;
  note_made(host);
  return 0;
}

void DosFiles::free_space(uint8_t drive, dfree* space) const {
  *space = dfree{0, 0, 0, 0xFFFF};
  if (drive > 26) return;  // no such drive: the invalid-drive mark
  struct statvfs vfs;
  if (::statvfs(cwd_.c_str(), &vfs) != 0) return;
  const uint64_t cluster = std::max<uint64_t>(512, vfs.f_frsize);
  uint64_t avail = uint64_t(vfs.f_bavail) * vfs.f_frsize / cluster;
  uint64_t total = uint64_t(vfs.f_blocks) * vfs.f_frsize / cluster;
  if (faults.disk_free_bytes >= 0) avail = uint64_t(faults.disk_free_bytes) / cluster;
  // 32-bit figures: cap the cluster counts so that clusters x cluster size stays
  // below 2 GB and a program multiplying them in 32 bits never wraps.
  const uint64_t cap = uint64_t(INT32_MAX) / cluster;
  space->df_avail = uint32_t(std::min(avail, cap));
  space->df_total = uint32_t(std::min(total, cap));
  space->df_bsec = 512;
  space->df_sclus = uint32_t(cluster / 512);
}
