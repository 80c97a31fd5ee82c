// Finding an entry in a pack of 500 by typing part of its name: where the bar lands for
// each typed sequence, the search text in the header line, and Esc that clears it before
// it ends ZEB.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/browser/pack_fixture.h"
#include "tests/platform/run_binary.h"

namespace {

std::string name_of(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "dir%d/item%03d.dat", i % 7, i);
  return name;
}

// The list number under the bar in a dumped browser screen, 0 where there is none.
int bar_entry(const std::string& screen) {
  const std::string bar = "»";
  size_t at = 0;
  while ((at = screen.find('\n', at)) != std::string::npos) {
    ++at;
    if (screen.compare(at, bar.size(), bar) == 0) return std::atoi(screen.c_str() + at + bar.size());
  }
  return 0;
}

TEST(FindEntry, TypedTextMovesTheBarToTheFirstEntryThatHoldsIt) {
  TempDir dir;
  std::vector<FixtureEntry> entries;
  for (int i = 0; i < 500; ++i) entries.push_back({name_of(i), "x"});
  write_file("pack.pak", pack_bytes(entries));
  struct Case {
    const char* keys;
    int index;  // the entry under the bar, from 0 (the bar starts on entry 4)
    const char* header;
  };
  const Case cases[] = {
      {R"("item499")", 499, "Find: item499"},
      {R"("ITEM123")", 123, "Find: ITEM123"},
      {R"("dir3/")", 10, "Find: dir3/"},
      {R"("dir3/" Enter)", 17, "Find: dir3/"},
      {R"("item49" Enter Enter)", 492, "Find: item49"},  // item490, then the next two
      {R"("xyz")", 4, "Find: xyz"},
      {R"("item4999")", 499, "Find: item4999"},
      {R"("item200" Backspace Backspace)", 200, "Find: item2 "},
      {R"("item001")", 1, "Find: item001"},                 // round past the last entry
      {R"("item499" Esc)", 499, "Quake PAK browser and editor"},  // cleared, ZEB goes on
      {R"("item3" Down)", 301, "Find: item3"},  // the browser's keys keep their meaning
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    write_file("keys.txt", std::string("Space ") + c.keys + " dump=found Esc Esc");
    const RunResult r = run_binary(ZEB_BINARY, {"--display=headless", "--keys=keys.txt", "--dump-dir=dumps", "pack.pak"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string screen = read_file("dumps/found.txt");
    EXPECT_EQ(bar_entry(screen), c.index + 1) << screen;
    EXPECT_NE(screen.find(c.header), std::string::npos) << screen;
  }
}

}  // namespace
