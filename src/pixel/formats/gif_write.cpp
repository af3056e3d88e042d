// The GIF writer: file layout, changed-rectangle optimisation and the LZW
// compressor.
#include "pixel/formats/gif_write.h"

#include <algorithm>
#include <cstring>

#include "core/error/error.h"
#include "core/files/file_handle.h"
#include "base/mem.h"
#include "pixel/formats/image_memory.h"
#include "pixel/formats/image_input.h"

namespace {

// A prime above the 4096 possible codes: the table never fills, and a probe with any step from 1
// up reaches an empty slot, so the search loop in gif_lzw_encode ends.
constexpr int kHashSize = 5003;
constexpr int kMaxCode = 4095;
constexpr size_t kSubBlock = 254;

// A short write sets write_error, which stays set, so callers go on writing and report ERR_WRITE
// once at the end.
void put(GifWriter* w, const void* data, size_t n) {
  if (vfs_write(w->file, data, n) != n) w->write_error = 1;
}

// Codes packed least significant bit first into sub-blocks.
struct CodePacker {
  GifWriter* w;
  uint8_t* block;  // 256 bytes: the length byte, then the data
  size_t used = 0;
  uint32_t bits = 0;
  int count = 0;

  void flush_block() {
    // An empty block must not go out: its length byte of 0 would end the image data.
    if (!used) return;
    block[0] = static_cast<uint8_t>(used);
    put(w, block, used + 1);
    used = 0;
  }
  void byte(uint8_t b) {
    block[1 + used++] = b;
    if (used == kSubBlock) flush_block();
  }
  void code(int c, int width) {
    // At most 7 bits are left from the previous call and a code has at most 12, so 19 bits wait
    // here at most and the 32-bit word cannot overflow.
    bits |= uint32_t(c) << count;
    count += width;
    while (count >= 8) {
      byte(static_cast<uint8_t>(bits));
      bits >>= 8;
      count -= 8;
    }
  }
  void finish() {
    if (count > 0) byte(static_cast<uint8_t>(bits));
    bits = 0;
    count = 0;
    flush_block();
  }
};

// The string table: an open-addressed hash of {code, prefix, suffix}.
struct LzwTables {
  MemBlock<uint16_t> codes = mem_block<uint16_t>(kHashSize, true);  // 0: an empty slot
  MemBlock<uint16_t> prefixes = mem_block<uint16_t>(kHashSize);
  MemBlock<uint8_t> suffixes = mem_block<uint8_t>(kHashSize);
  MemBlock<uint8_t> block = mem_block<uint8_t>(256);
  bool allocated() const { return codes && prefixes && suffixes && block; }
};

// prefix holds the code of the longest known string matched so far. When that string plus the next
// pixel is not in the table, its code goes out, the longer string takes the next free code and
// matching restarts from the pixel. With initial_bits 9, clear is 256, end is 257 and the first
// new string gets 258.
ErrorCode gif_lzw_encode(GifWriter* w, const uint8_t* pixels, int width, int height, int stride, int initial_bits) {
  LzwTables t;
  if (!t.allocated()) return ERR_MEM;
  CodePacker out{w, t.block.get()};
  const int clear = 1 << (initial_bits - 1), end = clear + 1;
  int next_free = clear + 2, bits = initial_bits, largest = (1 << bits) - 1;
  // Writes a code, then widens the codes when the next free code no longer fits.
  auto emit = [&](int c) {
    out.code(c, bits);
    // next_free is the code about to be assigned, not the last one used: when it reaches 512, the
    // code just written was the last of 9 bits. A decoder builds its table one entry behind and
    // widens at the same point.
    if (next_free > largest) {
      ++bits;
      largest = bits == 12 ? 4096 : (1 << bits) - 1;  // 12 bits: no further growth
    }
  };
  out.code(clear, bits);
  int prefix = -1;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const int pixel = row[x];
      if (prefix < 0) {
        prefix = pixel;
        continue;
      }
      int slot = (pixel << 4) + prefix;
      // The highest start is (255 << 4) + 4095 = 8175, so one subtraction is enough. Slot 0 needs
      // its own step below, because a step of 5003 would come back to the same slot.
      if (slot >= kHashSize) slot -= kHashSize;
      const int step = slot == 0 ? 1 : kHashSize - slot;
      bool found = false;
      while (t.codes[slot] != 0) {
        if (t.prefixes[slot] == prefix && t.suffixes[slot] == pixel) {
          found = true;
          break;
        }
        slot -= step;
        if (slot < 0) slot += kHashSize;
      }
      if (found) {
        prefix = t.codes[slot];
        continue;
      }
      emit(prefix);
      if (next_free <= kMaxCode) {
        t.codes[slot] = static_cast<uint16_t>(next_free++);
        t.prefixes[slot] = static_cast<uint16_t>(prefix);
        t.suffixes[slot] = static_cast<uint8_t>(pixel);
      } else {
        // The codes have run out. The clear code still goes out at the old width, since the
        // decoder narrows its codes only after reading it.
        out.code(clear, bits);
        // Clearing codes is enough: prefixes and suffixes are read only in slots whose code is not
        // 0.
        std::memset(t.codes.get(), 0, kHashSize * 2);
        bits = initial_bits;
        largest = (1 << bits) - 1;
        next_free = clear + 2;
      }
      prefix = pixel;
    }
  }
  if (prefix >= 0) emit(prefix);
  out.code(end, bits);
  out.finish();
  return 0;
}

// Smallest width from 1 to 8 whose table holds the colours: 2 give 1, 5 give 3, 256 give 8.
int bits_for(int colours) {
  int bits = 1;
  while (bits < 8 && (1 << bits) < colours) ++bits;
  return bits;
}

struct FrameRect {
  int left, top, width, height;
};

// The rectangle of pixels whose index is not what the previous frame's
// index maps to in the current palette.
FrameRect changed_rect(const GifWriter* w, const uint8_t* cur, const int16_t* map) {
  const int width = w->width, height = w->height;
  const uint8_t* prev = w->previous;
  auto differs = [&](int x, int y) {
    const size_t i = size_t(y) * width + x;
    // A map entry of -1 (the old colour is not in the new palette) equals no index, so such a
    // pixel counts as changed.
    return cur[i] != map[prev[i]];
  };
  auto first_in_row = [&](int y) {
    for (int x = 0; x < width; ++x)
      if (differs(x, y)) return x;
    return -1;
  };
  int top = -1, v = -1;
  for (int y = 0; y < height && top < 0; ++y)
    if ((v = first_in_row(y)) >= 0) top = y;
  // Nothing changed, but the frame still needs a rectangle to carry its delay, so a tiny one at
  // the corner is returned.
  if (top < 0) return {0, 0, width > 1 ? 2 : 1, 1};
  int bottom = top, right = v;
  for (int y = height - 1; y > top; --y) {
    const int d = first_in_row(y);
    if (d >= 0) {
      bottom = y;
      // v and right are now columns known to differ, so the column scans below need to look only
      // outside them.
      right = std::max(v, d);
      v = std::min(v, d);
      break;
    }
  }
  auto column_differs = [&](int x) {
    for (int y = top; y <= bottom; ++y)
      if (differs(x, y)) return true;
    return false;
  };
  int left = v;
  for (int x = 0; x < v; ++x)
    if (column_differs(x)) {
      left = x;
      break;
    }
  for (int x = width - 1; x > right; --x)
    if (column_differs(x)) {
      right = x;
      break;
    }
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

ErrorCode gif_writer_open(const char* name, int width, int height, GifWriter** writer_out) {
  // The screen size is two 16-bit fields: a larger picture would be written
  // with its size cut to the low bits, a file no reader decodes as it was.
  if (width > 65535 || height > 65535) return ERR_WRONGUSAGE;
  FileHandle* file = vfs_open(name, VFS_WRITE | VFS_ADAPTERS, nullptr);
  if (!file) {
    set_error_arg_string(name);
    return ERR_WRITEFILE;
  }
  // Zeroed, because previous, frame_counter and write_error must start at 0 and are not set below.
  auto* w = static_cast<GifWriter*>(mem_alloc(sizeof(GifWriter), 1));
  const size_t pixels = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
  if (w) w->frame = static_cast<uint8_t*>(mem_alloc(pixels, 0));
  if (!w || !w->frame) {
    mem_free(w);
    vfs_close(file);
    return ERR_MEM;
  }
  w->file = file;
  w->width = width;
  w->height = height;
  uint8_t head[13 + 768] = {'G', 'I', 'F', '8', '9', 'a'};
  store_u16le(head + 6, uint32_t(width));
  store_u16le(head + 8, uint32_t(height));
  head[10] = 0xF7;  // global table of 256 entries, 8-bit colour resolution
  // This text fills the first entries of the global table. No pixel uses them, as each frame
  // brings its own local table.
  std::memcpy(head + 13, "Amiga rules!", 13);
  put(w, head, sizeof head);
  if (w->write_error) {
    gif_writer_close(w);
    return ERR_WRITE;
  }
  *writer_out = w;
  return 0;
}

ErrorCode gif_writer_add_frame(GifWriter* w, uint8_t* indices, int width, int height, int delay_ms,
                               uint32_t* palette, int colour_count, int transparent_index, int optimise,
                               int delta_transparency) {
  if (width != w->width || height != w->height) return ERR_WRONGUSAGE;
  const int colours = std::clamp(colour_count, 1, 256);
  // All 256 entries are compared with the next frame's palette, and the table written below is
  // rounded up to a power of two: 100 colours write 128 entries, the last 28 white.
  for (int i = colours; i < 256; ++i) palette[i] = 0xFFFFFFFF;
  const int bits = bits_for(colours);
  const size_t count = size_t(width) * size_t(height);
  const uint8_t fill = static_cast<uint8_t>(colours - 1);

  FrameRect rect{0, 0, width, height};
  if (optimise) {
    std::memcpy(w->frame, indices, count);
    // A frame with its own transparent index is written whole, as its disposal clears the area
    // instead of keeping it for the next frame.
    if (w->previous && transparent_index < 0) {
      int16_t map[256];
      // Matches the palettes by colour: if old index 7 and new index 2 are the same red, map[7] is
      // 2 and a pixel going from 7 to 2 is unchanged.
      for (int c = 0; c < 256; ++c) {
        map[c] = -1;
        for (int j = 0; j < 256; ++j)
          if (palette[j] == w->previous_palette[c]) {
            map[c] = static_cast<int16_t>(j);
            break;
          }
      }
      rect = changed_rect(w, indices, map);
      for (int y = rect.top; y < rect.top + rect.height; ++y)
        for (int x = rect.left; x < rect.left + rect.width; ++x) {
          const size_t i = size_t(y) * width + x;
          if (palette[indices[i]] == w->previous_palette[w->previous[i]]) indices[i] = fill;
        }
    }
  }

  uint8_t gce[8] = {0x21, 0xF9, 4, 0x04, 0, 0, fill, 0};
  if (transparent_index >= 0) {
    // Disposal 2 (back to the background) with the transparent flag. The default 0x04 is disposal
    // 1, which leaves the picture in place, and 0x05 adds the flag to that.
    gce[3] = 0x09;
    gce[6] = static_cast<uint8_t>(transparent_index);
  } else if (optimise && delta_transparency) {
    gce[3] = 0x05;
  }
  // Milliseconds to hundredths, rounded down: 45 becomes 4, and anything under 10 becomes 0.
  store_u16le(gce + 4, static_cast<uint32_t>(delay_ms / 10));
  put(w, gce, sizeof gce);
  if (w->frame_counter == 0) {
    static const uint8_t kLoop[19] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E',
                                      '2',  '.',  '0', 3,   1,   0,   0,   0};
    put(w, kLoop, sizeof kLoop);
  }
  uint8_t desc[10] = {0x2C};
  store_u16le(desc + 1, uint32_t(rect.left));
  store_u16le(desc + 3, uint32_t(rect.top));
  store_u16le(desc + 5, uint32_t(rect.width));
  store_u16le(desc + 7, uint32_t(rect.height));
  // The high bit announces a local table and the low three bits hold its width less one: 16
  // colours give 0x83.
  desc[9] = static_cast<uint8_t>(0x80 | (bits - 1));
  put(w, desc, sizeof desc);
  uint8_t table[768];
  for (int i = 0; i < (1 << bits); ++i) {
    table[i * 3] = static_cast<uint8_t>(palette[i] >> 16);
    table[i * 3 + 1] = static_cast<uint8_t>(palette[i] >> 8);
    table[i * 3 + 2] = static_cast<uint8_t>(palette[i]);
  }
  put(w, table, size_t(3) << bits);
  // The format allows no code size below 2, even for two colours. The encoder starts one bit wider
  // to fit the clear and end codes.
  const uint8_t min_code_size = static_cast<uint8_t>(bits < 3 ? 2 : bits);
  put(w, &min_code_size, 1);
  // Starts at the rectangle's corner but steps by the full picture width from row to row.
  const ErrorCode rc = gif_lzw_encode(w, indices + size_t(rect.top) * width + rect.left, rect.width, rect.height,
                                      width, min_code_size + 1);
  if (rc) return rc;
  const uint8_t terminator = 0;
  put(w, &terminator, 1);
  ++w->frame_counter;

  if (optimise) {
    // The whole frame, before substitution, is what the next one is compared with.
    if (!w->previous) {
      w->previous = static_cast<uint8_t*>(mem_alloc(count, 0));
      if (!w->previous) return ERR_MEM;
    }
    // The old previous buffer becomes the scratch copy for the next frame, which overwrites it
    // before reading it.
    std::swap(w->previous, w->frame);
    std::memcpy(w->previous_palette, palette, sizeof w->previous_palette);
  }
  return w->write_error ? ERR_WRITE : 0;
}

ErrorCode gif_writer_close(GifWriter* w) {
  if (!w) return 0;
  const uint8_t trailer = 0x3B;
  put(w, &trailer, 1);
  // A failed close counts as a failed write, so the result is known only after it and must be
  // taken before the writer is freed.
  if (!vfs_close(w->file)) w->write_error = 1;
  const ErrorCode rc = w->write_error ? ERR_WRITE : 0;
  mem_free(w->previous);
  mem_free(w->frame);
  mem_free(w);
  return rc;
}
