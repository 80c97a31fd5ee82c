// Host paths spelt as the disk has them: a name matches an entry without regard to case,
// as on a DOS disk, through listings of the host's directories kept in a small cache.
// Each listing is checked against its directory's times before use, so what another
// program does there is seen; what the machine makes, renames or removes updates it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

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
  };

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
  // The machine has just made `host`: the name joins its directory's listing.
  void note_made(const std::string& host);

 private:
  std::map<std::string, Listing> listings_;
};
