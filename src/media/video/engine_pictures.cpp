// The engine's pictures: slots, conversion, snapshots, drawing, geometry,
// grabs and the engine format in display formats.
#include "media/video/engine/engine_pictures.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "base/mem.h"
#include "display/display_dispatch.h"
#include "display/display_frame_queue.h"
#include "display/display_record.h"
#include "display/records.h"
#include "media/video/engine/engine_record.h"
#include "media/video/engine/engine_timing.h"
#include "media/video/video_ops.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/geometry/yuv_kernels.h"
#include "pixel/kernels/pixel_format.h"
#include "platform/thread.h"
#include "platform/worker.h"

namespace {

// Turns decoded pictures into 32-bit pixels of one internal format and brings them to the display.
// picture_convert fills a slot from the decoder's planes at the shown size, and
// video_engine_draw_picture clips the slot into a bitmap that is queued or blitted. Snapshots keep
// the picture of a paused or ended video, so that video_engine_set_geometry can refill the slots
// after a size change. Grabs read from the same decoder into a buffer of their own and leave flags
// that make a later grab or start rewind. Strides count pixels, except e->strides, which counts
// bytes.
constexpr int kEngineFormat = PIXFMT_BGRA32;

// Pixels of (width + 64) x height, cleared; NULL past 2^31 - 1 bytes.
uint32_t* frame_alloc(int32_t width, int32_t height)
{
  // Worked out in 64 bits, so that large sides cannot wrap around and pass the limit.
  const uint64_t bytes = (uint64_t(std::max(width, 0)) + 64) * uint64_t(std::max(height, 0)) * 4;
  if (bytes > INT32_MAX || !width || !height) return nullptr;
  return static_cast<uint32_t*>(mem_alloc(size_t(bytes), 1));
}

YuvFrame yuv_of(const VideoEngine* e)
{
  return YuvFrame{e->planes[0], e->planes[1], e->planes[2], e->strides[0], e->strides[1], e->strides[2]};
}

void scale_into(VideoEngine* e, const uint32_t* src, int sw, int sh, int src_stride, uint32_t* dst, int dw, int dh,
                int dst_stride)
{
  const int smooth = e->smooth.load();
  // Smooth scaling needs tables that reach dw and dh. When they cannot grow, dst keeps what it
  // had.
  if (smooth && grow_scale_tables(&e->tables, dw, dh)) return;
  ScaleJob job{};
  job.src = src;
  job.dst = dst;
  job.src_w = sw;
  job.src_h = sh;
  job.dst_w = dw;
  job.dst_h = dh;
  job.src_modulo = src_stride;
  job.dst_modulo = dst_stride;
  job.smooth = smooth;
  job.format = kEngineFormat;
  job.bytes_per_pixel = 4;
  job.tables = &e->tables;
  pix_scale(job);
}

void copy_rows(const uint32_t* src, int src_stride, uint32_t* dst, int dst_stride, int width, int height)
{
  for (int y = 0; y < height; y++)
    std::memcpy(dst + size_t(y) * dst_stride, src + size_t(y) * src_stride, size_t(width) * 4);
}

// The target a directly drawn picture is clipped to.
void target_size(const DisplayRecord* d, int* w, int* h)
{
  *w = d->ev.width;
  *h = d->ev.height;
  const BgPicRecord* b = display_bgpic(d);
  if (d->autoscale && d->scale_width && d->scale_height && b) {
    *w = b->cur_width;
    *h = b->cur_height;
  }
}

bool playing(const VideoEngine* e) { return e->started.load() && !e->paused.load() && !e->ended.load(); }

}  // namespace

// All or nothing: the old slots go first, and a failure part way frees the new ones too.
// slot_count is set at the end, so after a failure it is 0. The size comes from shown_width and
// shown_height, which the caller sets beforehand.
ErrorCode pictures_alloc(VideoEngine* e, int n)
{
  pictures_free(e);
  for (int i = 0; i < n; i++) {
    PictureSlot& s = e->slots[i];
    s = PictureSlot{frame_alloc(e->shown_width, e->shown_height), e->shown_width + 64, 0, 0, 0};
    if (!s.pixels) {
      pictures_free(e);
      return ERR_MEM;
    }
  }
  e->slot_count = n;
  return ERR_NONE;
}

void pictures_free(VideoEngine* e)
{
  // Goes over the whole array and not just slot_count entries, because pictures_alloc calls this
  // while the count is still 0.
  for (PictureSlot& s : e->slots) {
    mem_free(s.pixels);
    s = PictureSlot{};
  }
  e->slot_count = 0;
}

void picture_convert(PictureSlot* slot, VideoEngine* e, bool swap)
{
  const int sw = e->width, sh = e->height, dw = e->shown_width, dh = e->shown_height;
  if (e->argb_output) {
    const int stride = e->strides[0] / 4;
    const auto* decoded = reinterpret_cast<uint32_t*>(e->planes[0]);
    if (sw == dw && sh == dh) {
      // At equal sizes the slot and argb_buffer are both (width + 64) x height pixels, so trading
      // the pointers replaces a copy; the slot's old buffer takes the next decode. Without a swap
      // the picture was decoded straight into the slot, as decode_one_picture does.
      if (swap && decoded == e->argb_buffer) {
        std::swap(slot->pixels, e->argb_buffer);
      }
      slot->stride = stride;
      e->decoded = slot->pixels;
      return;
    }
    e->decoded = const_cast<uint32_t*>(decoded);
    scale_into(e, decoded, sw, sh, stride, slot->pixels, dw, dh, dw);
    slot->stride = dw;
    return;
  }
  const YuvFrame f = yuv_of(e);
  slot->stride = dw;
  if (sw == dw && sh == dh) {
    pix_yuv420_to_rgb(f, slot->pixels, sw, sh, dw, kEngineFormat, 4);
  } else if (!e->smooth.load()) {
    pix_yuv420_to_rgb_scaled(f, slot->pixels, sw, sh, dw, dh, dw, kEngineFormat);
  } else {
    // Smooth scaling takes two steps, conversion at source size into this scratch buffer and then
    // scaling. The buffer is made on first use and kept until video_engine_destroy.
    if (!e->yuv_scratch) e->yuv_scratch = static_cast<uint8_t*>(mem_alloc(size_t(sw) * sh * 4, 0));
    if (!e->yuv_scratch) return;
    pix_yuv420_to_rgb(f, e->yuv_scratch, sw, sh, sw, kEngineFormat, 4);
    scale_into(e, reinterpret_cast<uint32_t*>(e->yuv_scratch), sw, sh, sw, slot->pixels, dw, dh, dw);
  }
}

int32_t picture_snapshot(VideoEngine* e, uint32_t* dst)
{
  if (e->argb_output) {
    const int stride = e->strides[0] / 4;
    // e->decoded follows the picture through the buffer swap in picture_convert; planes[0] serves
    // when no picture has been converted yet.
    const uint32_t* src = e->decoded ? e->decoded : reinterpret_cast<uint32_t*>(e->planes[0]);
    if (src) copy_rows(src, stride, dst, stride, std::min(stride, e->width + 64), e->height);
    return stride;
  }
  pix_yuv420_to_rgb(yuv_of(e), dst, e->width, e->height, e->width, kEngineFormat, 4);
  return e->width;
}

bool snapshot_from_slot(VideoEngine* e, const PictureSlot* slot)
{
  const size_t need = size_t(std::max(slot->stride, 1)) * size_t(e->shown_height);
  if (!slot->pixels) return false;
  // engine_pause sizes the buffer for the source, but the slot has the shown size. A 320 x 240
  // source gives 384 * 240 = 92160 pixels, while a slot of 640 x 480 with stride 640 needs 307200,
  // so the buffer grows. The old one is freed after the new one exists, so a failure keeps the
  // earlier snapshot.
  if (e->pause_capacity < need) {
    auto* grown = static_cast<uint32_t*>(mem_alloc(need * 4, 1));
    if (!grown) return false;
    mem_free(e->pause_snapshot);
    e->pause_snapshot = grown;
    e->pause_capacity = need;
  }
  std::memcpy(e->pause_snapshot, slot->pixels, need * 4);
  e->pause_width = e->shown_width;
  e->pause_height = e->shown_height;
  e->pause_stride = slot->stride;
  return true;
}

void engine_pixels_convert(const uint32_t* src, void* dst, int width, int height, int src_stride, int dst_stride,
                           int format)
{
  const int bpp = pixel_format_bytes(format);
  for (int y = 0; y < height; y++) {
    const uint32_t* s = src + size_t(y) * src_stride;
    uint8_t* row = static_cast<uint8_t*>(dst) + size_t(y) * dst_stride * bpp;
    for (int x = 0; x < width; x++) {
      const uint32_t w = s[x];
      const uint32_t native = pixel32_to_native(kEngineFormat, w);
      switch (bpp) {
        case 4: {
          // Format 10 keeps the alpha byte; 11 is the engine's own.
          const uint32_t out = format == PIXFMT_ARGB32   ? __builtin_bswap32(w)
                               : format == kEngineFormat ? w
                                                         : pixel32_from_native(format, native);
          std::memcpy(row + size_t(x) * 4, &out, 4);
          break;
        }
        case 3: {
          // Red sits in bits 16 to 23 of the native word. 0x00FF8040 gives r = 255, g = 128, b =
          // 64, stored as FF 80 40 for PIXFMT_RGB24 and as 40 80 FF for the other 3-byte format.
          const uint8_t r = uint8_t(native >> 16), g = uint8_t(native >> 8), b = uint8_t(native);
          uint8_t* p = row + size_t(x) * 3;
          p[0] = format == PIXFMT_RGB24 ? r : b;
          p[1] = g;
          p[2] = format == PIXFMT_RGB24 ? b : r;
          break;
        }
        case 2: {
          const uint16_t out = pixel16_from_native(format, rgb565_pack(native >> 16 & 255, native >> 8 & 255, native & 255));
          std::memcpy(row + size_t(x) * 2, &out, 2);
          break;
        }
        // Any other pixel size ends the call at the first pixel, with dst unwritten.
        default: return;
      }
    }
  }
}

// engine_seek and engine_redraw call this with draw_lock held, which keeps position, size and slot
// steady during the copy. Clipping applies without a layer; a layer gets the whole picture at (0,
// 0).
void video_engine_draw_picture(DisplayRecord* d, const PictureSlot* slot, VideoEngine* e, bool queue)
{
  if (e->suspended || !d || !slot->pixels) return;
  void* layer = e->layer.load();
  int sx = 0, sy = 0, x = 0, y = 0, w = e->shown_width, h = e->shown_height;
  if (!layer) {
    int tw = 0, th = 0;
    target_size(d, &tw, &th);
    x = e->x;
    y = e->y;
    // A negative position moves the start inside the picture. At x = -10 with 640 shown on a 600
    // wide target, sx is 10, x is 0 and w is min(630, 600) = 600.
    if (x < 0) {
      sx = -x;
      x = 0;
    }
    if (y < 0) {
      sy = -y;
      y = 0;
    }
    w = std::min(e->shown_width - sx, tw - x);
    h = std::min(e->shown_height - sy, th - y);
  }
  // The picture lies wholly outside the target, or the target has no area.
  if (w <= 0 || h <= 0) return;
  BitmapHandle* b = bitmap_new(w, h, 0, nullptr);
  if (!b) return;
  BitmapLock view{};
  if (!bitmap_lock(b, 0, &view)) {
    bitmap_free(b);
    return;
  }
  engine_pixels_convert(slot->pixels + size_t(sy) * slot->stride + sx, view.pixels, w, h, slot->stride, view.modulo,
                        view.format);
  bitmap_unlock(&view);
  if (queue || layer) {
    // The bitmap goes along with the queued frame and is not freed here; the direct blit below
    // frees its own.
    display_queue_frame(d, e, b, x, y, w, h, layer, e->sprite_entry.load());
    return;
  }
  display_blit(b, 0, 0, d, x, y, w, h, 0, 0, 0x1020, nullptr, nullptr);
  bitmap_free(b);
}

void engine_frames_remove(VideoEngine* e)
{
  if (DisplayRecord* d = e->display.load()) display_frame_queue_remove(d, e);
}

ErrorCode video_engine_set_geometry(VideoEngine* e, DisplayRecord* display, int32_t x, int32_t y, int32_t width,
                                    int32_t height, int32_t smooth)
{
  e->smooth.store(smooth);
  if (e->started.load() && display && display != e->display.load()) {
    // The removal looks up the queue through e->display, so it has to come before the switch to
    // the new display.
    engine_frames_remove(e);
    e->display.store(display);
  }
  if (width == e->shown_width && height == e->shown_height) {
    // A plain move keeps the slots. The lock stops a draw from pairing the new x with the old y.
    std::lock_guard<std::mutex> hold(e->draw_lock);
    e->x = x;
    e->y = y;
  } else {
    // Locked only for a playing video, but declared here so that it is then held until the slots
    // have been rebuilt and refilled.
    std::unique_lock<std::mutex> geometry(e->geometry_lock, std::defer_lock);
    if (playing(e)) {
      geometry.lock();
      // The refresh thread empties the picture queue and says so.
      set_event_handle(e->refresh_wake);
      PlatformEvent* ack[1] = {e->refresh_ack};
      // Waits in slices of 100 ms and checks the state again, since a video that ends or pauses
      // meanwhile may send no answer.
      while (event_wait_any(ack, 1, 100) < 0 && playing(e)) {
      }
    }
    const int ended = e->ended.load(), paused = e->paused.load();
    const PictureSlot shown = e->slot_count ? e->slots[e->shown_slot.load()] : PictureSlot{};
    // The slots are about to be freed, so an ended video without a snapshot saves its shown
    // picture now. Without memory the old size stays.
    if (ended && !e->end_snapshot && shown.pixels) {
      e->end_snapshot = static_cast<uint32_t*>(mem_alloc(size_t(shown.stride) * e->shown_height * 4, 0));
      if (!e->end_snapshot) return ERR_NONE;
      copy_rows(shown.pixels, shown.stride, e->end_snapshot, shown.stride, shown.stride, e->shown_height);
      e->end_width = e->shown_width;
      e->end_height = e->shown_height;
      e->end_stride = shown.stride;
    }
    const int slots = e->slot_count;
    {
      // draw_lock comes before picture_lock. With both held, no drawing or queue code that takes
      // them sees a freed slot or a half-changed size. A stopped video has no slots, and only the
      // numbers change.
      std::lock_guard<std::mutex> hold(e->draw_lock);
      LockHold slots_held(e->picture_lock);
      e->x = x;
      e->y = y;
      e->shown_width = width;
      e->shown_height = height;
      if (slots && pictures_alloc(e, slots)) return ERR_MEM;
    }
    // A paused or ended video brings no new picture to fill the fresh slot, so it is refilled from
    // the snapshot.
    if (slots && (paused || ended)) {
      PictureSlot& s = e->slots[e->shown_slot.load() % slots];
      const uint32_t* snap = paused ? e->pause_snapshot : e->end_snapshot;
      const int sw = paused ? e->pause_width : e->end_width, sh = paused ? e->pause_height : e->end_height;
      const int ss = paused ? e->pause_stride : e->end_stride;
      if (snap && sw) {
        if (sw != width || sh != height) {
          scale_into(e, snap, sw, sh, ss, s.pixels, width, height, width);
          s.stride = width;
        } else {
          copy_rows(snap, ss, s.pixels, width + 64, std::min(ss, width + 64), height);
          s.stride = std::min(ss, width + 64);
        }
      }
    }
  }
  engine_frames_remove(e);
  return ERR_NONE;
}

// grab_counter counts the pictures decoded since the last rewind or seek, so the buffer holds
// number grab_counter - 1. With the counter at 6, mode 0 and value 5 reuse the buffer, value 8
// decodes three more, and value 4 rewinds because 6 > 5. The returned pixels belong to the engine
// and are overwritten by a later grab.
ErrorCode video_engine_grab_frame(VideoEngine* e, int64_t value, int mode, int decode_count, int keep_position,
                                  const uint32_t** pixels, int32_t* width, int32_t* height, int32_t* modulo)
{
  const VideoDecoder* dec = &e->decoder;
  if (e->grab_rewind || (mode == 0 && e->grab_counter > value + 1)) {
    vdec_rewind(dec);
    e->grab_counter = 0;
    e->grab_rewind = 0;
  }
  if (!e->grab_buffer && !(e->grab_buffer = frame_alloc(e->width, e->height))) return ERR_MEM;
  int64_t fetch = value;
  bool have = false;
  if (mode == 1) {
    vdec_rewind(dec);
    // The decoder has left the place these values describe, so the clock and byte position start
    // afresh.
    e->byte_position.store(-1);
    e->audio_time.store(0);
    e->audio_read.store(0);
    e->audio_fill.store(0);
    const uint32_t target = seek_target(int32_t(std::clamp<int64_t>(value, 0, INT32_MAX)), e->seek_by_bytes, false,
                                        e->file_size, e->duration_ms, -1, 0.0, e->byte_rate);
    if (vdec_seek(dec, target, e->seek_by_bytes)) return ERR_SEEKRANGE;
    e->grab_counter = 0;
    // Counts from 0 after the seek: a decode_count of 2 drops two pictures and keeps the third. A
    // seek to the very start keeps the second.
    fetch = target != 0 ? decode_count : 1;
  } else {
    have = e->grab_counter == value + 1;
  }
  if (!have) {
    for (;;) {
      VideoPacket p{};
      if (vdec_next_packet(dec, &p) != 0) return ERR_VIDEOFRAME;
      if (p.audio) {
        vdec_free_packet(dec, p.packet);
        continue;
      }
      VideoFrameInfo info{};
      // Offered afresh for each packet, since the decoder can point the planes elsewhere or change
      // the strides.
      e->planes[0] = reinterpret_cast<uint8_t*>(e->grab_buffer);
      e->planes[1] = e->planes[2] = nullptr;
      e->strides[0] = e->strides[1] = e->strides[2] = 0;
      info.planes = e->planes;
      info.strides = e->strides;
      if (vdec_decode_video(dec, p.packet, &info)) {
        vdec_free_packet(dec, p.packet);
        continue;
      }
      // Packets that fail to decode do not reach this point, so they are not counted as pictures.
      const int64_t at = e->grab_counter++;
      if (at != fetch) {
        vdec_free_packet(dec, p.packet);
        continue;
      }
      // Native ARGB words, rows of the source width.
      if (e->argb_output) {
        const auto* src = reinterpret_cast<const uint32_t*>(e->planes[0]);
        // A stride below the width, such as the 0 set above, is taken as rows of exactly the
        // source width.
        const int stride = std::max(e->strides[0] / 4, e->width);
        for (int y = 0; y < e->height; y++) {
          const uint32_t* from = src + size_t(y) * stride;
          uint32_t* to = e->grab_buffer + size_t(y) * e->width;
          // This also works when the decoder wrote into grab_buffer itself: the stride is at least
          // the width, so writing does not overtake reading. The byte swap turns 0x11223344 into
          // 0x44332211.
          for (int x = 0; x < e->width; x++) to[x] = __builtin_bswap32(from[x]);
        }
      } else {
        pix_yuv420_to_rgb(yuv_of(e), e->grab_buffer, e->width, e->height, e->width, PIXFMT_ARGB32, 4);
      }
      vdec_free_packet(dec, p.packet);
      break;
    }
  }
  // A time grab counts from its seek point: the next index grab rewinds.
  if (mode == 1) e->grab_rewind = 1;
  // Makes the next start rewind. Otherwise it goes on from where the grab left the decoder, unless
  // a seek or stop moves it first.
  if (!keep_position) e->rewind_before_start = 1;
  *pixels = e->grab_buffer;
  *width = e->width;
  *height = e->height;
  *modulo = e->width;
  return ERR_NONE;
}
