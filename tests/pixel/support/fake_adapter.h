// A display adapter for tests of the bitmap layer and the kernels built on
// it: it owns real pixel memory (so software paths can lock and draw into its
// stores) and logs every entry point called, in order, as one text line each.
// Header-only (this folder is no test program of its own).
//
//   pm_test::FakeAdapter fake(ADAPTER_OWN_BITMAPS, ADAPTER_CAP_BLIT);
//   BitmapHandle* b = bitmap_new(5, 3, 0, nullptr);   // "AllocBitMap 0 5x3 clear=0 #1"
//   EXPECT_EQ(fake.log[0], "AllocBitMap 0 5x3 clear=0 #1");
//
// Stores are numbered from 1 in allocation order; lines name them "#n".
// Colour rows are padded to 8 pixels and plane rows to 8 bytes, unlike the
// heap rules, so a test can tell which party laid a store out.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/kernels/pixel_format.h"

namespace pm_test {

class FakeAdapter {
 public:
  struct Store {
    int id;
    int kind;  // 0 colour, 1 alpha, 2 mask, 3 video
    int width, height;
    int row_bytes;
    std::vector<uint8_t> own;  // empty when the memory is the caller's
    uint8_t* pixels;
  };
  struct Call {  // a BltBitMap as received
    AdapterBlit blit;
    uint8_t raw[sizeof(AdapterBlit)];
    uint32_t flags;
  };

  std::vector<std::string> log;
  std::vector<Call> blits;
  std::vector<std::unique_ptr<Store>> stores;  // live and freed (freed ones are marked)
  std::vector<int> freed;
  int locks_open = 0;
  bool fail_locks = false;
  bool fail_allocs = false;
  int fail_kind = -1;  // AllocBitMap refuses this kind only (0 colour, 1 alpha, 2 mask)
  int allocs_left = -1;  // when >= 0: AllocBitMap succeeds this many more times, then refuses
  bool fail_video = false;  // AllocVideoBitMap refuses
  bool fail_reads = false;  // ReadVideoPixels refuses
  int read_alpha = 0;  // what ReadVideoPixels reports
  // What the last AllocVideoBitMap was asked for (copied: the request lives
  // on the caller's stack), with the ARGB pixels it carried.
  bool got_request = false;
  VideoBitmapRequest last_request{};
  std::vector<uint32_t> last_request_pixels;
  int last_video_flags = 0;
  DisplayAdapterRecord record{};

  FakeAdapter(uint32_t flags, uint32_t caps, int format = PIXFMT_ARGB32, int foreign = 0, int screen_format = -1,
              uint32_t bitmap_caps = 0) {
    current() = this;
    record.flags = flags;
    record.drawing_caps = caps;
    record.bitmap_caps = bitmap_caps;
    record.pixel_format = format;
    record.foreign = foreign;
    record.screen_format = screen_format;
    DisplayAdapterEntries& e = record.entries;
    e.AllocBitMap = &alloc_bitmap;
    e.FreeBitMap = &free_bitmap;
    e.LockBitMap = &lock_bitmap;
    e.UnLockBitMap = &unlock_bitmap;
    e.GetBitMapAttr = &bitmap_attr;
    e.FreeVideoBitMap = &free_video;
    e.DoVideoBitMapMethod = &video_method;
    e.ReadVideoPixels = &read_video;
    e.FreeVideoPixels = &free_video_pixels;
    e.BltBitMap = &blt;
    e.RectFill = &rect_fill;
    e.WritePixel = &write_pixel;
    e.Line = &line;
    e.alloc_video_bitmap = &alloc_video;
    e.bitmap_from_pixels = nullptr;
    display_adapter_install(&record);
  }
  ~FakeAdapter() {
    display_adapter_install(nullptr);
    current() = nullptr;
  }
  FakeAdapter(const FakeAdapter&) = delete;
  FakeAdapter& operator=(const FakeAdapter&) = delete;

  // The store behind an adapter pointer (a Store*), or NULL.
  static Store* store(void* p) { return static_cast<Store*>(p); }
  std::string joined() const {
    std::string s;
    for (const auto& l : log) s += l + "\n";
    return s;
  }

 private:
  static FakeAdapter*& current() {
    static FakeAdapter* f = nullptr;
    return f;
  }
  __attribute__((format(printf, 1, 2))) static std::string fmt(const char* format, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return buf;
  }
  static std::string name(void* p) { return p ? "#" + std::to_string(store(p)->id) : "NULL"; }

  Store* make(int kind, int width, int height, uint8_t* memory, int row_bytes, int clear) {
    auto s = std::make_unique<Store>();
    s->id = static_cast<int>(stores.size()) + 1;
    s->kind = kind;
    s->width = width;
    s->height = height;
    int bpp = (kind == 0 || kind == 3) ? pixel_format_bytes(record.pixel_format) : 1;
    int padded = kind == 2 ? ((width + 63) / 64) * 8 : ((width + 7) / 8) * 8;
    s->row_bytes = memory ? row_bytes : (kind == 2 ? padded : padded * bpp);
    if (memory) {
      s->pixels = memory;
    } else {
      s->own.assign(static_cast<size_t>(s->row_bytes) * (height + 1), clear ? 0 : 0xA5);
      s->pixels = s->own.data();
    }
    stores.push_back(std::move(s));
    return stores.back().get();
  }

  static void* alloc_bitmap(int kind, int width, int height, int clear, const BitmapTag* tags) {
    FakeAdapter* f = current();
    std::string t;
    uint8_t* memory = nullptr;
    int row = 0;
    for (const BitmapTag* tag = tags; tag && tag->tag; tag++) {
      t += fmt(" tag%u", tag->tag);
      if (tag->tag == BMTAG_FRIEND) t += "=" + name(reinterpret_cast<void*>(tag->value));
      if (tag->tag == BMTAG_MEMORY) memory = reinterpret_cast<uint8_t*>(tag->value);
      if (tag->tag == BMTAG_BYTES_PER_ROW) row = static_cast<int>(tag->value), t += "=" + std::to_string(row);
    }
    if (f->fail_allocs || kind == f->fail_kind || f->allocs_left == 0) {
      f->log.push_back(fmt("AllocBitMap %d %dx%d clear=%d%s failed", kind, width, height, clear, t.c_str()));
      return nullptr;
    }
    if (f->allocs_left > 0) f->allocs_left--;
    Store* s = f->make(kind, width, height, memory, row, clear);
    f->log.push_back(fmt("AllocBitMap %d %dx%d clear=%d%s #%d", kind, width, height, clear, t.c_str(), s->id));
    return s;
  }
  static void* alloc_video(int width, int height, int flags, int32_t* video_alpha, const void* request) {
    FakeAdapter* f = current();
    f->got_request = request != nullptr;
    f->last_request = request ? *static_cast<const VideoBitmapRequest*>(request) : VideoBitmapRequest{};
    f->last_request_pixels.clear();
    if (request && f->last_request.pixels)
      f->last_request_pixels.assign(f->last_request.pixels,
                                    f->last_request.pixels + static_cast<size_t>(f->last_request.width) * f->last_request.height);
    f->last_video_flags = flags;
    if (f->fail_video) {
      f->log.push_back(fmt("AllocVideoBitMap %dx%d flags=0x%x failed", width, height, flags));
      return nullptr;
    }
    Store* s = f->make(3, width, height, nullptr, 0, 1);
    if (video_alpha) *video_alpha = (flags & 0x80) ? 1 : 0;
    f->log.push_back(fmt("AllocVideoBitMap %dx%d flags=0x%x #%d", width, height, flags, s->id));
    return s;
  }
  // Rows as wide as the bitmap, in the adapter's format, copied out of the store.
  static void* read_video(void* p, const BitmapTag* tags) {
    FakeAdapter* f = current();
    f->log.push_back(fmt("ReadVideoPixels %s%s", name(p).c_str(), f->fail_reads ? " failed" : ""));
    if (f->fail_reads) return nullptr;
    for (const BitmapTag* t = tags; t && t->tag; t++) {
      if (t->tag == BMTAG_READ_HAS_ALPHA) *reinterpret_cast<int32_t*>(t->value) = f->read_alpha;
      if (t->tag == BMTAG_READ_FORMAT) *reinterpret_cast<int32_t*>(t->value) = f->record.pixel_format;
    }
    Store* s = store(p);
    size_t row = static_cast<size_t>(s->width) * pixel_format_bytes(f->record.pixel_format);
    auto* out = new uint8_t[row * s->height + 1];
    for (int y = 0; y < s->height; y++) std::memcpy(out + row * y, s->pixels + static_cast<size_t>(s->row_bytes) * y, row);
    return out;
  }
  static void free_video_pixels(void* pixels) {
    current()->log.push_back("FreeVideoPixels");
    delete[] static_cast<uint8_t*>(pixels);
  }
  static void free_bitmap(void* p) {
    current()->log.push_back("FreeBitMap " + name(p));
    current()->freed.push_back(store(p)->id);
  }
  static void free_video(void* p) {
    current()->log.push_back("FreeVideoBitMap " + name(p));
    current()->freed.push_back(store(p)->id);
  }
  static void* lock_bitmap(void* p, int read_only, AdapterLockInfo* info, void*) {
    FakeAdapter* f = current();
    f->log.push_back(fmt("LockBitMap %s ro=%d%s", name(p).c_str(), read_only, f->fail_locks ? " failed" : ""));
    if (f->fail_locks) return nullptr;
    Store* s = store(p);
    int bpp = (s->kind == 0 || s->kind == 3) ? pixel_format_bytes(f->record.pixel_format) : 1;
    info->pixels = s->pixels;
    info->modulo = s->row_bytes / bpp;
    info->width = s->width;
    info->height = s->height;
    f->locks_open++;
    return s;  // the store doubles as the lock token
  }
  static void unlock_bitmap(void* token) {
    current()->log.push_back("UnLockBitMap " + name(token));
    current()->locks_open--;
  }
  static int64_t bitmap_attr(void* p, int attribute, void*) {
    current()->log.push_back(fmt("GetBitMapAttr %s %d", name(p).c_str(), attribute));
    switch (attribute) {
      case ADAPTER_ATTR_WIDTH: return store(p)->width;
      case ADAPTER_ATTR_HEIGHT: return store(p)->height;
      case ADAPTER_ATTR_BYTES_PER_ROW: return store(p)->row_bytes;
      default: return 0;
    }
  }
  static int video_method(void* p, int method, int count, intptr_t argument) {
    current()->log.push_back(fmt("DoVideoBitMapMethod %s %d %d %ld", name(p).c_str(), method, count,
                                 static_cast<long>(argument)));
    return 1;
  }
  static int blt(void* src, void* dst, AdapterBlit* b, uint32_t flags, void*) {
    FakeAdapter* f = current();
    Call c;
    c.blit = *b;
    std::memcpy(c.raw, b, sizeof c.raw);
    c.flags = flags;
    f->blits.push_back(c);
    f->log.push_back(fmt("BltBitMap %s %s %d,%d %d,%d %dx%d mask=%s alpha=%s flags=0x%x", name(src).c_str(),
                         name(dst).c_str(), b->src_x, b->src_y, b->dst_x, b->dst_y, b->width, b->height,
                         name(b->mask).c_str(), name(b->alpha).c_str(), flags));
    return 1;
  }
  static int rect_fill(void* p, int x, int y, int w, int h, uint32_t colour, uint32_t flags, void*) {
    current()->log.push_back(
        fmt("RectFill %s %d,%d %dx%d 0x%08X flags=0x%x", name(p).c_str(), x, y, w, h, colour, flags));
    return 1;
  }
  static int write_pixel(void* p, int x, int y, uint32_t colour, uint32_t flags, void*) {
    current()->log.push_back(fmt("WritePixel %s %d,%d 0x%08X flags=0x%x", name(p).c_str(), x, y, colour, flags));
    return 1;
  }
  static int line(void* p, int x1, int y1, int x2, int y2, uint32_t colour, uint32_t flags, void*) {
    current()->log.push_back(
        fmt("Line %s %d,%d-%d,%d 0x%08X flags=0x%x", name(p).c_str(), x1, y1, x2, y2, colour, flags));
    return 1;
  }
};

}  // namespace pm_test
