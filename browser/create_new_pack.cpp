#include <cstring>

#include "pack/pack_state.h"
#include "browser/zeb_main.h"
#include "platform/pc.h"
#include "support/resource_pack.h"

namespace {

constexpr int32_t PAYLOAD_BYTES = 4000;
constexpr char ENTRY_NAME[] = "newpack/created_by_zeb20.bin";

void write_int32(int16_t handle, int32_t value) { dos_write(handle, &value, sizeof value); }

}  // namespace

// Header, the 4,000-byte text image, then the one directory record at the end.
// A failed create is not reported here: loading the pack then refuses it.
void create_new_pack(const char* path) {
  const int16_t handle = dos_creat(path);
  if (handle == -1) return;
  dos_write(handle, "PACK", 4);
  write_int32(handle, int32_t(sizeof(PackHeader)) + PAYLOAD_BYTES);
  write_int32(handle, int32_t(sizeof(PackEntry)));

  // Zero when the support file is found nowhere.
  uint8_t payload[PAYLOAD_BYTES] = {};
  load_needed_file("needed\\newpack.bin", payload, sizeof payload);
  dos_write(handle, payload, sizeof payload);

  const uint8_t padding[ENTRY_NAME_BYTES - (sizeof ENTRY_NAME - 1)] = {};
  dos_write(handle, ENTRY_NAME, sizeof ENTRY_NAME - 1);
  dos_write(handle, padding, sizeof padding);
  write_int32(handle, int32_t(sizeof(PackHeader)));
  write_int32(handle, PAYLOAD_BYTES);
  dos_close(handle);
}
