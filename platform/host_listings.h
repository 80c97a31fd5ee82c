// Host paths spelt as the disk has them: a name matches an entry without regard to case,
// as on a DOS disk, through listings of the host's directories kept in a cache.
// Each listing is checked against its directory's times before use, so what another
// program does there is seen; what the machine makes, renames or removes updates it.
// The cache keeps the listings last used (an extraction's tree of hundreds of folders
// fits), dropping the one unused longest when it is full.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The directory a host path lies in ("/" for one at the root).
std::string host_parent(const std::string& host);

class HostListings {
 public:
  struct Listing {
    dev_t device;
    ino_t inode;
    timespec modified, changed;
    std::vector<std::string> names;  // sorted
    std::string canonical;           // the directory with links resolved, once asked for
    uint64_t used = 0;               // when it was last asked for
  };
  static constexpr size_t MOST_LISTINGS = 1024;
  static constexpr size_t MOST_NAMES = 256 * 1024;  // over all listings kept

  // The listing of `dir` as it is now, or nullptr where it is no directory (valid until
  // the next call).
  Listing* listing(const std::string& dir);
  // The entry whose name is `name` as spelt, or else equals it without regard to case
  // (the first in sorted order where several do); empty where none does.
  static std::string match_without_case(const Listing& l, const std::string& name);

  // A host path with each component matched to an existing entry, and what is there.
  struct Resolved {
    std::string host;
    bool found = false;  // something is there (a link followed); `st` describes it
    bool link = false;   // the last component is a link
    struct stat st {};
    // The listing the last component was looked up in, when it was (valid until the
    // next listing call).
    Listing* parent = nullptr;
  };
  Resolved resolve(const std::string& plain);

  // The directory `dir` with links resolved, kept with its listing (`known`, when the
  // caller has it).
  bool canonical_directory(const std::string& dir, Listing* known, std::string& canonical);
  // The directory of `host` changes (a name removed or renamed): its listing goes.
  void forget(const std::string& host);
  // The machine has just made `host`: the name joins its directory's listing. A
  // directory it made gets a listing of its own, empty, without being read.
  void note_made(const std::string& host, bool directory = false);
  size_t kept() const { return listings_.size(); }  // listings held now

 private:
  // Keeps `made` as the listing of `where`, making room by dropping those unused longest.
  Listing* keep(const std::string& where, Listing&& made);
  void drop(std::map<std::string, Listing>::iterator it);
  std::map<std::string, Listing> listings_;
  size_t names_kept_ = 0;
  uint64_t uses_ = 0;
};
