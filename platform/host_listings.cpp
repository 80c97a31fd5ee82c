#include "platform/host_listings.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

std::string host_parent(const std::string& host) {
  const size_t slash = host.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : host.substr(0, slash);
}

HostListings::Listing* HostListings::listing(const std::string& dir) {
  const std::string where = dir.empty() ? "/" : dir;
  struct stat st;
  auto it = listings_.find(where);
  if (::stat(where.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (it != listings_.end()) drop(it);
    return nullptr;
  }
  if (it != listings_.end() && it->second.device == st.st_dev && it->second.inode == st.st_ino &&
      same_time(it->second.modified, st.st_mtim) && same_time(it->second.changed, st.st_ctim)) {
    it->second.used = ++uses_;
    return &it->second;
  }
  DIR* d = ::opendir(where.c_str());
  if (!d) return nullptr;
  Listing made{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, {}, {}};
  while (dirent* e = ::readdir(d)) made.names.emplace_back(e->d_name);
  ::closedir(d);
  std::sort(made.names.begin(), made.names.end());
  return keep(where, std::move(made));
}

void HostListings::drop(std::map<std::string, Listing>::iterator it) {
  names_kept_ -= it->second.names.size();
  listings_.erase(it);
}

HostListings::Listing* HostListings::keep(const std::string& where, Listing&& made) {
  auto it = listings_.find(where);
  if (it != listings_.end()) drop(it);
  while (!listings_.empty() && (listings_.size() >= MOST_LISTINGS || names_kept_ + made.names.size() > MOST_NAMES)) {
    auto oldest = listings_.begin();
    for (auto i = listings_.begin(); i != listings_.end(); ++i)
      if (i->second.used < oldest->second.used) oldest = i;
    drop(oldest);
  }
  made.used = ++uses_;
  names_kept_ += made.names.size();
  return &(listings_[where] = std::move(made));
}

std::string HostListings::match_without_case(const Listing& l, const std::string& name) {
  if (std::binary_search(l.names.begin(), l.names.end(), name)) return name;
  for (const std::string& entry : l.names)
    if (::strcasecmp(entry.c_str(), name.c_str()) == 0) return entry;
  return {};
}

void HostListings::forget(const std::string& host) {
  if (host.rfind('/') == std::string::npos) return;
  const auto it = listings_.find(host_parent(host));
  if (it != listings_.end()) drop(it);
}

// The listing takes the directory's new times: extract-all creates hundreds of files in
// a few directories, and none of them should cost a new listing. A directory just made
// holds nothing but its "." and "..", so its listing needs no reading either.
void HostListings::note_made(const std::string& host, bool directory) {
  const size_t slash = host.rfind('/');
  if (slash == std::string::npos) return;
  struct stat st;
  if (directory && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    keep(host, Listing{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, {".", ".."}, {}});
  const std::string dir = host_parent(host);
  auto it = listings_.find(dir);
  if (it == listings_.end()) return;
  if (::stat(dir.c_str(), &st) != 0 || st.st_dev != it->second.device || st.st_ino != it->second.inode) {
    drop(it);
    return;
  }
  std::vector<std::string>& names = it->second.names;
  const std::string name = host.substr(slash + 1);
  const auto at = std::lower_bound(names.begin(), names.end(), name);
  if (at == names.end() || *at != name) {
    names.insert(at, name);
    ++names_kept_;
  }
  it->second.modified = st.st_mtim;
  it->second.changed = st.st_ctim;
}

// One status call when the name exists as spelt, or when a kept listing on the way
// shows that it cannot; otherwise the directories' listings, each checked with one
// status call, stand in for probing every spelling.
HostListings::Resolved HostListings::resolve(const std::string& plain) {
  Resolved r;
  // The deepest directory on the way whose listing is kept. Where that listing, as last
  // seen, has no entry of the next component's name in any case, the path most likely
  // names nothing (a file still to be made, a support file looked for where there is
  // none): the directory's status settles it. Otherwise the name is asked for as spelt.
  for (size_t k = plain.rfind('/'); k != std::string::npos && k > 0; k = plain.rfind('/', k - 1)) {
    const std::string dir = plain.substr(0, k);
    const auto it = listings_.find(dir);
    if (it == listings_.end()) continue;
    size_t j = plain.find('/', k + 1);
    if (j == std::string::npos) j = plain.size();
    const std::string next = plain.substr(k + 1, j - k - 1);
    if (!match_without_case(it->second, next).empty()) break;
    Listing* l = listing(dir);
    if (l && match_without_case(*l, next).empty()) {
      r.host = plain;
      if (j == plain.size()) r.parent = l;
      return r;
    }
    break;
  }
  if (::lstat(plain.c_str(), &r.st) == 0) {
    r.host = plain;
    r.link = S_ISLNK(r.st.st_mode);
    r.found = !r.link || ::stat(plain.c_str(), &r.st) == 0;
    return r;
  }
  // The longest leading directory that exists as spelt (every shorter one then does
  // too), found from the end: usually the file's own directory.
  size_t kept = plain.rfind('/');
  Listing* l = nullptr;
  while (kept != std::string::npos && kept > 0 && !(l = listing(plain.substr(0, kept)))) kept = plain.rfind('/', kept - 1);
  if (kept == std::string::npos) kept = 0;
  if (kept == 0) l = listing("/");
  // The components after it, each taking an existing entry of another case where there
  // is one; below a component that exists in no case, nothing can.
  std::string out = plain.substr(0, kept);
  size_t i = kept + 1;
  bool missing = false, first = true;
  while (i <= plain.size()) {
    size_t j = plain.find('/', i);
    if (j == std::string::npos) j = plain.size();
    const std::string part = plain.substr(i, j - i);
    std::string candidate = out + "/" + part;
    const bool last = j == plain.size();
    if (!missing && (first || !exists(candidate))) {
      if (!first) l = listing(out);
      const std::string other = l ? match_without_case(*l, part) : std::string();
      if (!other.empty()) candidate = out + "/" + other;
      else missing = true;
      if (last) r.parent = l;
    }
    first = false;
    out = candidate;
    i = j + 1;
  }
  r.host = out.empty() ? "/" : out;
  if (!missing && ::lstat(r.host.c_str(), &r.st) == 0) {
    r.link = S_ISLNK(r.st.st_mode);
    r.found = !r.link || ::stat(r.host.c_str(), &r.st) == 0;
  }
  return r;
}

bool HostListings::canonical_directory(const std::string& dir, Listing* known, std::string& canonical) {
  Listing* l = known ? known : listing(dir);
  if (l && !l->canonical.empty()) {
    canonical = l->canonical;
    return true;
  }
  char resolved[PATH_MAX];
  if (!::realpath(dir.c_str(), resolved)) return false;
  canonical = resolved;
  if (l) l->canonical = canonical;
  return true;
}
