// Writing ARGB words as a 24-plane ByteRun1 ILBM file, and the ByteRun1
// row packer.
#include <cstring>

#include "core/error/error.h"
#include "core/files/file_handle.h"
#include "pixel/formats/image_memory.h"
#include "pixel/formats/ilbm_codec.h"
#include "pixel/formats/image_input.h"

namespace {

// Writes a picture as a FORM holding a BMHD and a BODY chunk. image_write_ilbm first writes the
// head with its FORM and BODY lengths still zero, spreads the pixels over 24 bit planes in memory,
// sends each plane row through ilbm_pack_row, and then seeks back to fill in the lengths.
// IlbmOutput owns the file meanwhile: an early return closes it through the destructor, while the
// last step takes the handle out and checks the close itself.
struct IlbmOutput {
  FileHandle* file = nullptr;
  ~IlbmOutput() {
    if (file) vfs_close(file);
  }
  bool write(const void* data, size_t n) { return vfs_write(file, data, n) == n; }
  bool write_u32_at(int64_t offset, uint32_t v) {
    uint8_t b[4];
    store_u32be(b, v);
    return vfs_seek(file, offset, VFS_SEEK_BEGINNING) >= 0 && write(b, 4);
  }
};

}  // namespace

size_t ilbm_pack_row(const uint8_t* row, size_t count, uint8_t* out) {
  size_t o = 0, i = 0, literal_start = 0, literal = 0;
  auto flush_literal = [&] {
    if (!literal) return;
    // A literal group of n bytes is led by n - 1, so the limit of 128 bytes gives 127.
    out[o++] = static_cast<uint8_t>(literal - 1);
    std::memcpy(out + o, row + literal_start, literal);
    o += literal;
    literal = 0;
  };
  while (i < count) {
    if (literal == 128) flush_literal();
    size_t run = 1;
    while (i + run < count && run < 128 && row[i + run] == row[i]) ++run;
    // Three equal bytes start a run; two do at the start of a group.
    if (run >= 3 || (run == 2 && literal == 0)) {
      flush_literal();
      // A run of 3 is stored as -2 (0xFE), one of 128 as -127 (0x81); 0x80 does not occur.
      out[o++] = static_cast<uint8_t>(1 - static_cast<int>(run));
      out[o++] = row[i];
      i += run;
    } else {
      if (!literal) literal_start = i;
      ++literal;
      ++i;
    }
  }
  flush_literal();
  return o;
}

ErrorCode image_write_ilbm(const char* name, const uint32_t* pixels, int width, int height) {
  // BMHD holds the size in 16 bits: past them the file would be corrupt.
  if (width > 65535 || height > 65535) return ERR_WRONGUSAGE;
  IlbmOutput out;
  out.file = vfs_open(name, VFS_WRITE | VFS_ADAPTERS, nullptr);
  if (!out.file) {
    set_error_arg_string(name);
    return ERR_WRITEFILE;
  }
  uint8_t head[48] = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'I', 'L', 'B', 'M', 'B', 'M', 'H', 'D', 0, 0, 0, 20};
  uint8_t* bmhd = head + 20;
  store_u16be(bmhd, static_cast<uint32_t>(width));
  store_u16be(bmhd + 2, static_cast<uint32_t>(height));
  bmhd[8] = 24;  // planes; masking 0
  bmhd[10] = 1;  // ByteRun1
  bmhd[14] = 1;  // x aspect
  bmhd[15] = 1;  // y aspect
  store_u16be(bmhd + 16, static_cast<uint32_t>(width));
  store_u16be(bmhd + 18, static_cast<uint32_t>(height));
  std::memcpy(head + 40, "BODY", 4);
  if (!out.write(head, sizeof head)) return ERR_WRITE;

  const size_t w = width > 0 ? static_cast<size_t>(width) : 0, h = height > 0 ? static_cast<size_t>(height) : 0;
  const size_t rb = ilbm_row_bytes(width), plane_size = rb * h;
  MemBlock<uint8_t> planes = mem_block<uint8_t>(plane_size * 24, true);
  // Worst case for a packed row: all literals, with one control byte for every 128 bytes or part
  // of them.
  MemBlock<uint8_t> packed = mem_block<uint8_t>(rb + rb / 128 + 1);
  if ((plane_size && !planes) || !packed) return ERR_MEM;
  for (size_t y = 0; y < h; ++y) {
    const uint32_t* src = pixels + y * w;
    for (size_t x = 0; x < w; ++x) {
      const uint32_t p = src[x];
      const uint32_t rgb[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
      // The leftmost pixel is the high bit: x = 10 lands in byte 1 with mask 0x20.
      const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
      for (int c = 0; c < 3; ++c)
        for (int n = 0; n < 8; ++n)
          if (rgb[c] & (1u << n)) planes[(c * 8 + n) * plane_size + y * rb + (x >> 3)] |= mask;
    }
  }
  uint64_t sum = 0;
  for (size_t y = 0; y < h; ++y) {
    for (int p = 0; p < 24; ++p) {
      // The file interleaves the planes by row, while memory holds each plane whole.
      const size_t n = ilbm_pack_row(planes.get() + p * plane_size + y * rb, rb, packed.get());
      if (!out.write(packed.get(), n)) return ERR_WRITE;
      sum += n;
    }
  }
  const uint8_t pad = 0;
  if ((sum & 1) && !out.write(&pad, 1)) return ERR_WRITE;
  // The BODY length leaves out the pad byte, the FORM length counts it plus the 40 head bytes
  // after offset 8: 101 packed bytes give 101 and 142.
  if (!out.write_u32_at(44, static_cast<uint32_t>(sum)) ||
      !out.write_u32_at(4, static_cast<uint32_t>(sum + (sum & 1) + 40)))
    return ERR_WRITE;
  FileHandle* file = out.file;
  // Cleared so that the destructor does not close the file a second time.
  out.file = nullptr;
  // Buffered data is written by the close.
  return vfs_close(file) ? 0 : ERR_WRITE;
}
