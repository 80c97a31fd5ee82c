// Writes the machine's audio output to a 16-bit mono WAV file. A write the host refuses
// (a full disk) is kept as a failure that ok() and close() report.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

class WavCapture {
 public:
  explicit WavCapture(const std::string& path, uint32_t rate_hz);
  ~WavCapture();
  // The file is open and every write so far went through.
  bool ok() const { return file_.is_open() && !failed_; }
  void write(const int16_t* samples, size_t count);
  // Puts the sizes into the header and closes the file; false when any write failed.
  bool close();

 private:
  void check() {
    if (!file_) failed_ = true;
  }
  std::ofstream file_;
  uint32_t rate_hz_;
  uint64_t samples_ = 0;
  bool failed_ = false;
};
