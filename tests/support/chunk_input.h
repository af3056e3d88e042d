// A chunk reader for vm_load that hands out one whole buffer, then the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/vm/vm.h"

namespace pm_test {

struct ChunkInput {
  std::vector<uint8_t> bytes;
  bool given = false;
};

inline const char* read_once(VmState*, void* user, size_t* size) {
  auto* in = static_cast<ChunkInput*>(user);
  if (in->given) {
    *size = 0;
    return nullptr;
  }
  in->given = true;
  *size = in->bytes.size();
  return reinterpret_cast<const char*>(in->bytes.data());
}

}  // namespace pm_test
