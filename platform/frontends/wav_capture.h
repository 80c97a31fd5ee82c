// Writes the machine's audio output to a 16-bit mono WAV file.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

class WavCapture {
 public:
  explicit WavCapture(const std::string& path, uint32_t rate_hz);
  ~WavCapture();
  bool ok() const { return bool(file_); }
  void write(const int16_t* samples, size_t count);
  void close();

 private:
  std::ofstream file_;
  uint32_t rate_hz_;
  uint64_t samples_ = 0;
};
