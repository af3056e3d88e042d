// ILBM chunk search, colour map, body decoders and plane converters.
#include <cstring>

#include "core/files/file_handle.h"
#include "pixel/formats/ilbm_codec.h"
#include "pixel/formats/image_input.h"

namespace {

// Where row y of plane p lives in the plane buffer.
uint8_t* plane_row(uint8_t* planes, int nplanes, int height, size_t row_bytes, int y, int p) {
  const size_t index = nplanes <= 8 ? static_cast<size_t>(p) * height + y : static_cast<size_t>(y) * nplanes + p;
  return planes + index * row_bytes;
}

// One ByteRun1 stream of count bytes into dst: n in 0..127 copies n + 1
// bytes, -127..-1 repeats one byte 1 - n times, -128 is skipped. Runs are
// cut at the end (the stream is still consumed); dst may be NULL to discard.
bool unpack(ImageInput* in, uint8_t* dst, size_t count) {
  size_t done = 0;
  while (done < count) {
    const int c = image_input_byte(in);
    if (c < 0) return false;
    if (c < 128) {
      for (int i = 0; i <= c; ++i) {
        const int b = image_input_byte(in);
        if (b < 0) return false;
        if (done < count) {
          if (dst) dst[done] = static_cast<uint8_t>(b);
          ++done;
        }
      }
    } else if (c > 128) {
      const int b = image_input_byte(in);
      if (b < 0) return false;
      size_t n = static_cast<size_t>(257 - c);
      if (n > count - done) n = count - done;
      if (dst) std::memset(dst + done, b, n);
      done += n;
    }
  }
  return true;
}

}  // namespace

int ilbm_find_chunk(FileHandle* file, const char* id) {
  for (int round = 0; round < 2; ++round) {
    if (vfs_eof(file)) vfs_seek(file, 12, VFS_SEEK_BEGINNING);
    ImageInput in;
    image_input_init(&in, file);
    uint8_t w[4];
    if (image_input_read(&in, w, 4) != 4) {
      image_input_release(&in);
      continue;
    }
    for (;;) {
      if (std::memcmp(w, id, 4) == 0) {
        image_input_release(&in);
        return 1;
      }
      if (std::memcmp(w, "BODY", 4) == 0) break;
      const int c = image_input_byte(&in);
      if (c < 0) break;
      std::memmove(w, w + 1, 3);
      w[3] = static_cast<uint8_t>(c);
    }
    image_input_release(&in);
  }
  return 0;
}

int ilbm_read_cmap(FileHandle* file, uint32_t* palette) {
  if (!ilbm_find_chunk(file, "CMAP")) return 0;
  ImageInput in;
  image_input_init(&in, file);
  uint32_t size;
  image_input_u32be(&in, &size);
  uint32_t entries = size / 3;
  if (entries > 256) entries = 256;
  for (uint32_t i = 0; i < entries; ++i) {
    uint8_t rgb[3];
    if (image_input_read(&in, rgb, 3) != 3) break;
    palette[i] = (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
  }
  image_input_release(&in);
  return 1;
}

namespace {

// Reads count bytes of body data into dst, or skips them when dst is NULL.
using RowReader = bool (*)(ImageInput* in, uint8_t* dst, size_t count);

bool read_plain(ImageInput* in, uint8_t* dst, size_t count) {
  return dst ? image_input_read(in, dst, count) == count : image_input_skip(in, count);
}

// Each row: its planes (one stream for the whole row when joined), then the
// mask plane of masking 1, which is dropped.
int decode_rows(FileHandle* file, uint8_t* planes, uint32_t body_size, int width, int height, int nplanes,
                int masking, RowReader read, bool joined) {
  const size_t rb = ilbm_row_bytes(width);
  ImageInput in;
  image_input_init(&in, file, body_size);
  bool ok = true;
  for (int y = 0; ok && y < height; ++y) {
    if (joined)
      ok = read(&in, planes + static_cast<size_t>(y) * nplanes * rb, nplanes * rb);
    else
      for (int p = 0; ok && p < nplanes; ++p) ok = read(&in, plane_row(planes, nplanes, height, rb, y, p), rb);
    if (ok && masking == 1) ok = read(&in, nullptr, rb);
  }
  image_input_release(&in);
  return ok ? 1 : 0;
}

}  // namespace

int ilbm_read_body_plain(FileHandle* file, uint8_t* planes, uint32_t body_size, int width, int height,
                         int nplanes, int masking) {
  return decode_rows(file, planes, body_size, width, height, nplanes, masking, read_plain, false);
}

int ilbm_unpack_rows(FileHandle* file, uint8_t* planes, uint32_t body_size, int width, int height, int nplanes,
                     int masking) {
  return decode_rows(file, planes, body_size, width, height, nplanes, masking, unpack, false);
}

int ilbm_unpack_rows24(FileHandle* file, uint8_t* planes, uint32_t body_size, int width, int height,
                       int masking) {
  // The 24 planes of a row are one packed stream; a mask plane follows it.
  return decode_rows(file, planes, body_size, width, height, 24, masking, unpack, true);
}

namespace {

// A plane byte spread over the eight pixels it covers: pixel k (in memory
// order) gets bit 0 set when bit 7 - k of the byte is.
struct SpreadTable {
  uint64_t word[256];
  SpreadTable() {
    for (unsigned v = 0; v < 256; ++v) {
      uint8_t pixels[8];
      for (int k = 0; k < 8; ++k) pixels[k] = (v >> (7 - k)) & 1;
      std::memcpy(&word[v], pixels, 8);
    }
  }
};

}  // namespace

void ilbm_planar_to_chunky(const uint8_t* planes, int width, int height, int nplanes, size_t row_bytes,
                           void* output, size_t row_stride) {
  const size_t w = static_cast<size_t>(width);
  if (nplanes <= 8) {
    // Eight pixels at a time, every plane ORed in before the pixels are
    // stored: anims convert each frame.
    static const SpreadTable spread;
    auto* out = static_cast<uint8_t*>(output);
    const size_t plane_bytes = row_bytes * static_cast<size_t>(height), whole = w / 8;
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = planes + static_cast<size_t>(y) * row_bytes;
      uint8_t* dst = out + static_cast<size_t>(y) * w;
      for (size_t b = 0; b < whole; ++b) {
        uint64_t acc = 0;
        for (int p = 0; p < nplanes; ++p) acc |= spread.word[row[p * plane_bytes + b]] << p;
        uint64_t old;
        std::memcpy(&old, dst + 8 * b, 8);
        old |= acc;
        std::memcpy(dst + 8 * b, &old, 8);
      }
      for (size_t x = whole * 8; x < w; ++x)
        for (int p = 0; p < nplanes; ++p)
          if (row[p * plane_bytes + (x >> 3)] & (0x80 >> (x & 7))) dst[x] |= static_cast<uint8_t>(1u << p);
    }
    return;
  }
  auto* out = static_cast<uint8_t*>(output);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = planes + static_cast<size_t>(y) * nplanes * row_bytes;
    auto* dst = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * row_stride);
    for (size_t x = 0; x < w; ++x) {
      const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
      uint32_t v = 0;
      for (int p = 0; p < nplanes && p < 32; ++p)
        if (row[p * row_bytes + (x >> 3)] & mask) v |= 1u << p;
      dst[x] = v;
    }
  }
}

namespace {

// HAM: a code below 1 << bits takes its palette entry; above, the control
// bits 1, 2, 3 replace blue, red or green and keep the other two components
// of the pixel to the left. Each row starts from black.
void decode_ham(const uint8_t* codes, uint32_t* out, const uint32_t* palette, int width, int height, int bits) {
  const unsigned value_mask = (1u << bits) - 1, shift = 8 - bits;
  for (int y = 0; y < height; ++y) {
    uint32_t rgb = 0;
    const uint8_t* c = codes + static_cast<size_t>(y) * width;
    uint32_t* o = out + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const unsigned code = c[x], value = (code & value_mask) << shift;
      switch (code >> bits) {
        case 0: rgb = palette[code] & 0xFFFFFF; break;
        case 1: rgb = (rgb & 0xFFFF00) | value; break;
        case 2: rgb = (rgb & 0x00FFFF) | (value << 16); break;
        default: rgb = (rgb & 0xFF00FF) | (value << 8); break;
      }
      o[x] = rgb;
    }
  }
}

}  // namespace

void ilbm_decode_ham6(const uint8_t* codes, uint32_t* out, const uint32_t* palette, int width, int height) {
  decode_ham(codes, out, palette, width, height, 4);
}

void ilbm_decode_ham8(const uint8_t* codes, uint32_t* out, const uint32_t* palette, int width, int height) {
  decode_ham(codes, out, palette, width, height, 6);
}

void ilbm_map_indices(const uint8_t* indices, uint32_t* out, const uint32_t* palette, int width, int height) {
  const size_t n = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < n; ++i) out[i] = palette[indices[i]];
}
