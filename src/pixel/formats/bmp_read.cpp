// The BMP reader.
#include "pixel/formats/bmp_read.h"

#include <cstring>

#include "core/files/file_handle.h"
#include "base/mem.h"
#include "pixel/formats/image_memory.h"
#include "pixel/formats/image_input.h"

namespace {

constexpr size_t kFileHeader = 14;
constexpr uint64_t kMaxPixels = (uint64_t(1) << 62) / 4;

// Stores row (bottom-up numbering in the file) at its top-down place.
void store_row(uint8_t* indices, const uint8_t* row, int width, int height, int file_row) {
  // File row 0 is the bottom of the picture: with height 10 it lands in row 9. file_row must be
  // below height, or the offset leaves indices.
  std::memcpy(indices + static_cast<size_t>(height - 1 - file_row) * width, row, static_cast<size_t>(width));
}

}  // namespace

// Builds one row at a time in a buffer that is zeroed between rows, so pixels jumped over inside a
// stored row get index 0, while rows jumped over whole keep what indices held. The loop test y <
// height keeps each stored row inside indices.
int bmp_decode_rle8(FileHandle* file, int width, int height, int64_t data_size, uint8_t* indices) {
  const size_t padded = (static_cast<size_t>(width) + 3) & ~size_t(3);
  auto* row = static_cast<uint8_t*>(mem_alloc(padded, 1));
  if (!row) return 0;
  ImageInput in;
  image_input_init(&in, file);
  int64_t used = 0;
  int y = 0, x = 0;
  bool pending = false;  // the current row holds decoded pixels not yet stored
  // Stores the row before clearing it and moving on. rows is 1 at an end of line and dy for a
  // jump: a jump of 3 from row 2 stores row 2 and continues in row 5.
  auto next_row = [&](int rows) {
    store_row(indices, row, width, height, y);
    std::memset(row, 0, padded);
    pending = false;
    y += rows;
    x = 0;
  };
  while (used < data_size && y < height) {
    const int n = image_input_byte(&in), c = image_input_byte(&in);
    if (c < 0) break;  // the data ends
    used += 2;
    if (n > 0) {
      // A run is cut at the right edge, not wrapped: at x 8 of a 10 pixel row, a run of 5 writes 2
      // bytes.
      for (int i = 0; i < n && x < width; ++i) row[x++] = static_cast<uint8_t>(c);
      pending = true;
    } else if (c == 0) {
      next_row(1);
    } else if (c == 1) {
      store_row(indices, row, width, height, y);
      pending = false;
      break;
    } else if (c == 2) {
      const int dx = image_input_byte(&in), dy = image_input_byte(&in);
      if (dy < 0) break;
      used += 2;
      x += dx;
      if (x > width) x = width;
      if (dy > 0) {
        const int keep_x = x;
        next_row(dy);
        x = keep_x;
      }
    } else {
      // The bytes beyond the right edge still have to be read, or the next pair would start in the
      // middle of this run.
      for (int i = 0; i < c; ++i) {
        const int b = image_input_byte(&in);
        if (b < 0) break;
        if (x < width) row[x++] = static_cast<uint8_t>(b);
      }
      used += c;
      // Literal runs are padded to an even length: 3 pixels take 4 bytes, and used must count the
      // pad byte as well.
      if (c & 1) {
        image_input_byte(&in);
        ++used;
      }
      pending = true;
    }
  }
  // A stream without its end marker keeps the row it was working on.
  if (pending && y < height) store_row(indices, row, width, height, y);
  image_input_release(&in);
  mem_free(row);
  return 1;
}

ErrorCode image_read_bmp(FileHandle* file, int measure_only, int* width_out, int* height_out,
                         uint32_t** pixels_out) {
  uint8_t magic[2];
  if (vfs_read(file, magic, 2) != 2) return ERR_READ;
  uint8_t h[52] = {};  // header fields read past the end of a short file stay 0
  vfs_read(file, h, sizeof h);
  if (magic[0] != 'B' || magic[1] != 'M') return ERR_LOADPICTURE2;
  // h starts after the two magic bytes, so the offsets are file offsets less 2: the width, at 18
  // in the file, is at h + 16.
  const uint32_t file_size = load_u32le(h), data_offset = load_u32le(h + 8), header_size = load_u32le(h + 12);
  const int32_t width = static_cast<int32_t>(load_u32le(h + 16)), height = static_cast<int32_t>(load_u32le(h + 20));
  const uint32_t bits = load_u16le(h + 26), compression = load_u32le(h + 28), colours_used = load_u32le(h + 44);
  if (measure_only) {
    if (width_out) *width_out = width;
    if (height_out) *height_out = height;
    return 0;
  }
  // Top-down files (negative height) are not read.
  if (width <= 0 || height <= 0) return ERR_LOADPICTURE2;
  const uint64_t count = uint64_t(width) * uint64_t(height);
  if (count > kMaxPixels) return ERR_LOADPICTURE2;
  // Rows fill whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
  // 16 bytes.
  const uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
  if (stride > SIZE_MAX / 2) return ERR_LOADPICTURE2;

  MemBlock<uint32_t> pixels(image_argb_alloc(width, height, true));
  if (!pixels) return ERR_MEM;
  MemBlock<uint8_t> indices, row;
  uint32_t table[256] = {};
  const bool indexed = bits <= 8;
  if (indexed) {
    indices = mem_block<uint8_t>(count, true);
    if (!indices) return ERR_MEM;
    uint32_t entries = colours_used ? colours_used : (bits == 1 ? 2 : bits == 4 ? 16 : 256);
    // table and raw hold 256 entries at most. Entries past a shorter table stay 0, so an index
    // pointing there comes out black.
    if (entries > 256) entries = 256;
    // The table follows the information header, whatever its size (40, 108, 124).
    vfs_seek(file, int64_t(kFileHeader) + header_size, VFS_SEEK_BEGINNING);
    uint8_t raw[1024] = {};
    vfs_read(file, raw, entries * 4);
    for (uint32_t i = 0; i < entries; ++i)
      table[i] = (uint32_t(raw[i * 4 + 2]) << 16) | (uint32_t(raw[i * 4 + 1]) << 8) | raw[i * 4];
  }
  vfs_seek(file, data_offset, VFS_SEEK_BEGINNING);

  const size_t w = static_cast<size_t>(width);
  if (bits == 8 && compression == 1) {
    // The subtraction is signed and 64 bits wide: a data offset past the stated file size gives a
    // negative length, and the decoder then reads nothing.
    if (!bmp_decode_rle8(file, width, height, int64_t(file_size) - int64_t(data_offset), indices.get()))
      return ERR_MEM;
  } else if (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) {
    // Other depths have no conversion: their pixels stay black, their data unread.
    row = mem_block<uint8_t>(static_cast<size_t>(stride));
    if (!row) return ERR_MEM;
    ImageInput in;
    image_input_init(&in, file);
    for (int32_t fy = 0; fy < height; ++fy) {
      const size_t got = image_input_read(&in, row.get(), static_cast<size_t>(stride));
      if (got == 0) break;  // the rows above stay as cleared
      if (got < stride) std::memset(row.get() + got, 0, static_cast<size_t>(stride) - got);
      const size_t y = static_cast<size_t>(height - 1 - fy);
      const uint8_t* s = row.get();
      uint8_t* idx = indexed ? indices.get() + y * w : nullptr;
      uint32_t* px = pixels.get() + y * w;
      switch (bits) {
        case 1:
          // The leftmost pixel is the highest bit: pixel 10 is in byte 1, shifted down by 7 - 2 =
          // 5.
          for (size_t x = 0; x < w; ++x) idx[x] = (s[x >> 3] >> (7 - (x & 7))) & 1;
          break;
        case 4:
          for (size_t x = 0; x < w; ++x) idx[x] = (x & 1) ? s[x >> 1] & 15 : s[x >> 1] >> 4;
          break;
        case 8:
          std::memcpy(idx, s, w);
          break;
        case 16:
          for (size_t x = 0; x < w; ++x) {
            // Each channel moves to the top of its byte and the low bits stay 0, so white, 0xFFFF,
            // becomes 0xF8FCF8 and not 0xFFFFFF.
            const uint32_t v = load_u16le(s + 2 * x);
            px[x] = (((v >> 8) & 0xF8) << 16) | (((v >> 3) & 0xFC) << 8) | ((v << 3) & 0xF8);
          }
          break;
        case 24:
          for (size_t x = 0; x < w; ++x, s += 3) px[x] = (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
          break;
        case 32:  // B, G, R and a byte that is not read
          for (size_t x = 0; x < w; ++x, s += 4) px[x] = (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
          break;
      }
    }
    image_input_release(&in);
  }
  // Colours are looked up once all indices are in place, for RLE8 and plain rows alike. Pixels the
  // data did not reach have index 0 and take the first colour.
  if (indexed)
    for (uint64_t i = 0; i < count; ++i) pixels[i] = table[indices[i]];
  if (width_out) *width_out = width;
  if (height_out) *height_out = height;
  if (pixels_out) *pixels_out = pixels.release();
  return 0;
}
