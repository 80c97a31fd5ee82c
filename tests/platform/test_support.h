// Helpers for tests that run code on a fresh machine.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A fresh temporary directory, made the current one for the test's lifetime.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/zeb-test-XXXXXX";
    path_ = ::mkdtemp(pattern);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  std::filesystem::path old_;
};

// Host variables that change what a program of the build does (the machines' options,
// the sound card's setting): the programs a test starts never inherit them, so what a
// developer has set in their shell changes no test.
inline bool changes_the_machine(const std::string& variable) {
  return variable == "BLASTER" || variable.rfind("ZEB_", 0) == 0 || variable.rfind("MORLISK_", 0) == 0;
}

// The test's environment without those variables, as NAME=VALUE strings.
inline std::vector<std::string> child_environment() {
  extern char** environ;
  std::vector<std::string> variables;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    if (!changes_the_machine(entry.substr(0, entry.find('=')))) variables.push_back(entry);
  }
  return variables;
}

// `env -u NAME ...` for a shell command line: the same variables removed.
inline std::string env_without_machine_variables() {
  extern char** environ;
  std::string command = "env";
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (changes_the_machine(name)) command += " -u " + name;
  }
  return command;
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
}

inline std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
