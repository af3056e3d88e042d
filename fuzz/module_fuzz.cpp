// The module player over any bytes: the tag "M.K." is put at offset 1080 so
// that every input reaches module_init, then ten seconds are rendered in
// blocks of the sizes the output asks for, with a jump on the way. The
// sanitizers watch every read of the patterns, the order list and the
// samples, and every write of the invert loop.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "media/sound/module_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  constexpr int kRate = 48000;
  std::vector<uint8_t> file(data, data + size);
  if (file.size() >= MODULE_HEADER_BYTES) std::memcpy(file.data() + 1080, "M.K.", 4);
  const size_t need = module_init(nullptr, file.data(), file.size(), kRate);
  if (!need) return 0;
  std::vector<uint64_t> block((need + 7) / 8);
  auto* m = reinterpret_cast<ModuleState*>(block.data());
  if (module_init(m, file.data(), file.size(), kRate) != 1) return 0;
  std::vector<int16_t> out(2 * 2400);
  const int blocks = 10 * kRate / 2400;
  for (int i = 0; i < blocks; i++) {
    if (i == blocks / 2) module_position(m, 0, size ? data[0] : 0);
    module_render(m, out.data(), 2400);
  }
  return 0;
}
