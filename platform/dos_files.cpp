#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

namespace {

// The components of `path` from `from` on ('/' and '\\' separate) put onto `out`: empty
// and "." ones dropped, ".." taking the last one off.
void add_components(std::string& out, const std::string& path, size_t from) {
  while (from <= path.size()) {
    size_t to = path.find_first_of("/\\", from);
    if (to == std::string::npos) to = path.size();
    const size_t length = to - from;
    if (length == 2 && path[from] == '.' && path[from + 1] == '.') {
      const size_t slash = out.rfind('/');
      out.resize(slash == std::string::npos ? 0 : slash);
    } else if (length > 0 && !(length == 1 && path[from] == '.')) {
      out += '/';
      out.append(path, from, length);
    }
    from = to + 1;
  }
}

}  // namespace

std::string dos_to_host_path(const std::string& dos_path, const std::string& cwd) {
  size_t from = 0;
  const char c = dos_path.empty() ? '\0' : dos_path[0];
  if (dos_path.size() >= 2 && dos_path[1] == ':' && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) from = 2;
  const bool absolute = from < dos_path.size() && (dos_path[from] == '/' || dos_path[from] == '\\');
  std::string out;
  out.reserve(cwd.size() + dos_path.size() + 1);
  if (!absolute) add_components(out, cwd, 0);
  add_components(out, dos_path, from);
  return out.empty() ? "/" : out;
}

DosFiles::DosFiles() {
  char buffer[PATH_MAX];
  cwd_ = ::getcwd(buffer, sizeof buffer) ? buffer : "/";
}

DosFiles::~DosFiles() { close_all(); }

std::string DosFiles::host_path(const char* dos_path) const { return resolve(dos_path).host; }

HostListings::Resolved DosFiles::resolve(const char* dos_path) const {
  return listings_.resolve(dos_to_host_path(dos_path ? dos_path : "", cwd_));
}

DosFiles::File* DosFiles::find(int16_t handle) {
  auto it = files_.find(handle);
  return it == files_.end() ? nullptr : &it->second;
}

int16_t DosFiles::add(int fd, uint8_t mode, const struct stat* known) {
  for (int16_t h = FIRST_HANDLE; h <= LAST_HANDLE; ++h) {
    if (!files_.count(h)) {
      files_.try_emplace(h, fd, mode, &faults.disk_free_bytes, known);
      return h;
    }
  }
  ::close(fd);  // too many open files
  return -1;
}

int16_t DosFiles::open(const char* path, uint8_t mode) {
  const uint8_t access = mode & 0x07, sharing = mode & 0x70;
  if (access > DOS_READ_WRITE || (sharing != 0 && sharing != DOS_DENY_WRITE)) return fail(DOS_ERROR_ACCESS_DENIED);
  const HostListings::Resolved r = resolve(path);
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
    if (f.host.same_file_as(st)) return true;
  return false;
}

bool DosFiles::same_file(const char* path, int16_t handle) const {
  const auto it = files_.find(handle);
  if (it == files_.end()) return false;
  const HostListings::Resolved r = resolve(path);
  return r.found && it->second.host.same_file_as(r.st);
}

namespace {

// `rest` (relative, without empty or "." components) opened below `dir` with no symbolic
// link followed on the way, the last component included, in one call; -1 with errno
// ENOSYS where the host has no such call.
int openat_no_links(int dir, const std::string& rest, int flags, mode_t mode) {
#if defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
  open_how how{};
  how.flags = uint64_t(flags);
  how.mode = (flags & O_CREAT) ? mode : 0;
  how.resolve = RESOLVE_NO_SYMLINKS;
  long fd;
  do {
    fd = ::syscall(SYS_openat2, dir, rest.c_str(), &how, sizeof how);
  } while (fd < 0 && errno == EINTR);
  return int(fd);
#else
  (void)dir, (void)rest, (void)flags, (void)mode;
  errno = ENOSYS;
  return -1;
#endif
}

// The same, component by component: each directory opened without following a link.
// A component that does not open is told apart as a link (ELOOP), which O_NOFOLLOW
// with O_DIRECTORY reports as no directory.
int walk_no_links(int dir, const std::string& rest, int flags, mode_t mode) {
  int at = dir;
  size_t i = 0;
  for (;;) {
    const size_t j = rest.find('/', i);
    const bool last = j == std::string::npos;
    const std::string part = rest.substr(i, last ? std::string::npos : j - i);
    const int next = last ? ::openat(at, part.c_str(), flags | O_NOFOLLOW, mode)
                          : ::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int error = errno;
    if (next < 0) {
      struct stat st;
      if (::fstatat(at, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) error = ELOOP;
    }
    if (at != dir) ::close(at);
    errno = error;
    if (next < 0 || last) return next;
    at = next;
    i = j + 1;
  }
}

}  // namespace

int DosFiles::open_no_links(const std::string& host, int flags, mode_t mode) {
  // Below the current directory the walk starts there; anything else from the root.
  std::string base = "/", rest = host.substr(1);
  if (cwd_ == "/" || host.compare(0, cwd_.size() + 1, cwd_ + "/") == 0) {
    base = cwd_;
    rest = cwd_ == "/" ? host.substr(1) : host.substr(cwd_.size() + 1);
  } else if (host == cwd_) {
    base = cwd_;
    rest.clear();
  }
  const int dir = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return fail(DOS_ERROR_PATH_NOT_FOUND);
  if (rest.empty()) {
    if (flags & O_DIRECTORY) return dir;
    ::close(dir);
    return fail(DOS_ERROR_ACCESS_DENIED);
  }
  errno = ENOSYS;
  int fd = faults.walk_each_directory ? -1 : openat_no_links(dir, rest, flags, mode);
  // Where the host (or a sandbox's filter) refuses the call itself.
  if (fd < 0 && (errno == ENOSYS || errno == EPERM || errno == EINVAL || errno == E2BIG))
    fd = walk_no_links(dir, rest, flags, mode);
  const int error = errno;
  ::close(dir);
  if (fd >= 0) return fd;
  if (error == ELOOP) return fail(DOS_ERROR_LINK);
  return fail(error == ENOENT || error == ENOTDIR ? DOS_ERROR_PATH_NOT_FOUND : DOS_ERROR_ACCESS_DENIED);
}

int16_t DosFiles::create(const char* path, int how) {
  ++creates;
  if (faults.fail_create_at >= 0 && creates == faults.fail_create_at) return fail(DOS_ERROR_ACCESS_DENIED);
  const HostListings::Resolved r = resolve(path);
  const std::string& host = r.host;
  if (how == CREATE_NEW && (r.found || r.link)) return fail(DOS_ERROR_FILE_EXISTS);
  if (how == CREATE_NO_LINKS && r.link) return fail(DOS_ERROR_LINK);
  if (r.found && (!S_ISREG(r.st.st_mode) || !(r.st.st_mode & S_IWUSR))) return fail(DOS_ERROR_ACCESS_DENIED);
  // Nothing is cut before the file is known not to be open on a handle of the machine.
  int fd = -1;
  if (how == CREATE_NO_LINKS) {
    fd = open_no_links(host, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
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
  listings_.note_made(host);
  const int16_t handle = add(fd, DOS_WRITE, &st);
  return handle < 0 ? fail(0x04) : handle;
}

bool DosFiles::flush(File& f) {
  f.host.write_out();
  if (f.host.failed() && f.mode == DOS_READ_WRITE) {
    // An opened file (a pack) is written on after a failure, to put it back as it was:
    // the failure is reported once, by the call that found it.
    f.host.clear_failure();
    return false;
  }
  return !f.host.failed();
}

void DosFiles::write_out_all() {
  for (auto& [handle, f] : files_) f.host.write_out();
}

void DosFiles::forget_all_read_ahead() {
  for (auto& [handle, f] : files_) f.host.forget_read_ahead();
}

void DosFiles::forget_read_ahead(const File& f) {
  for (auto& [handle, other] : files_)
    if (&other != &f && other.host.same_file_as(f.host)) other.host.forget_read_ahead();
}

int32_t DosFiles::read(int16_t handle, void* buffer, uint16_t count) {
  File* f = find(handle);
  if (!f || f->mode == DOS_WRITE) return -1;
  if (!flush(*f)) return -1;  // a read-write file reads what was written before
  ++reads;
  if (faults.short_read_at >= 0 && reads == faults.short_read_at) return 0;
  if (f->beyond_limit) return 0;  // past any end a file can have
  return int32_t(f->host.read(static_cast<char*>(buffer), count));
}

int32_t DosFiles::write(int16_t handle, const void* buffer, uint16_t count) {
  const int32_t result = hold_write(handle, buffer, count);
  if (after_write) after_write();
  return result;
}

int32_t DosFiles::hold_write(int16_t handle, const void* buffer, uint16_t count) {
  File* f = find(handle);
  if (!f || f->mode == DOS_READ) return -1;
  // A write lands at the program's position, and no handle on the file reads from
  // before it.
  f->host.forget_read_ahead();
  forget_read_ahead(*f);
  ++writes;
  if (faults.fail_write_at >= 0 && writes == faults.fail_write_at) return -1;
  if (f->beyond_limit && count > 0) return -1;  // the disk has no room for such a file
  if (f->host.failed()) {
    flush(*f);  // reported: an opened file may be written on
    return -1;
  }
  f->host.hold(static_cast<const char*>(buffer), count);
  const bool ok = !f->host.write_behind_full() || flush(*f);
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
  if (whence == DOS_SEEK_CUR) base = f->host.position();
  else if (whence == DOS_SEEK_END) base = f->host.size();
  if (base < 0) return -1;
  const uint32_t position = uint32_t(uint64_t(base) + uint64_t(int64_t(offset)));
  if (!f->host.seek(int64_t(position))) return -1;
  f->beyond_limit = position > uint32_t(INT32_MAX);
  return int32_t(position);
}

int32_t DosFiles::length(int16_t handle) {
  File* f = find(handle);
  if (!f) return -1;
  if (!flush(*f)) return -1;
  const int64_t size = f->host.size();
  if (size < 0) return -1;
  return size > INT32_MAX ? INT32_MAX : int32_t(size);
}

int DosFiles::close(int16_t handle) {
  File* f = find(handle);
  if (!f) return -1;
  const bool flushed = flush(*f);
  const bool closed = f->host.close();
  files_.erase(handle);
  return flushed && closed ? 0 : -1;
}

int DosFiles::commit(int16_t handle) {
  File* f = find(handle);
  if (!f) return -1;
  if (!flush(*f)) return -1;
  return f->host.sync() ? 0 : -1;
}

int DosFiles::unlink(const char* path) {
  const HostListings::Resolved r = resolve(path);
  const std::string& host = r.host;
  // A link is no DOS file: removing it would leave what it points at in its place.
  if (r.link) return fail(DOS_ERROR_LINK);
  if (!r.found || !S_ISREG(r.st.st_mode)) return fail(DOS_ERROR_FILE_NOT_FOUND);
  listings_.forget(host);
  return ::unlink(host.c_str()) == 0 ? 0 : -1;
}

int DosFiles::rename(const char* from, const char* to) {
  const std::string old_name = host_path(from), new_name = host_path(to);
  listings_.forget(old_name);
  listings_.forget(new_name);
  return ::rename(old_name.c_str(), new_name.c_str()) == 0 ? 0 : -1;
}

int DosFiles::chsize(int16_t handle, int32_t size) {
  File* f = find(handle);
  if (!f || f->mode == DOS_READ || size < 0) return -1;
  if (!flush(*f)) return -1;
  forget_read_ahead(*f);
  return f->host.truncate(size) ? 0 : -1;
}

int DosFiles::truename(const char* path, std::string& canonical) const {
  const HostListings::Resolved r = resolve(path);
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
    if (!listings_.canonical_directory(host_parent(host), r.parent, full)) return -1;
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
    f.host.close();
  }
  files_.clear();
}

std::string DosFiles::current_directory_dos() const {
  std::string d = cwd_.size() > 1 ? cwd_.substr(1) : "";
  std::replace(d.begin(), d.end(), '/', '\\');
  return d;
}

int DosFiles::change_directory(const char* path, bool no_links) {
  const HostListings::Resolved r = resolve(path);
  if (!r.found || !S_ISDIR(r.st.st_mode)) return fail(DOS_ERROR_PATH_NOT_FOUND);
  // Every component below the current directory opened without following a link, the
  // last one as well; a single one the look-up has already seen as no link.
  const bool one_below = r.host.size() > cwd_.size() + 1 && r.host.compare(0, cwd_.size(), cwd_) == 0 &&
                         (cwd_ == "/" || r.host[cwd_.size()] == '/') &&
                         r.host.find('/', cwd_ == "/" ? 1 : cwd_.size() + 1) == std::string::npos;
  if (no_links && !(one_below && !r.link)) {
    const int dir = open_no_links(r.host, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dir < 0) return -1;
    ::close(dir);
  }
  cwd_ = r.host;
  return 0;
}

int DosFiles::make_directory(const char* path) {
  const std::string host = host_path(path);
  if (::mkdir(host.c_str(), 0777) != 0) return -1;
  listings_.note_made(host, true);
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
