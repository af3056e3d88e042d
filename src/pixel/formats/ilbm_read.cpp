// Reading ILBM pictures into ARGB words, with the caller's palette override,
// pen colour and transparency requests.
#include <cstring>

#include "core/files/file_handle.h"
#include "base/mem.h"
#include "pixel/formats/image_memory.h"
#include "pixel/formats/ilbm_codec.h"
#include "pixel/formats/image_input.h"

namespace {

// Turns an ILBM file into one 32-bit word per pixel. image_read_ilbm looks the chunks up by name:
// BMHD gives the shape, CAMG the display mode, BODY the bit planes and CMAP the colours. Planes
// become palette indices, or whole words when there are 24 of them; the indices then go through
// the palette, which adjust_palette may change first. Pixels reach the caller only at the very
// end, so a failed load hands none over.
constexpr uint32_t kPaletteEnd = 0xFFFFFFFF;
// First candidate for a made-up key colour; adjust_palette steps on from it while the palette
// already holds the value.
constexpr uint32_t kFirstKey = 0xA8A8A8;

struct IlbmHeader {
  uint32_t width;
  // Signed, so a stored 0xFFFF reads as -1 and the decoder's size check refuses it.
  int32_t height;
  int planes;
  int masking;
  int compression;
  uint32_t transparent_index;
};

// Entries of a caller palette up to its end mark, at most 256.
size_t caller_palette_size(const uint32_t* palette) {
  size_t m = 0;
  while (m < 256 && palette[m] != kPaletteEnd) ++m;
  return m;
}

// Compares whole words, top byte included, and reads all 256 entries, so the array must have full
// size.
bool palette_holds(const uint32_t* palette, uint32_t colour) {
  for (int i = 0; i < 256; ++i)
    if (palette[i] == colour) return true;
  return false;
}

// Applies the caller's palette, pen colour and key requests to an indexed
// picture's palette; returns the transparent result.
int32_t adjust_palette(uint32_t* pal, const IlbmHeader& h, const uint32_t* caller, int32_t pen, int key1,
                       int key2) {
  // A caller palette wins over the other requests: pen and keys are then ignored and no key is
  // returned.
  if (caller) {
    const size_t m = caller_palette_size(caller);
    std::memcpy(pal, caller, m * 4);  // entries m..255 stay the file's
    return -1;
  }
  if (pen == -1 && !key1 && !key2) return -1;
  // An index past the palette names no colour: no key.
  const bool has_index = h.transparent_index < 256;
  if (h.planes == 1 && !key2) {
    // The pen replaces the colour that is not the transparent one: with index 0 it goes to entry
    // 1, otherwise to entry 0.
    const uint32_t other = h.transparent_index == 0 ? 1 : 0;
    if (pen != -1) pal[other] = static_cast<uint32_t>(pen);
    return has_index ? static_cast<int32_t>(pal[h.transparent_index]) : -1;
  }
  if (((h.masking == 2 && h.planes > 1) || (h.planes == 1 && key2)) && (key1 || key2) && has_index) {
    // The key must differ from every palette entry, or pixels of another index would match it too.
    // If 0xA8A8A8 is taken, the next try is 0xA8A8B7; 256 entries cannot block 257 tries, so the
    // search ends.
    uint32_t key = kFirstKey;
    while (palette_holds(pal, key)) key += 15;
    pal[h.transparent_index] = key;
    return static_cast<int32_t>(key);
  }
  return -1;
}

bool read_header(FileHandle* file, IlbmHeader* h, bool measure_only) {
  ImageInput in;
  image_input_init(&in, file);
  uint8_t b[24];
  // size, width, height; then x, y, planes, masking, compression, pad, key index
  const size_t want = measure_only ? 8 : 18;
  const bool ok = image_input_read(&in, b, want) == want;
  image_input_release(&in);
  if (!ok) return false;
  // Offsets count from the chunk's length field, so each is 4 more than the field's place inside
  // BMHD.
  h->width = load_u16be(b + 4);
  h->height = static_cast<int16_t>(load_u16be(b + 6));
  if (!measure_only) {
    h->planes = b[12];
    h->masking = b[13];
    h->compression = b[14];
    h->transparent_index = load_u16be(b + 16);
  }
  return true;
}

}  // namespace

ErrorCode image_read_ilbm(FileHandle* file, int measure_only, const uint32_t* palette, int32_t pen_colour,
                          int key_mode_1, int key_mode_2, int32_t* transparent_out, int* width_out,
                          int* height_out, uint32_t** pixels_out, uint32_t** palette_out) {
  if (palette_out) *palette_out = nullptr;
  IlbmHeader h{};
  if (!ilbm_find_chunk(file, "BMHD") || !read_header(file, &h, measure_only)) return ERR_LOADPICTURE2;
  if (measure_only) {
    if (width_out) *width_out = static_cast<int>(h.width);
    if (height_out) *height_out = h.height;
    return 0;
  }
  // Planes other than 1-8 and 24 have no conversion to pixels.
  if (h.width == 0 || h.height <= 0 || h.planes == 0 || (h.planes > 8 && h.planes != 24)) return ERR_LOADPICTURE2;

  bool ehb = false, ham6 = false, ham8 = false;
  if (h.planes < 24 && ilbm_find_chunk(file, "CAMG")) {
    uint8_t b[8];
    if (vfs_read(file, b, 8) == 8) {
      const uint32_t mode = load_u32be(b + 4);
      ehb = (mode & 0x80) != 0;
      // The hold-and-modify bit does not tell the two variants apart; the plane count does.
      if (mode & 0x800) (h.planes > 6 ? ham8 : ham6) = true;
    }
  }

  const int width = static_cast<int>(h.width), height = h.height;
  const size_t count = static_cast<size_t>(width) * height;
  const size_t rb = ilbm_row_bytes(width);
  // Also null past the size ceiling, so an oversized picture stops here, before the plane and
  // index blocks are allocated.
  MemBlock<uint32_t> pixels(image_argb_alloc(width, height));
  if (!pixels) return ERR_MEM;
  if (!ilbm_find_chunk(file, "BODY")) return ERR_LOADPICTURE2;
  uint8_t size_bytes[4];
  if (vfs_read(file, size_bytes, 4) != 4) return ERR_LOADPICTURE2;
  const uint32_t body_size = load_u32be(size_bytes);
  MemBlock<uint8_t> planes = mem_block<uint8_t>(rb * h.planes * height, true);
  MemBlock<uint8_t> indices = h.planes <= 8 ? mem_block<uint8_t>(count, true) : nullptr;
  if (!planes || (h.planes <= 8 && !indices)) return ERR_MEM;

  int ok;
  if (h.compression == 0)
    ok = ilbm_read_body_plain(file, planes.get(), body_size, width, height, h.planes, h.masking);
  else if (h.planes == 24)
    ok = ilbm_unpack_rows24(file, planes.get(), body_size, width, height, h.masking);
  else
    ok = ilbm_unpack_rows(file, planes.get(), body_size, width, height, h.planes, h.masking);
  if (!ok) return ERR_LOADPICTURE2;

  int32_t transparent = -1;
  if (h.planes == 24) {
    ilbm_planar_to_chunky(planes.get(), width, height, 24, rb, pixels.get(), static_cast<size_t>(width) * 4);
    for (size_t i = 0; i < count; ++i) {
      // The words are swapped in place to red on top: 0x332211 becomes 0x112233.
      const uint32_t v = pixels[i];  // red in bits 0-7, blue in 16-23
      pixels[i] = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    }
  } else {
    ilbm_planar_to_chunky(planes.get(), width, height, h.planes, rb, indices.get(), 0);
    uint32_t pal[256] = {};
    if (!ilbm_read_cmap(file, pal)) return ERR_LOADPICTURE2;
    // Extra half-brite: entries 32-63 are entries 0-31 at half brightness. The mask drops the bit
    // that each channel shifts into its neighbour: 0xFF8040 gives 0x7F4020.
    if (ehb)
      for (int i = 0; i < 32; ++i) pal[32 + i] = (pal[i] >> 1) & 0x7F7F7F;
    if (ham6) {
      ilbm_decode_ham6(indices.get(), pixels.get(), pal, width, height);
    } else if (ham8) {
      ilbm_decode_ham8(indices.get(), pixels.get(), pal, width, height);
    } else {
      // Must come before the mapping, so that a new pen or key colour shows in the pixels as well
      // as in the palette copy.
      transparent = adjust_palette(pal, h, palette, pen_colour, key_mode_1, key_mode_2);
      ilbm_map_indices(indices.get(), pixels.get(), pal, width, height);
      if (palette_out) {
        *palette_out = static_cast<uint32_t*>(mem_alloc(sizeof pal, 0));
        if (!*palette_out) return ERR_MEM;
        std::memcpy(*palette_out, pal, sizeof pal);
      }
    }
  }
  if (transparent_out) *transparent_out = transparent;
  if (width_out) *width_out = width;
  if (height_out) *height_out = height;
  // Ownership passes to the caller; without a pixels_out the block is freed on return.
  if (pixels_out) *pixels_out = pixels.release();
  return 0;
}
