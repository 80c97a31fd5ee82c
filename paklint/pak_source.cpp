// The bytes of a pack: a file opened for reading only, or memory. Every read is checked
// against the size found at open before it is made; the checks ask for many small
// pieces (a type word here, a chunk head there), so those go through one window of
// SOURCE_WINDOW_BYTES and a walk over a model's frames costs one read per window.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "paklint/paklint.h"

bool open_file_source(const std::filesystem::path& path, PakSource& source, std::string& error, size_t window_bytes) {
  source = PakSource{};
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  if (std::filesystem::is_directory(status)) {
    error = "it is a directory";
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error = "it is not a regular file";
    return false;
  }
  auto file = std::make_unique<std::filebuf>();
  file->pubsetbuf(nullptr, 0);  // unbuffered: the window below is the only copy
  errno = 0;
  if (!file->open(path, std::ios::in | std::ios::binary)) {
    error = errno ? std::strerror(errno) : "it cannot be opened for reading";
    return false;
  }
  // The size from the open file itself, so that a file replaced meanwhile is not measured.
  const auto end = file->pubseekoff(0, std::ios::end, std::ios::in);
  if (end == std::streampos(std::streamoff(-1))) {
    error = "its size cannot be found";
    return false;
  }
  source.file = std::move(file);
  source.size = uint64_t(std::streamoff(end));
  source.window.resize(window_bytes > 0 ? window_bytes : 1);
  return true;
}

void open_memory_source(const uint8_t* data, size_t size, PakSource& source) {
  source = PakSource{};
  source.memory = data;
  source.size = size;
}

void close_source(PakSource& source) { source.file.reset(); }

namespace {

bool read_file_at(PakSource& source, uint64_t at, uint8_t* into, size_t n) {
  if (source.file->pubseekpos(std::streampos(std::streamoff(at)), std::ios::in) ==
      std::streampos(std::streamoff(-1))) {
    source.failed = true;
    source.error = "a seek in the file failed";
    return false;
  }
  size_t done = 0;
  while (done < n) {
    const std::streamsize got = source.file->sgetn(reinterpret_cast<char*>(into + done), std::streamsize(n - done));
    if (got <= 0) {
      source.failed = true;
      source.error = "the file ended early or a read failed (was it changed while it was read?)";
      return false;
    }
    done += size_t(got);
  }
  return true;
}

}  // namespace

bool read_source(PakSource& source, uint64_t at, void* into, size_t n) {
  if (at > source.size || n > source.size - at) return false;
  if (n == 0) return true;
  auto* out = static_cast<uint8_t*>(into);
  if (source.memory) {
    std::memcpy(out, source.memory + at, n);
    return true;
  }
  if (source.failed) return false;
  if (n > source.window.size()) return read_file_at(source, at, out, n);
  if (at < source.window_at || at + n > source.window_at + source.window_length) {
    const size_t length = size_t(std::min<uint64_t>(source.window.size(), source.size - at));
    source.window_length = 0;
    if (!read_file_at(source, at, source.window.data(), length)) return false;
    source.window_at = at;
    source.window_length = length;
  }
  std::memcpy(out, source.window.data() + (at - source.window_at), n);
  return true;
}
