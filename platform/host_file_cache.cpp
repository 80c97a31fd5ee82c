#include "platform/host_file_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

// Buffers kept from closed files (extract-all makes hundreds, and a fresh machine per
// test case or fuzz input opens a few), shared by every machine of the process.
struct SpareBuffers {
  std::unique_ptr<char[]> ahead;
  std::vector<char> behind;
};
std::mutex spare_lock;
std::vector<SpareBuffers> spares;
constexpr size_t MOST_SPARES = 16;

}  // namespace

// Takes the buffers of a closed file where one is kept, without allocating again: the
// write-behind one emptied, the read-ahead one holding nothing (only what the host gives
// is ever read from it).
HostFile::HostFile(int fd, int64_t* free_bytes, const struct stat* known) : fd_(fd), free_bytes_(free_bytes) {
  struct stat st;
  if (known || ::fstat(fd_, &st) == 0) {
    device_ = known ? known->st_dev : st.st_dev;
    inode_ = known ? known->st_ino : st.st_ino;
  }
  std::lock_guard<std::mutex> hold(spare_lock);
  if (spares.empty()) return;
  ahead_ = std::move(spares.back().ahead);
  behind_ = std::move(spares.back().behind);
  behind_.clear();
  spares.pop_back();
}

HostFile::~HostFile() { close(); }

bool HostFile::close() {
  if (fd_ < 0) return true;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!ahead_ && behind_.capacity() == 0) return closed;
  std::lock_guard<std::mutex> hold(spare_lock);
  if (spares.size() < MOST_SPARES) spares.push_back(SpareBuffers{std::move(ahead_), std::move(behind_)});
  return closed;
}

size_t HostFile::kept_buffers() {
  std::lock_guard<std::mutex> hold(spare_lock);
  return spares.size();
}

int64_t HostFile::host_position() {
  if (host_pos_ < 0) {
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    host_pos_ = at < 0 ? -1 : int64_t(at);
  }
  return host_pos_;
}

int64_t HostFile::position() {
  if (ahead_start_ >= 0) return ahead_start_ + int64_t(ahead_pos_);
  const int64_t host = host_position();
  return host < 0 ? -1 : host - int64_t(ahead_len_ - ahead_pos_);
}

void HostFile::forget_read_ahead() {
  const size_t unread = ahead_len_ - ahead_pos_;
  if (unread) {
    const off_t at = ::lseek(fd_, -off_t(unread), SEEK_CUR);
    host_pos_ = at < 0 ? -1 : int64_t(at);
  }
  ahead_len_ = 0;
  ahead_pos_ = 0;
  ahead_start_ = -1;
}

int64_t HostFile::read(char* out, size_t count) {
  size_t done = 0;
  while (done < count) {
    if (ahead_pos_ == ahead_len_) {
      if (!ahead_) ahead_.reset(new char[READ_AHEAD + 2 * CACHE_LINE]);
      // The host is at the end of what the buffer held, or at the program's position.
      const int64_t start = ahead_start_ >= 0 ? ahead_start_ + int64_t(ahead_len_) : host_position();
      ahead_pos_ = 0;
      ahead_len_ = 0;
      ahead_start_ = -1;
      // The bytes placed at the same offset within a cache line as in the file.
      const uintptr_t base = (reinterpret_cast<uintptr_t>(ahead_.get()) + CACHE_LINE - 1) & ~uintptr_t(CACHE_LINE - 1);
      ahead_data_ = reinterpret_cast<char*>(base) + (start > 0 ? size_t(start) % CACHE_LINE : 0);
      ssize_t n;
      do {
        n = ::read(fd_, ahead_data_, READ_AHEAD);
      } while (n < 0 && errno == EINTR);
      if (n < 0) return done ? int64_t(done) : -1;
      if (n == 0) break;
      if (host_pos_ >= 0) host_pos_ += n;
      ahead_len_ = size_t(n);
      ahead_start_ = start;  // -1 where the host knows no position: kept for no seek
    }
    const size_t take = std::min<size_t>(count - done, ahead_len_ - ahead_pos_);
    std::memcpy(out + done, ahead_data_ + ahead_pos_, take);
    ahead_pos_ += take;
    done += take;
  }
  return int64_t(done);
}

bool HostFile::seek(int64_t position) {
  if (ahead_start_ >= 0 && position >= ahead_start_ && position <= ahead_start_ + int64_t(ahead_len_)) {
    // Inside what was read: the host stays at the buffer's end.
    ahead_pos_ = size_t(position - ahead_start_);
    return true;
  }
  ahead_len_ = ahead_pos_ = 0;  // the host is put at the new position itself
  ahead_start_ = -1;
  const off_t at = ::lseek(fd_, off_t(position), SEEK_SET);
  host_pos_ = at < 0 ? -1 : int64_t(at);
  return at >= 0;
}

int64_t HostFile::size() const {
  struct stat st;
  return ::fstat(fd_, &st) == 0 ? int64_t(st.st_size) : -1;
}

bool HostFile::truncate(int64_t size) {
  forget_read_ahead();
  return ::ftruncate(fd_, off_t(size)) == 0;
}

bool HostFile::sync() { return ::fsync(fd_) == 0; }

void HostFile::hold(const char* bytes, size_t count) {
  forget_read_ahead();
  if (behind_.capacity() < WRITE_BEHIND + 0x10000 + CACHE_LINE) behind_.reserve(WRITE_BEHIND + 0x10000 + CACHE_LINE);
  if (behind_.empty()) {
    // The bytes placed as the file will hold them within a cache line, as for reads.
    const int64_t at = host_position();
    behind_at_ = at;
    behind_skip_ = at < 0 ? 0 : size_t(uintptr_t(at) - reinterpret_cast<uintptr_t>(behind_.data())) % CACHE_LINE;
    behind_.resize(behind_skip_);
  }
  behind_.insert(behind_.end(), bytes, bytes + count);
}

ssize_t HostFile::host_write(const char* bytes, size_t size) {
  if (!free_bytes_ || *free_bytes_ < 0) return ::write(fd_, bytes, size);
  // A disk with that many bytes free: what fits is written and the next write finds no
  // room, as the host reports a full disk. Bytes over old ones take no space; a gap left
  // by a seek past the end takes its space, as on a DOS disk, which has no sparse files.
  struct stat st;
  const int64_t at = host_position();
  if (at < 0 || ::fstat(fd_, &st) != 0) {
    errno = EIO;
    return -1;
  }
  const int64_t end = int64_t(st.st_size);
  const int64_t over = std::max<int64_t>(0, at + int64_t(size) - end) - *free_bytes_;
  if (over >= int64_t(size)) {
    errno = ENOSPC;
    return -1;
  }
  const ssize_t n = ::write(fd_, bytes, over > 0 ? size - size_t(over) : size);
  if (n > 0) *free_bytes_ -= std::max<int64_t>(0, at + n - end);
  return n;
}

void HostFile::write_out() {
  size_t done = 0;
  const char* bytes = behind_.data() + behind_skip_;
  const size_t size = behind_.size() - behind_skip_;
  while (done < size && !failed_) {
    const ssize_t n = host_write(bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      host_pos_ = -1;
    } else {
      done += size_t(n);
      if (host_pos_ >= 0) host_pos_ += n;
    }
  }
  // A long run of writes goes on to the disk while the program writes on, as a disk
  // cache's write-behind does, so that a commit at its end has less left to wait for.
  if (!failed_ && done > 0 && behind_at_ >= 0) {
    if (behind_at_ != run_end_) run_start_ = behind_at_;
    run_end_ = behind_at_ + int64_t(done);
    if (run_end_ - run_start_ >= int64_t(EARLY_WRITE_OUT)) {
      ::sync_file_range(fd_, off_t(run_start_), off_t(run_end_ - run_start_), SYNC_FILE_RANGE_WRITE);
      run_start_ = run_end_;
    }
  }
  behind_at_ = -1;
  behind_.clear();
  behind_skip_ = 0;
}
