#include <cstring>

#include "browser/zeb_main.h"
#include "support/resource_pack.h"

namespace {

// `directory` followed by `name`, when it fits.
int16_t open_in(const char* directory, size_t directory_length, const char* name) {
  char path[1024];
  const size_t name_length = std::strlen(name);
  if (directory_length + name_length >= sizeof path) return 0;
  std::memcpy(path, directory, directory_length);
  std::memcpy(path + directory_length, name, name_length + 1);
  return open_resource_pack(path);
}

}  // namespace

// The program's path is its DOS full path (C:\...\bin\zeb); its directory ends at
// the last separator.
int16_t open_installed_resource_pack(const char* program_path) {
  size_t directory_length = 0;
  for (size_t i = 0; program_path[i] != '\0'; ++i)
    if (program_path[i] == '\\' || program_path[i] == '/' || program_path[i] == ':') directory_length = i + 1;
  if (directory_length == 0) return 0;  // no directory: the current one, tried already
  if (open_in(program_path, directory_length, "zeb.tpk")) return 1;
  return open_in(program_path, directory_length, "..\\share\\zeb\\zeb.tpk");
}
