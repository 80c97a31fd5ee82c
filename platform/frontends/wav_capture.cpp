/*
 * Streams samples to disk behind a 44-byte header written twice: with a data size of zero at
 * opening, then over itself at close, when the sample count is known.
 */
#include "platform/frontends/wav_capture.h"


namespace {
void put16(std::ofstream& f, uint16_t v) {
  const char b[2] = {char(v), char(v >> 8)};
  f.write(b, 2);
}
void put32(std::ofstream& f, uint32_t v) {
  const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  f.write(b, 4);
}
void header(std::ofstream& f, uint32_t rate, uint32_t data_bytes) {
  f.write("RIFF", 4);
  // Counts what follows this field: 36 header bytes plus the data, so 100 samples give 236.
  put32(f, 36 + data_bytes);
  f.write("WAVEfmt ", 8);
  put32(f, 16);
  put16(f, 1);  // PCM
  put16(f, 1);  // mono
  put32(f, rate);
  put32(f, rate * 2);
  put16(f, 2);
  put16(f, 16);
  f.write("data", 4);
  put32(f, data_bytes);
}
}  // namespace

WavCapture::WavCapture(const std::string& path, uint32_t rate_hz)
    : file_(path, std::ios::binary | std::ios::trunc), rate_hz_(rate_hz) {
  if (!file_) {
    failed_ = true;
    return;
  }
  header(file_, rate_hz_, 0);
  check();
}

WavCapture::~WavCapture() { close(); }

void WavCapture::write(const int16_t* samples, size_t count) {
  if (!ok()) return;
  for (size_t i = 0; i < count; ++i) put16(file_, uint16_t(samples[i]));
  check();
  samples_ += count;
}

bool WavCapture::close() {
  // A second call, such as the destructor's after an explicit close, only repeats the kept result.
  if (!file_.is_open()) return !failed_;
  file_.seekp(0);
  header(file_, rate_hz_, uint32_t(samples_ * 2));
  check();
  file_.close();  // what is still buffered goes to the host here
  check();
  return !failed_;
}
