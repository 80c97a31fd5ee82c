#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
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

// Finds an entry of `dir` whose name equals `name` without regard to case.
std::string match_without_case(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "/" : dir.c_str());
  if (!d) return {};
  std::vector<std::string> found;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) found.emplace_back(e->d_name);
  }
  ::closedir(d);
  if (found.empty()) return {};
  std::sort(found.begin(), found.end());
  return found.front();
}

}  // namespace

DosFiles::DosFiles() {
  char buffer[PATH_MAX];
  cwd_ = ::getcwd(buffer, sizeof buffer) ? buffer : "/";
}

DosFiles::~DosFiles() { close_all(); }

std::string DosFiles::host_path(const char* dos_path) const {
  const std::string plain = dos_to_host_path(dos_path ? dos_path : "", cwd_);
  if (exists(plain)) return plain;
  // Walk the components, taking an existing entry of another case where there is one.
  std::string out;
  size_t i = 1;
  while (i <= plain.size()) {
    size_t j = plain.find('/', i);
    if (j == std::string::npos) j = plain.size();
    const std::string part = plain.substr(i, j - i);
    std::string candidate = out + "/" + part;
    if (!exists(candidate)) {
      const std::string other = match_without_case(out, part);
      if (!other.empty()) candidate = out + "/" + other;
    }
    out = candidate;
    i = j + 1;
  }
  return out.empty() ? "/" : out;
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
  f.ahead_len = f.ahead_pos = 0;
  spares.pop_back();
}

int16_t DosFiles::add(int fd, uint8_t mode) {
  for (int16_t h = FIRST_HANDLE; h <= LAST_HANDLE; ++h) {
    if (!files_.count(h)) {
      File& f = files_[h];
      f.fd = fd;
      f.mode = mode;
      take_buffers(f);
      return h;
    }
  }
  ::close(fd);  // too many open files
  return -1;
}

int16_t DosFiles::open(const char* path, uint8_t mode) {
  if (mode > DOS_READ_WRITE) return -1;
  const std::string host = host_path(path);
  struct stat st;
  if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  // DOS attributes: a file without the owner's write bit is read-only, without the
  // owner's read bit unreadable, whoever runs the program.
  if (mode != DOS_WRITE && !(st.st_mode & S_IRUSR)) return -1;
  if (mode != DOS_READ && !(st.st_mode & S_IWUSR)) return -1;
  const int flags = mode == DOS_READ ? O_RDONLY : mode == DOS_WRITE ? O_WRONLY : O_RDWR;
  const int fd = ::open(host.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return -1;
  const int16_t handle = add(fd, mode);
  if (handle >= 0 && mode != DOS_READ) files_[handle].write_behind = true;
  return handle;
}

int16_t DosFiles::create(const char* path) {
  ++creates;
  if (faults.fail_create_at >= 0 && creates == faults.fail_create_at) return -1;
  const std::string host = host_path(path);
  struct stat st;
  if (::stat(host.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR))) return -1;
  const int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  const int16_t handle = add(fd, DOS_WRITE);
  if (handle >= 0) files_[handle].write_behind = true;
  return handle;
}

void DosFiles::write_out(File& f) {
  size_t done = 0;
  while (done < f.behind.size() && !f.failed) {
    const ssize_t n = ::write(f.fd, f.behind.data() + done, f.behind.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) f.failed = true;
    else done += size_t(n);
  }
  f.behind.clear();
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

void DosFiles::settle(File& f) {
  const size_t unread = f.ahead_len - f.ahead_pos;
  if (unread) ::lseek(f.fd, -off_t(unread), SEEK_CUR);
  f.ahead_len = 0;
  f.ahead_pos = 0;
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
      if (!f->ahead) f->ahead.reset(new char[READ_AHEAD]);
      f->ahead_pos = 0;
      ssize_t n;
      do {
        n = ::read(f->fd, f->ahead.get(), READ_AHEAD);
      } while (n < 0 && errno == EINTR);
      f->ahead_len = n > 0 ? size_t(n) : 0;
      if (n < 0) return done ? int32_t(done) : -1;
      if (n == 0) break;
    }
    const size_t take = std::min<size_t>(count - done, f->ahead_len - f->ahead_pos);
    std::memcpy(out + done, f->ahead.get() + f->ahead_pos, take);
    f->ahead_pos += take;
    done += take;
  }
  return int32_t(done);
}

int32_t DosFiles::write(int16_t handle, const void* buffer, uint16_t count) {
  File* f = find(handle);
  if (!f || f->mode == DOS_READ) return -1;
  settle(*f);
  ++writes;
  if (faults.fail_write_at >= 0 && writes == faults.fail_write_at) return -1;
  if (f->beyond_limit && count > 0) return -1;  // the disk has no room for such a file
  if (f->write_behind && faults.disk_free_bytes < 0) {
    if (f->failed) {
      flush(*f);  // reported: an opened file may be written on
      return -1;
    }
    const char* bytes = static_cast<const char*>(buffer);
    if (f->behind.capacity() < WRITE_BEHIND) f->behind.reserve(WRITE_BEHIND);
    f->behind.insert(f->behind.end(), bytes, bytes + count);
    const bool ok = f->behind.size() < WRITE_BEHIND || flush(*f);
    if (kill_after_writes >= 0 && writes >= kill_after_writes) {
      flush(*f);  // a crashed process leaves what it wrote with the host
      ::raise(SIGKILL);
    }
    return ok ? int32_t(count) : -1;
  }
  if (!flush(*f)) return -1;
  size_t allowed = count;
  if (faults.disk_free_bytes >= 0) {
    const off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
    struct stat st;
    ::fstat(f->fd, &st);
    const int64_t growth = std::max<int64_t>(0, int64_t(pos) + count - int64_t(st.st_size));
    if (growth > faults.disk_free_bytes) {
      allowed = size_t(count - (growth - faults.disk_free_bytes));
      faults.disk_free_bytes = 0;
    } else {
      faults.disk_free_bytes -= growth;
    }
  }
  size_t done = 0;
  while (done < allowed) {
    const ssize_t n = ::write(f->fd, static_cast<const char*>(buffer) + done, allowed - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  if (kill_after_writes >= 0 && writes >= kill_after_writes) ::raise(SIGKILL);
  if (done == 0 && count > 0) return -1;
  return int32_t(done);
}

int32_t DosFiles::seek(int16_t handle, int32_t offset, int whence) {
  File* f = find(handle);
  if (!f) return -1;
  if (!flush(*f)) return -1;
  settle(*f);
  // Function 42h: the new position is the base plus the offset, taken as a 32-bit
  // unsigned number, wherever that lands; before the start it wraps to near 4 GB, where
  // reads give 0 bytes. The program gets the position back as DX:AX.
  int64_t base = 0;
  if (whence == DOS_SEEK_CUR) {
    base = int64_t(::lseek(f->fd, 0, SEEK_CUR));
  } else if (whence == DOS_SEEK_END) {
    struct stat st;
    base = ::fstat(f->fd, &st) == 0 ? int64_t(st.st_size) : -1;
  }
  if (base < 0) return -1;
  const uint32_t position = uint32_t(uint64_t(base) + uint64_t(int64_t(offset)));
  if (::lseek(f->fd, off_t(position), SEEK_SET) < 0) return -1;
  f->beyond_limit = position > uint32_t(INT32_MAX);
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
  const std::string host = host_path(path);
  struct stat st;
  if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return ::unlink(host.c_str()) == 0 ? 0 : -1;
}

int DosFiles::rename(const char* from, const char* to) {
  return ::rename(host_path(from).c_str(), host_path(to).c_str()) == 0 ? 0 : -1;
}

int DosFiles::chsize(int16_t handle, int32_t size) {
  File* f = find(handle);
  if (!f || f->mode == DOS_READ || size < 0) return -1;
  if (!flush(*f)) return -1;
  settle(*f);
  return ::ftruncate(f->fd, off_t(size)) == 0 ? 0 : -1;
}

int DosFiles::truename(const char* path, std::string& canonical) const {
  const std::string host = host_path(path);
  char resolved[PATH_MAX];
  std::string full;
  if (::realpath(host.c_str(), resolved)) {
    full = resolved;
  } else {
    // A file still to be made: its directory resolved, its own name as given.
    const size_t slash = host.rfind('/');
    const std::string parent = slash == 0 ? "/" : host.substr(0, slash);
    if (!::realpath(parent.c_str(), resolved)) return -1;
    full = std::string(resolved) + (std::string(resolved) == "/" ? "" : "/") + host.substr(slash + 1);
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

int DosFiles::change_directory(const char* path) {
  const std::string host = host_path(path);
  struct stat st;
  if (::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
  cwd_ = host;
  return 0;
}

int DosFiles::make_directory(const char* path) {
  return ::mkdir(host_path(path).c_str(), 0777) == 0 ? 0 : -1;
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
