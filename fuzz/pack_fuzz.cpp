// Feeds arbitrary bytes to the pack unpacker: the first byte picks the magic
// (packed applet, linked plug-in, packed file) and whether the output goes to
// a growing buffer or to a small fixed one that ends the unpacking when full.
#include <cstddef>
#include <cstdint>

#include "core/applet/pack.h"
#include "base/mem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0) return 0;
  static const char* const kMagics[3] = {PAK_MAGIC_APPLET, PAK_MAGIC_PLUGIN, PAK_MAGIC_FILE};
  const char* magic = kMagics[data[0] % 3];
  const uint8_t* stream = data + 1;
  size_t n = size - 1;
  uint64_t consumed = 0;
  if (data[0] & 0x80) {
    struct Bytes {
      const uint8_t* p;
      size_t left;
    } in{stream, n};
    PakInput input{&in,
                   [](void* ctx, void* buf, size_t want) {
                     auto* b = static_cast<Bytes*>(ctx);
                     size_t k = want < b->left ? want : b->left;
                     for (size_t i = 0; i < k; i++) static_cast<uint8_t*>(buf)[i] = b->p[i];
                     b->p += k;
                     b->left -= k;
                     return k;
                   },
                   [](void* ctx) { return static_cast<Bytes*>(ctx)->left == 0 ? 1 : 0; }};
    uint8_t head[64];
    uint64_t unpacked = 0;
    pak_unpack_stream(magic, input, nullptr, head, sizeof head, &unpacked, &consumed);
    return 0;
  }
  void* out = nullptr;
  size_t out_size = 0;
  if (pak_unpack_buffer(magic, stream, n, &out, &out_size, &consumed) == ERR_NONE) mem_free(out);
  return 0;
}
