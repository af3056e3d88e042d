// Type sniffing and the size probe.
#include "pixel/formats/image_probe.h"

#include <climits>
#include <cstring>

#include "core/files/file_handle.h"
#include "pixel/formats/image_input.h"

namespace {

constexpr size_t kProbeBytes = 1024;
// Fields are read up to 17 bytes behind a hit near the end of the probe
// buffer: they read as zero, like everything past the data.
constexpr size_t kProbeSlack = 32;

struct ProbeBuffer {
  uint8_t bytes[kProbeBytes + kProbeSlack];
  // Any index: bytes past the buffer read as zero.
  uint8_t at(size_t i) const { return i < sizeof bytes ? bytes[i] : 0; }
};

bool magic_at(const uint8_t* p, const char* text) { return std::memcmp(p, text, std::strlen(text)) == 0; }

// The first offset 0..1015 where the four bytes id start, or -1.
long find_tag(const ProbeBuffer& b, const char* id) {
  for (size_t i = 0; i + 8 < kProbeBytes; ++i)
    if (std::memcmp(b.bytes + i, id, 4) == 0) return static_cast<long>(i);
  return -1;
}

bool fits_int(uint32_t v) { return v <= static_cast<uint32_t>(INT_MAX); }

bool probe_ilbm(const ProbeBuffer& b, ImageProbe* out) {
  const long hit = find_tag(b, "BMHD");
  if (hit < 0) return false;
  const size_t h = static_cast<size_t>(hit);
  out->width = static_cast<int>(load_u16be(b.bytes + h + 8));
  out->height = static_cast<int>(load_u16be(b.bytes + h + 10));
  out->alpha = 0;
  out->transparent = b.at(h + 17) == 2;
  return true;
}

bool is_jpeg_frame_marker(int m) {
  return (m >= 0xC0 && m <= 0xCE && m != 0xC4 && m != 0xCC) || m == 0xDE;
}

// Walks the segments through the file, so that a frame header far behind
// large metadata segments is still found.
bool probe_jpeg(FileHandle* file, ImageProbe* out) {
  vfs_seek(file, 4, VFS_SEEK_BEGINNING);
  ImageInput in;
  image_input_init(&in, file);
  for (;;) {
    uint32_t length;
    // A length below 2 would step back into the segment and loop for ever.
    if (!image_input_u16be(&in, &length) || length < 2) return false;
    if (!image_input_skip(&in, length - 2)) return false;
    int marker;
    for (;;) {
      int c = image_input_byte(&in);
      if (c < 0) return false;
      if (c != 0xFF) continue;
      do c = image_input_byte(&in);
      while (c == 0xFF);
      if (c < 0) return false;
      if (c == 0) continue;  // a stuffed FF 00 inside data
      marker = c;
      break;
    }
    if (is_jpeg_frame_marker(marker)) break;
  }
  uint8_t f[7];
  if (image_input_read(&in, f, 7) != 7) return false;
  out->height = static_cast<int>(load_u16be(f + 3));
  out->width = static_cast<int>(load_u16be(f + 5));
  out->alpha = 0;
  out->transparent = 0;
  return true;
}

// A palette picture with a tRNS chunk counts as one with alpha. The walk ends
// at IEND, tRNS, or where the file ends.
bool png_palette_has_trns(FileHandle* file) {
  vfs_seek(file, 8, VFS_SEEK_BEGINNING);
  ImageInput in;
  image_input_init(&in, file);
  for (;;) {
    uint8_t head[8];
    if (image_input_read(&in, head, 8) != 8) return false;
    if (std::memcmp(head + 4, "IEND", 4) == 0) return false;
    if (std::memcmp(head + 4, "tRNS", 4) == 0) return true;
    if (!image_input_skip(&in, uint64_t(load_u32be(head)) + 4)) return false;
  }
}

bool probe_png(FileHandle* file, const ProbeBuffer& b, ImageProbe* out) {
  const long hit = find_tag(b, "IHDR");
  if (hit < 0) return false;
  const size_t h = static_cast<size_t>(hit);
  const uint32_t w = load_u32be(b.bytes + h + 4), ht = load_u32be(b.bytes + h + 8);
  if (!fits_int(w) || !fits_int(ht)) return false;
  int colour_type = b.at(h + 13);
  if (colour_type == 3 && png_palette_has_trns(file)) colour_type = 6;
  out->width = static_cast<int>(w);
  out->height = static_cast<int>(ht);
  out->alpha = colour_type == 4 || colour_type == 6;
  out->transparent = 0;
  return true;
}

bool probe_bmp(const ProbeBuffer& b, ImageProbe* out) {
  const int32_t w = static_cast<int32_t>(load_u32le(b.bytes + 18));
  const int32_t h = static_cast<int32_t>(load_u32le(b.bytes + 22));
  if (h == INT32_MIN) return false;
  out->width = w;
  out->height = h < 0 ? -h : h;
  out->alpha = 0;
  out->transparent = 0;
  return true;
}

// TIFF is measured only: nothing decodes it, its load ends in the native
// fallback.
bool probe_tiff(FileHandle* file, const ProbeBuffer& b, ImageProbe* out) {
  const bool big = b.bytes[0] == 'M';
  auto u16 = [big](const uint8_t* p) { return big ? load_u16be(p) : load_u16le(p); };
  auto u32 = [big](const uint8_t* p) { return big ? load_u32be(p) : load_u32le(p); };
  out->alpha = 0;
  out->transparent = 0;
  vfs_seek(file, u32(b.bytes + 4), VFS_SEEK_BEGINNING);
  ImageInput in;
  image_input_init(&in, file);
  uint8_t count_bytes[2];
  bool seen = false;
  uint32_t photometric = 0, samples = 0;
  if (image_input_read(&in, count_bytes, 2) == 2) {
    const uint32_t count = u16(count_bytes);
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t e[12];
      if (image_input_read(&in, e, 12) != 12) break;
      const uint32_t tag = u16(e), type = u16(e + 2);
      // A LONG value is the whole field: its first two bytes are the high
      // half in big-endian files.
      const uint32_t value = type == 4 ? u32(e + 8) : u16(e + 8);
      if (tag == 256 || tag == 257) {
        if (!fits_int(value)) return false;
        (tag == 256 ? out->width : out->height) = static_cast<int>(value);
        seen = true;
      } else if (tag == 262) {
        photometric = value;
      } else if (tag == 277) {
        samples = value;
      }
    }
  }
  out->alpha = photometric == 2 && samples == 4;
  return seen;
}

bool probe_gif(const ProbeBuffer& b, ImageProbe* out) {
  out->width = static_cast<int>(load_u16le(b.bytes + 6));
  out->height = static_cast<int>(load_u16le(b.bytes + 8));
  out->alpha = 0;
  out->transparent = 0;
  size_t p = 13;
  if (b.bytes[10] & 0x80) p += 3u << ((b.bytes[10] & 7) + 1);
  while (p <= 1000 && b.at(p) == 0x21) {
    const uint8_t label = b.at(p + 1);
    if (label == 0xF9 && b.at(p + 2) > 3) {
      out->transparent = b.at(p + 3) & 1;
      break;
    }
    size_t q = p + 2;
    for (;;) {
      const uint8_t n = b.at(q);
      ++q;
      if (n == 0) break;
      q += n;  // past the buffer the next length reads as 0
    }
    p = q;
  }
  return true;
}

}  // namespace

uint32_t image_sniff_type(FileHandle* file) {
  uint8_t b[64] = {};
  vfs_seek(file, 0, VFS_SEEK_BEGINNING);
  vfs_read(file, b, sizeof b);
  vfs_seek(file, 0, VFS_SEEK_BEGINNING);
  if (magic_at(b, "FORM") && magic_at(b + 8, "ILBM")) return IMAGE_KIND_ILBM;
  if (b[0] == 0xFF && b[1] == 0xD8) return IMAGE_KIND_JPEG;
  if (b[0] == 0x89 && magic_at(b + 1, "PNG")) return IMAGE_KIND_PNG;
  if (magic_at(b, "BM")) return IMAGE_KIND_BMP;
  if (magic_at(b, "GIF87a") || magic_at(b, "GIF89a")) return IMAGE_KIND_GIF;
  return IMAGE_KIND_UNKNOWN;
}

int image_probe_size(FileHandle* file, ImageProbe* out) {
  ProbeBuffer b{};
  vfs_seek(file, 0, VFS_SEEK_BEGINNING);
  vfs_read(file, b.bytes, kProbeBytes);
  const uint8_t* p = b.bytes;
  bool ok = false;
  if (magic_at(p, "FORM") && magic_at(p + 8, "ILBM"))
    ok = probe_ilbm(b, out);
  else if (p[0] == 0xFF && p[1] == 0xD8)
    ok = probe_jpeg(file, out);
  else if (p[0] == 0x89 && magic_at(p + 1, "PNG"))
    ok = probe_png(file, b, out);
  else if (magic_at(p, "BM"))
    ok = probe_bmp(b, out);
  else if ((magic_at(p, "MM") && p[2] == 0 && p[3] == 0x2A) || (magic_at(p, "II") && p[2] == 0x2A && p[3] == 0))
    ok = probe_tiff(file, b, out);
  else if (magic_at(p, "GIF87a") || magic_at(p, "GIF89a"))
    ok = probe_gif(b, out);
  return ok ? 1 : 0;
}
