// Writes the seed corpus of the whole-session fuzz target: one input per line of a file
// of key programs, each with the same pack.
//   make_session_seeds PROGRAMS.txt PACK FOLDER
// A line is NAME FLAGS TOKEN...: FLAGS is "-" or letters of r (read-only pack), m (the
// pack missing), b (no BLASTER), c (no sound card); the tokens are names of
// fuzz/session_keys.h's tokens. '#' starts a comment.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/session_keys.h"

namespace {

bool token_index(const std::string& name, uint8_t& index) {
  for (size_t i = 0; i < SESSION_TOKEN_COUNT; ++i) {
    if (name == SESSION_TOKENS[i].name) {
      index = uint8_t(i);
      return true;
    }
  }
  return false;
}

bool parse_flags(const std::string& word, uint8_t& flags) {
  flags = 0;
  if (word == "-") return true;
  for (char c : word) {
    switch (c) {
      case 'r': flags |= SESSION_READ_ONLY; break;
      case 'm': flags |= SESSION_MISSING; break;
      case 'b': flags |= SESSION_NO_BLASTER; break;
      case 'c': flags |= SESSION_NO_CARD; break;
      default: return false;
    }
  }
  return !word.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_session_seeds PROGRAMS.txt PACK FOLDER\n");
    return 2;
  }
  std::ifstream programs(argv[1]);
  std::ifstream pack_file(argv[2], std::ios::binary);
  if (!programs || !pack_file) {
    std::fprintf(stderr, "make_session_seeds: cannot read %s\n", !programs ? argv[1] : argv[2]);
    return 1;
  }
  const std::string pack((std::istreambuf_iterator<char>(pack_file)), std::istreambuf_iterator<char>());
  if (pack.size() > SESSION_MAX_PACK) {
    std::fprintf(stderr, "make_session_seeds: %s is larger than the target takes\n", argv[2]);
    return 1;
  }
  std::string line;
  int number = 0;
  while (std::getline(programs, line)) {
    ++number;
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string name, flag_word, token;
    if (!(words >> name)) continue;
    uint8_t flags = 0;
    if (!(words >> flag_word) || !parse_flags(flag_word, flags)) {
      std::fprintf(stderr, "%s:%d: flags are - or letters of r, m, b, c\n", argv[1], number);
      return 1;
    }
    std::vector<uint8_t> program;
    while (words >> token) {
      uint8_t index = 0;
      if (!token_index(token, index)) {
        std::fprintf(stderr, "%s:%d: no token %s\n", argv[1], number, token.c_str());
        return 1;
      }
      program.push_back(index);
    }
    if (program.size() > SESSION_MAX_KEYS) {
      std::fprintf(stderr, "%s:%d: more than %zu tokens\n", argv[1], number, SESSION_MAX_KEYS);
      return 1;
    }
    std::string seed;
    seed += char(flags);
    seed += char(program.size());
    seed.append(program.begin(), program.end());
    seed += pack;
    const std::string path = std::string(argv[3]) + "/" + name;
    std::ofstream out(path, std::ios::binary);
    if (!(out << seed) || !out.flush()) {
      std::fprintf(stderr, "make_session_seeds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
