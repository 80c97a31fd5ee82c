// Host paths matched without case through the listings of the host's directories.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/host_listings.h"
#include "tests/platform/test_support.h"

namespace {

TEST(HostListings, ParentOfAHostPath) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/b/c.txt", "/a/b"}, {"/a", "/"}, {"/", "/"}, {"name", "/"},
  };
  for (const auto& [host, parent] : cases) EXPECT_EQ(host_parent(host), parent) << host;
}

// Each component takes the entry that matches it without case, the one spelt so where
// there is one, else the first in sorted order; below a component found in no case the
// rest stays as given and nothing is found.
TEST(HostListings, ResolveMatchesEachComponentWithoutCase) {
  TempDir dir;
  std::filesystem::create_directories("Maps/Sub");
  write_file("Maps/Sub/Start.BSP", "x");
  write_file("Maps/abc", "1");
  write_file("Maps/ABC", "2");
  write_file("Maps/Abc", "3");
  ASSERT_EQ(::symlink("Maps", "link"), 0);
  const std::string d = dir.path();
  struct Case {
    std::string plain;
    std::string host;
    bool found;
    bool link;
  };
  const Case cases[] = {
      {d + "/maps/sub/start.bsp", d + "/Maps/Sub/Start.BSP", true, false},
      {d + "/MAPS/SUB", d + "/Maps/Sub", true, false},
      {d + "/Maps/Abc", d + "/Maps/Abc", true, false},  // as spelt
      {d + "/maps/aBC", d + "/Maps/ABC", true, false},  // the first in sorted order
      {d + "/LINK", d + "/link", true, true},
      {d + "/link/sub/START.bsp", d + "/link/Sub/Start.BSP", true, false},
      {d + "/maps/new.txt", d + "/Maps/new.txt", false, false},
      {d + "/nowhere/sub/x", d + "/nowhere/sub/x", false, false},
  };
  HostListings listings;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    const HostListings::Resolved r = listings.resolve(c.plain);
    EXPECT_EQ(r.host, c.host);
    EXPECT_EQ(r.found, c.found);
    EXPECT_EQ(r.link, c.link);
  }
}

// A listing is used while its directory's times are those it was made at: a name that
// another program makes is seen once the directory shows the change.
TEST(HostListings, AListingFollowsItsDirectory) {
  TempDir dir;
  std::filesystem::create_directories("Tree");
  const std::string tree = dir.file("Tree");
  HostListings listings;
  ASSERT_NE(listings.listing(tree), nullptr);
  EXPECT_FALSE(listings.resolve(tree + "/other.dat").found);

  write_file("Tree/Other.Dat", "x");
  struct stat st;
  ASSERT_EQ(::stat(tree.c_str(), &st), 0);
  const timespec later[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, tree.c_str(), later, 0), 0);
  EXPECT_EQ(listings.resolve(tree + "/other.dat").host, tree + "/Other.Dat");
  // A name spelt as asked for, which the kept listing lacked: the directory's status
  // shows the change, so it is found (and its folder's listing read again).
  EXPECT_FALSE(listings.resolve(tree + "/exact.dat").found);
  write_file("Tree/exact.dat", "y");
  const timespec later_still[2] = {st.st_atim, {st.st_mtim.tv_sec + 2, st.st_mtim.tv_nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, tree.c_str(), later_still, 0), 0);
  EXPECT_TRUE(listings.resolve(tree + "/exact.dat").found);
  EXPECT_TRUE(listings.resolve(tree + "/EXACT.DAT").found);

  // A name the machine makes joins the listing without the directory being read again
  // (shown with a name that is not there); forgotten, the listing is read anew.
  listings.note_made(tree + "/Ghost.Dat");
  EXPECT_EQ(listings.resolve(tree + "/GHOST.DAT").host, tree + "/Ghost.Dat");
  listings.forget(tree + "/Ghost.Dat");
  EXPECT_EQ(listings.resolve(tree + "/GHOST.DAT").host, tree + "/GHOST.DAT");

  EXPECT_EQ(listings.listing(dir.file("Tree/Other.Dat")), nullptr);  // no directory
}

// The listings of the directories in use are kept, many more than one folder's worth
// (an extraction visits hundreds in turn); a full cache drops the listing unused
// longest. Shown with names the machine noted as made but that are not there: such a
// name is known only while its listing is kept.
TEST(HostListings, KeepsTheListingsOfTheDirectoriesInUse) {
  TempDir dir;
  const int count = int(HostListings::MOST_LISTINGS) + 100;
  for (int i = 0; i < count; ++i) std::filesystem::create_directories("d" + std::to_string(i));
  auto folder = [&](int i) { return dir.file("d" + std::to_string(i)); };
  HostListings listings;
  for (int i : {0, 1}) {
    ASSERT_NE(listings.listing(folder(i)), nullptr);
    listings.note_made(folder(i) + "/Ghost.Dat");
  }
  for (int i = 2; i < 200; ++i) ASSERT_NE(listings.listing(folder(i)), nullptr);
  EXPECT_EQ(listings.resolve(folder(1) + "/GHOST.DAT").host, folder(1) + "/Ghost.Dat");
  EXPECT_EQ(listings.resolve(folder(0) + "/GHOST.DAT").host, folder(0) + "/Ghost.Dat");
  // Past the cache's size: the first folder, in use all along, stays; the second, left
  // unused since, goes.
  for (int i = 2; i < count; ++i) {
    ASSERT_NE(listings.listing(folder(i)), nullptr);
    if (i % 100 == 0) listings.resolve(folder(0) + "/GHOST.DAT");
  }
  EXPECT_EQ(listings.resolve(folder(0) + "/GHOST.DAT").host, folder(0) + "/Ghost.Dat");
  EXPECT_EQ(listings.resolve(folder(1) + "/GHOST.DAT").host, folder(1) + "/GHOST.DAT");
  EXPECT_LE(listings.kept(), HostListings::MOST_LISTINGS);
}

// A directory's full path with links resolved is kept with its listing, and follows a
// link pointed elsewhere (the link's own listing changes with it).
TEST(HostListings, CanonicalDirectoryResolvesLinks) {
  TempDir dir;
  std::filesystem::create_directories("Real");
  std::filesystem::create_directories("Other");
  ASSERT_EQ(::symlink("Real", "link"), 0);
  char real[PATH_MAX];
  ASSERT_NE(::realpath(dir.path().c_str(), real), nullptr);
  HostListings listings;
  std::string canonical;
  ASSERT_TRUE(listings.canonical_directory(dir.file("link"), nullptr, canonical));
  EXPECT_EQ(canonical, std::string(real) + "/Real");
  ASSERT_TRUE(listings.canonical_directory(dir.file("link"), nullptr, canonical));
  EXPECT_EQ(canonical, std::string(real) + "/Real");
  ASSERT_EQ(::unlink("link"), 0);
  ASSERT_EQ(::symlink("Other", "link"), 0);
  ASSERT_TRUE(listings.canonical_directory(dir.file("link"), nullptr, canonical));
  EXPECT_EQ(canonical, std::string(real) + "/Other");
  EXPECT_FALSE(listings.canonical_directory(dir.file("missing"), nullptr, canonical));
}

}  // namespace
