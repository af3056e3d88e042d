// The GIF reader: header, frame scan, LZW decoder and disposal.
#include "pixel/formats/gif_read.h"

#include <algorithm>
#include <cstring>

#include "core/files/file_handle.h"
#include "base/mem.h"
#include "pixel/formats/image_memory.h"

namespace {

// Entries the frame table gains each time it is full.
constexpr int32_t kFrameTableStep = 4096;
constexpr int kMaxCodes = 4096;

struct Rect {
  int32_t x0, y0, x1, y1;  // clipped to the screen, x1 and y1 exclusive
};

Rect clip(const GifReader* r, int32_t left, int32_t top, int32_t width, int32_t height) {
  // With a screen 100 wide, a frame at 90 of width 20 gives 90 to 100. One at 120 would end before
  // it starts, so the lines below make it empty; fill_rect and copy_rect need counts that are not
  // negative.
  Rect c{std::max(left, 0), std::max(top, 0), std::min(left + width, r->width), std::min(top + height, r->height)};
  if (c.x1 < c.x0) c.x1 = c.x0;
  if (c.y1 < c.y0) c.y1 = c.y0;
  return c;
}

Rect last_frame_rect(const GifReader* r) { return clip(r, r->left, r->top, r->frame_width, r->frame_height); }

void fill_rect(GifReader* r, const Rect& c, uint32_t colour) {
  for (int32_t y = c.y0; y < c.y1; ++y) std::fill_n(r->canvas + size_t(y) * r->width + c.x0, c.x1 - c.x0, colour);
}

void copy_rect(const GifReader* r, const Rect& c, const uint32_t* from, uint32_t* to) {
  for (int32_t y = c.y0; y < c.y1; ++y) {
    const size_t at = size_t(y) * r->width + c.x0;
    std::memcpy(to + at, from + at, size_t(c.x1 - c.x0) * 4);
  }
}

// The canvas before the first frame.
void reset_canvas(GifReader* r) {
  // Table colours have a zero top byte, while drawn pixels get 0xFF there. The canvas therefore
  // starts with top byte 0 in both cases; only the colour bits differ.
  const uint32_t fill = r->blank_canvas && r->keep_transparency ? 0 : r->global[r->background];
  std::fill_n(r->canvas, size_t(r->width) * r->height, fill);
}

bool read_table(GifReader* r, uint32_t* table, int packed) {
  // The low three bits give the size: 0 means 2 entries, 7 means 256, which just fills rgb.
  const int entries = 2 << (packed & 7);
  uint8_t rgb[768];
  if (image_input_read(&r->in, rgb, size_t(entries) * 3) != size_t(entries) * 3) return false;
  for (int i = 0; i < entries; ++i)
    table[i] = (uint32_t(rgb[i * 3]) << 16) | (uint32_t(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
  // Clears what an earlier, larger table left behind, so an index past this table reads as black
  // and not as an old colour.
  std::fill(table + entries, table + 256, 0u);
  return true;
}

// Skips sub-blocks up to their zero-length terminator; false at the end of the file.
bool skip_sub_blocks(ImageInput* in) {
  for (;;) {
    const int n = image_input_byte(in);
    if (n < 0) return false;
    if (n == 0) return true;
    if (!image_input_skip(in, uint64_t(n))) return false;
  }
}

// Reads codes least significant bit first from the data sub-blocks.
struct CodeReader {
  ImageInput* in;
  // Holds bits read but not yet used. At most 11 are left when a byte is added for a 12-bit code,
  // so 19 is the highest count and 32 bits are enough.
  uint32_t bits = 0;
  int count = 0;
  // Bytes unread in the current sub-block. Codes may run across sub-block borders, and
  // gif_lzw_decode uses the rest of this count to find the terminator.
  int block_left = 0;
  bool ended = false;  // a zero-length sub-block or the end of the file came

  int next(int width) {
    while (count < width) {
      if (block_left == 0) {
        const int n = image_input_byte(in);
        if (n <= 0) {
          ended = true;
          return -1;
        }
        block_left = n;
      }
      const int b = image_input_byte(in);
      if (b < 0) {
        ended = true;
        return -1;
      }
      --block_left;
      bits |= uint32_t(b) << count;
      count += 8;
    }
    // With width 9, the bytes 0x04 and 0x01 form 0x0104, code 260, and 7 bits stay for the next
    // call.
    const int code = static_cast<int>(bits & ((1u << width) - 1));
    bits >>= width;
    count -= width;
    return code;
  }
};

// Stores the pixels of one frame row by row (interlaced: in four passes),
// clipped to the screen; the transparent index leaves the canvas as it is.
struct PixelSink {
  GifReader* r;
  int32_t left, top, width, height;
  bool interlaced;
  int32_t x = 0, row = 0, pass = 0, y = 0;
  // Set by the caller to width x height. put counts clipped and transparent pixels too, since the
  // data holds an index for them as well.
  uint64_t left_to_store = 0;

  void put(uint8_t index) {
    const int32_t cx = left + x, cy = top + y;
    if (index != r->transparent && cx < r->width && cy < r->height)
      r->canvas[size_t(cy) * r->width + cx] = r->palette[index] | 0xFF000000u;
    --left_to_store;
    if (++x < width) return;
    x = 0;
    if (!interlaced) {
      ++y;
      return;
    }
    // Rows of a frame 10 high come in the order 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. Small
    // frames can have empty passes, so the step to the next start is a loop.
    static const int32_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    y += kStep[pass];
    while (y >= height && pass < 3) y = kStart[++pass];
  }
};

// Rebuilds the code table while reading: each code after the first adds the previous string plus
// the first byte of the current one. Returns true once the frame has all its pixels, whether or
// not the data after them is complete.
bool gif_lzw_decode(GifReader* r, PixelSink* sink) {
  const int size = image_input_byte(&r->in);
  if (size < 0 || size > 8) return false;
  // For size 8 the literals are 0 to 255, clear is 256, end is 257 and the first table entry is
  // 258.
  const int clear = 1 << size, end = clear + 1;
  int width = size + 1, next_free = clear + 2, prev = -1;
  uint8_t prev_first = 0;
  CodeReader codes{&r->in};
  while (sink->left_to_store > 0) {
    const int code = codes.next(width);
    if (code < 0 || code == end) return false;  // the data ends before the last pixel
    if (code == clear) {
      width = size + 1;
      next_free = clear + 2;
      prev = -1;
      continue;
    }
    if (prev < 0) {
      // The first code after a clear must be a literal: no entry is defined yet.
      if (code > clear) return false;
      sink->put(static_cast<uint8_t>(code));
      prev = code;
      prev_first = static_cast<uint8_t>(code);
      continue;
    }
    if (code > next_free) return false;
    // A full table takes no further codes without a clear code.
    if (next_free >= kMaxCodes) return false;
    // Expand the string onto the stack, last byte first.
    int sp = 0, c = code;
    // The code may name the entry about to be made, which is the previous string plus its own
    // first byte. After literal 65, code 258 (size 8) gives 65, 65.
    if (code == next_free) {
      r->stack[sp++] = prev_first;
      c = prev;
    }
    // An entry's prefix is a lower code than the entry itself, so the walk comes down to a literal
    // and stops.
    while (c > end) {
      if (sp >= kMaxCodes) return false;
      r->stack[sp++] = r->suffix[c];
      c = r->prefix[c];
    }
    r->stack[sp++] = static_cast<uint8_t>(c);
    const uint8_t first = static_cast<uint8_t>(c);
    while (sp > 0 && sink->left_to_store > 0) sink->put(r->stack[--sp]);
    r->prefix[next_free] = static_cast<uint16_t>(prev);
    r->suffix[next_free] = first;
    ++next_free;
    // The width grows as soon as the next entry needs it: at 512 codes go from 9 to 10 bits. At
    // 4096 it stays 12.
    if (next_free == (1 << width) && next_free < kMaxCodes) ++width;
    prev = code;
    prev_first = first;
  }
  // The rest of the data (the end code, padding) up to the terminator: left
  // in place, a leftover byte could read as a block introducer.
  if (codes.ended) return true;
  if (!image_input_skip(&r->in, uint64_t(codes.block_left))) return true;
  skip_sub_blocks(&r->in);
  return true;
}

// Prepares the canvas for the following frame. It relies on the rectangle, palette and disposal of
// the frame just drawn, so it must run before gif_decode_frames resets the palette or reads
// another frame. Values other than 2 and 3 leave the picture standing.
void gif_dispose(GifReader* r) {
  const Rect c = last_frame_rect(r);
  if (r->disposal == 2) {
    const int index = r->transparent >= 0 ? r->transparent : r->background;
    fill_rect(r, c, r->palette[index]);
  } else if (r->disposal == 3) {
    copy_rect(r, c, r->saved, r->canvas);
  }
}

bool add_frame_entry(GifReader* r, const GifFrameEntry& e) {
  if (r->frames_used == r->frames_capacity) {
    const int32_t capacity = r->frames_capacity + kFrameTableStep;
    auto* grown = static_cast<GifFrameEntry*>(mem_alloc(size_t(capacity) * sizeof(GifFrameEntry), 0));
    if (!grown) return false;
    // The old table is given up only after the copy, so a failed allocation leaves the entries
    // intact.
    std::memcpy(grown, r->frames, size_t(r->frames_used) * sizeof(GifFrameEntry));
    mem_free(r->frames);
    r->frames = grown;
    r->frames_capacity = capacity;
  }
  r->frames[r->frames_used++] = e;
  return true;
}

// Decodes frames from the file's position up to target (-1: all of them,
// entering each in the frame table). The target's disposal is not applied.
bool gif_decode_frames(GifReader* r, int target) {
  const bool indexing = target < 0;
  int32_t number = indexing ? 0 : r->next_frame;
  // Taken before any extension blocks, so a later seek to this frame also rereads its delay,
  // disposal and transparent index.
  int64_t frame_start = image_input_tell(&r->in);
  int32_t delay = 0, disposal = 0, transparent = -1;
  r->palette = r->global;
  bool ok = true;
  for (;;) {
    const int c = image_input_byte(&r->in);
    if (c < 0 || c == 0x3B) break;
    if (c == 0x21) {
      const int label = image_input_byte(&r->in);
      if (label < 0) {
        ok = false;
        break;
      }
      if (label != 0xF9) {
        if (!skip_sub_blocks(&r->in)) {
          ok = false;
          break;
        }
        continue;
      }
      uint8_t d[4] = {};
      size_t got = 0;
      bool read_ok = true;
      for (;;) {
        const int n = image_input_byte(&r->in);
        if (n < 0) {
          read_ok = false;
          break;
        }
        if (n == 0) break;
        uint8_t block[255];
        if (image_input_read(&r->in, block, size_t(n)) != size_t(n)) {
          read_ok = false;
          break;
        }
        for (int i = 0; i < n && got < 4; ++i) d[got++] = block[i];
      }
      if (!read_ok) {
        ok = false;
        break;
      }
      delay = d[1] | (d[2] << 8);
      // A byte of 0x09 gives disposal 2 and, from its lowest bit, a transparent index.
      disposal = d[0] >> 2;  // the reserved bits stay
      if (d[0] & 1) transparent = d[3];
      continue;
    }
    if (c != 0x2C) continue;
    uint8_t desc[9];
    if (image_input_read(&r->in, desc, 9) != 9) {
      ok = false;
      break;
    }
    const int32_t left = int32_t(load_u16le(desc)), top = int32_t(load_u16le(desc + 2));
    const int32_t fw = int32_t(load_u16le(desc + 4)), fh = int32_t(load_u16le(desc + 6));
    const int packed = desc[8];
    if (indexing) {
      // A key frame replaces the whole canvas, so decoding can start there without the frames
      // before it. Disposal 3 is ruled out because it brings back the canvas from before the
      // frame, which a direct start does not have.
      const bool key = left == 0 && top == 0 && fw >= r->width && fh >= r->height && transparent < 0 && disposal != 3;
      if (!add_frame_entry(r, {delay, uint8_t(key ? 1 : 0), frame_start})) {
        ok = false;
        break;
      }
    }
    if (packed & 0x80) {
      if (!read_table(r, r->local, packed)) {
        ok = false;
        break;
      }
      r->palette = r->local;
    }
    // Kept in the reader because gif_dispose needs them after this function has returned the
    // target frame.
    r->left = left;
    r->top = top;
    r->frame_width = fw;
    r->frame_height = fh;
    r->transparent = transparent;
    r->disposal = disposal;
    // Both steps must come before the first pixel is drawn: the fill would wipe the frame, and the
    // saved copy would already contain it.
    if (number == 0 && transparent >= 0 && disposal == 2)
      fill_rect(r, clip(r, 0, 0, r->width, r->height), r->palette[transparent]);
    else if (disposal == 3)
      copy_rect(r, last_frame_rect(r), r->canvas, r->saved);
    PixelSink sink{r, left, top, fw, fh, (packed & 0x40) != 0};
    sink.left_to_store = uint64_t(fw) * uint64_t(fh);
    if (!gif_lzw_decode(r, &sink)) {
      ok = false;
      break;
    }
    // Returns before the disposal so that the caller can copy the finished picture first.
    if (number == target) {
      r->next_frame = number + 1;
      r->transparency_reported = r->keep_transparency && r->transparent >= 0;
      return true;
    }
    gif_dispose(r);
    ++number;
    frame_start = image_input_tell(&r->in);
    // Palette, delay, disposal and transparency hold for one frame only. The reset has to follow
    // gif_dispose, which still reads the palette.
    r->palette = r->global;
    delay = disposal = 0;
    transparent = -1;
  }
  // After a failure the position is lost: the next request starts afresh.
  r->next_frame = ok ? number : -1;
  if (indexing) r->frame_count = number;
  r->transparency_reported = r->keep_transparency && r->transparent >= 0;
  return ok;
}

bool read_header(FileHandle* file, uint8_t h[13]) {
  // Only five letters are compared, so the sixth may be anything. The 13 bytes also hold the
  // screen size at 6 and 8, the table flags at 10 and the background index at 11.
  return vfs_read(file, h, 13) == 13 && (std::memcmp(h, "GIF87", 5) == 0 || std::memcmp(h, "GIF89", 5) == 0);
}

}  // namespace

// Closes the file whether or not the header was good, so the caller must not use it again.
int gif_measure(FileHandle* file, int* width_out, int* height_out) {
  uint8_t h[13];
  const bool ok = read_header(file, h);
  if (ok) {
    if (width_out) *width_out = int(load_u16le(h + 6));
    if (height_out) *height_out = int(load_u16le(h + 8));
  }
  vfs_close(file);
  return ok ? 1 : 0;
}

// Takes over the file: it is closed on each path that returns null, measuring included, and
// otherwise by gif_reader_close.
GifReader* gif_reader_open(FileHandle* file, int* width_out, int* height_out, int* count_out, int measure_only,
                           int blank_canvas, int keep_transparency) {
  if (measure_only) {
    gif_measure(file, width_out, height_out);
    return nullptr;
  }
  uint8_t h[13];
  if (!read_header(file, h)) {
    vfs_close(file);
    return nullptr;
  }
  auto* r = static_cast<GifReader*>(mem_alloc(sizeof(GifReader), 1));
  if (!r) {
    vfs_close(file);
    return nullptr;
  }
  r->file = file;
  r->width = int32_t(load_u16le(h + 6));
  r->height = int32_t(load_u16le(h + 8));
  r->background = h[11];
  r->blank_canvas = blank_canvas;
  r->keep_transparency = keep_transparency;
  r->transparent = -1;
  r->next_frame = 0;
  r->frames = static_cast<GifFrameEntry*>(mem_alloc(kFrameTableStep * sizeof(GifFrameEntry), 0));
  r->frames_capacity = kFrameTableStep;
  r->canvas = image_argb_alloc(r->width, r->height);
  r->saved = image_argb_alloc(r->width, r->height);
  image_input_init(&r->in, file);
  if (!r->frames || !r->canvas || !r->saved || ((h[10] & 0x80) && !read_table(r, r->global, h[10]))) {
    gif_reader_close(r);
    return nullptr;
  }
  reset_canvas(r);
  r->first_block = image_input_tell(&r->in);
  // A frame that fails to decode ends the index: the frames before it stay usable.
  gif_decode_frames(r, -1);
  // Indexing has moved both the file position and the canvas to the end, so the first request must
  // look for a starting point.
  r->next_frame = -1;
  if (width_out) *width_out = r->width;
  if (height_out) *height_out = r->height;
  if (count_out) *count_out = r->frame_count;
  return r;
}

uint32_t* gif_reader_frame(GifReader* r, int n, int* transparency_out) {
  if (n < 0) return nullptr;
  // The next frame in order continues on the present canvas; any other number restarts. With key
  // frames 0 and 5, asking for 7 after 2 decodes 5, 6 and 7.
  if (n != r->next_frame) {
    int32_t key = -1;
    for (int32_t i = std::min(n, r->frames_used - 1); i >= 0; --i)
      if (r->frames[i].keyframe) {
        key = i;
        break;
      }
    if (key >= 0) {
      image_input_seek(&r->in, r->frames[key].start);
      r->next_frame = key;
    } else {
      // Without a key frame the whole sequence is replayed, and that needs the canvas as it was
      // before the first frame.
      reset_canvas(r);
      image_input_seek(&r->in, r->first_block);
      r->next_frame = 0;
    }
  }
  if (!gif_decode_frames(r, n)) return nullptr;
  const size_t bytes = size_t(r->width) * size_t(r->height) * 4;
  auto* copy = static_cast<uint32_t*>(mem_alloc(bytes, 0));
  if (!copy) return nullptr;
  std::memcpy(copy, r->canvas, bytes);
  // Done after the copy, so the caller gets the frame as shown while the canvas is ready for the
  // next one.
  gif_dispose(r);
  if (transparency_out) *transparency_out = r->transparency_reported;
  return copy;
}

void gif_reader_close(GifReader* r) {
  if (!r) return;
  mem_free(r->frames);
  mem_free(r->canvas);
  mem_free(r->saved);
  if (r->file) vfs_close(r->file);
  mem_free(r);
}
